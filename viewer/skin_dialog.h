// CSkinDialog: the base of the viewer's full-screen dialogs. It holds the
// title strip and its close button (made by the derived dialog's title-bar
// routine and deleted here), the language number with the configuration
// operations (config.cpp), and it keeps the task bar hidden whenever the
// dialog is activated or a setting changes.
#pragma once

#include "platform/app/dialog.h"
#include "platform/base/cstring.h"

class CSkinButton;
class CSkinStatic;

class CSkinDialog : public CDialog {
    DECLARE_DYNAMIC(CSkinDialog)

public:
    // A dialog on its template. The language is detected by the derived
    // dialog's OnInitDialog, before any text is looked up.
    CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd);
    // A dialog without template, never shown: only for looking up texts in
    // the device's language, which it detects at once.
    CSkinDialog();
    ~CSkinDialog() override;

    // Owned; null until the title bar is made, and when it could not be
    // allocated.
    CSkinButton* m_pTitleButton = nullptr;
    CSkinStatic* m_pTitleBar = nullptr;
    // 0: "lan0" (English), 1: "lan1" (Simplified Chinese, locale 0x0804),
    // 2: "lan2" (Traditional Chinese, locales 0x0C04 and 0x0404).
    int m_nLanguage = 0;

    // Sets m_nLanguage from the device's system default locale.
    void DetectLanguage();

    // The interface text of the key in section "lan" + m_nLanguage; empty
    // when it is missing (there is no fallback to another language).
    CString GetLangString(const CString& key) const;

    // One value of config.txt; empty when the file, the section or the key
    // is missing, or when the file cannot be opened for reading and update.
    static CString ReadConfigString(const CString& section, const CString& key);

    // Sets one value and rewrites config.txt. A missing file is created
    // holding just this entry; a file that exists but cannot be opened for
    // reading and update is left as it is. Reports nothing.
    static void WriteConfigString(const CString& section, const CString& key, const CString& value);

protected:
    // The derived dialog's title-bar routine: makes m_pTitleBar (IDC_TITLE,
    // showing title over IDB_TITLE) at strip and m_pTitleButton (IDC_CLOSE,
    // IDB_CLOSE) at close. Either is left null when it cannot be allocated.
    void MakeTitleBar(const CString& title, const RECT& strip, const RECT& close);

    // Hides the shell's menu bar and the input panel's button.
    void HideShellBars();

    // WM_ACTIVATE and WM_SETTINGCHANGE alike, whatever their arguments; the
    // message goes no further.
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    void OnSysCommand(UINT nID, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
