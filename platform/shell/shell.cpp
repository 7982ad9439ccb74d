// The device's shell: the task bar (captions, the start icon, the OK
// button), the menu bar and the input panel's button, the screen's
// metrics, full-screen flags and the display's orientation.
#include "platform/shell/shell.h"

#include <string>

#include "platform/window/detail/window_system.h"
#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

namespace plat {

namespace {

constexpr COLORREF kBarColour = RGB(0, 32, 96);
constexpr COLORREF kMenuColour = RGB(96, 96, 96);

// The shell's part of the window-system record.
WindowSystem::Shell& ShellState() {
    return TheWindowSystem().shell;
}

IntRect ScreenIntRect() {
    Screen& s = TheWindowSystem().screen;
    return IntRect{0, 0, s.width, s.height};
}

// The OK button's place in the task bar (task bar client coordinates).
RECT OkRectLocal() {
    // The button is two bar heights wide: on a 240-pixel screen with a 26-pixel bar it runs from
    // 188 to 240. Painting, hit test and CaptionOkButtonRect share this rectangle, so they agree
    // on its place.
    const int h = ShellBarHeight();
    const int w = TheWindowSystem().screen.width;
    return RECT{w - 2 * h, 0, w, h};
}

// The active window's caption as the shell shows it: its first 255
// characters.
std::wstring ActiveCaption() {
    // The zeroed buffer makes the result an empty string when no window is active.
    wchar_t caption[256] = {0};
    if (HWND a = GetActiveWindow())
        GetWindowTextW(a, caption, 256);
    return caption;
}

bool ActiveWantsOk() {
    HWND a = GetActiveWindow();
    return a != nullptr && (GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) != 0;
}

// The task bar: the start icon, the active window's caption and, for a
// window that asks for it, the OK button, which sends that window IDOK.
class TaskBarWnd : public PaintedWindow<> {
protected:
    void Paint(CPaintDC& dc, const CRect& client) override {
        dc.FillSolidRect(&client, kBarColour);
        const int h = ShellBarHeight();
        int textLeft = h / 4;
        if (ShellState().startIconShown) {
            // The start icon: a white square with a coloured flag.
            CRect icon(h / 5, h / 5, h - h / 5, h - h / 5);
            dc.FillSolidRect(&icon, RGB(255, 255, 255));
            // With a 26-pixel bar the white square runs from 5 to 21 and the flag inside it from 7
            // to 19.
            icon.DeflateRect(2, 2);
            dc.FillSolidRect(&icon, RGB(208, 32, 32));
            // With the icon the text starts at 32 for a 26-pixel bar, without it at 6.
            textLeft = h + h / 4;
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        const std::wstring caption = ActiveCaption();
        // The OK button's two bar heights are kept free even when no button is drawn, so the
        // caption never runs under it.
        RECT text{textLeft, 0, client.right - 2 * h, client.bottom};
        // DT_NOPREFIX draws an ampersand in a caption as it is instead of underlining the next
        // character.
        dc.DrawText(caption.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (ActiveWantsOk()) {
            CRect face(OkRectLocal());
            face.DeflateRect(2, 2);
            dc.FillSolidRect(&face, RGB(32, 96, 192));
            dc.DrawText(L"ok", 2, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    std::optional<LRESULT> Handle(UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_LBUTTONUP)
            return std::nullopt;
        // The SHORT casts keep the sign: 0xFFFF is read as -1, left of or above the bar, and not
        // as 65535.
        const CPoint point(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        if (ActiveWantsOk() && CRect(OkRectLocal()).PtInRect(point)) {
            HWND a = GetActiveWindow();
            // A disabled active window, as under a modal dialog, gets no IDOK although its button
            // is still painted.
            if (::IsWindowEnabled(a))
                ::SendMessage(a, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        }
        return 0;
    }
};

// The menu bar and the input panel's button: plain colour.
class SolidBarWnd : public PaintedWindow<> {
public:
    explicit SolidBarWnd(COLORREF colour) : m_colour(colour) {}

protected:
    void Paint(CPaintDC& dc, const CRect& client) override { dc.FillSolidRect(&client, m_colour); }

private:
    COLORREF m_colour;
};

}  // namespace

int ShellBarHeight() {
    // Multiplying before the division keeps the precision: 131 dots per inch give 3406 / 96 = 35,
    // where 131 / 96 first would give 26.
    return 26 * ScreenDpi() / 96;
}

void CreateShellWindows() {
    WindowSystem& ws = TheWindowSystem();
    // The task bar's handle also marks that the shell exists, so a second call makes no second set
    // of bars. On the desktop the handles stay null, which the functions below have to allow for.
    if (ws.desktop || ShellState().taskBar != nullptr)
        return;
    const IntRect s = ScreenIntRect();
    const int h = ShellBarHeight();
    // The shell's windows live as long as the process.
    auto* task = new TaskBarWnd();
    ShellState().taskBar =
        CreateWindowFor(task, WS_EX_TOPMOST, L"HHTaskBar", L"", WS_POPUP | WS_VISIBLE,
                        RECT{0, 0, s.right, h}, nullptr, 0);
    auto* menu = new SolidBarWnd(kMenuColour);
    ShellState().menuBar =
        CreateWindowFor(menu, WS_EX_TOPMOST, L"menu_worker", L"", WS_POPUP | WS_VISIBLE,
                        RECT{0, s.bottom - h, s.right, s.bottom}, nullptr, 0);
    auto* sip = new SolidBarWnd(RGB(224, 224, 224));
    // A top-level window of its own, centred over the menu bar with two pixels free above and
    // below. On a 240 by 320 screen with 26-pixel bars it covers 94 to 146 across and 296 to 318
    // down.
    ShellState().sipButton = CreateWindowFor(
        sip, WS_EX_TOPMOST, L"MS_SIPBUTTON", L"", WS_POPUP | WS_VISIBLE,
        RECT{(s.right - 2 * h) / 2, s.bottom - h + 2, (s.right + 2 * h) / 2, s.bottom - 2}, nullptr,
        0);
    // The bars are not program windows: none of them is ever active.
    ws.active = nullptr;
}

// To be called after the active window or its caption changes. On the desktop the caption is
// passed on as the title; on the handheld the task bar is only marked for repainting, and its
// Paint then reads the caption and the OK style afresh.
void ShellActiveChanged() {
    WindowSystem& ws = TheWindowSystem();
    if (ws.desktop) {
        if (ws.presenterOpen)
            ws.presenter->SetTitle(ActiveCaption());
        return;
    }
    if (ShellState().taskBar != nullptr)
        InvalidateRect(ShellState().taskBar, nullptr, TRUE);
}

HWND TaskBarWindow() {
    return ShellState().taskBar;
}
HWND MenuBarWindow() {
    return ShellState().menuBar;
}

RECT CaptionOkButtonRect() {
    if (ShellState().taskBar == nullptr || !IsWindowVisible(ShellState().taskBar) ||
        !ActiveWantsOk())
        return RECT{0, 0, 0, 0};
    RECT r = OkRectLocal();
    POINT p{0, 0};
    // Converting the client origin gives the offset by which the whole rectangle is moved to the
    // screen.
    ClientToScreen(ShellState().taskBar, &p);
    return RECT{r.left + p.x, r.top + p.y, r.right + p.x, r.bottom + p.y};
}

int DisplayOrientation() {
    return TheWindowSystem().orientation;
}

namespace {
void BroadcastSettingChange() {
    // The handles are copied first because a window may create or destroy others while it handles
    // the message, which could change the list during the walk.
    std::vector<HWND> tops;
    for (WindowRecord* t : TheWindowSystem().topLevels)
        if (t->alive)
            tops.push_back(t->handle);
    for (HWND h : tops)
        SendMessage(h, WM_SETTINGCHANGE, 0, 0);
}
}  // namespace

// Goes one quarter turn on and tells the top-level windows. The DMDO values are 0, 1, 2 and 4, so
// the next one can't be had by adding one; the default case takes 270 degrees back to 0.
void RotateDisplay() {
    WindowSystem& ws = TheWindowSystem();
    switch (ws.orientation) {
        case DMDO_0:
            ws.orientation = DMDO_90;
            break;
        case DMDO_90:
            ws.orientation = DMDO_180;
            break;
        case DMDO_180:
            ws.orientation = DMDO_270;
            break;
        default:
            ws.orientation = DMDO_0;
            break;
    }
    BroadcastSettingChange();
}

}  // namespace plat

int GetSystemMetrics(int nIndex) {
    // Has to come before the screen's size and dots per inch are read, as a program may ask for
    // metrics first of all.
    plat::EnsureScreen();
    plat::WindowSystem& ws = plat::TheWindowSystem();
    switch (nIndex) {
        case SM_CXSCREEN:
            return ws.screen.width;
        case SM_CYSCREEN:
            return ws.screen.height;
        case SM_CXICON:
        case SM_CYICON:
            // Icons grow with the screen: 32 pixels at 96 dots per inch, 64 at 192.
            return 32 * plat::ScreenDpi() / 96;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16 * plat::ScreenDpi() / 96;
        default:
            return 0;
    }
}

BOOL SHFullScreen(HWND, DWORD dwState) {
    if (!plat::EnsureStarted())
        return FALSE;
    if (plat::TheWindowSystem().desktop)
        return FALSE;
    // Hiding is done before showing, so a request with both flags for a bar leaves it shown.
    // SW_SHOWNA shows it without making it active, which keeps the program's window the active
    // one.
    if ((dwState & SHFS_HIDETASKBAR) != 0)
        ShowWindow(plat::ShellState().taskBar, SW_HIDE);
    if ((dwState & SHFS_SHOWTASKBAR) != 0)
        ShowWindow(plat::ShellState().taskBar, SW_SHOWNA);
    if ((dwState & SHFS_HIDESIPBUTTON) != 0)
        ShowWindow(plat::ShellState().sipButton, SW_HIDE);
    if ((dwState & SHFS_SHOWSIPBUTTON) != 0)
        ShowWindow(plat::ShellState().sipButton, SW_SHOWNA);
    if ((dwState & (SHFS_HIDESTARTICON | SHFS_SHOWSTARTICON)) != 0) {
        // The start icon is not a window but a flag that the task bar reads when it paints, hence
        // the repaint. If both icon flags are set, showing wins.
        plat::ShellState().startIconShown = (dwState & SHFS_SHOWSTARTICON) != 0;
        InvalidateRect(plat::ShellState().taskBar, nullptr, TRUE);
    }
    return TRUE;
}

HWND SHFindMenuBar(HWND hwnd) {
    if (!plat::EnsureStarted())
        return nullptr;
    // The window asked about only has to exist; whichever it is, the answer is the one shared menu
    // bar.
    if (!IsWindow(hwnd) || !IsWindow(plat::ShellState().menuBar))
        return nullptr;
    return plat::ShellState().menuBar;
}

BOOL SHInitExtraControls() {
    return TRUE;
}

LONG ChangeDisplaySettingsEx(LPCWSTR, LPDEVMODE lpDevMode, HWND, DWORD dwflags, LPVOID) {
    if (!plat::EnsureStarted())
        return DISP_CHANGE_BADMODE;
    // The field flag is required for CDS_TEST too, although the orientation is then written to the
    // record and not read from it.
    if (lpDevMode == nullptr || (lpDevMode->dmFields & DM_DISPLAYORIENTATION) == 0)
        return DISP_CHANGE_BADMODE;
    if ((dwflags & CDS_TEST) != 0) {
        lpDevMode->dmDisplayOrientation = static_cast<DWORD>(plat::TheWindowSystem().orientation);
        return DISP_CHANGE_SUCCESSFUL;
    }
    const DWORD o = lpDevMode->dmDisplayOrientation;
    // The value 3 is refused, since 270 degrees is 4.
    if (o != DMDO_0 && o != DMDO_90 && o != DMDO_180 && o != DMDO_270)
        return DISP_CHANGE_BADMODE;
    // Setting the orientation already in force succeeds without a broadcast. On a change the new
    // value is stored first, so a window that asks while handling WM_SETTINGCHANGE gets the new
    // orientation.
    if (static_cast<int>(o) != plat::TheWindowSystem().orientation) {
        plat::TheWindowSystem().orientation = static_cast<int>(o);
        plat::BroadcastSettingChange();
    }
    return DISP_CHANGE_SUCCESSFUL;
}
