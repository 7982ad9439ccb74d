// CWnd and the window functions over the window records.
#include "platform/window/wnd.h"

#include <algorithm>
#include <map>

#include "platform/base/code_page.h"
#include "platform/window/detail/window_system.h"

namespace plat {

struct WindowAccess {
    static void Bind(CWnd* obj, HWND h) { obj->m_hWnd = h; }
};

namespace {

std::map<std::wstring, ControlFactory>& Factories() {
    static std::map<std::wstring, ControlFactory> f;
    return f;
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}

HWND ToHwnd(std::uintptr_t v) {
    return reinterpret_cast<HWND>(v);
}

WindowRecord* TopLevelOf(WindowRecord* w) {
    while (w != nullptr && w->parent != nullptr)
        w = w->parent;
    return w;
}

// Where a top-level window goes in the z-order: topmost ones stay above.
void InsertTopLevelLocked(WindowRecord* w, bool atTop) {
    auto& list = TheWindowSystem().topLevels;
    std::erase(list, w);
    if (w->topmost) {
        list.insert(atTop ? list.begin()
                          : std::find_if(list.begin(), list.end(),
                                         [](WindowRecord* x) { return !x->topmost; }),
                    w);
        return;
    }
    auto firstNormal =
        std::find_if(list.begin(), list.end(), [](WindowRecord* x) { return !x->topmost; });
    list.insert(atTop ? firstNormal : list.end(), w);
}

void InvalidateTree(WindowRecord* w) {
    if (!w->alive)
        return;
    w->update = {ClientRectLocal(w)};
    w->erase = true;
    for (WindowRecord* c : w->children)
        InvalidateTree(c);
}

void ClearUpdateTree(WindowRecord* w) {
    w->update.clear();
    for (WindowRecord* c : w->children)
        ClearUpdateTree(c);
}

bool IsDescendantOrSelf(WindowRecord* w, WindowRecord* ancestor) {
    for (; w != nullptr; w = w->parent)
        if (w == ancestor)
            return true;
    return false;
}

// The next window to activate when the active one goes: its owner when it
// has one, else the topmost shown application window.
HWND NextActive(WindowRecord* leaving) {
    if (leaving->owner != nullptr && Lookup(leaving->owner) != nullptr)
        return leaving->owner;
    for (WindowRecord* t : TheWindowSystem().topLevels) {
        if (t != leaving && t->alive && (t->style & WS_VISIBLE) != 0 && !t->topmost)
            return t->handle;
    }
    return nullptr;
}

}  // namespace

void RegisterControlClass(const wchar_t* className, ControlFactory factory) {
    Factories()[Upper(className)] = factory;
}

ControlFactory FindControlClass(const std::wstring& className) {
    auto it = Factories().find(Upper(className));
    return it != Factories().end() ? it->second : nullptr;
}

HWND CreateWindowFor(CWnd* obj, DWORD exStyle, const wchar_t* className, const wchar_t* text,
                     DWORD style, const RECT& rect, HWND parent, UINT id) {
    if (!EnsureStarted() || obj == nullptr || obj->m_hWnd != nullptr)
        return nullptr;
    WindowSystem& ws = TheWindowSystem();
    WindowRecord* parentRec = Lookup(parent);
    if ((style & WS_CHILD) != 0 && parentRec == nullptr)
        return nullptr;
    auto rec = std::make_shared<WindowRecord>();
    rec->className = className != nullptr ? className : L"AfxWnd";
    rec->text = text != nullptr ? text : L"";
    rec->style = style;
    rec->exStyle = exStyle;
    rec->id = id;
    rec->rect = IntRect{rect.left, rect.top, std::max(rect.right, rect.left),
                        std::max(rect.bottom, rect.top)};
    rec->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    rec->object = obj;
    {
        std::lock_guard<std::mutex> hold(ws.screenLock);
        rec->handle = ToHwnd(ws.nextHandle++);
        if ((style & WS_CHILD) != 0) {
            rec->parent = parentRec;
            parentRec->children.push_back(rec.get());  // new children go to the bottom
        } else {
            if (parentRec != nullptr)
                rec->owner = TopLevelOf(parentRec)->handle;
            InsertTopLevelLocked(rec.get(), true);
        }
        ws.table[reinterpret_cast<std::uintptr_t>(rec->handle)] = rec;
        WindowAccess::Bind(obj, rec->handle);
        ++ws.generation;
    }
    const HWND h = rec->handle;
    if (Dispatch(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (WindowRecord* w = Lookup(h)) {
        if ((w->style & WS_VISIBLE) != 0) {
            plat::FitScreenToAppWindow(w);
            InvalidateTree(w);
            // A program's window that appears becomes the active one.
            if (w->parent == nullptr && !w->topmost)
                ::SetActiveWindow(h);
        }
    }
    return Lookup(h) != nullptr ? h : nullptr;
}

}  // namespace plat

using plat::ClearUpdateTree;
using plat::InsertTopLevelLocked;
using plat::InvalidateTree;
using plat::IsDescendantOrSelf;
using plat::Lookup;
using plat::NextActive;
using plat::TopLevelOf;
using plat::WindowRecord;
using plat::TheWindowSystem;

// CWnd ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd == nullptr || !plat::OnUiThread())
        return;
    // The derived parts are gone: the window's last messages go to the
    // default processing, not to this object.
    if (WindowRecord* w = Lookup(m_hWnd)) {
        if (w->object == this)
            w->object = nullptr;
        HWND h = m_hWnd;
        {
            std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
            m_hWnd = nullptr;
        }
        ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr ? w->object : nullptr;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* pContext) {
    std::wstring cls = lpszClassName != nullptr ? plat::AnsiToWide(lpszClassName) : L"";
    std::wstring name = lpszWindowName != nullptr ? plat::AnsiToWide(lpszWindowName) : L"";
    return Create(lpszClassName != nullptr ? cls.c_str() : nullptr, name.c_str(), dwStyle, rect,
                  pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID) {
    HWND parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    return plat::CreateWindowFor(this, dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect,
                                 parent, nID) != nullptr;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr || m_hWnd != nullptr)
        return FALSE;
    CWnd* old = w->object;
    const bool owned = w->ownsObject;
    {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        w->object = this;
        w->ownsObject = false;
        m_hWnd = hWnd;
        if (old != nullptr)
            plat::WindowAccess::Bind(old, nullptr);
    }
    if (owned)
        delete old;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr)
        return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h != nullptr && SubclassWindow(h);
}

HWND CWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    if (WindowRecord* w = Lookup(h)) {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        if (w->object == this)
            w->object = nullptr;
        m_hWnd = nullptr;
    }
    return h;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}

