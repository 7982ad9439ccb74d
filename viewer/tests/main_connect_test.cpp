// The main dialog's connection against the video server simulator on
// 127.0.0.1: Play, the login modes, a refused login, the two watchdogs,
// the reports of links that are no longer current, the stream texts.
#include "serverlink/server_link.h"
#include "video/video_atom.h"
#include "viewer/stream_info_text.h"
#include "viewer/tests/channel_picture.h"
#include "viewer/tests/live_dialog_fixture.h"

namespace {

using livetest::LiveDialogTest;
using Texts = std::vector<std::wstring>;

// Drives the main dialog through scripted modal sessions against a simulated server, then compares
// its status texts, Play bitmap and link with the simulator's login log. Each dialog test queues
// its steps in a ModalScript; they run once DoModal is entered, which is why the tests spy on the
// status text in a first step and not before. Until waits for something that arrives from the
// server, Then acts or checks. NewStatusTexts hands out the texts added since its last call, so a
// step calls it to close one phase before the next. Timeouts are reached by advancing the virtual
// clock.
TEST_F(LiveDialogTest, PlayLogsInShowsTheChannelsPictureAndPlayAgainDisconnects) {
    // The stored password in its protected form must reach the server in
    // clear; the port is read as atoi reads it.
    StartServer({"--channels", "4", "--stall-after", "12"}, L"s3cret", 2);
    // The simulator has to be running first, because its port goes into the setting. A port of
    // 5000 is stored as " 5000x": the leading blank is skipped and reading stops at the x.
    CSkinDialog::WriteConfigString(L"server", L"server_port",
                                   (L" " + std::to_wstring(m_sim->Port()) + L"x").c_str());
    livetest::DebugTexts debug;
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); });
    PressPlayUntilVideo(script, dlg);
    script
        .Until("twelve frames drawn",
               [&] { return debug.Frames(3) == 12 && debug.Count("Decode succeed\n") >= 12; })
        .Then("logged in on channel 3, its picture in the video window",
              [&] {
                  // The stored channel is 2, counted from 0, while the text counts from 1 and so
                  // says CH=3. One good login shows login_succeed twice before the stream text
                  // arrives.
                  EXPECT_EQ(StatusTexts(), (Texts{Text(L"connect_begin"), Text(L"login_server"),
                                                  Text(L"login_succeed"), Text(L"login_succeed"),
                                                  L"CH=3,FPS=25,Size=352x288,Rate=256kb"}));
                  EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                  // The server counts channels from 0, so its log has 2 where the status text has
                  // 3.
                  EXPECT_EQ(SimLog("login"), std::vector<std::string>{
                                                 "login mode=v5 channel=2 result=accepted seq=0"});
                  EXPECT_EQ(debug.Count("Play\n"), 1);
                  EXPECT_EQ(debug.Count("CH=3,FPS=25,Size=352x288,Rate=256kb"), 1);
                  // Only the first of the twelve is a key frame.
                  const auto texts = debug.Texts();
                  // rfind with position 0 matches only at the start of a text, so this counts the
                  // texts that begin with this prefix.
                  EXPECT_EQ(std::count_if(
                                texts.begin(), texts.end(),
                                [](const std::string& t) { return t.rfind("CH=3,1--", 0) == 0; }),
                            1);
                  EXPECT_EQ(dlg.m_nChannelCount, 4);
                  const auto shown = InVideoWindow(dlg, 352, 288);
                  // The shown picture is judged by distance and not by equality. Its own channel
                  // must be nearer than 20, and every other channel at least 10 farther than that:
                  // with an own distance of 6, the others must exceed 16.
                  const double own = livetest::DistanceToChannel(2, 0, 11, 352, 288, shown);
                  EXPECT_LT(own, 20.0);
                  for (int other : {0, 1, 3}) {
                      EXPECT_GT(livetest::DistanceToChannel(other, 0, 11, 352, 288, shown),
                                own + 10.0)
                          << "channel " << other + 1;
                  }
                  // Drops the texts checked above, as StatusTexts leaves them in place. Without
                  // this the next step would find the whole login again in front of connect_break.
                  NewStatusTexts();
              })
        .TapItem(IDC_PLAY)
        .Then("disconnected",
              [&] {
                  EXPECT_EQ(NewStatusTexts(), Texts{Text(L"connect_break")});
                  EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PLAY));
                  // Closing by Play removes the link altogether, unlike a refused login or a
                  // failed connection, after which the pointer stays set.
                  EXPECT_EQ(dlg.m_pServerLink, nullptr);
                  EXPECT_FALSE(dlg.m_bVideoReceived);
              })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(LiveDialogTest, PlayWithoutAServerDoesNothing) {
    // No server section at all, and an address without a port.
    for (bool withAddress : {false, true}) {
        SCOPED_TRACE(withAddress ? "address, no port" : "no server");
        if (withAddress) {
            // Comes in the second round only, because the stored address remains in the
            // configuration and would spoil the round that needs no server section.
            StoreServer(L"127.0.0.1", L"", L"admin", L"", 0);
        }
        CKalvonDlg dlg;
        plat::ModalScript script;
        script.Then("spy", [&] { SpyOnStatus(dlg); })
            .TapItem(IDC_PLAY)
            .Then("nothing happened",
                  [&] {
                      // Not even connect_begin may appear: the settings are rejected before an
                      // attempt is announced or a link is made.
                      EXPECT_TRUE(StatusTexts().empty());
                      EXPECT_EQ(dlg.m_pServerLink, nullptr);
                      EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PLAY));
                      // An attempt given up this early must not leave a wait cursor behind.
                      EXPECT_EQ(plat::Headless()->Cursor(), plat::CursorKind::Arrow);
                  })
            .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        dlg.DoModal();
    }
}

