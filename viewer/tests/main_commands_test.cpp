// The main dialog's commands against the video server simulator on
// 127.0.0.1: the camera grid, the channel buttons and their pages, the
// full-screen view, capture and leaving.
#include <stdio.h>

#include <set>

#include "platform/controls/message_box.h"
#include "platform/shell/shell.h"
#include "serverlink/server_link.h"
#include "viewer/tests/channel_picture.h"
#include "viewer/tests/live_dialog_fixture.h"

namespace {

using livetest::LiveDialogTest;
using viewer_test::ScreenRect;
using Lines = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

// The simulator's log lines of camera requests, without their sequence
// numbers.
Lines Ptz(const Lines& log) {
    Lines picked;
    for (const std::string& line : log) {
        // rfind with position 0 looks for the prefix at the very start only, so a line with "ptz "
        // further in is not picked.
        if (line.rfind("ptz ", 0) == 0) {
            // Cuts the line before " seq=". A line without it is kept whole, since find then gives
            // npos and substr takes everything. Log lines of the same request thus compare equal
            // whatever was sent before them.
            picked.push_back(line.substr(0, line.find(" seq=")));
        }
    }
    return picked;
}

// Builds a line in the form Ptz() leaves, so that the two can be compared. The channel is the
// number as the simulator logs it: a dialog on channel 1, counted from 0, is expected as 2 with
// the newer login.
std::string PtzLine(int channelByte, int command) {
    return "ptz channel=" + std::to_string(channelByte) + " command=" + std::to_string(command);
}

// The indices of the channel buttons shown.
std::set<int> ShownChannels(const CKalvonDlg& dlg) {
    std::set<int> shown;
    for (int i = 0; i < 32; ++i) {
        if (dlg.m_pChannelButtons[i]->IsWindowVisible()) {
            shown.insert(i);
        }
    }
    return shown;
}

// Both ends belong to the set: Range(4, 5) is {4, 5}. With first above last the set is empty.
std::set<int> Range(int first, int last) {
    std::set<int> r;
    for (int i = first; i <= last; ++i) {
        r.insert(i);
    }
    return r;
}

// The log is never cleared here, so expected grows along with it. Each press first waits for the
// number of lines to be reached, then compares the whole list, which also shows that nothing extra
// was sent in between.
TEST_F(LiveDialogTest, EachCameraButtonSendsStopItsCodeAndStop400msLater) {
    struct Button {
        UINT id;
        const wchar_t* key;
        int code;
    } buttons[] = {
        {IDC_PTZ_LEFT, L"ptz_left", PTZ_LEFT},
        {IDC_PTZ_RIGHT, L"ptz_right", PTZ_RIGHT},
        {IDC_PTZ_UP, L"ptz_up", PTZ_UP},
        {IDC_PTZ_DOWN, L"ptz_down", PTZ_DOWN},
        {IDC_PTZ_ZOOM_IN, L"ptz_zoom_in", PTZ_ZOOM_IN},
        {IDC_PTZ_ZOOM_OUT, L"ptz_zoom_out", PTZ_ZOOM_OUT},
        {IDC_PTZ_IRIS_ADD, L"ptz_iris_add", PTZ_IRIS_ADD},
        {IDC_PTZ_IRIS_SUB, L"ptz_iris_sub", PTZ_IRIS_SUB},
        {IDC_PTZ_FOCUS_ADD, L"ptz_focus_add", PTZ_FOCUS_ADD},
        {IDC_PTZ_FOCUS_SUB, L"ptz_focus_sub", PTZ_FOCUS_SUB},
    };
    // Channel 2 (0-based 1): the newer login's camera request names it as 2.
    StartServer({}, L"", 1);
    // The steps capture these locals by reference and run only inside DoModal at the end.
    // Everything they refer to has to live until then, and a value like expected.size() is read
    // when the step runs, not when the script is put together.
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.TapItem(IDC_PTZ_UP).Then("without a link: the text only", [&] {
        SpyOnStatus(dlg);
        Command(dlg, IDC_PTZ_UP);
        // NewStatusTexts also moves its mark forward, so the next step sees only what came after
        // this text. An empty list there means the 400 ms brought nothing.
        EXPECT_EQ(NewStatusTexts(), Texts{Text(L"ptz_up")});
        plat::AdvanceClock(400);
    });
    script.Then("no timer", [&] { EXPECT_TRUE(NewStatusTexts().empty()); });
    PressPlayUntilVideo(script, dlg);
    Lines expected;
    for (const Button& b : buttons) {
        // expected still lacks this press when the wait runs. The first button waits for 0 + 2
        // lines and has 3 after its stop, the second waits for 3 + 2, and all ten leave 30 lines.
        script.TapItem(b.id)
            .Until("stop and code", [&] { return Ptz(SimLog()).size() == expected.size() + 2; })
            .Then("sent",
                  [&, b] {
                      EXPECT_EQ(LastStatus(), Text(b.key));
                      // The stop comes before the code, so that order matters in the comparison:
                      // the list is compared element by element.
                      expected.push_back(PtzLine(2, PTZ_STOP));
                      expected.push_back(PtzLine(2, b.code));
                      EXPECT_EQ(Ptz(SimLog()), expected);
                      // One millisecond short of the 400. The next step proves that the stop has
                      // not gone out early, then moves the clock by the missing one.
                      plat::AdvanceClock(399);
                  })
            .Then("399 ms",
                  [&] {
                      EXPECT_EQ(Ptz(SimLog()), expected);
                      // The stream information begins with "CH=", for which rfind gives 0. Any
                      // other result means the button's own text is still on the strip.
                      EXPECT_NE(LastStatus().rfind(L"CH=", 0), 0u);
                      plat::AdvanceClock(1);
                  })
            .Until("the stop", [&] { return Ptz(SimLog()).size() == expected.size() + 1; })
            .Then("and the stream information", [&] {
                expected.push_back(PtzLine(2, PTZ_STOP));
                EXPECT_EQ(Ptz(SimLog()), expected);
                // The size is written with * in the text that comes after the 400 ms, but with x
                // in the one that comes with a new stream, as the channel test expects. The
                // comparisons are exact, so the two forms must not be swapped.
                EXPECT_EQ(LastStatus(), L"CH=2,FPS=25,Size=352*288,Rate=256kb");
            });
    }
    // Two presses 300 ms apart: the second restarts the 400 ms.
    script.TapItem(IDC_PTZ_LEFT)
        .Then("300 ms", [&] { plat::AdvanceClock(300); })
        .TapItem(IDC_PTZ_RIGHT)
        .Then("399 ms", [&] { plat::AdvanceClock(399); })
        .Until("both sent", [&] { return Ptz(SimLog()).size() == expected.size() + 4; })
        .Then("no stop yet",
              [&] {
                  // By now 300 + 399 = 699 ms have passed since the first press. Had its timer
                  // kept running, it would have sent a stop at 400 ms, making five new lines
                  // instead of the four of two presses.
                  for (int code : {PTZ_LEFT, PTZ_RIGHT}) {
                      expected.push_back(PtzLine(2, PTZ_STOP));
                      expected.push_back(PtzLine(2, code));
                  }
                  EXPECT_EQ(Ptz(SimLog()), expected);
                  // This completes 400 ms since the second press and 700 ms since the first.
                  plat::AdvanceClock(1);
              })
        .Until("the stop", [&] { return Ptz(SimLog()).size() == expected.size() + 1; })
        .Then("one stop",
              [&] {
                  // A second of virtual time with no press: a timer that repeated would send
                  // further stops, and the comparison in the next step would find them.
                  plat::AdvanceClock(1000);
                  expected.push_back(PtzLine(2, PTZ_STOP));
              })
        .Then("and no other", [&] { EXPECT_EQ(Ptz(SimLog()), expected); })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    // Runs the whole script. It returns when the last step calls EndDialog.
    dlg.DoModal();
}

// The older login keeps its link and asks for the new channel; the newer
// one logs in again with it.
TEST_F(LiveDialogTest, AChannelButtonChangesTheChannelAsTheLoginModeDemands) {
    for (const char* version : {"3.7", "5.0"}) {
        SCOPED_TRACE(version);
        const bool old = std::string(version) == "3.7";
        // Both runs log to the same path. Without the removal the logins of the first run would
        // count in the second, where exactly two are expected. On the first run there is no file,
        // and remove then simply returns false.
        std::filesystem::remove(SimLogPath());
        // With six channels the buttons 0 to 5 are valid, and index 6, used below, is the first
        // one past the end.
        StartServer({"--version", version, "--channels", "6"});
        livetest::DebugTexts debug;
        CKalvonDlg dlg;
        plat::ModalScript script;
        // The strip can be replaced only once the dialog has created its own, so this is a step of
        // the script and not a call before DoModal.
        script.Then("spy", [&] { SpyOnStatus(dlg); })
            .TapItem(IDC_CHANNEL_FIRST + 1)
            .Then("without a link the channel stays", [&] {
                EXPECT_EQ(dlg.m_nCurChannel, 0);
                EXPECT_TRUE(NewStatusTexts().empty());
            });
        PressPlayUntilVideo(script, dlg);
        script.Then("on channel 1", [&] { NewStatusTexts(); })
            .TapItem(IDC_CHANNEL_FIRST + 2)
            // Frames of the old channel may still come after the change.
            .Until("the new channel's stream",
                   [&] {
                       // The text names the channel, so a late frame of channel 1 cannot end the
                       // wait. The flag is needed as well, because the steps that follow take live
                       // video for granted.
                       return LastStatus() == L"CH=3,FPS=25,Size=352x288,Rate=256kb" &&
                              dlg.m_bVideoReceived;
                   })
            .Then("changed",
                  [&] {
                      // The same channel appears in two countings: button index, m_nCurChannel and
                      // the simulator's "channel=2" count from 0, the texts "CH=3" and " 3" from
                      // 1.
                      EXPECT_EQ(dlg.m_nCurChannel, 2);
                      if (old) {
                          // The link stays up in this mode, so no connection texts may appear
                          // between the change and the new stream. The list is compared whole, and
                          // one text more would fail it.
                          EXPECT_EQ(NewStatusTexts(),
                                    (Texts{Text(L"change_channel") + L" 3", Text(L"login_succeed"),
                                           L"CH=3,FPS=25,Size=352x288,Rate=256kb"}));
                          EXPECT_EQ(SimLog("channel"), Lines{"channel channel=2 current=0 seq=1"});
                          EXPECT_EQ(SimLog("login").size(), 2u);  // the first in the newer mode
                      } else {
                          EXPECT_EQ(NewStatusTexts(),
                                    (Texts{Text(L"connect_break"), Text(L"connect_begin"),
                                           Text(L"login_server"), Text(L"login_succeed"),
                                           Text(L"login_succeed"),
                                           L"CH=3,FPS=25,Size=352x288,Rate=256kb"}));
                          // The last login is the one made for the change, and it carries the new
                          // channel itself. That is why no separate channel request is expected in
                          // this mode.
                          EXPECT_EQ(SimLog("login").back(),
                                    "login mode=v5 channel=2 result=accepted seq=0");
                          EXPECT_TRUE(SimLog("channel").empty());
                      }
                      EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                  })
            // The current channel, and one the server does not have.
            .TapItem(IDC_CHANNEL_FIRST + 2)
            .Then("beyond the count", [&] { Command(dlg, IDC_CHANNEL_FIRST + 6); })
            .Then("do nothing",
                  [&] {
                      // The counts are the same as after the change: one channel request or none,
                      // and two logins. Neither press may reach the server, write a text or
                      // interrupt the video.
                      EXPECT_TRUE(NewStatusTexts().empty());
                      EXPECT_EQ(dlg.m_nCurChannel, 2);
                      EXPECT_EQ(SimLog("channel").size(), old ? 1u : 0u);
                      EXPECT_EQ(SimLog("login").size(), 2u);
                      EXPECT_TRUE(dlg.m_bVideoReceived);
                  })
            .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        dlg.DoModal();
    }
}

// The device information hides the buttons at or above the count and
// shows none; the switch steps through the pages below the count.
TEST_F(LiveDialogTest, ChannelPagesFollowTheChannelCount) {
    // Pages hold four buttons, and the last one is cut at the count: 6 gives 0 to 3 and 4 to 5,
    // then starts over. With 4 the only page follows itself, with 0 every press shows nothing, and
    // with 40 the page after the first is still 4 to 7.
    struct Case {
        int count;
        std::set<int> first;               // shown after the device information
        std::vector<std::set<int>> pages;  // shown after each press of the switch
    } cases[] = {
        {6, Range(0, 3), {Range(4, 5), Range(0, 3), Range(4, 5)}},
        {4, Range(0, 3), {Range(0, 3)}},
        {0, {}, {{}}},
        {32,
         Range(0, 3),
         {Range(4, 7), Range(8, 11), Range(12, 15), Range(16, 19), Range(20, 23), Range(24, 27),
          Range(28, 31), Range(0, 3)}},
        {40, Range(0, 3), {Range(4, 7)}},
    };
    // A server that never answers: the device information comes from the
    // test, through the link's own way in.
    StartServer({"--silent-login"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CKalvonDlg dlg;
        plat::ModalScript script;
        script.TapItem(IDC_PLAY)
            .Until("login sent", [&] { return !SimLog("login").empty(); })
            .Then("device information",
                  [&] {
                      // The braces set all other fields to zero, so the count is the only thing
                      // that differs between the cases.
                      DeviceInfo info{};
                      info.channelCount = BYTE(c.count);
                      // The step waits for the thread to end, so info outlives the call. The
                      // dialog's own thread is blocked meanwhile: OnDeviceInfo must not wait for
                      // that thread, or neither would go on.
                      OnAnotherThread([&] { dlg.OnDeviceInfo(info); });
                  })
            .Then("hidden at or above the count", [&] {
                EXPECT_EQ(dlg.m_nChannelCount, c.count);
                EXPECT_EQ(ShownChannels(dlg), c.first);
            });
        for (const std::set<int>& page : c.pages) {
            // page is copied into the step, because the loop over the pages is over long before
            // the step runs.
            script.TapItem(IDC_SWITCH).Then("next page", [&dlg, page] {
                EXPECT_EQ(ShownChannels(dlg), page);
            });
        }
        if (c.count == 40) {
            script
                .Then("more device information",
                      [&] {
                          // The second page is on the screen at this moment. All its buttons lie
                          // below 40, so none is hidden, and the first page must not come back.
                          DeviceInfo info{};
                          info.channelCount = 40;
                          OnAnotherThread([&] { dlg.OnDeviceInfo(info); });
                      })
                .Then("shows nothing", [&] { EXPECT_EQ(ShownChannels(dlg), Range(4, 7)); });
        }
        script.Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        dlg.DoModal();
    }
}

TEST_F(LiveDialogTest, TheFullScreenViewTurnsThePictureAndTapsBringTheControlsBack) {
    StartServer({"--channels", "8"}, L"", 5);
    livetest::DebugTexts debug;
    CKalvonDlg dlg;
    // Filled by the first step, since the windows have no places before DoModal creates them. The
    // index is that of the button, which isNormal relies on.
    std::vector<CRect> channelRects;
    CRect videoRect;
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The turned picture's pixel px, py on the screen: turned a quarter
    // turn clockwise, then stretched over the whole screen.
    const std::function<COLORREF(int, int)> turned = [&](int px, int py) {
        // The 352 x 288 picture becomes 288 wide and 352 high. Its top left pixel 0, 0 goes to
        // column 287, row 0, the top right corner, and the bottom left one 0, 287 goes to 0, 0.
        const int rx = 287 - py, ry = px;
        // Reads the middle of the area a pixel is stretched to, away from its edges. On a screen
        // 576 wide, column 287 gives 575 * 576 / 576 = 575, the middle of the columns from 574 up
        // to 576.
        return plat::ReadPixelRgb((2 * rx + 1) * cx / (2 * 288), (2 * ry + 1) * cy / (2 * 352));
    };
    auto isFull = [&] {
        EXPECT_TRUE(dlg.m_bFullScreen);
        EXPECT_TRUE(dlg.m_pVideo->m_bFullScreen);
        EXPECT_EQ(ScreenRect(dlg.m_pVideo), CRect(0, 0, cx, cy));
        for (CSkinButton* b : dlg.m_pButtons) {
            EXPECT_FALSE(b->IsWindowVisible());
        }
        EXPECT_FALSE(dlg.m_pTitleBar->IsWindowVisible());
        EXPECT_FALSE(dlg.m_pTitleButton->IsWindowVisible());
        EXPECT_FALSE(dlg.m_pStatusText->IsWindowVisible());
        for (CSkinButton* b : dlg.m_pChannelButtons) {
            // The channel buttons are checked by place, not by visibility: each is expected as an
            // empty rectangle at 1000, 1000. That is why isNormal compares the places of all 32
            // and not just of the page shown.
            EXPECT_EQ(ScreenRect(b), CRect(1000, 1000, 1000, 1000));
        }
    };
    auto isNormal = [&] {
        EXPECT_FALSE(dlg.m_bFullScreen);
        EXPECT_FALSE(dlg.m_pVideo->m_bFullScreen);
        EXPECT_EQ(ScreenRect(dlg.m_pVideo), videoRect);
        EXPECT_EQ(CRect(dlg.m_rcVideo), videoRect);
        for (CSkinButton* b : dlg.m_pButtons) {
            EXPECT_TRUE(b->IsWindowVisible());
        }
        EXPECT_TRUE(dlg.m_pTitleBar->IsWindowVisible());
        EXPECT_TRUE(dlg.m_pStatusText->IsWindowVisible());
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(ScreenRect(dlg.m_pChannelButtons[i]), channelRects[size_t(i)]) << i;
        }
        EXPECT_EQ(ShownChannels(dlg), Range(4, 7));  // the page shown before
    };
    plat::ModalScript script;
    script
        .Then("where everything stands",
              [&] {
                  for (CSkinButton* b : dlg.m_pChannelButtons) {
                      channelRects.push_back(ScreenRect(b));
                  }
                  videoRect = ScreenRect(dlg.m_pVideo);
              })
        .TapItem(IDC_FULLSCREEN)
        .Then("not before video", [&] { EXPECT_FALSE(dlg.m_bFullScreen); })
        .TapItem(IDC_SWITCH);
    PressPlayUntilVideo(script, dlg);
    script.TapItem(IDC_FULLSCREEN)
        .Then("full screen", isFull)
        .Until("turned pictures drawn",
               [&, n = std::make_shared<int>(-1)] {
                   // The condition is called again and again, and -1 marks the first call, which
                   // sets the goal: with 10 pictures decoded so far it waits for 13. The shared
                   // pointer keeps the goal between calls and across copies of the lambda.
                   if (*n < 0) {
                       *n = debug.Count("Decode succeed\n") + 3;
                   }
                   return debug.Count("Decode succeed\n") >= *n;
               })
        .Then("the channel's picture, turned, over the screen",
              [&] {
                  // Frames counts channels from 1 and DistanceToChannel from 0, so 6 here and 5
                  // below are the same channel, the one StartServer stored.
                  const int frames = debug.Frames(6);
                  const double own =
                      livetest::DistanceToChannel(5, frames - 30, frames, 352, 288, turned);
                  EXPECT_LT(own, 25.0);
                  // A small distance alone could also come from a picture that resembles several
                  // channels. With an own distance of 12, channel index 2 has to be more than 22
                  // away.
                  EXPECT_GT(livetest::DistanceToChannel(2, frames - 30, frames, 352, 288, turned),
                            own + 10.0);
              })
        .Tap(cx / 2, cy / 3)
        .Then("a tap on the video window leaves it", isNormal)
        .TapItem(IDC_FULLSCREEN)
        .Then("full screen again", isFull)
        .Then("a tap on the dialog",
              [&] { dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)); })
        .Then("leaves it too", isNormal)
        .TapItem(IDC_FULLSCREEN)
        // After a disconnection taps do nothing until a frame has come.
        .Then("disconnected", [&] { Command(dlg, IDC_PLAY); })
        .Tap(cx / 2, cy / 2)
        .Then("still full screen", isFull)
        .Then("connected", [&] { Command(dlg, IDC_PLAY); })
        .Until("video", [&] { return dlg.m_bVideoReceived != FALSE; })
        .Tap(cx / 2, cy / 2)
        .Then("back", isNormal)
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