// m_hWnd as another thread may read it: the user-interface thread changes
// it under the screen lock.
HWND plat::SafeWindowHandle(const CWnd* w) {
    if (w == nullptr)
        return nullptr;
    if (plat::OnUiThread())
        return w->m_hWnd;
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    return w->m_hWnd;
}

namespace {
HWND SafeHandle(const CWnd* w) {
    return plat::SafeWindowHandle(w);
}
}  // namespace

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(SafeHandle(this));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect != nullptr)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // &wndNoTopMost and the others carry the special places as handles.
    HWND after = pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : HWND_TOP;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

CWnd::CWnd(HWND special) : m_hWnd(special) {}

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(SafeHandle(this), lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(SafeHandle(this), lpRect);
}
void CWnd::ClientToScreen(LPPOINT p) const {
    ::ClientToScreen(m_hWnd, p);
}
void CWnd::ClientToScreen(LPRECT r) const {
    if (r == nullptr)
        return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}
void CWnd::ScreenToClient(LPPOINT p) const {
    ::ScreenToClient(m_hWnd, p);
}
void CWnd::ScreenToClient(LPRECT r) const {
    if (r == nullptr)
        return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

void CWnd::SetWindowText(LPCWSTR s) {
    ::SetWindowTextW(m_hWnd, s);
}
void CWnd::SetWindowText(LPCSTR s) {
    ::SetWindowTextA(m_hWnd, s);
}

int CWnd::GetWindowText(CStringW& rString) const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(got));
    rString = CStringW(buf);
    return got;
}