// A server of the other version: the dialog switches its login mode and
// logs in again; the first link's reports change nothing.
TEST_F(LiveDialogTest, EachLoginModeSwitchesToTheServersVersion) {
    // One row per direction of the switch. The server accepts both logins in its log, so it is the
    // version it reports and not a refusal that makes the dialog change its mode.
    struct Case {
        const char* version;
        int startMode, endMode;
        std::vector<std::string> logins;
    } cases[] = {
        {"3.7",
         LOGIN_MODE_V5,
         LOGIN_MODE_V37,
         {"login mode=v5 channel=1 result=accepted seq=0",
          "login mode=v37 channel=1 result=accepted seq=0"}},
        {"5.2",
         LOGIN_MODE_V37,
         LOGIN_MODE_V5,
         {"login mode=v37 channel=1 result=accepted seq=0",
          "login mode=v5 channel=1 result=accepted seq=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The log outlives a round. Without removing it, the second round would find the first
        // round's two logins in front of its own.
        std::filesystem::remove(SimLogPath());
        StartServer({"--version", c.version}, L"", 1);
        CKalvonDlg dlg;
        plat::ModalScript script;
        script.Then("spy and mode", [&] {
            SpyOnStatus(dlg);
            // Set inside the running dialog but before Play is pressed, so that the first login
            // already goes out in the mode the server does not match.
            dlg.m_nLoginMode = c.startMode;
        });
        PressPlayUntilVideo(script, dlg);
        script
            .Then("switched and logged in again",
                  [&] {
                      // The first link's acceptance shows no login_succeed: the dialog breaks off,
                      // begins again, and both login_succeed texts belong to the second link.
                      EXPECT_EQ(
                          StatusTexts(),
                          (Texts{Text(L"connect_begin"), Text(L"login_server"),
                                 Text(L"connect_break"), Text(L"connect_begin"),
                                 Text(L"login_server"), Text(L"login_succeed"),
                                 Text(L"login_succeed"), L"CH=2,FPS=25,Size=352x288,Rate=256kb"}));
                      EXPECT_EQ(dlg.m_nLoginMode, c.endMode);
                      // Two logins and no more, so the switch does not swing back. Both carry
                      // seq=0 because each goes through a link of its own.
                      EXPECT_EQ(SimLog("login"), c.logins);
                      EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                  })
            .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        dlg.DoModal();
    }
}

TEST_F(LiveDialogTest, ARefusedLoginLeavesPlayAndTheNextPressTakesANewLink) {
    StartServer({"--refuse-login"});
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); })
        .TapItem(IDC_PLAY)
        .Until("refused", [&] { return LastStatus() == Text(L"login_fail"); })
        .Then("the refused link stays",
              [&] {
                  EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_begin"), Text(L"login_server"),
                                                     Text(L"login_fail")}));
                  // The button already offers Play while the link object still exists. A link
                  // pointer that is set therefore does not mean that the dialog is connected.
                  EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PLAY));
                  EXPECT_NE(dlg.m_pServerLink, nullptr);
                  // The login watchdog was stopped by the answer.
                  plat::AdvanceClock(20000);
              })
        .TapItem(IDC_PLAY)
        .Until("refused again", [&] { return SimLog("login").size() == 2; })
        .Until("shown", [&] { return LastStatus() == Text(L"login_fail"); })
        .Then("through a link of its own",
              [&] {
                  // A new link numbers its messages from 0 again.
                  EXPECT_EQ(SimLog("login"), (std::vector<std::string>{
                                                 "login mode=v5 channel=0 result=refused seq=0",
                                                 "login mode=v5 channel=0 result=refused seq=0"}));
                  // The clock was moved 20 s after the first refusal, twice the login watchdog's
                  // time. A watchdog still running would have put connect_timeout in front of
                  // these three texts.
                  EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_begin"), Text(L"login_server"),
                                                     Text(L"login_fail")}));
              })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

