// The main dialog's start, its ending through IDOK and IDCANCEL, the
// display's orientation and the five settings of config.txt.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/base/code_page.h"
#include "platform/base/device_locale.h"
#include "platform/controls/message_box.h"
#include "platform/shell/shell.h"
#include "platform/testing/modal_script.h"
#include "platform/window/timer_queue.h"
#include "viewer/kalvon_resources.h"
#include "viewer/tests/viewer_fixture.h"

namespace {

using viewer_test::TextOf;
using viewer_test::ViewerTest;

// Runs the main dialog without a video server and checks what it sets up, how it ends and how it
// treats its configuration file. Most tests write a configuration, queue steps in a ModalScript
// and enter DoModal; the steps then run inside the dialog's loop, and the last one ends it by key
// or tap. The tests for loading and saving call LoadSettings and SaveSettings on a dialog that is
// not shown. The device's locale and PLAT_CONNMGR hold for the whole process, so the fixture
// resets both after each test.
class MainDialog : public ViewerTest {
protected:
    void TearDown() override {
        ::unsetenv("PLAT_CONNMGR");
        // An empty optional takes the override away. Without this, the language set by one test
        // would decide which section the next one reads its texts from.
        plat::SetDeviceLocaleOverride(std::nullopt);
        ViewerTest::TearDown();
    }
};

TEST_F(MainDialog, AFreshViewerShowsItsFirstChannelsAnEmptyStatusAndPlay) {
    // The dialog detects the device's language before it reads any text.
    WriteConfig("[lan0]\nset_title=Settings\n[lan2]\nset_title=Lan2\n");
    // This locale selects language 2, so the title must come from [lan2]. A dialog that read its
    // texts before detecting the language would show "Settings" from [lan0] instead.
    plat::SetDeviceLocaleOverride(0x0404);
    // The button has to exist beforehand. A null handle also counts as not visible, so the check
    // further down would pass without anything having been hidden.
    ASSERT_NE(FindWindowW(L"MS_SIPBUTTON", nullptr), nullptr);
    CKalvonDlg dlg;
    m_app.m_pMainWnd = &dlg;
    plat::ModalScript script;
    script
        .Then("the start state",
              [&] {
                  // All 32 channel buttons exist from the start, but only the first page of four
                  // is shown.
                  for (int k = 0; k < 32; ++k) {
                      EXPECT_EQ(dlg.m_pChannelButtons[k]->IsWindowVisible(), k < 4)
                          << "channel " << k + 1;
                  }
                  EXPECT_EQ(dlg.m_nChannelCount, 32);
                  EXPECT_EQ(dlg.m_pButtons[0]->m_nBitmapID, static_cast<int>(IDB_PLAY));
                  EXPECT_EQ(TextOf(dlg.m_pTitleBar), CString(L" Pelmora 1.0.1"));
                  EXPECT_EQ(TextOf(dlg.m_pStatusText), CString());
                  EXPECT_EQ(dlg.m_nLanguage, 2);
                  EXPECT_EQ(m_app.m_setText.m_strTitleText, CString(L"Lan2"));
                  // The whole screen, with the shell's bars and the input
                  // panel's button out of the way.
                  CRect window;
                  dlg.GetWindowRect(&window);
                  EXPECT_EQ(window, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN),
                                          GetSystemMetrics(SM_CYSCREEN)));
                  EXPECT_FALSE(IsWindowVisible(plat::TaskBarWindow()));
                  EXPECT_FALSE(IsWindowVisible(plat::MenuBarWindow()));
                  EXPECT_FALSE(IsWindowVisible(FindWindowW(L"MS_SIPBUTTON", nullptr)));
                  EXPECT_NE(dlg.m_hIcon, nullptr);
                  EXPECT_EQ(dlg.GetIcon(TRUE), dlg.m_hIcon);
                  EXPECT_EQ(dlg.GetIcon(FALSE), dlg.m_hIcon);
              })
        .Press(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(MainDialog, TheApplicationRunsTheMainDialogOnceAndEndsWithIt) {
    plat::ModalScript script;
    script
        .Then("the main dialog runs as the main window",
              [&] {
                  // InitInstance creates the dialog itself, so the test can reach it only through
                  // the application's main window pointer while the loop runs.
                  auto* dlg = dynamic_cast<CKalvonDlg*>(m_app.m_pMainWnd);
                  ASSERT_NE(dlg, nullptr);
                  EXPECT_TRUE(dlg->IsWindowVisible());
                  EXPECT_EQ(dlg->GetParent(), nullptr);
              })
        .Press(VK_ESCAPE);
    // FALSE: the framework runs no loop of its own after the dialog.
    EXPECT_FALSE(m_app.InitInstance());
    // The pointer must be cleared once the dialog has ended, or the application would keep the
    // address of a window that is gone.
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_app.m_strRegistryKey, L"Local AppWizard-Generated Applications");
}

