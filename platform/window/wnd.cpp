// CWnd: the class library's window object over the window records.
#include "platform/base/code_page.h"
#include "platform/window/detail/window_tree.h"

using plat::Lookup;
using plat::SafeWindowHandle;
using plat::TheWindowSystem;
using plat::WindowRecord;

// CWnd ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Deleting an object whose window still exists destroys that window too. A handle with no window
// record behind it, such as the values held by wndTopMost and its siblings, is left alone because
// everything here depends on Lookup finding a record.
CWnd::~CWnd() {
    if (m_hWnd == nullptr || !plat::OnUiThread())
        return;
    // The derived parts are gone: the window's last messages go to the
    // default processing, not to this object.
    if (WindowRecord* w = Lookup(m_hWnd)) {
        // The record may already point to another object, and that binding must survive.
        if (w->object == this)
            w->object = nullptr;
        // The handle is copied first because m_hWnd is cleared before the window is destroyed. The
        // inner block ends the lock before ::DestroyWindow runs, since std::mutex is not recursive
        // and code reached from there may need it.
        HWND h = m_hWnd;
        {
            std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
            m_hWnd = nullptr;
        }
        ::DestroyWindow(h);
    }
}

// No wrapper is made for a window without an object, so a live window can also give null, for
// example after UnsubclassWindow. GetParent, GetDlgItem, SetFocus and the other callers pass that
// null on.
CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr ? w->object : nullptr;
}

// The context argument is ignored here; an override that needs it must read it itself.
BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

// Converts the texts and calls the wide Create, which is virtual, so a derived class overrides
// only that one and still sees 8-bit callers. A null class name stays null because it selects the
// plain window class, while a null title becomes an empty text.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* pContext) {
    std::wstring cls = lpszClassName != nullptr ? plat::AnsiToWide(lpszClassName) : L"";
    std::wstring name = lpszWindowName != nullptr ? plat::AnsiToWide(lpszWindowName) : L"";
    return Create(lpszClassName != nullptr ? cls.c_str() : nullptr, name.c_str(), dwStyle, rect,
                  pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // A parent object that has no window counts as no parent at all, which makes a WS_CHILD
    // creation fail.
    HWND parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    return plat::CreateWindowFor(this, dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect,
                                 parent, nID) != nullptr;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

// Binds this object to an existing window in place of the object it had. It fails when the window
// has no record or when this object already has a window, so one object never holds two.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr || m_hWnd != nullptr)
        return FALSE;
    CWnd* old = w->object;
    // Both values are read before the record is overwritten; they decide what happens to the
    // previous object below.
    const bool owned = w->ownsObject;
    {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        w->object = this;
        // The new object belongs to the caller, so the window system must not delete it along with
        // the window.
        w->ownsObject = false;
        m_hWnd = hWnd;
        // The old object has to lose its handle before it is deleted: a destructor that still
        // found this window through m_hWnd would destroy the window just taken over.
        if (old != nullptr)
            plat::WindowAccess::Bind(old, nullptr);
    }
    // Deleted only after the lock is released, because ~CWnd can take the same mutex.
    if (owned)
        delete old;
    // Comes last so that an override finds m_hWnd set and the record pointing to this object.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr)
        return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h != nullptr && SubclassWindow(h);
}

// Separates object and window without destroying either. The window lives on with no object, so
// FromHandle gives null for it, and the returned handle is the caller's way to reach it.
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
    // Only the user-interface thread changes m_hWnd, so it can read the field without the lock.
    if (plat::OnUiThread())
        return w->m_hWnd;
    // The lock covers just the read. The result is a snapshot, and the window may be gone by the
    // time the caller uses it.
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    return w->m_hWnd;
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(SafeWindowHandle(this));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

// Turns edges into a position and a size: {10, 20, 110, 70} becomes x 10, y 20, width 100, height
// 50. A null rectangle moves nothing.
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

