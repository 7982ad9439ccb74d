// Inside the window system: window records, the screen surface and its
// lock, the presenter, focus and activation. Not for the programs; the
// layer's own sources and its tests use it.
//
// Locking: the screen lock (ScreenLock) guards the surface's pixels, the
// window table and every field of a record that another thread may read
// (geometry, visibility, style, parent and z-order). The user-interface
// thread takes it to change those fields and reads them without it; any
// other thread reads them only under it. Functions named ...Locked expect
// it held. No user code runs while it is held.
#pragma once

#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/region.h"
#include "platform/present/presenter.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/timer_queue.h"

class CWinApp;
class CWnd;
struct HFONT__;

namespace plat {

// What a test answers in place of a person for the next message box, file
// dialog or folder browser (platform/testing/test_interface.h puts them
// here; the code that shows one takes the answer instead of waiting).
enum class DialogKind { MessageBox, FileDialog, FolderBrowser };
struct DialogAnswer {
    int result = 0;                  // IDOK, IDYES, IDNO, IDCANCEL ...
    std::vector<std::string> paths;  // chosen files or folder (UTF-8)
};

struct WindowRecord {
    HWND handle = nullptr;
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    IntRect rect;  // window rectangle in the parent's client coordinates (screen for top level)
    WindowRecord* parent = nullptr;
    HWND owner = nullptr;                 // top-level windows: the window that owns it
    std::vector<WindowRecord*> children;  // z-order, topmost first
    bool alive = true;
    bool destroying = false;  // WM_DESTROY sent; the record goes at the end of it
    bool topmost = false;

    CWnd* object = nullptr;
    bool ownsObject = false;  // made by a factory for a template item

    // Painting (user-interface thread only).
    Region update;  // client coordinates
    bool erase = false;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HFONT__* font = nullptr;

    // Cached visible region of the client area, screen coordinates.
    std::uint64_t regionGeneration = ~0ull;
    Region visible;
};

class Screen {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;
    Region damage;  // since the last present
};

struct WindowSystem {
    std::mutex screenLock;
    Screen screen;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WindowRecord>> table;
    std::vector<WindowRecord*> topLevels;  // z-order, topmost first
    std::uintptr_t nextHandle = 0x1000;
    std::uint64_t generation = 0;  // bumped by every change of geometry or visibility

    std::unique_ptr<Presenter> presenter;
    std::atomic<bool> presenterOpen{false};
    bool screenFollowsAppWindow = false;
    std::vector<std::uint16_t> presentCopy;
    // The screen's size is settled once, by whichever thread asks first;
    // starting (the presenter, the shell, the user-interface thread) is
    // for the thread that makes windows or runs the loop.
    std::once_flag screenSized;
    bool screenGiven = false;  // PLAT_SCREEN gave the size
    std::mutex startLock;
    std::thread::id uiThread;  // set before started
    std::atomic<bool> started{false};

    MessageQueue posted;
    TimerQueue timers;
    std::vector<InputEvent> input;
    std::vector<MSG> handling;  // the messages being dispatched, innermost last

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    CursorKind cursor = CursorKind::Arrow;
    HCURSOR cursorHandle = nullptr;  // what SetCursor was given last
    POINT cursorPos{0, 0};           // where the pointer was last seen
    UINT buttonsDown = 0;            // MK_LBUTTON, MK_RBUTTON
    std::bitset<256> keysDown;       // by virtual-key code
    bool quit = false;
    int quitCode = 0;
    int orientation = 0;  // DMDO_ value
    bool desktop = false;
    std::uint64_t paintsBegun = 0;
    std::chrono::steady_clock::time_point lastPresent;

    // The device's shell (none on the desktop): its bars, and whether the
    // task bar shows the start icon.
    struct Shell {
        HWND taskBar = nullptr;
        HWND menuBar = nullptr;
        HWND sipButton = nullptr;
        bool startIconShown = true;
    } shell;

    // The application object, and where it keeps its main window, so that
    // a destroyed one is forgotten there.
    CWinApp* app = nullptr;
    CWnd** appMainWindow = nullptr;
    // The running instance's hold on its identity (the one-instance rule):
    // the socket and the thread answering second starts on it.
    struct Instance {
        int socket = -1;
        std::thread answering;
        std::atomic<bool> stop{false};
    } instance;

