#include "viewer/kalvon_app.h"

#include <cstring>

#include "platform/shell/connection_manager.h"
#include "platform/shell/shell.h"
#include "viewer/kalvon_dlg.h"

// The application object handles no command of its own.
BEGIN_MESSAGE_MAP(CKalvonApp, CWinApp)
END_MESSAGE_MAP()

CKalvonApp::CKalvonApp() : CWinApp(nullptr) {}

CKalvonApp::~CKalvonApp() = default;

BOOL CKalvonApp::InitInstance() {
    SHInitExtraControls();
    // Kept for the framework; the viewer keeps no setting under this key.
    SetRegistryKey(L"Local AppWizard-Generated Applications");
    CKalvonDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}

BOOL EstablishInternetConnection() {
    CONNMGR_CONNECTIONINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    // A connection through a proxy of any kind will do.
    info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP | CONNMGR_FLAG_PROXY_SOCKS4 |
                   CONNMGR_FLAG_PROXY_SOCKS5;
    info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
    info.guidDestNet = IID_DestNetInternet;
    HANDLE connection = nullptr;
    DWORD status = 0;
    const HRESULT result = ConnMgrEstablishConnectionSync(&info, &connection, 30000, &status);
    return SUCCEEDED(result) ? TRUE : FALSE;
}