TEST_F(MainDialog, WithoutANetworkTheBoxComesOnceAndStartUpGoesOn) {
    struct Case {
        const char* mode;  // PLAT_CONNMGR
        bool box;
        std::uint64_t waited;  // ms on the virtual clock
    };
    // An empty mode connects without trouble. The two failures differ only in time: "fail" reports
    // at once, "timeout" after 30 s, which pass on the virtual clock and not in real time.
    const Case cases[] = {{"", false, 0}, {"fail", true, 0}, {"timeout", true, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ::setenv("PLAT_CONNMGR", c.mode, 1);
        CKalvonDlg dlg;
        m_app.m_pMainWnd = &dlg;
        // Taken before DoModal because the connection is tried while the dialog starts, so the
        // whole wait lies between this value and the moment the box opens.
        const std::uint64_t start = plat::ClockNow();
        plat::ModalScript script;
        if (c.box) {
            script.ExpectMessageBox(L"Create network connect failed")
                .Then("before the dialog shows",
                      [&] {
                          plat::MessageBoxInfo box;
                          ASSERT_TRUE(plat::ActiveMessageBox(&box));
                          EXPECT_EQ(box.type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
                          EXPECT_EQ(box.depth, 1);
                          EXPECT_EQ(plat::ClockNow() - start, c.waited);
                          EXPECT_FALSE(dlg.IsWindowVisible());
                          // The box comes up before the dialog has created its controls. Code that
                          // runs while it is open must not count on the buttons being there.
                          EXPECT_EQ(dlg.m_pButtons[0], nullptr);
                      })
                .Answer(IDOK);
        }
        // Holds in all three modes. After a failure it also shows that the box, once answered,
        // does not come a second time.
        script.ExpectNoMessageBox()
            .Then("started",
                  [&] {
                      EXPECT_TRUE(dlg.IsWindowVisible());
                      for (CSkinButton* button : dlg.m_pButtons) {
                          ASSERT_NE(button, nullptr);
                          EXPECT_TRUE(button->IsWindowVisible());
                      }
                      EXPECT_EQ(dlg.m_pServerLink, nullptr);
                  })
            .Press(VK_ESCAPE);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(MainDialog, ARotationIsTurnedBackAndNothingMoves) {
    CKalvonDlg dlg;
    m_app.m_pMainWnd = &dlg;
    CRect video, status;
    plat::ModalScript script;
    script
        .Then("turn the device",
              [&] {
                  // Taken before the turn and kept outside the steps, so that the later ones can
                  // compare with the layout made at the start.
                  video = ItemRect(dlg, IDC_VIDEO);
                  status = ItemRect(dlg, IDC_STATUS);
                  // This dialog's own entry takes the setting change: the
                  // task bar stays as it is.
                  SHFullScreen(nullptr, SHFS_SHOWTASKBAR);
                  plat::RotateFromOutside();
              })
        .Then("back at 0 degrees",
              [&] {
                  EXPECT_EQ(plat::DisplayOrientation(), DMDO_0);
                  // The bar was shown just before the turn. Had the setting change led the dialog
                  // to go full screen again, the bar would be hidden now.
                  EXPECT_TRUE(IsWindowVisible(plat::TaskBarWindow()));
                  // A size the dialog does not have, sent directly: if WM_SIZE made a new layout,
                  // the controls would move and the comparison in the next step would fail.
                  dlg.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 200));
              })
        .Then("the layout is the one made at the start",
              [&] {
                  EXPECT_EQ(ItemRect(dlg, IDC_VIDEO), video);
                  EXPECT_EQ(ItemRect(dlg, IDC_STATUS), status);
                  EXPECT_EQ(dlg.m_rcVideo, video);
                  SHFullScreen(nullptr, SHFS_HIDETASKBAR);
              })
        .Press(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(MainDialog, OkAndCancelEndTheDialogWithoutAQuestionAndWithoutSaving) {
    const std::string config =
        "[lan0]\nleave_text=Leave?\n[server]\nserver_address=cam.example\nserver_port=8000\n";
    struct Case {
        const char* what;
        std::function<void()> end;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter", [] { plat::PressKey(VK_RETURN); }, IDOK},
        {"Escape", [] { plat::PressKey(VK_ESCAPE); }, IDCANCEL},
        {"the caption's OK button",
         [] {
             // The OK button belongs to the shell's bar, which the dialog hides, so the bar is
             // shown first. The queue is then emptied before the button's place is read, so that
             // the tap does not go to an outdated position.
             SHFullScreen(nullptr, SHFS_SHOWTASKBAR);
             plat::RunUntilIdle();
             const CPoint ok = CRect(plat::CaptionOkButtonRect()).CenterPoint();
             plat::Tap(ok.x, ok.y);
         },
         IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(config);
        // The owner may write the file, so unchanged contents at the end mean that nothing was
        // saved and not that a write was refused.
        ASSERT_EQ(::chmod(ConfigFile().c_str(), 0644), 0);
        CKalvonDlg dlg;
        m_app.m_pMainWnd = &dlg;
        plat::ModalScript script;
        script
            .Then("change the settings in memory",
                  [&] {
                      EXPECT_EQ(dlg.m_strServerAddress, CString(L"cam.example"));
                      // Both values now differ from the file, which has no channel at all. Saving
                      // on the way out would change its text, and the comparison after DoModal
                      // would show it.
                      dlg.m_strServerAddress = L"other.example";
                      dlg.m_nCurChannel = 5;
                  })
            .Then(c.what, c.end);
        // A question would still be open after the last step: the script
        // fails on a loop that outlives it.
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(ReadConfig(), config);
        SHFullScreen(nullptr, SHFS_HIDETASKBAR);
    }
}

TEST_F(MainDialog, SettingsComeFromTheServerSection) {
    struct Case {
        const char* what;
        std::string section;
        const wchar_t* address;
        const wchar_t* port;
        const wchar_t* user;
        const wchar_t* password;
        int channel;
    };
    // Sealed at run time by the same function that saving relies on, then converted to the narrow
    // text of the file, so the row does not depend on a fixed sealed form.
    const std::string sealed = plat::WideToAnsi(ProtectPassword(L"se cret").str());
    // The channel is read as a leading number with blanks skipped: "x" gives 0 and " 40abc" gives
    // 40. 99999999999 is held at 2147483647, the largest 32-bit value. No limit to the 32 channels
    // is applied while loading, so users of the value must expect larger ones.
    const Case cases[] = {
        {"all five, the password sealed",
         "server_address=cam.example\nserver_port=8000\nserver_username=admin\n"
         "server_password=" +
             sealed + "\nserver_channel=3\n",
         L"cam.example", L"8000", L"admin", L"se cret", 3},
        {"a clear password, a channel that is no number",
         "server_password=plain\nserver_channel=x\n", L"", L"", L"", L"plain", 0},
        {"channel beyond the channels, with a tail", "server_channel= 40abc\n", L"", L"", L"", L"",
         40},
        {"a channel beyond 32 bits", "server_channel=99999999999\n", L"", L"", L"", L"",
         2147483647},
        {"no section", "", L"", L"", L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(c.section.empty() ? "[lan0]\nx=y\n" : "[server]\n" + c.section);
        CKalvonDlg dlg;
        // A value that no row expects. Where the result is 0, it proves that LoadSettings assigned
        // the channel and did not just leave it alone.
        dlg.m_nCurChannel = 9;
        dlg.LoadSettings();
        EXPECT_EQ(dlg.m_strServerAddress, CString(c.address));
        EXPECT_EQ(dlg.m_strServerPort, CString(c.port));
        EXPECT_EQ(dlg.m_strServerUser, CString(c.user));
        EXPECT_EQ(dlg.m_strServerPassword, CString(c.password));
        EXPECT_EQ(dlg.m_nCurChannel, c.channel);
    }
}

TEST_F(MainDialog, SavingWritesTheFiveKeysInOrderWithThePasswordSealed) {
    for (const wchar_t* password : {L"se cret", L""}) {
        SCOPED_TRACE(testing::Message() << "password length " << wcslen(password));
        // Saving has to create the file, and the comparison from its first character then covers
        // nothing but what was written in this round.
        std::filesystem::remove(ConfigFile());
        CKalvonDlg dlg;
        dlg.m_strServerAddress = L"cam.example";
        dlg.m_strServerPort = L"8000";
        dlg.m_strServerUser = L"admin";
        dlg.m_strServerPassword = password;
        dlg.m_nCurChannel = 12;
        dlg.SaveSettings();
        const std::string file = ReadConfig();
        const std::string head =
            "[server]\nserver_address=cam.example\nserver_port=8000\nserver_username=admin\n"
            "server_password=";
        ASSERT_EQ(file.compare(0, head.size(), head), 0) << file;
        const size_t end = file.find('\n', head.size());
        ASSERT_NE(end, std::string::npos);
        const std::string stored = file.substr(head.size(), end - head.size());
        // Compares everything after the password up to the end of the file, so a sixth key or a
        // second section would fail here as well.
        EXPECT_EQ(file.substr(end), "\nserver_channel=12\n");
        // An empty password is stored as an empty value and not sealed, so the line ends right
        // after the equals sign.
        if (*password == L'\0') {
            EXPECT_EQ(stored, "");
        } else {
            EXPECT_EQ(stored.find("cret"), std::string::npos) << "never in clear";
            EXPECT_EQ(UnprotectPassword(CString(plat::AnsiToWide(stored))), CString(password));
        }
        // A second dialog reads the file back, so the values must have passed through it and
        // cannot be left over in the first dialog's members.
        CKalvonDlg again;
        again.LoadSettings();
        EXPECT_EQ(again.m_strServerPassword, CString(password));
        EXPECT_EQ(again.m_nCurChannel, 12);
    }
}

}  // namespace
