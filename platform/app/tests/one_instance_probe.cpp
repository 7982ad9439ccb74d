// A program of the layer for window_instance_test.sh: its application
// object runs one dialog until a stop file appears (named by
// INSTANCE_PROBE_STOP).
// Started a second time it meets the one-instance rule.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app/dialog.h"
#include "platform/app/win_app.h"
#include "platform/resources/resources.h"

namespace {

std::string g_stopFile;

const plat::DialogTemplateRegistration kProbeTemplate(7001, [] {
    plat::DialogTemplate t;
    t.caption = L"instance probe";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    t.exStyle = WS_EX_APPWINDOW;
    t.cx = 100;
    t.cy = 100;
    return t;
}());

class ProbeDlg : public CDialog {
public:
    ProbeDlg() : CDialog(7001) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetTimer(1, 50);
        std::printf("ready\n");
        std::fflush(stdout);
        return TRUE;
    }
    void OnTimer(UINT_PTR) {
        if (access(g_stopFile.c_str(), F_OK) == 0)
            EndDialog(IDOK);
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        const char* stop = std::getenv("INSTANCE_PROBE_STOP");
        if (stop == nullptr)
            return FALSE;
        g_stopFile = stop;
        std::printf("init\n");
        std::fflush(stdout);
        ProbeDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        return FALSE;
    }
};

ProbeApp theApp;

}  // namespace
