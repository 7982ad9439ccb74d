// The main dialog's settings command: the settings dialog opened with the
// current server, OK connecting to what it gives, its close button and
// Escape changing nothing, Enter connecting to what it was given, and the
// link at work while it is open.
#include "serverlink/server_link.h"
#include "viewer/set_dialog.h"
#include "viewer/tests/live_dialog_fixture.h"
#include "viewer/tests/set_dialog_fixture.h"

namespace {

using livetest::LiveDialogTest;
using Texts = std::vector<std::wstring>;

// Runs the main dialog modally against a simulated server and checks a reconnect by the status
// texts shown, the dialog's members and the login lines in the server's log. Each test first
// queues its steps on a ModalScript and then calls DoModal, during which they run; the steps
// capture locals by reference, so these must outlive that call. SpyOnStatus comes first, as
// LastStatus and NewStatusTexts read what it records. A bare NewStatusTexts call discards the
// texts so far, so that a later comparison covers one action.
CSetDialog* OpenSettings() {
    // The cast gives null when the active window is of another class, which the keyboard test
    // below uses to see that the dialog has ended.
    return dynamic_cast<CSetDialog*>(CWnd::FromHandle(GetActiveWindow()));
}

// The settings dialog's five fields as they stand.
std::vector<std::wstring> Fields() {
    std::vector<std::wstring> fields;
    CSetDialog* set = OpenSettings();
    if (set == nullptr) {
        ADD_FAILURE() << "the settings dialog is not open";
        return fields;
    }
    for (CWnd* field :
         std::initializer_list<CWnd*>{set->m_pServerCombo, set->m_pPortCombo, set->m_pUserCombo,
                                      set->m_pPasswordEdit, set->m_pChannelCombo}) {
        fields.push_back(settings_test::TextOf(field).str());
    }
    return fields;
}

TEST_F(LiveDialogTest, SettingsOkConnectsToTheNewServerOnTheChannelConfirmedThere) {
    // The old server has two channels; the new one asks for a password.
    StartServer({"--channels", "2"});
    const std::wstring oldPort = std::to_wstring(m_sim->Port());
    linktest::SimProcess other(
        {"--channels", "8", "--password", "pw2", "--log", (m_dir / "other.log").string()});
    ASSERT_GT(other.Port(), 0);
    const std::wstring newPort = std::to_wstring(other.Port());
    // Reads the second server's log afresh at each call and keeps the lines that begin with
    // "login"; rfind with position 0 is a prefix test. The size of the result serves below as the
    // count of logins so far.
    auto otherLogins = [&] {
        std::vector<std::string> logins;
        for (const std::string& line : linktest::ReadLines((m_dir / "other.log").string())) {
            if (line.rfind("login", 0) == 0) {
                logins.push_back(line);
            }
        }
        return logins;
    };
    const std::string config = ReadConfig();
    // Still null while the script is built. Pick keeps a reference to this variable and reads it
    // when its step runs, so the step after the tap on IDC_SET must fill it first.
    CComboBox* channels = nullptr;  // of the open settings dialog
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); });
    PressPlayUntilVideo(script, dlg);
    // The third button is hidden here, which makes the four buttons after OK a real change. The
    // mode is set to V37 so that V5 afterwards shows that the new connection reset it.
    script.Then("two channels, and the older login", [&] {
        EXPECT_FALSE(dlg.m_pChannelButtons[2]->IsWindowVisible());
        dlg.m_nLoginMode = LOGIN_MODE_V37;
    });
    script.TapItem(IDC_SET).Then("opened with the current server", [&] {
        channels = OpenSettings()->m_pChannelCombo;
        EXPECT_EQ(Fields(),
                  (std::vector<std::wstring>{L"127.0.0.1", oldPort, L"admin", L"", L"1"}));
        NewStatusTexts();
    });
    settings_test::Retype(script, IDC_SET_PORT, newPort);
    settings_test::Retype(script, IDC_SET_PASSWORD, L"pw2");
    // Item 4 counts from zero: the dialog shows it as 5, the status line as CH=5, the log as
    // channel=4, and m_nSetDlgChannel holds 4.
    settings_test::Pick(script, channels, 4);
    script.TapItem(IDC_SET_OK)
        .Until("logged in there", [&] { return LastStatus().rfind(L"CH=5,", 0) == 0; })
        .Then("disconnected, first page, connected on the channel chosen",
              [&] {
                  // The old connection must end before the new one begins. The list has to match
                  // in full, so an extra attempt would fail here.
                  EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                                     Text(L"login_server"), Text(L"login_succeed"),
                                                     Text(L"login_succeed"),
                                                     L"CH=5,FPS=25,Size=352x288,Rate=256kb"}));
                  EXPECT_EQ(otherLogins(), std::vector<std::string>{
                                               "login mode=v5 channel=4 result=accepted seq=0"});
                  EXPECT_EQ(dlg.m_nLoginMode, LOGIN_MODE_V5);
                  EXPECT_EQ(dlg.m_nSetDlgChannel, 4);
                  EXPECT_EQ(dlg.m_strServerPort.str(), newPort);
                  EXPECT_EQ(dlg.m_strServerPassword, L"pw2");
                  for (int i = 0; i < 4; ++i) {
                      EXPECT_TRUE(dlg.m_pChannelButtons[i]->IsWindowVisible()) << i;
                  }
                  EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                  // Nothing reaches config.txt before the user leaves.
                  EXPECT_EQ(ReadConfig(), config);
              })
        // A channel chosen with the buttons is not carried into the dialog.
        .TapItem(IDC_CHANNEL_FIRST + 1)
        .Until("on channel 2", [&] { return otherLogins().size() == 2; })
        .TapItem(IDC_SET)
        .Then("opened with the channel confirmed there",
              [&] {
                  // The current channel is index 1 by now, yet the dialog shows 5, the item last
                  // confirmed with OK.
                  EXPECT_EQ(Fields(), (std::vector<std::wstring>{L"127.0.0.1", newPort, L"admin",
                                                                 L"pw2", L"5"}));
                  NewStatusTexts();
              })
        .TapItem(IDC_CLOSE)
        .Then("closed: nothing changes",
              [&] {
                  EXPECT_TRUE(NewStatusTexts().empty());
                  EXPECT_EQ(dlg.m_nCurChannel, 1);
                  // One login came from OK and one from the channel button; a third would mean
                  // that closing had reconnected.
                  EXPECT_EQ(otherLogins().size(), 2u);
              })
        // OK with the values unchanged still connects anew, on its channel.
        .TapItem(IDC_SET)
        .TapItem(IDC_SET_OK)
        .Until("again", [&] { return otherLogins().size() == 3; })
        .Then("on the channel of the dialog",
              [&] {
                  EXPECT_EQ(otherLogins().back(), "login mode=v5 channel=4 result=accepted seq=0");
                  EXPECT_EQ(dlg.m_nCurChannel, 4);
              })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