// Stores a place value such as HWND_TOPMOST as if it were a window handle. No window is created,
// and the object serves only as the pWndInsertAfter argument of SetWindowPos.
CWnd::CWnd(HWND special) : m_hWnd(special) {}

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(SafeWindowHandle(this), lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(SafeWindowHandle(this), lpRect);
}
void CWnd::ClientToScreen(LPPOINT p) const {
    ::ClientToScreen(m_hWnd, p);
}
// Converts the two corners separately. With the client area's origin at (100, 50) on the screen,
// {0, 0, 20, 10} becomes {100, 50, 120, 60}.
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

// The extra element holds the terminator: a text of 5 characters needs a buffer of 6, and the
// resize to the 5 copied characters cuts the terminator off again.
int CWnd::GetWindowText(CStringW& rString) const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(got));
    rString = CStringW(buf);
    return got;
}

// Goes through the wide text and returns the length after conversion. In a multi-byte code page
// that can be more than GetWindowTextLength, which counts wide characters.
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

// Adding comes after removing, so a bit named in both ends up set. From WS_VISIBLE | WS_CHILD,
// removing WS_CHILD and adding WS_BORDER gives WS_VISIBLE | WS_BORDER and TRUE. Asking only to
// remove WS_VISIBLE changes nothing and gives FALSE, as does a window without a record. The flags
// argument is ignored.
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

// Changes only the extended style bit in the window's record; without a record it does nothing.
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
    return ::PostMessage(SafeWindowHandle(this), message, wParam, lParam);
}

CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(SafeWindowHandle(this)));
}

// Takes the context that GetDC returned, and passes on its raw handle. A null pDC, which is what a
// failed GetDC may have left the caller with, gives 0.
int CWnd::ReleaseDC(CDC* pDC) {
    if (pDC == nullptr)
        return 0;
    return ::ReleaseDC(SafeWindowHandle(this), pDC->m_hDC);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

// Reads the record directly, whereas SetIcon sends WM_SETICON and so passes through the window's
// message handling.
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

// SetFont sends only the HFONT, so the record knows no CFont object; the one returned here is
// obtained from the handle. Null means that no font is recorded or the window is gone.
CFont* CWnd::GetFont() const {
    WindowRecord* w = Lookup(m_hWnd);
    if (w == nullptr || w->font == nullptr)
        return nullptr;
    return plat::TemporaryFont(w->font);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// The message map and the notification hooks get the message first, and DefWindowProc runs only if
// they leave it. An override of DefWindowProc therefore sees just the unhandled messages.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    // WM_COMMAND and WM_NOTIFY are settled before the general lookup because their entries are
    // matched by id and code as well, which the lookup with zeros below does not supply. If nobody
    // takes them, FALSE sends them to DefWindowProc.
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
    // Reached only when this window's own map has no WM_DRAWITEM entry, since such an entry has
    // already returned above.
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

// The low word of wParam is the id and the high word the notification code: 0x00010064 is id 100
// with code 1. A nonzero lParam is the handle of the sending control, which is asked first; if it
// declines, OnCmdMsg routes the command.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (lParam != 0) {
        if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            // The result pointer is null here, so an OnChildNotify override must check it before
            // writing. The comparison with this keeps a window from being asked as its own child.
            if (child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
                return TRUE;
        }
    }
    return OnCmdMsg(id, static_cast<int>(code), wParam, lParam);
}

// The sending child comes first and, if it returns TRUE, supplies the result itself. Otherwise the
// map is searched by the code and id in the header, not by wParam.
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
    // Map entries write their result through a reference, so a local takes it and pResult may be
    // null.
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

// Repeats the message now being handled with its original parameters, so values a handler changed
// in its own arguments have no effect. The call is virtual and reaches a control class's own
// DefWindowProc. Outside a message it gives 0.
LRESULT CWnd::Default() {
    const MSG* m = plat::CurrentMessage();
    if (m == nullptr)
        return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

// This handler and those after it ignore their arguments, because Default takes everything from
// the current message. Calling one while a different message is being handled would process that
// other message.
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
// The brush travels as an LRESULT and is cast back here, the reverse of plat::CtlColorResult.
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