TEST_F(LiveDialogTest, TheVideoWatchdogConnectsAgainWhenTheServerStalls) {
    // The count holds for each login, not for the server's life: five frames come after the first
    // login and five more after the second, which gives the ten awaited below.
    StartServer({"--stall-after", "5"});
    livetest::DebugTexts debug;
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); });
    PressPlayUntilVideo(script, dlg);
    script.Until("five frames", [&] { return debug.Frames(1) == 5; })
        .Then("almost 5 s without a frame",
              [&] {
                  NewStatusTexts();
                  // One millisecond short of the limit. The next step finds nothing changed and
                  // adds the last one, which pins the watchdog to exactly 5000 ms after the last
                  // frame.
                  plat::AdvanceClock(4999);
              })
        .Then("still connected",
              [&] {
                  EXPECT_TRUE(NewStatusTexts().empty());
                  plat::AdvanceClock(1);
              })
        .Until("a new login", [&] { return SimLog("login").size() == 2; })
        .Until("video again", [&] { return debug.Frames(1) == 10; })
        .Then("disconnected and connected again",
              [&] {
                  // The watchdog goes through a full disconnect and connect, so the texts are
                  // those of a user who presses Play twice, with the stream text shown afresh for
                  // the new link.
                  EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                                     Text(L"login_server"), Text(L"login_succeed"),
                                                     Text(L"login_succeed"),
                                                     L"CH=1,FPS=25,Size=352x288,Rate=256kb"}));
                  EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                  // One press by the test and two by the watchdog, the first to close the stalled
                  // link and the second to open a new one: 1 + 2 = 3.
                  EXPECT_EQ(debug.Count("Play\n"), 3);
              })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

TEST_F(LiveDialogTest, TheVideoWatchdogTriesOnceWhenTheServerIsGone) {
    // Each frame handled sets the watchdog anew: the server sends five and
    // no more, so that the last of them is known to be in before the clock
    // moves.
    StartServer({"--stall-after", "5"});
    livetest::DebugTexts debug;
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); });
    PressPlayUntilVideo(script, dlg);
    script.Until("five frames", [&] { return debug.Frames(1) == 5; })
        .Then("the server goes", [&] { EXPECT_EQ(m_sim->Stop(), 0); })
        .Then("5 s without a frame",
              [&] {
                  // Clears the texts of the successful login, so that the list checked after the
                  // attempt starts with the watchdog's own connect_break.
                  NewStatusTexts();
                  plat::AdvanceClock(5000);
              })
        .Until("tried", [&] { return LastStatus() == Text(L"connect_failed"); })
        .Then("failed, and nothing tries again",
              [&] {
                  // The attempt ends before login_server, as that text comes only once a
                  // connection stands.
                  EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                                     Text(L"connect_failed")}));
                  EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PLAY));
                  // The unconnected link stays until the next attempt.
                  EXPECT_NE(dlg.m_pServerLink, nullptr);
                  // Twelve times the watchdog's 5 s. A failed attempt sets no watchdog, so the
                  // dialog stays quiet until somebody presses Play.
                  plat::AdvanceClock(60000);
              })
        .Then("quiet", [&] { EXPECT_TRUE(NewStatusTexts().empty()); })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

