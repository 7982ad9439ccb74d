// The window system on the smaller and landscape screens of the devices
// (PLAT_SCREEN; this process runs 240 x 320): sizes, dots per inch and
// what follows from them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "platform/window/wnd.h"

namespace {

TEST(SmallScreen, MetricsFollowTheScreen) {
    setenv("PLAT_SCREEN", "240x320", 1);
    ASSERT_TRUE(plat::StartHeadless());
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
    EXPECT_EQ(plat::ScreenDpi(), 96);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(plat::ShellBarHeight(), 26);
    // The bars span the screen's width at its top and bottom.
    CRect task, menu;
    GetWindowRect(plat::TaskBarWindow(), &task);
    GetWindowRect(plat::MenuBarWindow(), &menu);
    EXPECT_EQ(task, CRect(0, 0, 240, 26));
    EXPECT_EQ(menu, CRect(0, 294, 240, 320));
    // A window of the whole screen is covered by the bars until they go.
    CWnd full;
    ASSERT_TRUE(full.CreateEx(0, nullptr, L"full", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 320),
                              nullptr, 0));
    plat::RunUntilIdle();
    CClientDC dc(&full);
    CBrush red(RGB(255, 0, 0));
    dc.FillRect(CRect(0, 0, 240, 320), &red);
    EXPECT_NE(plat::ReadPixel(120, 10), 0xF800);
    EXPECT_EQ(plat::ReadPixel(120, 160), 0xF800);
    SHFullScreen(full.m_hWnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(SHFindMenuBar(full.m_hWnd), SW_HIDE);
    dc.FillRect(CRect(0, 0, 240, 320), &red);
    EXPECT_EQ(plat::ReadPixel(120, 10), 0xF800);
    EXPECT_EQ(plat::ReadPixel(120, 310), 0xF800);
}

}  // namespace
