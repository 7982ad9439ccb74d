// The desktop program's push buttons (built with 8-bit texts, as that
// program is): raised in 3-D, sunk while pressed, a dark frame more for
// the default one.
#include <gtest/gtest.h>

#include "platform/app/win_app.h"
#include "platform/controls/button.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/tests/control_test_parent.h"
#include "platform/testing/test_interface.h"

namespace {

using control_test::OnScreen;

TEST(DesktopButtonTest, RaisedSunkenAndDefault) {
    // The size has to be set before StartHeadless; it matches the window created below, which
    // therefore fills the screen.
    setenv("PLAT_SCREEN", "714x515", 1);
    ASSERT_TRUE(plat::StartHeadless());
    CWnd back;
    ASSERT_TRUE(back.CreateEx(0, nullptr, L"back", WS_POPUP | WS_VISIBLE, CRect(0, 0, 714, 515),
                              nullptr, 0));
    CButton plain, byDefault;
    ASSERT_TRUE(plain.Create("Install", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 31), &back, 1010));
    ASSERT_TRUE(byDefault.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                 CRect(100, 10, 170, 31), &back, IDOK));
    plat::RunUntilIdle();
    struct Case {
        const char* what;
        int x, y;
        COLORREF expected;
    };
    const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
    // The plain button ends at pixel 79,30, so its edges are read there and one pixel further in.
    // The default button's black frame takes its outermost pixel, which moves the raised edge
    // inwards: white is expected 2 pixels from its corner at 100,10, but 1 pixel from the plain
    // one's.
    const Case raised[] = {
        {"plain: light at the top left", 11, 11, white},
        {"... dark at the bottom right", 79, 30, plat::kEdgeDarkShadow},
        {"... shadow inside it", 78, 29, plat::kEdgeShadow},
        {"default: a dark frame", 100, 10, RGB(0, 0, 0)},
        {"... then the raised edge", 102, 12, white},
    };
    for (const Case& c : raised) {
        EXPECT_EQ(plat::ReadPixelRgb(c.x, c.y), OnScreen(c.expected)) << c.what;
    }
    plat::TapDown(40, 20);
    plat::RunUntilIdle();
    // While pressed, the shadow colour is at the outer corner, and 11,11, white a moment ago,
    // shows the plain face.
    EXPECT_EQ(plat::ReadPixelRgb(10, 10), OnScreen(plat::kEdgeShadow)) << "pressed: sunk";
    EXPECT_EQ(plat::ReadPixelRgb(11, 11), OnScreen(plat::kControlFace));
    plat::TapUp(40, 20);
    plat::RunUntilIdle();
    // The release has to repaint the button, or the face colour would still be here.
    EXPECT_EQ(plat::ReadPixelRgb(11, 11), OnScreen(white)) << "raised again";
}

}  // namespace
