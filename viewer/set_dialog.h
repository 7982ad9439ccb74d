// CSetDialog: the full-screen modal dialog in which the user picks the
// server the viewer connects to (address, port, user, password, channel),
// with a drop-down of saved servers and the values confirmed before, all
// kept in the registry under KALVON_SETTINGS_KEY.
//
//   CSetDialog dlg;
//   dlg.m_strAddress = ...;  // and the port, user, password, channel
//   if (dlg.DoModal() == IDOK) { ... read the five values back ... }
//
// The caller sets the in values before DoModal and reads them back only
// after IDOK. The OK button checks the fields, stores the value lists and
// the saved servers and gives the new values; the close button stores the
// saved servers and ends with IDCANCEL. Enter and Escape are not handled
// here: the framework ends the dialog at once with IDOK or IDCANCEL, the in
// values unchanged and nothing stored.
//
// Sources: set_dialog.cpp (the class, its start and the layout of its
// controls), set_dialog_history.cpp (saved servers, value lists and the
// command handlers). Everything runs on the user-interface thread.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/cstring_list.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "viewer/skin_dialog.h"

class CSkinStatic;

inline constexpr UINT IDD_SETTINGS = 166;

// The settings dialog's controls (its title strip and close button use the
// main dialog's IDC_TITLE and IDC_CLOSE).
inline constexpr UINT IDC_SET_HISTORY = 237;
inline constexpr UINT IDC_SET_SERVER = 238;
inline constexpr UINT IDC_SET_PORT = 239;
inline constexpr UINT IDC_SET_USER = 240;
inline constexpr UINT IDC_SET_PASSWORD = 241;
inline constexpr UINT IDC_SET_CHANNEL = 242;
inline constexpr UINT IDC_SET_OK = 244;
inline constexpr UINT IDC_SET_ADD = 245;
inline constexpr UINT IDC_SET_DELETE = 246;
// Row i's label has the id IDC_SET_LABEL_FIRST + i.
inline constexpr UINT IDC_SET_LABEL_FIRST = 300;
inline constexpr UINT IDC_SET_LABEL_LAST = 305;

class CSetDialog : public CSkinDialog {
    DECLARE_DYNAMIC(CSetDialog)

public:
    // The caller passes no parent: the dialog runs over the program's main
    // window.
    explicit CSetDialog(CWnd* pParent = nullptr);
    ~CSetDialog() override;

    // Owned; null until CreateControls, and when they could not be
    // allocated.
    CComboBox* m_pHistoryCombo = nullptr;
    CComboBox* m_pServerCombo = nullptr;
    CComboBox* m_pPortCombo = nullptr;
    CComboBox* m_pUserCombo = nullptr;
    CEdit* m_pPasswordEdit = nullptr;
    CComboBox* m_pChannelCombo = nullptr;
    // The saved servers in registry order, then those added in this run.
    // Each history item's data is the position of its record here.
    CStringList m_records{10};

    // In and out.
    CString m_strAddress;
    CString m_strPortNo;
    CString m_strUserId;
    CString m_strPwd;    // clear text, in memory only
    int m_nChannel = 0;  // 0-based; -1 out when no channel was chosen

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void CreateTitleBar();
    void CreateControls();

    // A box owned by the dialog with text, captioned "leave_alert", OK only.
    void ShowAlert(const CString& text);
    // Appends every item of a value list, empty and repeated ones too.
    void FillComboFromList(const CString& list, CComboBox* combo);
    void LoadHistory();
    void SaveHistory();

    void OnSelchangeHistory();
    void OnAddRecord();
    void OnDeleteRecord();
    void OnOkButton();
    void OnCloseButton();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    // The history item that stands for the record at pos.
    void AddHistoryItem(const CString& displayText, POSITION pos);
    // ShowAlert of a key's text in the dialog's language.
    void ShowAlertOf(const wchar_t* key);
    // A field's window text, empty when the control is missing.
    static CString TextOf(const CWnd* control);
    static void SetTextOf(CWnd* control, const CString& text);

    CSkinStatic* m_pLabels[6] = {};
    CButton* m_pOkButton = nullptr;
    CButton* m_pAddButton = nullptr;
    CButton* m_pDeleteButton = nullptr;
};