// A server that takes the login and never answers it.
TEST_F(LiveDialogTest, TheLoginWatchdogPressesPlayOnce) {
    // The watchdog presses Play without regard to what the button shows, so its effect depends on
    // the state it meets. The rows cover a link still open and one the user has already closed.
    struct Case {
        const char* what;
        bool pressAgain;  // Play pressed a second time before any status
        Texts texts;
        int bitmap;
        size_t logins;
    } cases[] = {
        {"one press", false, {}, IDB_PLAY, 1},
        {"pressed again", true, {}, IDB_PAUSE, 2},
    };
    // The link is open when the time is up: the press closes it, which leaves the Play bitmap and
    // a single login.
    cases[0].texts = {Text(L"connect_break"), Text(L"connect_timeout")};
    // The link is closed already, so the same press opens a new one. That gives the Pause bitmap
    // and a second login, and connect_timeout still follows although a new attempt has just begun.
    cases[1].texts = {Text(L"connect_begin"), Text(L"login_server"), Text(L"connect_timeout")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(SimLogPath());
        StartServer({"--silent-login"});
        CKalvonDlg dlg;
        plat::ModalScript script;
        script.Then("spy", [&] { SpyOnStatus(dlg); })
            .TapItem(IDC_PLAY)
            .Until("login sent", [&] { return SimLog("login").size() == 1; })
            .Then("logging in", [&] {
                EXPECT_EQ(NewStatusTexts(), (Texts{Text(L"connect_begin"), Text(L"login_server")}));
                EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
            });
        if (c.pressAgain) {
            script.TapItem(IDC_PLAY).Then("closed, the watchdog still runs", [&] {
                // Closing by hand shows connect_break at once but leaves the login watchdog
                // counting. The time checked below thus runs from the first press, not from this
                // one.
                EXPECT_EQ(NewStatusTexts(), Texts{Text(L"connect_break")});
                EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PLAY));
            });
        }
        // The login watchdog takes 10000 ms: nothing may happen at 9999, and the single
        // millisecond added in the next step sets it off.
        script.Then("almost 10 s", [&] { plat::AdvanceClock(9999); })
            .Then("nothing yet",
                  [&] {
                      EXPECT_TRUE(NewStatusTexts().empty());
                      plat::AdvanceClock(1);
                  })
            .Until("expired", [&] { return LastStatus() == Text(L"connect_timeout"); })
            .Until("logins", [&] { return SimLog("login").size() == c.logins; })
            .Then("one press of Play, then the text",
                  [&] {
                      EXPECT_EQ(NewStatusTexts(), c.texts);
                      EXPECT_EQ(PlayBitmap(dlg), c.bitmap);
                      // In the second row this is the login of the link the watchdog opened, again
                      // with seq=0. In the first it is the only login there is.
                      EXPECT_EQ(SimLog("login").back(),
                                "login mode=v5 channel=0 result=unanswered seq=0");
                  })
            .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        dlg.DoModal();
    }
}

