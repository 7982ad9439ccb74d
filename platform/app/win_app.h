// The app component (platform/app): the application object and the
// program's run (this header; main() in platform_main), dialogs from
// templates with their modal loop (dialog.h) and the one-instance rule
// (one_instance.h). Stands on window, gdi, shell, resources and text.
//
// The application object and the program's run.
//
// A program defines one global object of a CWinApp subclass (theApp) and
// links the target platform_main, which holds main(): it starts the window
// system, applies the one-instance rule (handheld programs), calls
// InitInstance and, when that returns TRUE, runs the message loop until
// WM_QUIT; ExitInstance gives the exit code. InitInstance returning FALSE
// ends the program with ExitInstance's code and no loop.
#pragma once

#include <string>

#include "platform/window/wnd.h"

namespace plat {
void MarkDesktopProgram();
bool DesktopProgram();
}  // namespace plat

// The framework's help command, which an application's map may route to
// CWinApp::OnHelp.
#define ID_HELP 0xE146

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // Profile functions are not offered; the key is only kept.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    // The program's icon resource of that number.
    HICON LoadIcon(UINT nIDResource) const {
        return LoadIconW(nullptr,
                         reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(nIDResource)));
    }
    void OnHelp() {}

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    // The program's name: the executable's base name unless given.
    std::wstring m_strAppName;
    std::wstring m_strRegistryKey;

protected:
    DECLARE_MESSAGE_MAP()
};

// A program built with 8-bit texts (_MBCS) is the desktop program: it gets
// the desktop's colours, no handheld shell, and its dialog's caption
// becomes the desktop window's title. The mark is made while the program
// starts, from any of its sources that include this header.
#ifdef _MBCS
namespace plat {
struct DesktopBuildMarker {
    DesktopBuildMarker() { MarkDesktopProgram(); }
};
[[maybe_unused]] static DesktopBuildMarker s_desktopBuildMarker;
}  // namespace plat
#endif

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxEnableControlContainer();

namespace plat {
// The program's run, as main() of platform_main calls it.
int WinAppMain(int argc, char** argv);

}  // namespace plat
