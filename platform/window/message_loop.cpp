// The user-interface thread's loop: posted messages, input, painting and
// timers, dispatch, and the default window procedure.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/base/code_page.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

namespace {

thread_local std::vector<MSG> t_current;

struct CurrentScope {
    explicit CurrentScope(const MSG& m) { t_current.push_back(m); }
    ~CurrentScope() { t_current.pop_back(); }
};

LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

bool InputBlocked(WindowRecord* w) {
    for (; w != nullptr; w = w->parent)
        if ((w->style & WS_DISABLED) != 0)
            return true;
    return false;
}

// Turns one presenter event into a message; false when it makes none.
bool TranslateInput(const InputEvent& e, MSG& msg) {
    WindowSystem& ws = TheWindowSystem();
    msg = MSG{};
    msg.time = static_cast<DWORD>(ClockNow());
    msg.pt = POINT{e.x, e.y};
    switch (e.kind) {
        case InputEvent::Kind::TapDown:
        case InputEvent::Kind::TapMove:
        case InputEvent::Kind::TapUp: {
            ws.cursorPos = POINT{e.x, e.y};
            HWND target = ws.capture;
            if (target == nullptr || Lookup(target) == nullptr) {
                if (e.kind != InputEvent::Kind::TapDown)
                    return false;
                target = WindowFromPoint(POINT{e.x, e.y});
            }
            WindowRecord* w = Lookup(target);
            if (w == nullptr || InputBlocked(w))
                return false;
            IntRect c = ClientRectScreen(w);
            msg.hwnd = target;
            msg.lParam = PointParam(e.x - c.left, e.y - c.top);
            if (e.kind == InputEvent::Kind::TapDown) {
                ws.capture = target;
                msg.message = WM_LBUTTONDOWN;
                msg.wParam = MK_LBUTTON;
            } else if (e.kind == InputEvent::Kind::TapMove) {
                msg.message = WM_MOUSEMOVE;
                msg.wParam = MK_LBUTTON;
            } else {
                ws.capture = nullptr;
                msg.message = WM_LBUTTONUP;
            }
            return true;
        }
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp: {
            HWND target = GetFocus();
            if (target == nullptr)
                target = GetActiveWindow();
            WindowRecord* w = Lookup(target);
            if (w == nullptr || InputBlocked(w))
                return false;
            msg.hwnd = target;
            msg.message = e.kind == InputEvent::Kind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = static_cast<WPARAM>(e.key);
            msg.lParam = 1;
            return true;
        }
        case InputEvent::Kind::Text: {
            HWND target = GetFocus();
            if (target == nullptr)
                target = GetActiveWindow();
            WindowRecord* w = Lookup(target);
            if (w == nullptr || InputBlocked(w))
                return false;
            // One WM_CHAR per character; all but the first go to the queue's
            // front in order by being handled here one after the other.
            for (size_t i = 0; i < e.text.size(); ++i) {
                MSG m = msg;
                m.hwnd = target;
                m.message = WM_CHAR;
                m.wParam = static_cast<WPARAM>(e.text[i]);
                m.lParam = 1;
                if (i == 0)
                    msg = m;
                else
                    ws.input.insert(
                        ws.input.begin() + static_cast<std::ptrdiff_t>(i - 1),
                        InputEvent{
                            InputEvent::Kind::Text, 0, 0, 0, std::wstring(1, e.text[i]), {}});
            }
            // Only the first character stays in msg; the rest were queued above.
            return !e.text.empty();
        }
        case InputEvent::Kind::Rotate: {
            RotateDisplay();
            return false;
        }
        case InputEvent::Kind::DropFiles:
            return DeliverDroppedFiles(e, msg);
        case InputEvent::Kind::Quit: {
            HWND target = GetActiveWindow();
            if (target == nullptr) {
                PostQuitMessage(0);
                return false;
            }
            msg.hwnd = target;
            msg.message = WM_SYSCOMMAND;
            msg.wParam = SC_CLOSE;
            return true;
        }
    }
    return false;
}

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

void PollInput(int timeoutMs) {
    WindowSystem& ws = TheWindowSystem();
    OpenPresenterIfNeeded();
    std::vector<InputEvent> events;
    ws.presenter->WaitEvents(timeoutMs, events);
    ws.input.insert(ws.input.end(), events.begin(), events.end());
}

}  // namespace

namespace {
DropFilesHandler g_dropHandler = nullptr;
}

void SetDropFilesHandler(DropFilesHandler handler) {
    g_dropHandler = handler;
}

bool DeliverDroppedFiles(const InputEvent& event, MSG& msg) {
    return g_dropHandler != nullptr && g_dropHandler(event, msg);
}

const MSG* CurrentMessage() {
    return t_current.empty() ? nullptr : &t_current.back();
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
    if (msg.message == WM_PAINT || msg.message == WM_TIMER || msg.hwnd == nullptr) {
        if (msg.hwnd != nullptr)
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

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = Lookup(hwnd);
    if (w == nullptr)
        return 0;
    switch (message) {
        case WM_SETTEXT: {
            const auto* s = reinterpret_cast<const wchar_t*>(lParam);
            w->text = s != nullptr ? s : L"";
            if (w->parent == nullptr)
                ShellActiveChanged();
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<wchar_t*>(lParam);
            const size_t max = static_cast<size_t>(wParam);
            if (buf == nullptr || max == 0)
                return 0;
            const size_t n = std::min(w->text.size(), max - 1);
            std::copy(w->text.begin(), w->text.begin() + static_cast<std::ptrdiff_t>(n), buf);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            const bool dialog = w->className == L"#32770";
            FillRect(reinterpret_cast<HDC>(wParam), &rc,
                     GetSysColorBrush(dialog ? COLOR_BTNFACE : COLOR_WINDOW));
            return 1;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_SETICON: {
            HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            if (lParam != 0)
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->font);
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE)
                SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
    }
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

LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return plat::DefaultWindowProc(hWnd, msg, wParam, lParam);
}

// Message maps and run-time classes -------------------------------------

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pClass) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
        if (c == pClass)
            return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (e == nullptr)
        return FALSE;
    LRESULT r = 0;
    e->pfn(this, wParam, lParam, r);
    return TRUE;
}

namespace plat {

const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    const bool routed = message == WM_COMMAND || message == WM_NOTIFY;
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) {
            if (e->nCode == kMessageRange) {
                if (!routed && message >= e->nID && message <= e->nLastID)
                    return e;
                continue;
            }
            if (e->nMessage != message)
                continue;
            if (!routed)
                return e;
            if (e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

}  // namespace plat
