/*
 * The whole session runs inside InitInstance: DoModal blocks there while m_pMainWnd points at the
 * dialog on its stack.
 */
#include "modmanager/brantel_app.h"

#include "modmanager/brantel_dlg.h"

BEGIN_MESSAGE_MAP(CBrantelApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CBrantelApp::CBrantelApp() : CWinApp(nullptr) {}

BOOL CBrantelApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();
    CBrantelDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}
