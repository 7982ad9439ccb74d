// The desktop program's window system (built, as that program is, with
// 8-bit texts): no handheld shell, a screen the size of the application
// window, the caption as the desktop window's title, the close box as the
// close command.
#include <gtest/gtest.h>

#include "platform/app/dialog.h"
#include "platform/app/win_app.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "platform/testing/modal_script.h"
#include "platform/testing/test_interface.h"

namespace {

class DesktopApp : public CWinApp {};
DesktopApp theApp;

class MainDlg : public CDialog {
public:
    MainDlg() : CDialog(102) {}
    int cancels = 0;
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
};

TEST(DesktopProgram, ScreenTitleAndCloseFollowTheApplicationWindow) {
    static_assert(sizeof(TCHAR) == 1, "built with 8-bit texts");
    plat::DialogTemplate t;
    t.caption = L"Brantel (Depended on JavaLoader)";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
              DS_SETFONT;
    t.exStyle = WS_EX_APPWINDOW | WS_EX_ACCEPTFILES;
    t.cx = 476;
    t.cy = 317;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    ASSERT_TRUE(plat::RegisterDialogTemplate(102, t));
    ASSERT_TRUE(plat::StartHeadless());
    EXPECT_TRUE(plat::DesktopProgram());
    EXPECT_EQ(FindWindowW(L"MS_SIPBUTTON", nullptr), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));

    MainDlg dlg;
    theApp.m_pMainWnd = &dlg;
    plat::ModalScript script;
    script
        .Then("the dialog is the screen, its caption the desktop window's title",
              [&] {
                  CRect r;
                  dlg.GetWindowRect(&r);
                  EXPECT_EQ(r.left, 0);
                  EXPECT_EQ(r.top, 0);
                  EXPECT_GT(r.Width(), 476);  // dialog units of an 8-point font at 96 dots per inch
                  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.Width());
                  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.Height());
                  EXPECT_EQ(plat::Headless()->Title(), L"Brantel (Depended on JavaLoader)");
              })
        .Then("a new caption is the new title",
              [&] {
                  dlg.SetWindowText("Brantel");
                  CString text;
                  dlg.GetWindowText(text);
                  EXPECT_STREQ(text, "Brantel");
                  EXPECT_EQ(plat::Headless()->Title(), L"Brantel");
              })
        .Then("the close box", [&] {
            plat::InputEvent quit;
            quit.kind = plat::InputEvent::Kind::Quit;
            plat::Headless()->Queue(quit);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.cancels, 1);
}

}  // namespace
