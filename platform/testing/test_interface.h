// The testing component (platform/testing), linked by tests, probes and
// benchmarks and never by the programs: the test interface (this header),
// the scripted driver of modal dialogs and message boxes
// (modal_script.h), the headless screen fixture (headless_screen.h) and
// the scripts that run a probe under a private Xvfb. Stands on every
// other component, and on GoogleTest.
//
// The test interface of the window system, over the headless presenter.
//
// A test starts the window system headless (StartHeadless, before any
// window is made), drives it as a person would (taps, keys, text, a
// rotation), lets the loop run until nothing is left to do, advances the
// virtual clock for timers, and reads the screen back (pixels, or an image
// file). Modal loops (DoModal, message boxes) run inside the code under
// test: a test steps them through the idle hook, which the loop calls
// whenever it has nothing left to do, in place of waiting.
//
// User-interface thread only, like the window system itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/present/headless_presenter.h"
#include "platform/window/detail/window_system.h"

namespace plat {

// Starts the window system with the headless presenter and the virtual
// clock. The screen size is PLAT_SCREEN's (480 x 640 by default); false
// when the window system was already started with another presenter.
bool StartHeadless();
HeadlessPresenter* Headless();

// Input, in screen coordinates.
void Tap(int x, int y);  // down and up at one point
void TapDown(int x, int y);
void TapMove(int x, int y);
void TapUp(int x, int y);
void RightClick(int x, int y);            // the desktop's right button, down and up
void MovePointer(int x, int y);           // with no button held
void TurnWheel(int x, int y, int delta);  // WHEEL_DELTA per notch, positive away
void PressKey(int vk);                    // down and up
// A key held down over the steps that follow (VK_CONTROL for Ctrl+click).
void HoldKey(int vk);
void ReleaseKey(int vk);
void TypeText(const std::wstring& text);
void RotateFromOutside();
// Files dropped on the screen at x, y (paths in UTF-8), as one drop.
void DropFiles(int x, int y, std::vector<std::string> paths);

// Dispatches messages until none is left (posted, input, paint, due
// timers) and the screen is presented; gives the number dispatched.
int RunUntilIdle(int maxMessages = 100000);
// Moves the virtual clock on (timers fall due; run the loop to get them).
void AdvanceClock(std::uint64_t ms);
// AdvanceClock in steps of stepMs, running the loop after each.
void RunFor(std::uint64_t ms, std::uint64_t stepMs = 10);

// Called by a loop that has nothing to do, instead of waiting; returns
// false when it has nothing more to do either (the hook is then removed).
void SetIdleHook(std::function<bool()> hook);

// The screen.
std::uint16_t ReadPixel(int x, int y);
COLORREF ReadPixelRgb(int x, int y);
std::vector<std::uint16_t> ReadScreen(int* width = nullptr, int* height = nullptr);
// By the file's extension: ".png" or ".bmp" (24-bit).
bool SaveScreenImage(const std::string& path);
// 5-6-5 pixels as a 24-bit BMP or an 8-bit RGB PNG (channels widened by
// repeating their high bits).
bool WriteImageFile(const std::string& path, const std::uint16_t* pixels, int width, int height);

// Answers for the next message box, file dialog or folder browser: the
// code that shows one takes the answer instead of waiting for a person.
void AnswerNextDialog(DialogKind kind, DialogAnswer answer);

}  // namespace plat
