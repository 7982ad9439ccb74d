/*
 * Gives the derived dialogs their title strip and close button, and puts the shell's own bars out
 * of the way. MakeTitleBar creates the two controls and the destructor deletes them, so it is to
 * be called once per dialog: a second call would overwrite the pointers and lose the first pair.
 */
#include "viewer/skin_dialog.h"

#include "platform/shell/shell.h"
#include "viewer/kalvon_ids.h"
#include "viewer/kalvon_resources.h"
#include "viewer/skin_button.h"
#include "viewer/skin_static.h"

IMPLEMENT_DYNAMIC(CSkinDialog, CDialog)

// These entries stand in for the framework dialog's own handling of
// activation and setting changes, which therefore never runs here.
BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
ON_WM_PAINT()
ON_MESSAGE(WM_ACTIVATE, OnActivate)
ON_MESSAGE(WM_SETTINGCHANGE, OnActivate)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CSkinDialog::CSkinDialog() {
    DetectLanguage();
}

CSkinDialog::~CSkinDialog() {
    // Either pointer may still be null, which delete accepts. The header only forward-declares
    // both classes, so the deletes belong here, where their definitions are included.
    delete m_pTitleButton;
    delete m_pTitleBar;
}

LRESULT CSkinDialog::OnActivate(WPARAM, LPARAM) {
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
    return 0;
}

void CSkinDialog::MakeTitleBar(const CString& title, const RECT& strip, const RECT& close) {
    m_pTitleBar = MakeSkinStatic(this, IDB_TITLE, title, WS_CHILD | WS_VISIBLE, strip, IDC_TITLE);
    m_pTitleButton = MakeSkinButton(this, IDB_CLOSE, close, IDC_CLOSE, SW_SHOW);
}

void CSkinDialog::HideShellBars() {
    if (HWND menuBar = SHFindMenuBar(m_hWnd)) {
        ::ShowWindow(menuBar, SW_HIDE);
    }
    // This window is looked up by class name across the system and does not belong to the dialog;
    // nothing in this class shows it again.
    if (HWND sipButton = FindWindowW(L"MS_SIPBUTTON", nullptr)) {
        ::ShowWindow(sipButton, SW_HIDE);
    }
}

void CSkinDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    CDialog::OnSysCommand(nID, lParam);
}