// Reads a BMP with ImageMagick: its size, and its pixels as RGB.
bool ReadImage(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgb) {
    FILE* p = ::popen(("identify -format '%m %w %h' '" + path + "' 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        return false;
    }
    char kind[16] = {};
    // At most 15 characters are read, which leaves room for the closing zero in the 16 of kind. If
    // identify fails it prints nothing, fewer than three values are read, and the check below
    // gives false.
    const int got = fscanf(p, "%15s %d %d", kind, width, height);
    ::pclose(p);
    if (got != 3 || std::string(kind).rfind("BMP", 0) != 0) {
        return false;
    }
    // rgb:- writes the bare pixels to the pipe, three bytes each, row by row from the top and
    // without a header.
    p = ::popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        return false;
    }
    rgb->resize(size_t(*width) * size_t(*height) * 3);
    const size_t n = fread(rgb->data(), 1, rgb->size(), p);
    ::pclose(p);
    // A short read means that convert failed or stopped early, and the pixels must not be used
    // then.
    return n == rgb->size();
}

TEST_F(LiveDialogTest, CaptureWritesTheLivePictureAndTheTextComesBack) {
    StartServer({"--channels", "4"}, L"", 3);
    const std::filesystem::path documents = m_dir / "documents";
    // The folder belongs to this test alone, so every entry in it counts as a snapshot. It is
    // listed anew on each call, because the file appears while the dialog runs.
    auto snapshots = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(documents)) {
            files.push_back(e.path());
        }
        return files;
    };
    livetest::DebugTexts debug;
    CKalvonDlg dlg;
    plat::ModalScript script;
    script.Then("spy", [&] { SpyOnStatus(dlg); })
        .TapItem(IDC_CAPTURE)
        .Then("nothing before video",
              [&] {
                  EXPECT_TRUE(NewStatusTexts().empty());
                  plat::AdvanceClock(400);
              })
        .Then("no timer either", [&] { EXPECT_TRUE(NewStatusTexts().empty()); });
    PressPlayUntilVideo(script, dlg);
    // Takes away the texts of the connection, so that the next step finds only what the capture
    // wrote.
    script.Then("live", [&] { NewStatusTexts(); })
        .TapItem(IDC_CAPTURE)
        .Then("shown at once",
              [&] { EXPECT_EQ(NewStatusTexts(), Texts{Text(L"capture_succeed")}); })
        .Until("a snapshot file",
               [&] {
                   const auto files = snapshots();
                   // Waiting for the full size keeps the next step from reading a half-written
                   // file. It is 54 bytes of BMP headers plus 352 * 288 * 3 = 304128 bytes of
                   // pixels; a row of 1056 bytes is a multiple of 4 and needs no padding.
                   return files.size() == 1 && std::filesystem::file_size(files[0]) == 304182;
               })
        .Then("the live picture, read by another program",
              [&] {
                  const auto file = snapshots()[0].string();
                  EXPECT_EQ(file.rfind((documents / "image_").string(), 0), 0u);
                  int w = 0, h = 0;
                  std::vector<std::uint8_t> rgb;
                  // A failed ASSERT leaves only this step, not the test. The clock is then not
                  // moved at its end, and the stop awaited next has no timer to send it.
                  ASSERT_TRUE(ReadImage(file, &w, &h, &rgb));
                  EXPECT_EQ(w, 352);
                  EXPECT_EQ(h, 288);
                  auto pixel = [&](int px, int py) {
                      // Three bytes a pixel and 352 pixels a row: pixel 1, 1 begins at (352 + 1) *
                      // 3 = 1059.
                      const std::uint8_t* p = &rgb[(size_t(py) * 352 + size_t(px)) * 3];
                      return RGB(p[0], p[1], p[2]);
                  };
                  const int frames = debug.Frames(4);
                  const double own = livetest::DistanceToChannel(3, 0, frames, 352, 288, pixel);
                  EXPECT_LT(own, 20.0);
                  EXPECT_GT(livetest::DistanceToChannel(0, 0, frames, 352, 288, pixel), own + 10.0);
                  plat::AdvanceClock(400);
              })
        .Until("the stop", [&] { return !SimLog("ptz").empty(); })
        .Then("400 ms later the stream information",
              [&] {
                  EXPECT_EQ(NewStatusTexts(), Texts{L"CH=4,FPS=25,Size=352*288,Rate=256kb"});
                  // The capture ends like a camera button's press, with a stop after 400 ms, but
                  // no code goes out before it. The one stop is therefore the whole list of camera
                  // requests.
                  EXPECT_EQ(Ptz(SimLog()), Lines{PtzLine(4, PTZ_STOP)});
              })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
}

