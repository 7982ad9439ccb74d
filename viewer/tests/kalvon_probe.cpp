// The viewer's main dialog as a program for the tests that run it as a
// person would: on a real display through the SDL presenter
// (kalvon_xvfb_test.sh) and as two processes (one_instance_test.sh). The
// dialog is the viewer's own, started as the application starts it; the
// probe only tells on its standard output what happens to it:
//
//   ready          the dialog is up and painted
//   command ID     the dialog got the command ID (a tap on a control)
//   activated      the dialog became the active window
//   box open       (with KALVON_PROBE_BOX set) a message box of the dialog
//                  is open over it, so that the dialog is not the active
//                  window
//   saved          the key S saved the device screen, as the layer drew it,
//                  to the image named by KALVON_PROBE_IMAGE
//
// Escape ends the dialog (IDCANCEL) and with it the program.
#include <cstdio>
#include <cstdlib>

#include "platform/controls/message_box.h"
#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"

namespace {

constexpr UINT_PTR kReadyTimer = 77;  // none of the dialog's own timers
constexpr UINT kBoxOpen = WM_APP + 40;

void Say(const char* format, unsigned value = 0) {
    std::printf(format, value);
    std::fflush(stdout);
}

class ProbeDlg : public CKalvonDlg {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        Say("command %u\n", LOWORD(wParam));
        return CKalvonDlg::OnCommand(wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'S') {
            const char* path = std::getenv("KALVON_PROBE_IMAGE");
            Say(path != nullptr && plat::SaveScreenImage(path) ? "saved\n" : "not saved\n");
            return TRUE;
        }
        return CKalvonDlg::PreTranslateMessage(pMsg);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
            Say("activated\n");
        }
        return CKalvonDlg::WindowProc(message, wParam, lParam);
    }

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CKalvonDlg::OnInitDialog();
        // Timers come after the paints.
        SetTimer(kReadyTimer, 1);
        return result;
    }
    void OnTimer(UINT_PTR nIDEvent) {
        if (nIDEvent != kReadyTimer) {
            CKalvonDlg::OnTimer(nIDEvent);
            return;
        }
        KillTimer(kReadyTimer);
        Say("ready\n");
        if (std::getenv("KALVON_PROBE_BOX") != nullptr) {
            // Told from inside the box's own loop, once the box is up.
            PostMessage(kBoxOpen);
            MessageBoxW(m_hWnd, L"probe", L"probe", MB_OK);
        }
    }
    LRESULT OnBoxOpen(WPARAM, LPARAM) {
        Say("box open\n");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDlg, CKalvonDlg)
ON_WM_TIMER()
ON_MESSAGE(kBoxOpen, OnBoxOpen)
END_MESSAGE_MAP()

// The viewer's start with the probe's dialog in place of the plain one.
class ProbeApp : public CKalvonApp {
public:
    BOOL InitInstance() override {
        SHInitExtraControls();
        ProbeDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        return FALSE;
    }
};

ProbeApp probeApp;

}  // namespace
