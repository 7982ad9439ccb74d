// What the tests of the main dialog at work share: the viewer's fixture
// with the shipped texts and a server in config.txt and a documents folder
// of its own, the video server simulator on 127.0.0.1 with its log,
// a status strip that writes down every text it is given, and the
// interface texts by key.
//
// The dialog runs modally, stepped by a plat::ModalScript: taps and the
// virtual clock where timers matter, waits in real time where the network
// does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/modal_script.h"
#include "platform/testing/test_interface.h"
#include "serverlink/tests/link_test_support.h"
#include "serverlink/tests/sim_process.h"
#include "video/video_atom.h"
#include "viewer/config.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"
#include "viewer/kalvon_resources.h"
#include "viewer/skin_dialog.h"
#include "viewer/skin_static.h"
#include "viewer/tests/viewer_fixture.h"

namespace livetest {

// The status strip of a dialog under test: a label of the same kind that
// keeps every text set on it, in order.
class StatusSpy : public CSkinStatic {
public:
    StatusSpy() : CSkinStatic(IDB_TITLE) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTEXT) {
            m_texts.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
        }
        return CSkinStatic::WindowProc(message, wParam, lParam);
    }
    std::vector<std::wstring> m_texts;
};

// The debug channel's texts, with counts of those the tests look for.
class DebugTexts : public linktest::DebugCapture {
public:
    int Count(const std::string& text) const {
        const std::vector<std::string> all = Texts();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
    // The frame traces ("CH=%d,%d--%d") of a channel (1-based).
    int Frames(int channel) const {
        const std::string prefix = "CH=" + std::to_string(channel) + ",";
        int n = 0;
        for (const std::string& t : Texts()) {
            n += t.rfind(prefix, 0) == 0 && t.find("--") != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

class LiveDialogTest : public viewer_test::ViewerTest {
protected:
    void SetUp() override {
        ::setenv("PLAT_LOCALE", "0x0409", 1);
        viewer_test::ViewerTest::SetUp();
        std::filesystem::create_directories(m_dir / "documents");
        ::setenv("PLAT_DOCUMENTS_DIR", (m_dir / "documents").c_str(), 1);
        std::filesystem::copy_file(std::string(TEST_SOURCE_DIR) + "/viewer/config.txt",
                                   ConfigFile());
    }
    void TearDown() override {
        viewer_test::ViewerTest::TearDown();
        m_sim.reset();
    }

    // Starts the simulator with these options (and a log), and gives the
    // viewer its address as the viewer itself stores a server.
    void StartServer(std::vector<std::string> args, const std::wstring& password = L"",
                     int channel = 0) {
        args.push_back("--log");
        args.push_back(SimLogPath());
        if (!password.empty()) {
            args.push_back("--password");
            args.push_back(std::string(password.begin(), password.end()));
        }
        m_sim = std::make_unique<linktest::SimProcess>(args);
        ASSERT_GT(m_sim->Port(), 0);
        StoreServer(L"127.0.0.1", std::to_wstring(m_sim->Port()), L"admin", password, channel);
    }
    static void StoreServer(const std::wstring& address, const std::wstring& port,
                            const std::wstring& user, const std::wstring& password, int channel) {
        CSkinDialog::WriteConfigString(L"server", L"server_address", address.c_str());
        CSkinDialog::WriteConfigString(L"server", L"server_port", port.c_str());
        CSkinDialog::WriteConfigString(L"server", L"server_username", user.c_str());
        CSkinDialog::WriteConfigString(L"server", L"server_password",
                                       ProtectPassword(password.c_str()));
        CSkinDialog::WriteConfigString(L"server", L"server_channel",
                                       std::to_wstring(channel).c_str());
    }

    std::string SimLogPath() const { return (m_dir / "sim.log").string(); }
    std::vector<std::string> SimLog() const { return linktest::ReadLines(SimLogPath()); }
    // The simulator's log lines that begin with prefix.
    std::vector<std::string> SimLog(const std::string& prefix) const {
        std::vector<std::string> picked;
        for (const std::string& line : SimLog()) {
            if (line.rfind(prefix, 0) == 0) {
                picked.push_back(line);
            }
        }
        return picked;
    }

    // The interface text of a key, in the test's language (English).
    static std::wstring Text(const wchar_t* key) {
        CSkinDialog lookup;
        return lookup.GetLangString(key).str();
    }

    // Puts a status strip that keeps its texts in the place of the dialog's.
    void SpyOnStatus(CKalvonDlg& dlg) {
        CRect rc;
        dlg.m_pStatusText->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        delete dlg.m_pStatusText;
        m_status = new StatusSpy;
        m_status->Create(L"", WS_CHILD | WS_VISIBLE, rc, &dlg, IDC_STATUS);
        dlg.m_pStatusText = m_status;
        m_seenTexts = 0;
    }
    const std::vector<std::wstring>& StatusTexts() const { return m_status->m_texts; }
    std::wstring LastStatus() const {
        return m_status->m_texts.empty() ? std::wstring() : m_status->m_texts.back();
    }
    // The texts shown since the last call.
    std::vector<std::wstring> NewStatusTexts() {
        std::vector<std::wstring> fresh(m_status->m_texts.begin() + m_seenTexts,
                                        m_status->m_texts.end());
        m_seenTexts = m_status->m_texts.size();
        return fresh;
    }

    // The picture's pixel px, py as the video window shows it in the
    // normal view, for a picture of width x height.
    static std::function<COLORREF(int, int)> InVideoWindow(const CKalvonDlg& dlg, int width,
                                                           int height) {
        CRect rc;
        dlg.m_pVideo->GetClientRect(&rc);
        dlg.m_pVideo->ClientToScreen(&rc);
        return [rc, width, height](int px, int py) {
            return plat::ReadPixelRgb(rc.left + (2 * px + 1) * rc.Width() / (2 * width),
                                      rc.top + (2 * py + 1) * rc.Height() / (2 * height));
        };
    }

    static int PlayBitmap(const CKalvonDlg& dlg) { return dlg.m_pButtons[0]->m_nBitmapID; }

    // The usual start of a test: the spy, then a press of Play and the wait
    // for live video of the server.
    static void PressPlayUntilVideo(plat::ModalScript& script, CKalvonDlg& dlg) {
        script.TapItem(IDC_PLAY).Until("live video",
                                       [&dlg] { return dlg.m_bVideoReceived != FALSE; });
    }

    // A command of a control, as its tap sends it (also for a hidden one).
    static void Command(CKalvonDlg& dlg, UINT id) {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }

    // Runs a step on a thread of its own, as the receive thread would.
    template <class F>
    static void OnAnotherThread(F f) {
        std::thread t(f);
        t.join();
    }

    std::unique_ptr<linktest::SimProcess> m_sim;
    StatusSpy* m_status = nullptr;  // owned by the dialog
    size_t m_seenTexts = 0;
};

}  // namespace livetest
