// What the control tests share: a headless 240 x 320 screen and a parent
// window that covers it in one known colour and writes down the
// notifications its children send.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/controls/control_paint.h"
#include "platform/controls/controls.h"
#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "platform/window/wnd.h"

namespace control_test {

constexpr COLORREF kParentColour = RGB(0x00, 0x80, 0x00);

struct Note {
    int id;
    int code;
    bool operator==(const Note& other) const { return id == other.id && code == other.code; }
};

class TestParent : public CWnd {
public:
    std::vector<Note> notes;

    bool Open() {
        return CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 320),
                        nullptr, 0) != FALSE;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        notes.push_back(Note{LOWORD(wParam), HIWORD(wParam)});
        return TRUE;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            CRect client;
            GetClientRect(&client);
            plat::FillColour(dc, client, kParentColour);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        if (message == WM_ERASEBKGND) {
            return TRUE;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};

// Each test gets a fresh parent on the one headless screen of the process.
class ControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("PLAT_SCREEN", "240x320", 1);
        ASSERT_TRUE(plat::StartHeadless());
    }
    void SetUp() override {
        ASSERT_TRUE(parent.Open());
        // The whole screen is the test's: no task bar, menu bar or
        // input-panel button over it.
        SHFullScreen(parent.GetSafeHwnd(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        if (HWND menuBar = SHFindMenuBar(parent.GetSafeHwnd())) {
            ::ShowWindow(menuBar, SW_HIDE);
        }
        plat::RunUntilIdle();
    }
    void TearDown() override {
        parent.DestroyWindow();
        plat::RunUntilIdle();
    }

    static COLORREF Pixel(int x, int y) { return plat::ReadPixelRgb(x, y); }
    // Pixels of one colour in a screen rectangle.
    static int CountColour(const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += Pixel(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
    static CRect ScreenRect(CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }

    TestParent parent;
};

// The colour a 24-bit colour has once it went through the 5-6-5 screen.
inline COLORREF OnScreen(COLORREF c) {
    const std::uint16_t p = plat::ToRgb565(c);
    const int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

}  // namespace control_test
