#include "platform/app/win_app.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/base/system_info.h"
#include "platform/window/detail/window_system.h"

namespace plat {

namespace {
CWinApp* g_app = nullptr;
}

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
    plat::g_app = this;
    plat::TheWindowSystem().appMainWindow = &m_pMainWnd;
    if (lpszAppName != nullptr) {
        m_strAppName = lpszAppName;
    } else {
        std::wstring path = plat::ExecutablePath().wstring();
        const size_t slash = path.find_last_of(L"/\\");
        std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
        const size_t dot = base.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0)
            base.erase(dot);
        m_strAppName = base;
    }
}

CWinApp::~CWinApp() {
    if (plat::g_app == this) {
        plat::g_app = nullptr;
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
    return plat::TheWindowSystem().quit ? plat::TheWindowSystem().quitCode : 0;
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    m_strRegistryKey = key != nullptr ? key : L"";
}
void CWinApp::SetRegistryKey(LPCSTR key) {
    m_strRegistryKey = key != nullptr ? std::wstring(key, key + std::strlen(key)) : L"";
}

CWinApp* AfxGetApp() {
    return plat::g_app;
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

namespace {

// The socket held by the running instance and the thread answering on it.
int g_instanceSocket = -1;
std::thread g_instanceThread;
std::atomic<bool> g_instanceStop{false};

// 64-bit FNV-1a: the identity's name must fit a socket address.
std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

socklen_t InstanceAddress(const std::string& identity, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "plat-instance-%016llx",
                                static_cast<unsigned long long>(Fnv1a(identity)));
    // Abstract namespace: the first byte of the path is 0.
    std::memcpy(addr.sun_path + 1, name, static_cast<size_t>(n));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// The running instance's answer: 'Y' when it has a shown top-level window
// (then raised by its user-interface thread), 'N' otherwise.
void AnswerLoop(int listener) {
    while (!g_instanceStop) {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0) {
            if (g_instanceStop)
                return;
            continue;
        }
        char request = 0;
        if (recv(c, &request, 1, 0) == 1) {
            bool found = false;
            {
                WindowSystem& ws = TheWindowSystem();
                std::lock_guard<std::mutex> hold(ws.screenLock);
                for (WindowRecord* t : ws.topLevels) {
                    if (t->alive && (t->style & WS_VISIBLE) != 0 && !t->topmost) {
                        found = true;
                        break;
                    }
                }
            }
            if (found)
                PostMessage(nullptr, kRaiseInstanceMessage, 0, 0);
            const char answer = found ? 'Y' : 'N';
            send(c, &answer, 1, MSG_NOSIGNAL);
        }
        close(c);
    }
}

}  // namespace

bool ClaimSingleInstance(const std::string& identity, int tries, int intervalMs) {
    sockaddr_un addr;
    const socklen_t len = InstanceAddress(identity, addr);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return true;  // no way to tell: run
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(s, 4) == 0) {
        if (g_instanceSocket >= 0) {
            // A process holds one identity; a free one lets it run.
            close(s);
            return true;
        }
        g_instanceSocket = s;
        g_instanceStop = false;
        g_instanceThread = std::thread(AnswerLoop, s);
        return true;
    }
    close(s);
    for (int i = 0; i < tries; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c < 0)
            continue;
        char answer = 0;
        const char request = 'R';
        if (connect(c, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
            send(c, &request, 1, MSG_NOSIGNAL) == 1 && recv(c, &answer, 1, 0) == 1 &&
            answer == 'Y') {
            close(c);
            return false;
        }
        close(c);
    }
    return true;
}

void ReleaseSingleInstance() {
    if (g_instanceSocket < 0)
        return;
    g_instanceStop = true;
    shutdown(g_instanceSocket, SHUT_RDWR);
    if (g_instanceThread.joinable())
        g_instanceThread.join();
    close(g_instanceSocket);
    g_instanceSocket = -1;
}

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