int CWnd::GetWindowText(CStringA& rString) const {
    CStringW w;
    GetWindowText(w);
    rString = CStringA(plat::WideToAnsi(w.str()));
    return rString.GetLength();
}

int CWnd::GetWindowText(LPWSTR buf, int n) const {
    return ::GetWindowTextW(m_hWnd, buf, n);
}
int CWnd::GetWindowText(LPSTR buf, int n) const {
    return ::GetWindowTextA(m_hWnd, buf, n);
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthW(m_hWnd);
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    WindowRecord* w = Lookup(m_hWnd);
    return w != nullptr ? w->style : 0;
}

DWORD CWnd::GetExStyle() const {
    WindowRecord* w = Lookup(m_hWnd);
    return w != nullptr ? w->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    WindowRecord* w = Lookup(m_hWnd);
    if (w == nullptr)
        return FALSE;
    const DWORD before = w->style;
    // Visibility changes go through ShowWindow, which repaints.
    const DWORD keep = before & WS_VISIBLE;
    {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        w->style = ((before & ~dwRemove) | dwAdd) & ~WS_VISIBLE;
        w->style |= keep;
        ++TheWindowSystem().generation;
    }
    return before != w->style;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    WindowRecord* w = Lookup(m_hWnd);
    if (w == nullptr)
        return;
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    if (bAccept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(SafeHandle(this), message, wParam, lParam);
}

CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(SafeHandle(this)));
}

int CWnd::ReleaseDC(CDC* pDC) {
    if (pDC == nullptr)
        return 0;
    return ::ReleaseDC(SafeHandle(this), pDC->m_hDC);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    WindowRecord* w = Lookup(m_hWnd);
    if (w == nullptr)
        return nullptr;
    return bBigIcon ? w->iconBig : w->iconSmall;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT,
                reinterpret_cast<WPARAM>(pFont != nullptr ? static_cast<HFONT>(*pFont) : nullptr),
                bRedraw);
}

