// What a window does with a message nobody handles.
#include "platform/base/text_copy.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

// Answers by message from the window's record; an unknown handle or a message without a case
// yields 0.
LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = Lookup(hwnd);
    if (w == nullptr)
        return 0;
    switch (message) {
        case WM_SETTEXT: {
            const auto* s = reinterpret_cast<const wchar_t*>(lParam);
            // A null pointer sets an empty text.
            w->text = s != nullptr ? s : L"";
            if (w->parent == nullptr)
                ShellActiveChanged();
            return TRUE;
        }
        case WM_GETTEXT:
            // lParam is the caller's buffer and wParam its size.
            return static_cast<LRESULT>(CopyTextOut(w->text, reinterpret_cast<wchar_t*>(lParam),
                                                    static_cast<size_t>(wParam)));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Nothing is drawn, but as in Win32 the pair marks the area as painted; without it the
            // window would go on being asked to paint.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // "#32770" is the Win32 class name of dialogs, which get the button face colour
            // instead of the window colour.
            const bool dialog = w->className == L"#32770";
            FillRect(reinterpret_cast<HDC>(wParam), &rc,
                     GetSysColorBrush(dialog ? COLOR_BTNFACE : COLOR_WINDOW));
            // Non-zero reports the background as erased.
            return 1;
        }
        // wParam is the device context of the control about to draw: its colours are set here, and
        // the brush for its background is the result.
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_SETICON: {
            // Read before it is overwritten, since the caller gets the previous icon back. A
            // wParam other than ICON_BIG means the small one.
            HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            // A non-zero lParam asks for an immediate redraw with the new font.
            if (lParam != 0)
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->font);
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command: 0xF063 & 0xFFF0 gives 0xF060,
            // SC_CLOSE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Sent as a message, so the window's own procedure can handle the closing
                    // before the default below destroys it.
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                case SC_RESTORE: {
                    // The desktop window was minimised or shown again; the
                    // window keeps its place and size meanwhile.
                    const bool minimize = (wParam & 0xFFF0) == SC_MINIMIZE;
                    // Already in the wanted state. The flag is toggled below, so a second
                    // SC_MINIMIZE would otherwise clear it again.
                    if (minimize == ((w->style & WS_MINIMIZE) != 0))
                        break;
                    {
                        // The lock covers the style change only and is released before SendMessage
                        // runs the window's handler.
                        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
                        w->style ^= WS_MINIMIZE;
                    }
                    const IntRect c = ClientRectLocal(w);
                    // Both directions report the client size as it stands, also when minimised;
                    // wParam tells them apart.
                    SendMessage(hwnd, WM_SIZE, minimize ? SIZE_MINIMIZED : SIZE_RESTORED,
                                MAKELPARAM(c.Width(), c.Height()));
                    if (!minimize)
                        InvalidateRect(hwnd, nullptr, TRUE);
                    break;
                }
                default:
                    break;
            }
            return 0;
        case WM_MOUSEWHEEL:
            // A child that does not scroll hands the wheel to its parent.
            if (w->parent != nullptr)
                return SendMessage(w->parent->handle, message, wParam, lParam);
            // Reached by a window without a parent, where the climb ends with the wheel unused.
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
    }
}

}  // namespace plat

LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return plat::DefaultWindowProc(hWnd, msg, wParam, lParam);
}
