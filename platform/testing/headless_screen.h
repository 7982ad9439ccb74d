// Shared bits of the window system's tests: a headless screen with the
// shell's bars out of the way, and small windows that record what they get.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "platform/window/wnd.h"

namespace wtest {

class HeadlessScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::StartHeadless());
        // The bars would cover the top and bottom of every test window.
        SHFullScreen(nullptr, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        ShowWindow(plat::MenuBarWindow(), SW_HIDE);
        plat::RunUntilIdle();
    }
    void TearDown() override {
        plat::SetIdleHook(nullptr);
        plat::RunUntilIdle();
    }
};

// A window filled with one colour, painted in WM_PAINT.
class SolidWnd : public CWnd {
public:
    explicit SolidWnd(COLORREF colour = RGB(0, 0, 255)) : m_colour(colour) {}
    BOOL CreateChild(CWnd* parent, const RECT& r, UINT id = 100) {
        return Create(nullptr, L"", WS_CHILD | WS_VISIBLE, r, parent, id);
    }
    BOOL CreateTop(const RECT& r) {
        return CreateEx(0, nullptr, L"top", WS_POPUP | WS_VISIBLE, r, nullptr, 0);
    }
    COLORREF m_colour;
    int m_paints = 0;
    std::vector<UINT> m_log;  // the messages of interest, in order

protected:
    void OnPaint() {
        ++m_paints;
        m_log.push_back(WM_PAINT);
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        CBrush b(m_colour);
        dc.FillRect(&rc, &b);
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

inline std::uint16_t Rgb565(COLORREF c) {
    return plat::ToRgb565(c);
}

}  // namespace wtest