    // A test's stand-ins for a person: the hook a loop with nothing to do
    // calls instead of waiting, and the answers for the next dialogs.
    std::function<bool()> idleHook;
    std::map<DialogKind, std::deque<DialogAnswer>> dialogAnswers;
};

// The one record of the window system, for the whole process.
WindowSystem& TheWindowSystem();

// Starts the window system on the calling thread (it becomes the
// user-interface thread): opens the screen and the presenter chosen by the
// settings. True when the caller is the user-interface thread, also when it
// was started before. A thread made by CreateThread never starts it, and
// no query (metrics, dots per inch, device capabilities) calls this: a
// drawing thread that asks first must not become the user-interface
// thread.
bool EnsureStarted();
// Settles the screen's size from the settings without starting anything;
// what the queries call. Any thread.
void EnsureScreen();
bool OnUiThread();
// Opens the presenter at the screen's size (the headless one when the
// chosen one cannot open).
void OpenPresenterIfNeeded();
// The desktop program's screen takes the size of its application window
// (WS_EX_APPWINDOW) when that first shows, unless PLAT_SCREEN gives one.
void FitScreenToAppWindow(WindowRecord* w);

// Record lookup. Lookup is for the user-interface thread; LookupLocked for
// any thread under the screen lock. Both give null for a window that is
// gone.
WindowRecord* Lookup(HWND hwnd);
WindowRecord* LookupLocked(HWND hwnd);
// Lookup whose record stays valid while the caller holds it, also when a
// handler it calls destroys the window (user-interface thread).
std::shared_ptr<WindowRecord> LookupShared(HWND hwnd);
// A window object's handle as any thread may read it (NULL for none).
HWND SafeWindowHandle(const CWnd* w);

// Geometry (screen coordinates).
IntRect WindowRectScreen(const WindowRecord* w);
IntRect ClientRectScreen(const WindowRecord* w);
IntRect ClientRectLocal(const WindowRecord* w);  // 0, 0, width, height
int BorderWidth(const WindowRecord* w);
// The window and every ancestor visible (and none of them destroyed).
bool ShownWithAncestors(const WindowRecord* w);
// The client area's visible region, screen coordinates (cached).
const Region& VisibleRegionLocked(WindowRecord* w);
// The window rectangle's visible region (for its border).
Region WindowVisibleRegionLocked(const WindowRecord* w);

// Adds damage to the screen (under the lock) and wakes the presenter when
// called from another thread.
void AddDamageLocked(const IntRect& r);
void WakeLoop();
void PresentIfDamaged();

// Invalidates what lies under a screen area in every shown window.
void ExposeScreenArea(const IntRect& area);

// Input: turns one presenter event into a message (false when it makes
// none), and takes what the presenter has, waiting up to timeoutMs.
bool TranslateInput(const InputEvent& e, MSG& msg);
// The window or one of its parents is disabled (under a modal dialog): it
// takes no input.
bool InputBlocked(const WindowRecord* w);
void PollInput(int timeoutMs);

// The message loop's one step: takes the next message (posted, input,
// paint, timer), waiting when wait is set. False when nothing came (no
// wait) or WM_QUIT was taken.
bool NextMessage(MSG& msg, bool wait);
// Pre-translation from the target up through its ancestors, then dispatch.
void ProcessMessage(MSG& msg);

// The dispatch of one message to its window's object.
LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The message now being handled on this thread (for CWnd::Default).
const MSG* CurrentMessage();
UINT CurrentCtlColorKind();

void SetCursorKind(CursorKind kind);

// Shell bits the window system calls.
void CreateShellWindows();
void ShellActiveChanged();
// A rotation from outside: turns the display a quarter and tells the
// top-level windows (WM_SETTINGCHANGE).
void RotateDisplay();
// Files dropped from the desktop as the WM_DROPFILES of the window that
// takes them (drop_files.cpp); false when none does.
bool MakeDropMessage(const InputEvent& event, MSG& msg);

// Runs the test's idle hook; false when there is none or it has nothing
// more to do (it is then removed).
bool RunIdleHook();
// The answer a test gave for the next dialog of that kind, if any.
std::optional<DialogAnswer> TakeDialogAnswer(DialogKind kind);

// A second start of the program asked this instance to come to the front
// (posted with no window; handled by the loop).
constexpr UINT kRaiseInstanceMessage = 0x0349;
void RaiseInstance();

}  // namespace plat
