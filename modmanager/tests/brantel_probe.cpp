// The module manager's dialog as a program for the test that runs it as a
// person would, on a real display through the SDL presenter
// (brantel_xvfb_test.sh). The dialog is the program's own, started as the
// application starts it; the probe only tells on its standard output what
// happens, and answers a few keys of its own:
//
//   ready              the dialog is up and painted
//   box TEXT           a message box opened over the dialog
//   menu X Y ID ...    the right-click menu is open: the centre of each
//                      item and its command (0 for a separator) ...
//   marks A B C        ... and the marks of its three filter items (1 set);
//                      once the menu is drawn, the screen is saved as for
//                      key S (the menu takes the keys while it is open)
//   rows N NAME:MARK ...   key L: the rows in order, MARK 1 for a ticked box
//   geometry ...       key G: "button ID X Y" for each button, "heading
//                      COLUMN X Y" for each column and "check ROW X Y" for
//                      each row in view, the centres in screen points
//   saved              key S: the screen as the layer drew it, to the image
//                      named by BRANTEL_PROBE_IMAGE
//
// Key Q gives the dialog the system menu's close command, which ends it and
// with it the program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modmanager/brantel_app.h"
#include "modmanager/brantel_dlg.h"
#include "modmanager/tests/brantel_points.h"
#include "platform/controls/menu.h"
#include "platform/controls/message_box.h"
#include "platform/testing/test_interface.h"

namespace {

constexpr UINT_PTR kReadyTimer = 77;
constexpr UINT_PTR kMenuShotTimer = 78;
constexpr UINT kLookAround = WM_APP + 40;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// " a b c": three numbers of a line, each behind a blank.
std::string Numbers(long a, long b, long c) {
    char text[64];
    std::snprintf(text, sizeof text, " %ld %ld %ld", a, b, c);
    return text;
}

class ProbeDlg : public CBrantelDlg {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) {
            switch (pMsg->wParam) {
                case 'L':
                    SayRows();
                    return TRUE;
                case 'G':
                    SayGeometry();
                    return TRUE;
                case 'Q':
                    SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                    return TRUE;
                case 'S':
                    SaveScreen();
                    return TRUE;
                default:
                    break;
            }
        }
        return CBrantelDlg::PreTranslateMessage(pMsg);
    }
    // A box or the menu that a command or a right click opens runs a loop
    // of its own; a message posted first is handled inside it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        PostMessage(kLookAround);
        return CBrantelDlg::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (reinterpret_cast<const NMHDR*>(lParam)->code == NM_RCLICK)
            PostMessage(kLookAround);
        return CBrantelDlg::OnNotify(wParam, lParam, pResult);
    }

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CBrantelDlg::OnInitDialog();
        // Timers come after the paints.
        SetTimer(kReadyTimer, 1);
        return result;
    }
    void OnTimer(UINT_PTR nIDEvent) {
        KillTimer(nIDEvent);
        if (nIDEvent == kMenuShotTimer)
            SaveScreen();
        else
            Say("ready");
    }
    LRESULT OnLookAround(WPARAM, LPARAM) {
        plat::MessageBoxInfo box;
        if (plat::ActiveMessageBox(&box))
            Say("box " + std::string(CString(box.text.c_str())));
        plat::PopupMenuInfo menu;
        if (plat::ActivePopupMenu(&menu)) {
            std::string items = "menu";
            for (size_t i = 0; i < menu.ids.size(); ++i) {
                const RECT& r = menu.items[i];
                items += Numbers((r.left + r.right) / 2, (r.top + r.bottom) / 2, menu.ids[i]);
            }
            Say(items);
            std::string marks = "marks";
            for (bool mark : brantel_test::FilterMarks(menu))
                marks += mark ? " 1" : " 0";
            Say(marks);
            // Timers come after the paints, the menu's too.
            SetTimer(kMenuShotTimer, 1);
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    static void SaveScreen() {
        const char* path = std::getenv("BRANTEL_PROBE_IMAGE");
        Say(path != nullptr && plat::SaveScreenImage(path) ? "saved" : "not saved");
    }
    void SayRows() {
        std::string line = "rows " + std::to_string(m_listModules.GetItemCount());
        for (int i = 0; i < m_listModules.GetItemCount(); ++i) {
            line += " " + m_listModules.GetItemText<char>(i, 0).str() + ":" +
                    (m_listModules.GetCheck(i) == TRUE ? "1" : "0");
        }
        Say(line);
    }
    void SayGeometry() {
        std::string line = "geometry";
        for (UINT id :
             {IDC_SYNCHRONIZE, IDC_EXPORT, IDC_UNINSTALL, IDC_ADD_COD, IDC_INSTALL, IDC_SNAPSHOT}) {
            CRect r;
            GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
            line += " button" + Numbers(id, r.CenterPoint().x, r.CenterPoint().y);
        }
        CHeaderCtrl* header = m_listModules.GetHeaderCtrl();
        for (int c = 0; header != nullptr && c < header->GetItemCount(); ++c) {
            RECT r{};
            header->GetItemRect(c, &r);
            const POINT p = brantel_test::ScreenCentre(*header, r);
            line += " heading" + Numbers(c, p.x, p.y);
        }
        for (int row = 0; row < m_listModules.GetItemCount(); ++row) {
            const RECT r = plat::ListViewCheckBoxRect(m_listModules, row);
            if (r.right <= r.left)
                continue;
            const POINT p = brantel_test::ScreenCentre(m_listModules, r);
            line += " check" + Numbers(row, p.x, p.y);
        }
        Say(line);
    }
};

BEGIN_MESSAGE_MAP(ProbeDlg, CBrantelDlg)
ON_WM_TIMER()
ON_MESSAGE(kLookAround, OnLookAround)
END_MESSAGE_MAP()

// The program's start with the probe's dialog in place of the plain one.
class ProbeApp : public CBrantelApp {
public:
    BOOL InitInstance() override {
        ProbeDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        return FALSE;
    }
};

ProbeApp probeApp;

}  // namespace
