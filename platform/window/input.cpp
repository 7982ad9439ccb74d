// Input: the presenter's events turned into the window messages of the
// window under the stylus or the pointer, or with the focus, and dropped
// files.
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

bool InputBlocked(const WindowRecord* w) {
    for (; w != nullptr; w = w->parent)
        if ((w->style & WS_DISABLED) != 0)
            return true;
    return false;
}

namespace {

LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

// Where keys and text go: the focus, else the active window; none when
// that window or one of its parents is disabled.
HWND KeyTarget() {
    HWND target = GetFocus();
    if (target == nullptr)
        target = GetActiveWindow();
    WindowRecord* w = Lookup(target);
    return w != nullptr && !InputBlocked(w) ? target : nullptr;
}

// The keys and buttons held, as mouse messages carry them in wParam.
WPARAM MouseKeyFlags() {
    const WindowSystem& ws = TheWindowSystem();
    WPARAM flags = 0;
    if ((ws.buttonsDown & MK_LBUTTON) != 0)
        flags |= MK_LBUTTON;
    if ((ws.buttonsDown & MK_RBUTTON) != 0)
        flags |= MK_RBUTTON;
    if (ws.keysDown.test(VK_SHIFT))
        flags |= MK_SHIFT;
    if (ws.keysDown.test(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

// Where the pointer's messages go: the window holding the taps, else the
// one under the pointer; none when that window is disabled.
HWND PointerTarget(int x, int y) {
    WindowSystem& ws = TheWindowSystem();
    HWND target = ws.capture;
    if (target == nullptr || Lookup(target) == nullptr)
        target = WindowFromPoint(POINT{x, y});
    WindowRecord* w = Lookup(target);
    return w != nullptr && !InputBlocked(w) ? target : nullptr;
}

bool TranslateTap(const InputEvent& e, MSG& msg) {
    WindowSystem& ws = TheWindowSystem();
    const bool right = e.button == InputEvent::Button::Right;
    const UINT bit = right ? MK_RBUTTON : MK_LBUTTON;
    // Only a press starts a tap; a move or a release belongs to the window
    // that took the press.
    const bool captured = ws.capture != nullptr && Lookup(ws.capture) != nullptr;
    if (!captured && e.kind != InputEvent::Kind::TapDown)
        return false;
    const HWND target = PointerTarget(e.x, e.y);
    if (target == nullptr)
        return false;
    IntRect c = ClientRectScreen(Lookup(target));
    msg.hwnd = target;
    msg.lParam = PointParam(e.x - c.left, e.y - c.top);
    if (e.kind == InputEvent::Kind::TapDown) {
        ws.capture = target;
        ws.buttonsDown |= bit;
        msg.message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    } else if (e.kind == InputEvent::Kind::TapMove) {
        msg.message = WM_MOUSEMOVE;
    } else {
        ws.capture = nullptr;
        ws.buttonsDown &= ~bit;
        msg.message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    }
    msg.wParam = MouseKeyFlags();
    return true;
}

}  // namespace

// Turns one presenter event into a message; false when it makes none.
bool TranslateInput(const InputEvent& e, MSG& msg) {
    WindowSystem& ws = TheWindowSystem();
    msg = MSG{};
    msg.time = static_cast<DWORD>(ClockNow());
    msg.pt = POINT{e.x, e.y};
    switch (e.kind) {
        case InputEvent::Kind::TapDown:
        case InputEvent::Kind::TapMove:
        case InputEvent::Kind::TapUp:
            ws.cursorPos = POINT{e.x, e.y};
            return TranslateTap(e, msg);
        case InputEvent::Kind::PointerMove:
        case InputEvent::Kind::Wheel: {
            ws.cursorPos = POINT{e.x, e.y};
            const HWND target = PointerTarget(e.x, e.y);
            if (target == nullptr)
                return false;
            msg.hwnd = target;
            if (e.kind == InputEvent::Kind::PointerMove) {
                const IntRect c = ClientRectScreen(Lookup(target));
                msg.message = WM_MOUSEMOVE;
                msg.wParam = MouseKeyFlags();
                msg.lParam = PointParam(e.x - c.left, e.y - c.top);
            } else {
                // The wheel's point is on the screen, not in the window.
                msg.message = WM_MOUSEWHEEL;
                msg.wParam = MAKEWPARAM(MouseKeyFlags(), static_cast<SHORT>(e.delta));
                msg.lParam = PointParam(e.x, e.y);
            }
            return true;
        }
        case InputEvent::Kind::Minimized:
        case InputEvent::Kind::Restored: {
            const HWND target = GetActiveWindow();
            if (target == nullptr)
                return false;
            msg.hwnd = target;
            msg.message = WM_SYSCOMMAND;
            msg.wParam = e.kind == InputEvent::Kind::Minimized ? SC_MINIMIZE : SC_RESTORE;
            return true;
        }
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp: {
            if (e.key > 0 && e.key < 256)
                ws.keysDown.set(static_cast<size_t>(e.key), e.kind == InputEvent::Kind::KeyDown);
            const HWND target = KeyTarget();
            if (target == nullptr)
                return false;
            msg.hwnd = target;
            msg.message = e.kind == InputEvent::Kind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = static_cast<WPARAM>(e.key);
            msg.lParam = 1;
            return true;
        }
        case InputEvent::Kind::Text: {
            const HWND target = KeyTarget();
            if (target == nullptr)
                return false;
            // One WM_CHAR per character; all but the first go to the queue's
            // front in order by being handled here one after the other.
            for (size_t i = 0; i < e.text.size(); ++i) {
                MSG m = msg;
                m.hwnd = target;
                m.message = WM_CHAR;
                m.wParam = static_cast<WPARAM>(e.text[i]);
                m.lParam = 1;
                if (i == 0)
                    msg = m;
                else
                    ws.input.insert(
                        ws.input.begin() + static_cast<std::ptrdiff_t>(i - 1),
                        InputEvent{
                            InputEvent::Kind::Text, 0, 0, 0, std::wstring(1, e.text[i]), {}});
            }
            // Only the first character stays in msg; the rest were queued above.
            return !e.text.empty();
        }
        case InputEvent::Kind::Rotate: {
            RotateDisplay();
            return false;
        }
        case InputEvent::Kind::DropFiles:
            return MakeDropMessage(e, msg);
        case InputEvent::Kind::Quit: {
            HWND target = GetActiveWindow();
            if (target == nullptr) {
                PostQuitMessage(0);
                return false;
            }
            msg.hwnd = target;
            msg.message = WM_SYSCOMMAND;
            msg.wParam = SC_CLOSE;
            return true;
        }
    }
    return false;
}

void PollInput(int timeoutMs) {
    WindowSystem& ws = TheWindowSystem();
    OpenPresenterIfNeeded();
    std::vector<InputEvent> events;
    ws.presenter->WaitEvents(timeoutMs, events);
    ws.input.insert(ws.input.end(), events.begin(), events.end());
}

}  // namespace plat

SHORT GetKeyState(int nVirtKey) {
    const plat::WindowSystem& ws = plat::TheWindowSystem();
    if (nVirtKey <= 0 || nVirtKey >= 256)
        return 0;
    return ws.keysDown.test(static_cast<size_t>(nVirtKey)) ? static_cast<SHORT>(0x8000) : 0;
}
