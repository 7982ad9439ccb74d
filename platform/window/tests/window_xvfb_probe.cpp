// A program of the window system on the real display (the SDL presenter),
// for window_xvfb_test.sh: a full-screen window with a pattern that tells
// the taps it gets in device coordinates; the key S saves the device
// screen the layer drew as an image (the path is the first argument).
#include <cstdio>
#include <string>

#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "platform/window/wnd.h"

namespace {

std::string g_imagePath;

class PatternWnd : public CWnd {
protected:
    void OnPaint() {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        const int w = rc.Width(), h = rc.Height();
        // Four quadrants and a text, so that any shift or scale shows.
        const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                     RGB(255, 255, 0)};
        for (int i = 0; i < 4; ++i) {
            CBrush b(colours[i]);
            CRect q(i % 2 * w / 2, i / 2 * h / 2, (i % 2 + 1) * w / 2, (i / 2 + 1) * h / 2);
            dc.FillRect(&q, &b);
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        CRect t(0, 0, w, h);
        dc.DrawText(L"Probe", -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (!m_announced) {
            m_announced = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
    void OnLButtonDown(UINT, CPoint p) {
        ClientToScreen(&p);
        std::printf("tap %ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y));
        std::fflush(stdout);
    }
    void OnKeyDown(UINT key, UINT, UINT) {
        if (key == 'S') {
            const bool ok = plat::SaveScreenImage(g_imagePath);
            std::printf(ok ? "saved\n" : "not saved\n");
            std::fflush(stdout);
        } else if (key == 'Q') {
            PostQuitMessage(0);
        }
    }
    DECLARE_MESSAGE_MAP()

private:
    bool m_announced = false;
};

BEGIN_MESSAGE_MAP(PatternWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE.png\n", argv[0]);
        return 2;
    }
    g_imagePath = argv[1];
    PatternWnd w;
    // The shell's bars out of the way: the window is the whole screen.
    SHFullScreen(nullptr, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(plat::MenuBarWindow(), SW_HIDE);
    if (!w.CreateEx(0, nullptr, L"probe", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                    nullptr, 0))
        return 1;
    w.SetFocus();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
