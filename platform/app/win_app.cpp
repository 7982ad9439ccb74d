// The application object and the program's run.
#include "platform/app/win_app.h"

#include <cstring>

#include "platform/app/one_instance.h"
#include "platform/base/module_path.h"
#include "platform/window/detail/window_system.h"

namespace plat {

// Ties the application object to the window system's shared state and carries it from start to
// exit code. The CWinApp constructor registers the object there, so it must exist before
// WinAppMain, which finds it through AfxGetApp. The desktop mark lives in the same state and must
// be set before WinAppMain decides on the one-instance claim.
void MarkDesktopProgram() {
    TheWindowSystem().desktop = true;
}
bool DesktopProgram() {
    return TheWindowSystem().desktop;
}

}  // namespace plat

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName) {
    plat::TheWindowSystem().app = this;
    // The member's address is kept, not its value, so a main window set later in InitInstance is
    // seen too.
    plat::TheWindowSystem().appMainWindow = &m_pMainWnd;
    if (lpszAppName != nullptr) {
        m_strAppName = lpszAppName;
    } else {
        std::wstring path = plat::ExecutablePath().wstring();
        const size_t slash = path.find_last_of(L"/\\");
        std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
        const size_t dot = base.rfind(L'.');
        // Only the last extension goes, and a leading dot stays: "probe.v2.exe" gives "probe.v2",
        // ".probe" stays whole.
        if (dot != std::wstring::npos && dot > 0)
            base.erase(dot);
        m_strAppName = base;
    }
}

CWinApp::~CWinApp() {
    // A later application object may have taken the registration; its entry must survive this
    // one's end.
    if (plat::TheWindowSystem().app == this) {
        plat::TheWindowSystem().app = nullptr;
        plat::TheWindowSystem().appMainWindow = nullptr;
    }
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}
BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0))
        plat::ProcessMessage(msg);
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    // Without a quit, as when InitInstance returned FALSE and no loop ran, the code is 0.
    return plat::TheWindowSystem().quit ? plat::TheWindowSystem().quitCode : 0;
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    m_strRegistryKey = key != nullptr ? key : L"";
}
void CWinApp::SetRegistryKey(LPCSTR key) {
    m_strRegistryKey = key != nullptr ? std::wstring(key, key + std::strlen(key)) : L"";
}

CWinApp* AfxGetApp() {
    return plat::TheWindowSystem().app;
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return nullptr;
}
HINSTANCE AfxGetResourceHandle() {
    return nullptr;
}
void AfxEnableControlContainer() {}

namespace plat {

int WinAppMain(int, char**) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    if (!EnsureStarted() || !app->InitApplication())
        return -1;
    if (!DesktopProgram()) {
        std::string identity = ExecutablePath().string();
        for (char& c : identity)
            if (c == '\\')
                c = '/';
        // Claimed before InitInstance, so a refused second start ends with -1 before the program's
        // own set-up.
        if (!ClaimSingleInstance(identity))
            return -1;
    }
    int code = 0;
    if (app->InitInstance())
        code = app->Run();
    else
        code = app->ExitInstance();
    ReleaseSingleInstance();
    return code;
}

}  // namespace plat
