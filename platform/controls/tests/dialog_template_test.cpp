// Controls made from a dialog template's items, as the module manager's
// dialog has them: the window classes get their control objects, a member
// bound with DDX_Control takes over the template's field, and a button's
// click reaches the dialog's message map.
#include "platform/app/dialog.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_ctrl.h"
#include "platform/controls/tests/control_test_parent.h"
#include "platform/resources/resources.h"
#include "platform/testing/modal_script.h"

namespace {

using control_test::ControlTest;

// Registers a dialog template under an id, runs a dialog class on it modally and drives it with a
// script. The item ids tie the parts together: the template, the DDX_Control binding, the message
// map and the script's taps all have to name the same numbers. The script is filled before
// DoModal, and its last step ends the dialog, because DoModal does not return until then.
constexpr int kTemplate = 9800;

// Initialized as a namespace-scope object at program start, so the template is already registered
// when a test body constructs TemplateDialog with the same id.
const plat::DialogTemplateRegistration kRegistration(kTemplate, [] {
    plat::DialogTemplate t;
    t.caption = L"Brantel";
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    t.cx = 160;
    t.cy = 100;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    t.items = {
        {L"BUTTON", L"Install", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 45, 14, 1010},
        {L"EDIT", L"",
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 0, 10, 30,
         80, 12, 1015},
        {L"STATIC", L"0 KB", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 50, 60, 8, 1012},
    };
    return t;
}());

class TemplateDialog : public CDialog {
public:
    TemplateDialog() : CDialog(kTemplate, nullptr) {}
    CEdit m_password;
    int installs = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1015, m_password); }
    void OnInstall() { ++installs; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TemplateDialog, CDialog)
ON_BN_CLICKED(1010, OnInstall)
END_MESSAGE_MAP()

TEST_F(ControlTest, TemplateItemsBecomeWorkingControls) {
    TemplateDialog dialog;
    std::string kinds;
    CStringW typed;
    plat::ModalScript script;
    script
        .Then("each item is a control of its class",
              [&] {
                  for (int id : {1010, 1015, 1012}) {
                      CWnd* control = CWnd::FromHandle(::GetDlgItem(dialog.GetSafeHwnd(), id));
                      kinds +=
                          control != nullptr ? control->GetRuntimeClass()->m_lpszClassName : "?";
                      kinds += " ";
                  }
              })
        .TapItem(1010)
        .TapItem(1010)
        .TapItem(1015)
        .Type(L"pw\"1")
        .Then("read the field and end the dialog", [&] {
            // The text is copied out before EndDialog, while the field still has its window; the
            // checks after DoModal work on the copies.
            dialog.m_password.GetWindowText(typed);
            dialog.EndDialog(IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(kinds, "CButton CEdit CStatic ");
    EXPECT_EQ(dialog.installs, 2);
    // ES_PASSWORD changes only what the field shows: GetWindowText has to give the typed
    // characters, quote included.
    EXPECT_EQ(typed, L"pw\"1");
}

}  // namespace