// Leaving with Yes saves the five values and ends the program; No, and
// the framework's IDOK and IDCANCEL, leave config.txt as it was.
TEST_F(LiveDialogTest, LeavingSavesTheSettingsOnlyWhenConfirmed) {
    struct Case {
        const char* what;
        UINT command;  // the control tapped, or IDOK / IDCANCEL sent
        int answer;    // of the leave question; 0 when none is asked
        int result;    // of DoModal; 0 while the dialog goes on
    } cases[] = {
        {"exit, Yes", IDC_EXIT, IDYES, IDOK}, {"close, Yes", IDC_CLOSE, IDYES, IDOK},
        {"exit, No", IDC_EXIT, IDNO, 0},      {"IDOK", IDOK, 0, IDOK},
        {"IDCANCEL", IDCANCEL, 0, IDCANCEL},
    };
    StartServer({"--channels", "4"}, L"pa ss", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since a confirmed exit stores channel 2. The next dialog
        // would otherwise start on that channel, and the tap on its button would change nothing.
        StoreServer(L"127.0.0.1", std::to_wstring(m_sim->Port()), L"admin", L"pa ss", 0);
        // Read after the server is stored and before the dialog runs, so that any difference
        // afterwards is the dialog's own doing.
        const std::string before = ReadConfig();
        livetest::DebugTexts debug;
        CKalvonDlg dlg;
        plat::ModalScript script;
        PressPlayUntilVideo(script, dlg);
        // A channel chosen with the buttons is the one saved.
        script.TapItem(IDC_CHANNEL_FIRST + 2).Until("on channel 3", [&] {
            return debug.Frames(3) > 0;
        });
        // These two are sent as commands and no message box is expected: the dialog has to end
        // without the leave question.
        if (c.command == IDOK || c.command == IDCANCEL) {
            script.Then("the framework's end", [&] { Command(dlg, c.command); });
        } else {
            script.TapItem(c.command)
                .ExpectMessageBox(Text(L"leave_text"))
                .Then("caption and buttons",
                      [&] {
                          plat::MessageBoxInfo info;
                          ASSERT_TRUE(plat::ActiveMessageBox(&info));
                          EXPECT_EQ(info.caption, Text(L"leave_alert"));
                          EXPECT_EQ(info.type, UINT(MB_YESNO | MB_ICONINFORMATION));
                      })
                .Answer(c.answer);
        }
        if (c.result == 0) {
            script
                .Until("still running",
                       [&, n = std::make_shared<int>(-1)] {
                           // As in the full-screen test, the first call sets the goal. Five more
                           // frames of channel 3 after the answer No show that the link still
                           // delivers, not merely that the window is open.
                           if (*n < 0) {
                               *n = debug.Frames(3) + 5;
                           }
                           return debug.Frames(3) >= *n;
                       })
                .Then("linked",
                      [&] {
                          EXPECT_NE(dlg.m_pServerLink, nullptr);
                          EXPECT_EQ(PlayBitmap(dlg), static_cast<int>(IDB_PAUSE));
                      })
                .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
        }
        // A case with result 0 does not end by its own command, so the script ends it and DoModal
        // gives that step's IDCANCEL.
        EXPECT_EQ(dlg.DoModal(), c.result == 0 ? IDCANCEL : c.result);
        const std::string after = ReadConfig();
        // Covers No as well as IDOK and IDCANCEL, whose answer is 0. The channel was changed in
        // the dialog in these cases too, so an equal file proves that the change was not saved.
        if (c.answer != IDYES) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(dlg.m_pServerLink, nullptr);
        EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_address"), L"127.0.0.1");
        EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_port").str(),
                  std::to_wstring(m_sim->Port()));
        EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_username"), L"admin");
        // The channel is stored counting from 0, so the third button gives 2. The file held 0
        // before, which shows that the value was written on leaving.
        EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_channel"), L"2");
        const CString stored = CSkinDialog::ReadConfigString(L"server", L"server_password");
        // The password must not stand in plain text anywhere in the file, under whatever key. The
        // next check shows that the stored form still gives it back whole, with its space.
        EXPECT_EQ(after.find("pa ss"), std::string::npos);
        EXPECT_EQ(UnprotectPassword(stored), L"pa ss");
    }
}

}  // namespace
