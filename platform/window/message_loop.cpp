// The user-interface thread's loop: the next message (posted, input,
// paint, timer), its pre-translation and its dispatch.
#include <algorithm>
#include <chrono>

#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

namespace {

// The message being handled, for CWnd::Default and WM_CTLCOLOR*: nested
// dispatches stack.
struct CurrentScope {
    explicit CurrentScope(const MSG& m) { TheWindowSystem().handling.push_back(m); }
    ~CurrentScope() { TheWindowSystem().handling.pop_back(); }
};

// The first shown window with something to paint, parents before children.
HWND FindPaintTarget() {
    WindowSystem& ws = TheWindowSystem();
    std::vector<WindowRecord*> stack(ws.topLevels.rbegin(), ws.topLevels.rend());
    while (!stack.empty()) {
        WindowRecord* w = stack.back();
        stack.pop_back();
        if (!w->alive || (w->style & WS_VISIBLE) == 0)
            continue;
        if (!w->update.empty())
            return w->handle;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

}  // namespace

const MSG* CurrentMessage() {
    const std::vector<MSG>& handling = TheWindowSystem().handling;
    return handling.empty() ? nullptr : &handling.back();
}

UINT CurrentCtlColorKind() {
    const MSG* m = CurrentMessage();
    if (m == nullptr || m->message < WM_CTLCOLORMSGBOX || m->message > WM_CTLCOLORSTATIC)
        return CTLCOLOR_BTN;
    return m->message - WM_CTLCOLORMSGBOX;
}

LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<WindowRecord> rec = LookupShared(hwnd);
    if (!rec)
        return 0;
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    CurrentScope scope(m);
    if (CWnd* obj = rec->object)
        return obj->WindowProc(message, wParam, lParam);
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}

bool NextMessage(MSG& msg, bool wait) {
    if (!EnsureStarted())
        return false;
    WindowSystem& ws = TheWindowSystem();
    for (;;) {
        if (ws.quit)
            return false;
        // A loop that never runs dry (a stream of posted reports) still
        // shows what was drawn, some sixty times a second.
        const auto real = std::chrono::steady_clock::now();
        if (real - ws.lastPresent >= std::chrono::milliseconds(16)) {
            ws.lastPresent = real;
            PresentIfDamaged();
        }
        if (auto m = ws.posted.Take()) {
            // A message for a window that is gone is dropped here.
            if (m->hwnd != nullptr && Lookup(m->hwnd) == nullptr)
                continue;
            msg = *m;
            return true;
        }
        PollInput(0);
        while (!ws.input.empty()) {
            InputEvent e = ws.input.front();
            ws.input.erase(ws.input.begin());
            if (TranslateInput(e, msg))
                return true;
        }
        if (ws.quit)
            return false;
        if (!ws.posted.Empty())
            continue;
        if (HWND h = FindPaintTarget()) {
            msg = MSG{};
            msg.hwnd = h;
            msg.message = WM_PAINT;
            msg.time = static_cast<DWORD>(ClockNow());
            return true;
        }
        const std::uint64_t now = ClockNow();
        if (auto t = ws.timers.TakeDue(now)) {
            msg = *t;
            return true;
        }
        PresentIfDamaged();
        if (!wait)
            return false;
        // A test steps a modal loop from here instead of waiting.
        if (RunIdleHook())
            continue;
        int timeout = 1000;
        if (!VirtualClockInUse()) {
            if (auto next = ws.timers.TimeToNext(ClockNow()))
                timeout = static_cast<int>(std::min<std::uint64_t>(*next, 1000));
        }
        PollInput(timeout);
    }
}

void ProcessMessage(MSG& msg) {
    if (msg.hwnd == nullptr) {
        if (msg.message == kRaiseInstanceMessage)
            RaiseInstance();
        return;
    }
    if (msg.message == WM_PAINT || msg.message == WM_TIMER) {
        DispatchMessageW(&msg);
        return;
    }
    // From the target up through its parents, each may take the message.
    for (HWND h = msg.hwnd; h != nullptr;) {
        WindowRecord* w = Lookup(h);
        if (w == nullptr)
            return;
        HWND parent = w->parent != nullptr ? w->parent->handle : nullptr;
        if (CWnd* obj = w->object) {
            if (obj->PreTranslateMessage(&msg))
                return;
        }
        h = parent;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace plat

using plat::Lookup;
using plat::TheWindowSystem;
using plat::WindowRecord;

BOOL GetMessageW(LPMSG lpMsg, HWND, UINT, UINT) {
    if (lpMsg == nullptr)
        return FALSE;
    if (!plat::NextMessage(*lpMsg, true)) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = static_cast<WPARAM>(TheWindowSystem().quitCode);
        return FALSE;
    }
    return TRUE;
}

BOOL PeekMessageW(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
    if (lpMsg == nullptr || (wRemoveMsg & PM_REMOVE) == 0)
        return FALSE;  // only taking is offered
    if (!plat::NextMessage(*lpMsg, false)) {
        if (TheWindowSystem().quit) {
            *lpMsg = MSG{};
            lpMsg->message = WM_QUIT;
            return TRUE;
        }
        return FALSE;
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG*) {
    // Typed text arrives composed from the presenter; keys make no
    // characters here.
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr)
        return 0;
    if (lpMsg->message == WM_PAINT) {
        // A window whose paint handler forgot BeginPaint would be asked
        // again at once; its update is taken here in that case.
        const std::uint64_t before = TheWindowSystem().paintsBegun;
        LRESULT r = plat::Dispatch(lpMsg->hwnd, WM_PAINT, 0, 0);
        if (TheWindowSystem().paintsBegun == before) {
            if (WindowRecord* w = Lookup(lpMsg->hwnd))
                w->update.clear();
        }
        return r;
    }
    return plat::Dispatch(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
