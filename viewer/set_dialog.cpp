#include "viewer/set_dialog.h"

#include <new>

#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "viewer/history_text.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_ids.h"
#include "viewer/kalvon_resources.h"
#include "viewer/reg_string.h"
#include "viewer/set_layout.h"
#include "viewer/skin_static.h"

// A template without controls, whose size does not matter: the dialog
// covers the screen and makes every control in code.
static const plat::DialogTemplateRegistration kSettingsTemplate(IDD_SETTINGS, [] {
    plat::DialogTemplate t;
    t.caption = L"Dialog";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 160;
    t.cy = 200;
    t.fontFace = L"MS Shell Dlg";
    t.pointSize = 8;
    return t;
}());

IMPLEMENT_DYNAMIC(CSetDialog, CSkinDialog)

// IDOK and IDCANCEL have no entry here (nor in the base): Enter and Escape
// reach the framework's handlers, which end the dialog at once.
BEGIN_MESSAGE_MAP(CSetDialog, CSkinDialog)
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_BN_CLICKED(IDC_SET_OK, OnOkButton)
ON_BN_CLICKED(IDC_SET_ADD, OnAddRecord)
ON_BN_CLICKED(IDC_SET_DELETE, OnDeleteRecord)
ON_CBN_SELCHANGE(IDC_SET_HISTORY, OnSelchangeHistory)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSetDialog::CSetDialog(CWnd* pParent) : CSkinDialog(IDD_SETTINGS, pParent) {}

CSetDialog::~CSetDialog() {
    // The title-bar pair goes with the base.
    for (CWnd* control :
         {static_cast<CWnd*>(m_pHistoryCombo), static_cast<CWnd*>(m_pServerCombo),
          static_cast<CWnd*>(m_pPortCombo), static_cast<CWnd*>(m_pUserCombo),
          static_cast<CWnd*>(m_pPasswordEdit), static_cast<CWnd*>(m_pChannelCombo)}) {
        delete control;
    }
    for (CSkinStatic* label : m_pLabels) {
        delete label;
    }
    delete m_pOkButton;
    delete m_pAddButton;
    delete m_pDeleteButton;
    m_records.RemoveAll();
}

void CSetDialog::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
}

BOOL CSetDialog::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    DetectLanguage();
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
    SetWindowPos(&wndNoTopMost, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_SHOWWINDOW);
    CreateTitleBar();
    CreateControls();
    LoadHistory();
    return TRUE;
}

namespace {

// The texts loaded when the viewer started; a program without the viewer's
// application object (a tool, a test without one) shows empty texts.
const CSetDialogText& Texts() {
    static const CSetDialogText kNone;
    if (auto* app = dynamic_cast<CKalvonApp*>(AfxGetApp())) {
        return app->m_setText;
    }
    return kNone;
}

template <class Control>
Control* Make(CWnd* parent, DWORD style, const RECT& rect, UINT id) {
    auto* control = new (std::nothrow) Control();
    if (control != nullptr) {
        control->Create(style, rect, parent, id);
        control->ShowWindow(SW_SHOW);
    }
    return control;
}

CButton* MakePushButton(CWnd* parent, const CString& caption, const RECT& rect, UINT id) {
    auto* button = new (std::nothrow) CButton();
    if (button != nullptr) {
        button->Create(caption, WS_CHILD | WS_VISIBLE, rect, parent, id);
        button->ShowWindow(SW_SHOW);
    }
    return button;
}

}  // namespace

void CSetDialog::CreateTitleBar() {
    CRect client;
    GetClientRect(&client);
    const SetDialogLayout layout = ComputeSetDialogLayout(client.Width(), client.Height());
    MakeTitleBar(Texts().m_strTitleText, layout.title, layout.close);
}

void CSetDialog::CreateControls() {
    CRect client;
    GetClientRect(&client);
    const SetDialogLayout layout = ComputeSetDialogLayout(client.Width(), client.Height());
    const CSetDialogText& texts = Texts();

    // Row by row: the label, then its field.
    const CString* labelTexts[6] = {&texts.m_strHistoryText,  &texts.m_strServerText,
                                    &texts.m_strPortText,     &texts.m_strUserText,
                                    &texts.m_strPasswordText, &texts.m_strDefaultText};
    // No field scrolls its text: each takes only what fits its width.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD editable = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN;
    CComboBox** combos[6] = {&m_pHistoryCombo, &m_pServerCombo, &m_pPortCombo,
                             &m_pUserCombo,    nullptr,         &m_pChannelCombo};
    const DWORD comboStyles[6] = {list, editable, editable, editable, 0, list};
    for (int i = 0; i < 6; ++i) {
        m_pLabels[i] =
            MakeSkinStatic(this, IDB_LABEL, *labelTexts[i], WS_CHILD | WS_VISIBLE | SS_RIGHT,
                           layout.labels[i], IDC_SET_LABEL_FIRST + static_cast<UINT>(i));
        const UINT id = IDC_SET_HISTORY + static_cast<UINT>(i);
        if (combos[i] == nullptr) {
            m_pPasswordEdit = Make<CEdit>(this, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD,
                                          layout.fields[i], id);
            continue;
        }
        CComboBox* combo = Make<CComboBox>(this, comboStyles[i], layout.fields[i], id);
        *combos[i] = combo;
        if (combo != nullptr) {
            const RECT& d = layout.dropped[i];
            combo->MoveWindow(d.left, d.top, d.right - d.left, d.bottom - d.top);
        }
    }

    SetTextOf(m_pServerCombo, m_strAddress);
    SetTextOf(m_pPortCombo, m_strPortNo);
    SetTextOf(m_pUserCombo, m_strUserId);
    SetTextOf(m_pPasswordEdit, m_strPwd);
    if (m_pChannelCombo != nullptr) {
        // Always the 32 channels, whatever the server has.
        for (int channel = 1; channel <= 32; ++channel) {
            CString item;
            item.Format(L"%d", channel);
            m_pChannelCombo->AddString(item);
        }
        // A channel outside 0 to 31 selects nothing.
        m_pChannelCombo->SetCurSel(m_nChannel);
    }

    m_pOkButton = MakePushButton(this, texts.m_strOKText, layout.ok, IDC_SET_OK);
    m_pAddButton = MakePushButton(this, texts.m_strAddText, layout.add, IDC_SET_ADD);
    m_pDeleteButton = MakePushButton(this, texts.m_strDeleteText, layout.del, IDC_SET_DELETE);

    // The lists of values confirmed before. The first read also makes the
    // settings key, into which every later write goes.
    const wchar_t* names[3] = {L"server", L"port", L"userid"};
    CComboBox* targets[3] = {m_pServerCombo, m_pPortCombo, m_pUserCombo};
    for (int i = 0; i < 3; ++i) {
        CString values;
        ReadRegString(KALVON_SETTINGS_KEY, names[i], values);
        FillComboFromList(values, targets[i]);
    }
}

HBRUSH CSetDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The labels paint themselves; every other control keeps the
    // platform's colours.
    return CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

CString CSetDialog::TextOf(const CWnd* control) {
    CString text;
    if (control != nullptr) {
        control->GetWindowText(text);
    }
    return text;
}

void CSetDialog::SetTextOf(CWnd* control, const CString& text) {
    if (control != nullptr) {
        control->SetWindowText(text);
    }
}
