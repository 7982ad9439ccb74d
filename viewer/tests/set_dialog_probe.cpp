// The settings dialog as a program, for the tests that run it as a person
// would (set_dialog_xvfb_test.sh): on a real display through the SDL
// presenter, and twice over one device folder. The dialog is the viewer's
// own with the texts the viewer loads at its start; the probe only tells
// on its standard output what happens:
//
//   ready                 the dialog is up and painted; then for each
//                         control "at ID X Y" (a point to tap on the device
//                         screen: a combo box's text), and for a combo box
//                         "open ID X Y" (its button), "rows ID TOP HEIGHT"
//                         (where the rows of its open list start and how
//                         high they are) and "items ID A|B|..." (its items)
//   box TEXT              a message box of the dialog has opened
//   saved                 Page Down saved the device screen, as the layer
//                         drew it, to the image named by SET_PROBE_IMAGE
//   fields S|P|U|N|C      (Page Up) the server, port and user fields, the
//                         length of the password and the channel field
//   result R              DoModal gave R; with IDOK also the values that
//                         came out: "out S|P|U|N|CHANNEL", N again the
//                         password's length
//
// SET_PROBE_IN gives the in values as "server|port|user|password|channel".
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/message_box.h"
#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_ids.h"
#include "viewer/set_dialog.h"

namespace {

constexpr UINT_PTR kReadyTimer = 77;
constexpr UINT_PTR kBoxTimer = 78;
// Page Up and Page Down, which the dialog does not use.
constexpr WPARAM kVkPrior = 0x21;
constexpr WPARAM kVkNext = 0x22;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string U8(const CString& s) {
    return plat::WideToUtf8(s.str());
}

CString FieldText(const CWnd* w) {
    CString text;
    if (w != nullptr) {
        w->GetWindowText(text);
    }
    return text;
}

class ProbeSetDialog : public CSetDialog {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kVkNext) {
            const char* path = std::getenv("SET_PROBE_IMAGE");
            Say(path != nullptr && plat::SaveScreenImage(path) ? "saved" : "not saved");
            return TRUE;
        }
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kVkPrior) {
            Say("fields " + U8(FieldText(m_pServerCombo)) + "|" + U8(FieldText(m_pPortCombo)) +
                "|" + U8(FieldText(m_pUserCombo)) + "|" +
                std::to_string(FieldText(m_pPasswordEdit).GetLength()) + "|" +
                U8(FieldText(m_pChannelCombo)));
            return TRUE;
        }
        return CSetDialog::PreTranslateMessage(pMsg);
    }

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CSetDialog::OnInitDialog();
        // Timers come after the paints.
        SetTimer(kReadyTimer, 1);
        SetTimer(kBoxTimer, 20);
        return result;
    }
    void OnTimer(UINT_PTR nIDEvent) {
        if (nIDEvent == kBoxTimer) {
            // The box's own loop goes on dispatching this timer.
            plat::MessageBoxInfo info;
            const bool open = plat::ActiveMessageBox(&info);
            if (open && info.box != m_lastBox) {
                Say("box " + plat::WideToUtf8(info.text));
            }
            m_lastBox = open ? info.box : nullptr;
            return;
        }
        KillTimer(kReadyTimer);
        Say("ready");
        for (UINT id :
             {IDC_CLOSE, IDC_SET_HISTORY, IDC_SET_SERVER, IDC_SET_PORT, IDC_SET_USER,
              IDC_SET_PASSWORD, IDC_SET_CHANNEL, IDC_SET_OK, IDC_SET_ADD, IDC_SET_DELETE}) {
            CWnd* w = GetDlgItem(static_cast<int>(id));
            if (w == nullptr) {
                continue;
            }
            CRect r;
            w->GetWindowRect(&r);
            // Combo boxes: their field's text part, left of the button.
            const bool combo = w->IsKindOf(RUNTIME_CLASS(CComboBox));
            const int x = combo ? r.left + 8 : r.CenterPoint().x;
            Say("at " + std::to_string(id) + " " + std::to_string(x) + " " +
                std::to_string(r.CenterPoint().y));
            if (!combo) {
                continue;
            }
            Say("open " + std::to_string(id) + " " + std::to_string(r.right - 4) + " " +
                std::to_string(r.CenterPoint().y));
            auto* box = static_cast<CComboBox*>(w);
            Say("rows " + std::to_string(id) + " " + std::to_string(r.bottom + 1) + " " +
                std::to_string(plat::FontLineHeight(plat::ControlFont(box)) + 2));
            std::string items;
            for (int i = 0; i < box->GetCount(); ++i) {
                CString item;
                box->GetLBText(i, item);
                if (i > 0) {
                    items += '|';
                }
                items += U8(item);
            }
            Say("items " + std::to_string(id) + " " + items);
        }
    }
    DECLARE_MESSAGE_MAP()

private:
    HWND m_lastBox = nullptr;
};

BEGIN_MESSAGE_MAP(ProbeSetDialog, CSetDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

class ProbeApp : public CKalvonApp {
public:
    BOOL InitInstance() override {
        SHInitExtraControls();
        // As the main dialog does once when the viewer starts.
        m_setText.LoadTexts();
        // The main dialog hides the menu bar and the input-panel button as
        // it starts; the settings dialog opens without showing them again.
        ShowWindow(plat::MenuBarWindow(), SW_HIDE);
        ShowWindow(FindWindowW(L"MS_SIPBUTTON", nullptr), SW_HIDE);
        ProbeSetDialog dlg;
        if (const char* in = std::getenv("SET_PROBE_IN")) {
            std::vector<std::string> parts;
            std::stringstream s(in);
            for (std::string part; std::getline(s, part, '|');) {
                parts.push_back(part);
            }
            parts.resize(5);
            dlg.m_strAddress = CString(plat::Utf8ToWide(parts[0]));
            dlg.m_strPortNo = CString(plat::Utf8ToWide(parts[1]));
            dlg.m_strUserId = CString(plat::Utf8ToWide(parts[2]));
            dlg.m_strPwd = CString(plat::Utf8ToWide(parts[3]));
            dlg.m_nChannel = std::atoi(parts[4].c_str());
        }
        m_pMainWnd = &dlg;
        const INT_PTR result = dlg.DoModal();
        m_pMainWnd = nullptr;
        Say("result " + std::to_string(result));
        if (result == IDOK) {
            Say("out " + U8(dlg.m_strAddress) + "|" + U8(dlg.m_strPortNo) + "|" +
                U8(dlg.m_strUserId) + "|" + std::to_string(dlg.m_strPwd.GetLength()) + "|" +
                std::to_string(dlg.m_nChannel));
        }
        return FALSE;
    }
};

ProbeApp probeApp;

}  // namespace