CFont* CWnd::GetFont() const {
    WindowRecord* w = Lookup(m_hWnd);
    if (w == nullptr || w->font == nullptr)
        return nullptr;
    return plat::TemporaryFont(w->font);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0, 0)) {
        e->pfn(this, wParam, lParam, r);
        *pResult = r;
        return TRUE;
    }
    if (message == WM_DRAWITEM && lParam != 0) {
        // An owner-drawn control draws itself.
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (CWnd* child = FromHandle(dis->hwndItem)) {
            if (child->OnChildNotify(message, wParam, lParam, &r)) {
                *pResult = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::DefaultWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (lParam != 0) {
        if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            if (child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
                return TRUE;
        }
    }
    return OnCmdMsg(id, static_cast<int>(code), wParam, lParam);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr == nullptr)
        return FALSE;
    if (CWnd* child = FromHandle(hdr->hwndFrom)) {
        if (child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
    if (e == nullptr)
        return FALSE;
    LRESULT r = 0;
    e->pfn(this, wParam, lParam, r);
    if (pResult != nullptr)
        *pResult = r;
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default() {
    const MSG* m = plat::CurrentMessage();
    if (m == nullptr)
        return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnSettingChange(UINT, LPCWSTR) {
    Default();
}
void CWnd::OnSettingChange(UINT, LPCSTR) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}

// The window functions -------------------------------------------------

BOOL IsWindow(HWND hWnd) {
    if (hWnd == nullptr)
        return FALSE;
    if (plat::OnUiThread())
        return Lookup(hWnd) != nullptr;
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    return plat::LookupLocked(hWnd) != nullptr;
}

namespace {

void DestroyRecord(const std::shared_ptr<WindowRecord>& rec) {
    plat::WindowSystem& ws = TheWindowSystem();
    const HWND h = rec->handle;
    rec->destroying = true;
    plat::Dispatch(h, WM_DESTROY, 0, 0);
    // Children go before their parent is taken out of the tree.
    std::vector<HWND> kids;
    for (WindowRecord* c : rec->children)
        kids.push_back(c->handle);
    for (HWND k : kids) {
        if (auto c = plat::LookupShared(k); c && !c->destroying)
            DestroyRecord(c);
    }
    if (!rec->alive)
        return;
    const bool wasShown = plat::ShownWithAncestors(rec.get());
    const plat::IntRect area = plat::WindowRectScreen(rec.get());
    CWnd* obj = rec->object;
    {
        std::lock_guard<std::mutex> hold(ws.screenLock);
        rec->alive = false;
        if (rec->parent != nullptr)
            std::erase(rec->parent->children, rec.get());
        else
            std::erase(ws.topLevels, rec.get());
        ws.table.erase(reinterpret_cast<std::uintptr_t>(h));
        ++ws.generation;
        if (obj != nullptr && obj->m_hWnd == h)
            plat::WindowAccess::Bind(obj, nullptr);
    }
    ws.timers.KillAll(h);
    if (ws.capture == h)
        ws.capture = nullptr;
    if (ws.focus == h)
        ws.focus = nullptr;
    if (ws.active == h) {
        ws.active = nullptr;
        if (rec->parent == nullptr) {
            if (HWND next = NextActive(rec.get()))
                ::SetActiveWindow(next);
            plat::ShellActiveChanged();
        }
    }
    if (wasShown)
        plat::ExposeScreenArea(area);
    rec->object = nullptr;
    // The program's main window is forgotten with its window.
    if (CWnd** main = ws.appMainWindow; main != nullptr && obj != nullptr && *main == obj)
        *main = nullptr;
    if (obj != nullptr) {
        const bool owned = rec->ownsObject;
        obj->PostNcDestroy();
        if (owned)
            delete obj;
    }
}

}  // namespace

BOOL DestroyWindow(HWND hWnd) {
    if (!plat::OnUiThread())
        return FALSE;
    auto rec = plat::LookupShared(hWnd);
    // A window already on its way out (a WM_DESTROY handler or a
    // destructor destroying it again) is not destroyed twice.
    if (!rec || rec->destroying)
        return FALSE;
    DestroyRecord(rec);
    return TRUE;
}

BOOL IsWindowVisible(HWND hWnd) {
    if (hWnd == nullptr)
        return FALSE;
    if (plat::OnUiThread()) {
        WindowRecord* w = Lookup(hWnd);
        return w != nullptr && plat::ShownWithAncestors(w);
    }
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    WindowRecord* w = plat::LookupLocked(hWnd);
    return w != nullptr && plat::ShownWithAncestors(w);
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (!plat::OnUiThread())
        return FALSE;
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE;
    if (show == static_cast<bool>(wasVisible)) {
        if (show && w->parent == nullptr && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            ::SetActiveWindow(hWnd);
        return wasVisible;
    }
    const bool wasShown = plat::ShownWithAncestors(w);
    const plat::IntRect area = plat::WindowRectScreen(w);
    plat::Dispatch(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = Lookup(hWnd);
    if (w == nullptr)
        return wasVisible;
    {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        ++TheWindowSystem().generation;
    }
    plat::WindowSystem& ws = TheWindowSystem();
    if (show) {
        plat::FitScreenToAppWindow(w);
        InvalidateTree(w);
        if (w->parent == nullptr && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            ::SetActiveWindow(hWnd);
    } else {
        ClearUpdateTree(w);
        if (wasShown)
            plat::ExposeScreenArea(area);
        WindowRecord* f = Lookup(ws.focus);
        if (f != nullptr && IsDescendantOrSelf(f, w))
            ws.focus = nullptr;
        if (ws.active == hWnd) {
            ws.active = nullptr;
            if (HWND next = NextActive(w))
                ::SetActiveWindow(next);
            plat::ShellActiveChanged();
        }
    }
    return wasVisible;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    if (!plat::OnUiThread())
        return FALSE;
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    plat::WindowSystem& ws = TheWindowSystem();
    const bool wasShown = plat::ShownWithAncestors(w);
    const plat::IntRect oldArea = plat::WindowRectScreen(w);
    const plat::IntRect oldRect = w->rect;
    plat::IntRect r = w->rect;
    if ((uFlags & SWP_NOMOVE) == 0) {
        r = plat::Offset(r, x - r.left, y - r.top);
    }
    if ((uFlags & SWP_NOSIZE) == 0) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    {
        std::lock_guard<std::mutex> hold(ws.screenLock);
        w->rect = r;
        if ((uFlags & SWP_NOZORDER) == 0) {
            const auto v = reinterpret_cast<std::intptr_t>(hWndInsertAfter);
            if (w->parent == nullptr) {
                if (v == -1)
                    w->topmost = true;
                else if (v == -2)
                    w->topmost = false;
                if (v == 1) {
                    InsertTopLevelLocked(w, false);
                } else if (v <= 0 && v >= -2) {
                    InsertTopLevelLocked(w, true);
                } else if (WindowRecord* a = plat::LookupLocked(hWndInsertAfter)) {
                    // Only a sibling other than the window itself gives a
                    // place; any other window leaves the order alone.
                    auto& list = ws.topLevels;
                    if (a != w && std::find(list.begin(), list.end(), a) != list.end()) {
                        std::erase(list, w);
                        list.insert(std::find(list.begin(), list.end(), a) + 1, w);
                    }
                }
            } else {
                auto& list = w->parent->children;
                WindowRecord* a = v > 1 ? plat::LookupLocked(hWndInsertAfter) : nullptr;
                if (v == 1) {
                    std::erase(list, w);
                    list.push_back(w);
                } else if (a == nullptr) {
                    std::erase(list, w);
                    list.insert(list.begin(), w);
                } else if (a != w && std::find(list.begin(), list.end(), a) != list.end()) {
                    std::erase(list, w);
                    list.insert(std::find(list.begin(), list.end(), a) + 1, w);
                }
            }
        }
        if ((uFlags & SWP_SHOWWINDOW) != 0)
            w->style |= WS_VISIBLE;
        if ((uFlags & SWP_HIDEWINDOW) != 0)
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        ++ws.generation;
    }
    if (wasShown)
        plat::ExposeScreenArea(oldArea);
    if (plat::ShownWithAncestors(w)) {
        plat::FitScreenToAppWindow(w);
        InvalidateTree(w);
    } else
        ClearUpdateTree(w);
    if (oldRect.Width() != r.Width() || oldRect.Height() != r.Height()) {
        plat::IntRect c = plat::ClientRectLocal(w);
        plat::Dispatch(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    }
    if (oldRect.left != r.left || oldRect.top != r.top)
        plat::Dispatch(hWnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    w = Lookup(hWnd);
    if (w != nullptr && w->parent == nullptr && (uFlags & SWP_SHOWWINDOW) != 0 &&
        (uFlags & SWP_NOACTIVATE) == 0)
        ::SetActiveWindow(hWnd);
    return TRUE;
}

namespace {
template <typename F>
BOOL ReadRecord(HWND hWnd, F f) {
    if (hWnd == nullptr)
        return FALSE;
    if (plat::OnUiThread()) {
        WindowRecord* w = Lookup(hWnd);
        if (w == nullptr)
            return FALSE;
        f(w);
        return TRUE;
    }
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    WindowRecord* w = plat::LookupLocked(hWnd);
    if (w == nullptr)
        return FALSE;
    f(w);
    return TRUE;
}
RECT ToRect(const plat::IntRect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}
}  // namespace

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (lpRect == nullptr)
        return FALSE;
    return ReadRecord(hWnd, [&](WindowRecord* w) { *lpRect = ToRect(plat::WindowRectScreen(w)); });
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (lpRect == nullptr)
        return FALSE;
    return ReadRecord(hWnd, [&](WindowRecord* w) { *lpRect = ToRect(plat::ClientRectLocal(w)); });
}

BOOL ClientToScreen(HWND hWnd, LPPOINT p) {
    if (p == nullptr)
        return FALSE;
    return ReadRecord(hWnd, [&](WindowRecord* w) {
        plat::IntRect c = plat::ClientRectScreen(w);
        p->x += c.left;
        p->y += c.top;
    });
}

BOOL ScreenToClient(HWND hWnd, LPPOINT p) {
    if (p == nullptr)
        return FALSE;
    return ReadRecord(hWnd, [&](WindowRecord* w) {
        plat::IntRect c = plat::ClientRectScreen(w);
        p->x -= c.left;
        p->y -= c.top;
    });
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    if (!plat::OnUiThread())
        return FALSE;
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    plat::IntRect all = plat::ClientRectLocal(w);
    plat::IntRect r = lpRect != nullptr
                          ? plat::Intersect(all, plat::IntRect{lpRect->left, lpRect->top,
                                                               lpRect->right, lpRect->bottom})
                          : all;
    if (!plat::ShownWithAncestors(w))
        return TRUE;
    plat::AddRect(w->update, r);
    if (bErase)
        w->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    if (lpRect == nullptr)
        w->update.clear();
    else
        plat::SubtractRect(w->update,
                           plat::IntRect{lpRect->left, lpRect->top, lpRect->right, lpRect->bottom});
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    if (!w->update.empty() && plat::ShownWithAncestors(w))
        plat::Dispatch(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (Lookup(hWnd) == nullptr)
        return FALSE;
    return SendMessage(hWnd, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : L"")) != 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    std::wstring w = plat::AnsiToWide(lpString != nullptr ? lpString : "");
    return SetWindowTextW(hWnd, w.c_str());
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    lpString[0] = 0;
    if (Lookup(hWnd) == nullptr)
        return 0;
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                        reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    lpString[0] = 0;
    const int n = GetWindowTextLengthW(hWnd);
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    buf.resize(static_cast<size_t>(GetWindowTextW(hWnd, buf.data(), n + 1)));
    std::string a = plat::WideToAnsi(buf);
    const size_t k = std::min(a.size(), static_cast<size_t>(nMaxCount - 1));
    std::copy(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(k), lpString);
    lpString[k] = 0;
    return static_cast<int>(k);
}

int GetWindowTextLengthW(HWND hWnd) {
    if (Lookup(hWnd) == nullptr)
        return 0;
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    if (!plat::EnsureStarted())
        return nullptr;
    for (WindowRecord* t : TheWindowSystem().topLevels) {
        if (!t->alive)
            continue;
        if (lpClassName != nullptr && t->className != lpClassName)
            continue;
        if (lpWindowName != nullptr && t->text != lpWindowName)
            continue;
        return t->handle;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    std::wstring c = lpClassName != nullptr ? plat::AnsiToWide(lpClassName) : L"";
    std::wstring n = lpWindowName != nullptr ? plat::AnsiToWide(lpWindowName) : L"";
    return FindWindowW(lpClassName != nullptr ? c.c_str() : nullptr,
                       lpWindowName != nullptr ? n.c_str() : nullptr);
}

HWND GetParent(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return nullptr;
    return w->parent != nullptr ? w->parent->handle : w->owner;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowRecord* w = Lookup(hDlg);
    if (w == nullptr)
        return nullptr;
    for (WindowRecord* c : w->children)
        if (c->alive && static_cast<int>(c->id) == nIDDlgItem)
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr ? static_cast<int>(w->id) : 0;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (static_cast<bool>(bEnable) == !wasDisabled)
        return wasDisabled;
    {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        if (bEnable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
    }
    if (!bEnable) {
        WindowRecord* f = Lookup(TheWindowSystem().focus);
        if (f != nullptr && IsDescendantOrSelf(f, w))
            ::SetFocus(nullptr);
    }
    plat::Dispatch(hWnd, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0;
}

BOOL IsIconic(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr && (w->style & WS_MINIMIZE) != 0;
}

HWND SetFocus(HWND hWnd) {
    plat::WindowSystem& ws = TheWindowSystem();
    if (hWnd != nullptr && Lookup(hWnd) == nullptr)
        return nullptr;
    HWND old = ws.focus;
    if (old == hWnd)
        return old;
    ws.focus = hWnd;
    if (old != nullptr && Lookup(old) != nullptr)
        plat::Dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd != nullptr && ws.focus == hWnd)
        plat::Dispatch(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    return Lookup(TheWindowSystem().focus) != nullptr ? TheWindowSystem().focus : nullptr;
}

HWND SetActiveWindow(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return nullptr;
    // The handle only from here: the deactivated window's handler may
    // destroy the one being activated.
    const HWND target = TopLevelOf(w)->handle;
    plat::WindowSystem& ws = TheWindowSystem();
    HWND old = ws.active;
    if (old == target)
        return old;
    ws.active = target;
    if (old != nullptr && Lookup(old) != nullptr)
        plat::Dispatch(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(target));
    if (Lookup(target) != nullptr && ws.active == target)
        plat::Dispatch(target, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    plat::ShellActiveChanged();
    return old;
}

HWND GetActiveWindow() {
    return Lookup(TheWindowSystem().active) != nullptr ? TheWindowSystem().active : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    w = TopLevelOf(w);
    SetWindowPos(w->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(w->handle);
    return TRUE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

HWND WindowFromPoint(POINT pt) {
    for (WindowRecord* t : TheWindowSystem().topLevels) {
        if (!t->alive || (t->style & WS_VISIBLE) == 0)
            continue;
        plat::IntRect r = plat::WindowRectScreen(t);
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom)
            continue;
        WindowRecord* w = t;
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (WindowRecord* c : w->children) {
                if (!c->alive || (c->style & WS_VISIBLE) == 0 || (c->style & WS_DISABLED) != 0)
                    continue;
                plat::IntRect cr =
                    plat::Intersect(plat::WindowRectScreen(c), plat::ClientRectScreen(w));
                if (pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom) {
                    w = c;
                    deeper = true;
                    break;
                }
            }
        }
        return w->handle;
    }
    return nullptr;
}

LONG GetWindowLongW(HWND hWnd, int nIndex) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return 0;
    switch (nIndex) {
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWL_ID:
            return static_cast<LONG>(w->id);
        default:
            return 0;
    }
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG value) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return 0;
    const LONG old = GetWindowLongW(hWnd, nIndex);
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    switch (nIndex) {
        case GWL_STYLE:
            w->style = (static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_VISIBLE)) |
                       (w->style & WS_VISIBLE);
            break;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_ID:
            w->id = static_cast<UINT>(value);
            break;
        default:
            break;
    }
    ++TheWindowSystem().generation;
    return old;
}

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

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName) {
    return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(lpCursorName));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR lpCursorName) {
    return reinterpret_cast<HCURSOR>(const_cast<char*>(lpCursorName));
}

HCURSOR SetCursor(HCURSOR hCursor) {
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = hCursor;
    const auto v = reinterpret_cast<std::uintptr_t>(hCursor);
    plat::SetCursorKind(v == IDC_WAIT_NUMBER ? plat::CursorKind::Wait : plat::CursorKind::Arrow);
    return old;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (lpPoint == nullptr)
        return FALSE;
    *lpPoint = TheWindowSystem().cursorPos;
    return TRUE;
}

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (r == nullptr)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    CRect r;
    const bool any = r.IntersectRect(*a, *b);
    *out = r;
    return any;
}

BOOL PtInRect(const RECT* r, POINT p) {
    return r != nullptr && CRect(*r).PtInRect(p);
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (r == nullptr)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) {
    return r == nullptr || CRect(*r).IsRectEmpty();
}

namespace plat {

void RaiseInstance() {
    // The application window and the topmost window it owns come to the
    // front, the owned one above.
    WindowSystem& ws = TheWindowSystem();
    WindowRecord* app = nullptr;
    for (WindowRecord* t : ws.topLevels)
        if (t->alive && (t->style & WS_VISIBLE) != 0 && !t->topmost && t->owner == nullptr) {
            app = t;
            break;
        }
    if (app == nullptr)
        return;
    HWND owned = nullptr;
    for (WindowRecord* t : ws.topLevels)
        if (t->alive && (t->style & WS_VISIBLE) != 0 && t->owner == app->handle) {
            owned = t->handle;
            break;
        }
    // Handles, not records: the activation's handlers may destroy either.
    ::SetForegroundWindow(app->handle);
    if (owned != nullptr)
        ::SetForegroundWindow(owned);
}

}  // namespace plat