// The keyboard ends the settings dialog without its OK button: what was
// typed and picked there is lost. Escape changes nothing; Enter is an OK
// with the values given in, so the viewer logs in again with them, on the
// channel last confirmed in the dialog rather than the current one.
TEST_F(LiveDialogTest, TheKeyboardEndsTheSettingsDialogWithTheValuesGivenIn) {
    struct Case {
        const char* key;
        int vk;
        // The whole expected login log, first connection included: Escape adds no line, Enter adds
        // one for channel 0.
        std::vector<std::string> logins;
    } cases[] = {
        {"Escape", VK_ESCAPE, {"login mode=v5 channel=2 result=accepted seq=0"}},
        {"Enter",
         VK_RETURN,
         {"login mode=v5 channel=2 result=accepted seq=0",
          "login mode=v5 channel=0 result=accepted seq=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Both cases log to the same path, so lines left by the Escape case would be counted in
        // the Enter case.
        std::filesystem::remove(SimLogPath());
        StartServer({"--channels", "8"}, L"", 2);
        const std::wstring port = std::to_wstring(m_sim->Port());
        const bool enter = c.vk == VK_RETURN;
        CComboBox* channels = nullptr;  // of the open settings dialog
        CKalvonDlg dlg;
        plat::ModalScript script;
        script.Then("spy", [&] { SpyOnStatus(dlg); });
        PressPlayUntilVideo(script, dlg);
        // Mode V37 and the second page of buttons, reached with IDC_SWITCH, are states that a
        // reconnect resets. After Enter they are back at V5 and the first page; after Escape both
        // still stand.
        script.Then("the older login", [&] { dlg.m_nLoginMode = LOGIN_MODE_V37; })
            .TapItem(IDC_SWITCH);
        script.TapItem(IDC_SET).Then("open", [&] {
            channels = OpenSettings()->m_pChannelCombo;
            NewStatusTexts();
        });
        // None of these values may turn up afterwards: address and port are compared with the old
        // ones, and item 6 differs from both possible current channels, 0 and 2.
        settings_test::Retype(script, IDC_SET_SERVER, L"other.example");
        settings_test::Retype(script, IDC_SET_PORT, L"1");
        settings_test::Pick(script, channels, 6);
        script.Press(c.vk).Then("ended", [&] { EXPECT_EQ(OpenSettings(), nullptr); });
        // Escape starts no connection, so there is no new status to wait for.
        if (enter) {
            script.Until("logged in again",
                         [&] { return LastStatus() == L"CH=1,FPS=25,Size=352x288,Rate=256kb"; });
        }
        script
            .Then("the values given in",
                  [&] {
                      EXPECT_EQ(NewStatusTexts(),
                                enter ? (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                               Text(L"login_server"), Text(L"login_succeed"),
                                               Text(L"login_succeed"),
                                               L"CH=1,FPS=25,Size=352x288,Rate=256kb"})
                                      : Texts{});
                      EXPECT_EQ(SimLog("login"), c.logins);
                      EXPECT_EQ(dlg.m_nLoginMode, enter ? LOGIN_MODE_V5 : LOGIN_MODE_V37);
                      EXPECT_EQ(dlg.m_nCurChannel, enter ? 0 : 2);
                      // Zero in both cases, as the item picked was not confirmed with OK.
                      EXPECT_EQ(dlg.m_nSetDlgChannel, 0);
                      EXPECT_EQ(dlg.m_strServerAddress, CString(L"127.0.0.1"));
                      EXPECT_EQ(dlg.m_strServerPort.str(), port);
                      EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                      // Enter, like OK, shows the first page of channels.
                      for (int i = 0; i < 8; ++i) {
                          // Example for i = 4: i < 4 is false, so the button must be hidden after
                          // Enter and visible after Escape, where the second page stays.
                          EXPECT_EQ(dlg.m_pChannelButtons[i]->IsWindowVisible() != FALSE,
                                    (i < 4) == enter)
                              << "channel " << i + 1;
                      }
                  })
            .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        dlg.DoModal();
    }
}

// The server stops sending after five frames per login, so the total is 5 before the reconnect and
// 10 after it. Reaching 10 shows that video came from the second login too.
TEST_F(LiveDialogTest, TheWatchdogReconnectsWhileTheSettingsDialogIsOpen) {
    StartServer({"--stall-after", "5"});
    livetest::DebugTexts debug;
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); });
    PressPlayUntilVideo(script, dlg);
    script.Until("five frames", [&] { return debug.Frames(1) == 5; })
        .TapItem(IDC_SET)
        .Then("5 s without a frame",
              [&] {
                  ASSERT_NE(OpenSettings(), nullptr);
                  NewStatusTexts();
                  // Moves the test clock by 5,000 ms instead of waiting; no frame arrives in that
                  // time, which sets off the reconnect.
                  plat::AdvanceClock(5000);
              })
        .Until("a new login", [&] { return SimLog("login").size() == 2; })
        .Until("video again", [&] { return debug.Frames(1) == 10; })
        .Then("reconnected under the open dialog",
              [&] {
                  EXPECT_NE(OpenSettings(), nullptr);
                  EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                                     Text(L"login_server"), Text(L"login_succeed"),
                                                     Text(L"login_succeed"),
                                                     L"CH=1,FPS=25,Size=352x288,Rate=256kb"}));
              })
        .TapItem(IDC_CLOSE)
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

}  // namespace