// Reports made by a link that has since been replaced or closed, and
// reports still waiting when the dialog ends: none of them counts.
TEST_F(LiveDialogTest, ReportsOfALinkNoLongerCurrentChangeNothing) {
    // The server stays silent so that it adds no reports of its own. Had its device information
    // come through, the channel count would be 6 and not the 32 checked below.
    StartServer({"--silent-login", "--channels", "6"});
    for (bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "closed");
        CKalvonDlg dlg;
        plat::ModalScript script;
        script.Then("spy", [&] { SpyOnStatus(dlg); })
            .TapItem(IDC_PLAY)
            .Until("login sent", [&] { return !SimLog("login").empty(); })
            .Then("reports queued, then the link goes",
                  [&] {
                      // The reports come from a second thread, so they are queued for the dialog
                      // instead of being handled on the spot. Closing the link in this same step
                      // makes sure that it is gone before the first of them is taken up.
                      OnAnotherThread([&] {
                          DeviceInfo none{};
                          StreamFormatInfo tiny{};
                          tiny.width = 64;
                          tiny.height = 48;
                          const BYTE frame[4] = {0, 0, 0, 1};
                          dlg.OnStatus(STATUS_LOGIN_FAIL);
                          dlg.OnStatus(STATUS_OLD_PROTOCOL);
                          dlg.OnDeviceInfo(none);
                          dlg.OnStreamFormat(tiny);
                          dlg.OnVideoData(0, frame, 4, 0, 0, 1);
                      });
                      // Removes the texts of the login, so that whatever a stale report might show
                      // stands out in the next step.
                      NewStatusTexts();
                      Command(dlg, IDC_PLAY);  // closes the link
                      if (replaced) {
                          Command(dlg, IDC_PLAY);  // and makes a new one
                      }
                  })
            .Then("nothing of them", [&] {
                EXPECT_EQ(NewStatusTexts(),
                          replaced ? (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                            Text(L"login_server")})
                                   : Texts{Text(L"connect_break")});
                // From here on each check watches something one of the queued reports would have
                // changed: the login mode, the channel count and its buttons, the stream width of
                // 64 and the flag for received video.
                EXPECT_EQ(dlg.m_nLoginMode, LOGIN_MODE_V5);
                EXPECT_EQ(dlg.m_nChannelCount, 32);
                for (CSkinButton* b : dlg.m_pChannelButtons) {
                    EXPECT_EQ(b->IsWindowVisible(),
                              b == dlg.m_pChannelButtons[0] || b == dlg.m_pChannelButtons[1] ||
                                  b == dlg.m_pChannelButtons[2] || b == dlg.m_pChannelButtons[3]);
                }
                EXPECT_EQ(dlg.m_lastStreamInfo.width, 0);
                EXPECT_FALSE(dlg.m_bVideoReceived);
                // With a replaced link the bitmap must stay on Pause. A stale STATUS_LOGIN_FAIL
                // taken for the new link would have turned it back to Play.
                EXPECT_EQ(PlayBitmap(dlg),
                          replaced ? static_cast<int>(IDB_PAUSE) : static_cast<int>(IDB_PLAY));
            });
        if (replaced) {
            // The login watchdog of the new link still runs: no status
            // of the old one stopped it.
            script.Then("10 s", [&] { plat::AdvanceClock(10000); }).Then("expired", [&] {
                EXPECT_EQ(NewStatusTexts(),
                          (Texts{Text(L"connect_break"), Text(L"connect_timeout")}));
            });
        }
        script.Then("reports waiting as the dialog ends", [&] {
            // Queued in the very step that ends the dialog, so they are still waiting when its
            // loop stops. No check follows: the dialog has to end and be destroyed with them in
            // the queue.
            OnAnotherThread([&] {
                dlg.OnStatus(STATUS_LOGIN_SUCCEED);
                dlg.OnDeviceInfo(DeviceInfo{});
            });
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }
}

// The channel is shown counted from 1, and the rate is divided by 1000 with the rest dropped: 999
// gives 0kb, 1000 gives 1kb and 4294967295 gives 4294967kb. The form decides only the sign between
// width and height, x when arrived and * when restored.
TEST(StreamInfoText, BothFormsWithTheRateInKilobits) {
    struct Case {
        int channel;
        unsigned fps, width, height, rate;
        StreamInfoForm form;
        const wchar_t* text;
    } cases[] = {
        {0, 25, 352, 288, 512000, StreamInfoForm::kArrived, L"CH=1,FPS=25,Size=352x288,Rate=512kb"},
        {0, 25, 352, 288, 512000, StreamInfoForm::kRestored,
         L"CH=1,FPS=25,Size=352*288,Rate=512kb"},
        {0, 0, 0, 0, 0, StreamInfoForm::kRestored, L"CH=1,FPS=0,Size=0*0,Rate=0kb"},
        {31, 255, 65535, 65535, 4294967295u, StreamInfoForm::kArrived,
         L"CH=32,FPS=255,Size=65535x65535,Rate=4294967kb"},
        {39, 30, 1280, 720, 999, StreamInfoForm::kArrived, L"CH=40,FPS=30,Size=1280x720,Rate=0kb"},
        {2, 12, 704, 576, 1000, StreamInfoForm::kRestored, L"CH=3,FPS=12,Size=704*576,Rate=1kb"},
    };
    for (const Case& c : cases) {
        StreamFormatInfo info{};
        // The rows hold plain unsigned numbers that are narrowed here. Their largest values, 255
        // for the frame rate and 65535 for each side, just fit, so no row is cut short.
        info.frameRate = BYTE(c.fps);
        info.width = WORD(c.width);
        info.height = WORD(c.height);
        info.bitRate = c.rate;
        EXPECT_EQ(StreamInfoText(c.channel, info, c.form).str(), c.text);
    }
}

}  // namespace
