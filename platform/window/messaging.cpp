// Sending and posting messages, the quit message, and timers of windows.
#include "platform/window/detail/window_tree.h"

using plat::Lookup;
using plat::TheWindowSystem;
using plat::WindowRecord;

// Sending reaches the window during the call, while posts, timers and the quit request are
// recorded in the one shared window system object for the message loop. SetTimer, KillTimer and
// SendMessage return zero when called off the user-interface thread. PostMessage makes no such
// check, since other threads post through it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void*) {
    if (!plat::OnUiThread() || Lookup(hWnd) == nullptr)
        return 0;
    TheWindowSystem().timers.Set(hWnd, nIDEvent, uElapse);
    return nIDEvent != 0 ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    if (!plat::OnUiThread())
        return FALSE;
    return TheWindowSystem().timers.Kill(hWnd, uIDEvent);
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!plat::OnUiThread())
        return 0;
    return plat::Dispatch(hWnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null handle passes and is queued as a message for no window.
    if (hWnd != nullptr && !IsWindow(hWnd))
        return FALSE;
    MSG m{};
    m.hwnd = hWnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(plat::ClockNow());
    TheWindowSystem().posted.Post(m);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    plat::WindowSystem& ws = TheWindowSystem();
    ws.quit = true;
    ws.quitCode = nExitCode;
    if (ws.presenterOpen)
        ws.presenter->Wake();
}
