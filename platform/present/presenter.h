// The present component (platform/present): the presenter interface (this
// header), the headless presenter of the tests, the SDL presenter and the
// factory that picks one by the settings. Stands on base; underneath, SDL2.
//
// What shows the device's screen and brings the user's input.
//
// The window system (one user-interface thread) owns the screen surface, a
// 16-bit 5-6-5 picture of the device's size, and hands it to one presenter:
// the SDL presenter, which shows it in a desktop window scaled by a whole
// factor, or the headless presenter of the tests, which shows nothing.
//
// Threading: every member is called on the user-interface thread, except
// Wake, which any thread may call to end a WaitEvents early.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/region.h"

namespace plat {

// Input in device coordinates (screen pixels of the device, not of the
// desktop window).
struct InputEvent {
    enum class Kind {
        TapDown,      // stylus (mouse button) pressed at x, y
        TapMove,      // moved while pressed
        TapUp,        // released at x, y
        PointerMove,  // the mouse moved to x, y with no button pressed
        Wheel,        // the mouse wheel turned by delta over x, y
        KeyDown,      // key: a virtual-key code (VK_RETURN, VK_ESCAPE, 'A', ...)
        KeyUp,
        Text,       // text typed (already composed), in text
        Rotate,     // the user turned the device (a key of the presenter)
        DropFiles,  // files dropped on the window, paths in files (UTF-8);
                    // x, y the point of the drop, or -1, -1 when not known
        Minimized,  // the desktop window was minimised ...
        Restored,   // ... and shown again
        Quit,       // the desktop window was closed
    };
    // The mouse button of a tap: the stylus and the left button are one;
    // the desktop also has the right one.
    enum class Button { Left, Right };
    Kind kind = Kind::Quit;
    int x = 0;
    int y = 0;
    int key = 0;
    std::wstring text;
    std::vector<std::string> files;
    Button button = Button::Left;
    int delta = 0;  // Wheel: WHEEL_DELTA (120) per notch, positive away from the user
};

enum class CursorKind { Arrow, Wait, None };

class Presenter {
public:
    virtual ~Presenter() = default;

    // Opens the presentation of a width x height screen. False when it
    // cannot (no display, for instance).
    virtual bool Open(int width, int height, const std::string& title) = 0;

    // The screen changed inside damage (screen coordinates); shows the
    // surface. pixels holds height rows of stride pixels each.
    virtual void Present(const std::uint16_t* pixels, int width, int height, int stride,
                         const std::vector<IntRect>& damage) = 0;

    // Waits at most timeoutMs (0: only looks) for input and appends what
    // arrived to out. Returns early when Wake is called.
    virtual void WaitEvents(int timeoutMs, std::vector<InputEvent>& out) = 0;

    // Any thread: makes a running or the next WaitEvents return at once.
    virtual void Wake() = 0;

    virtual void SetCursor(CursorKind cursor) = 0;

    // The desktop window's title (the module manager's caption).
    virtual void SetTitle(const std::wstring& title) = 0;

    // The desktop clipboard, as UTF-8 text.
    virtual bool SetClipboardText(const std::string& utf8) = 0;
};

// The presenter the settings ask for: PLAT_DISPLAY "headless", or "sdl"
// (the default), zoomed by PLAT_ZOOM. The window system falls back to the
// headless one when the chosen one cannot open.
std::unique_ptr<Presenter> CreatePresenterFromSettings();

}  // namespace plat
