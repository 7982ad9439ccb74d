// The window tree: making windows, destroying them, showing, moving and
// stacking them, their text, style and what is to be painted.
#include <algorithm>
#include <map>

#include "platform/base/code_page.h"
#include "platform/window/detail/window_tree.h"

namespace plat {

namespace {

// A static inside the function is built on first use, so control classes can be registered even
// while other globals are still being initialised.
std::map<std::wstring, ControlFactory>& Factories() {
    static std::map<std::wstring, ControlFactory> f;
    return f;
}

// Changes ASCII letters only, independent of the locale. Registration and lookup both go through
// it, so "Edit" and "EDIT" are one class.
std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}

HWND ToHwnd(std::uintptr_t v) {
    return reinterpret_cast<HWND>(v);
}

}  // namespace

WindowRecord* TopLevelOf(WindowRecord* w) {
    while (w != nullptr && w->parent != nullptr)
        w = w->parent;
    return w;
}

// Keeps every topmost window ahead of the normal ones; the caller holds screenLock. With T1, T2,
// N1 in the list, a normal window put at the top lands between T2 and N1, and a topmost one put at
// the bottom lands there too.
void InsertTopLevelLocked(WindowRecord* w, bool atTop) {
    auto& list = TheWindowSystem().topLevels;
    // Removing the window first makes this serve for restacking as well, without a duplicate
    // entry. The positions are searched afterwards because the erase invalidates iterators.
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

// Replaces the pending update with the whole client area, for the window and all its living
// descendants. It does not look at visibility; callers decide that.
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

void RegisterControlClass(const wchar_t* className, ControlFactory factory) {
    Factories()[Upper(className)] = factory;
}

ControlFactory FindControlClass(const std::wstring& className) {
    auto it = Factories().find(Upper(className));
    return it != Factories().end() ? it->second : nullptr;
}

// Builds the record, links it into the tree under the lock, sends WM_CREATE and only then shows
// the window. Returns null when the object already has a window, when a child has no known parent,
// or when the window did not survive its own creation.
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
    // A reversed rectangle becomes an empty one: left 50 and right 30 give right 50, so the width
    // is 0 and not negative.
    rec->rect = IntRect{rect.left, rect.top, std::max(rect.right, rect.left),
                        std::max(rect.bottom, rect.top)};
    rec->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    rec->object = obj;
    {
        // The links, the table entry and the binding are made in one locked step, so a reader on
        // another thread does not find a half-linked window.
        std::lock_guard<std::mutex> hold(ws.screenLock);
        rec->handle = ToHwnd(ws.nextHandle++);
        if ((style & WS_CHILD) != 0) {
            rec->parent = parentRec;
            parentRec->children.push_back(rec.get());  // new children go to the bottom
        } else {
            // The owner is the top-level window above the given one, so a popup made from a child
            // control belongs to the control's main window.
            if (parentRec != nullptr)
                rec->owner = TopLevelOf(parentRec)->handle;
            InsertTopLevelLocked(rec.get(), true);
        }
        ws.table[reinterpret_cast<std::uintptr_t>(rec->handle)] = rec;
        // Bound before WM_CREATE is sent, so that handlers can already use the object's m_hWnd.
        WindowAccess::Bind(obj, rec->handle);
        ++ws.generation;
    }
    const HWND h = rec->handle;
    // A handler refuses the window by returning -1. By now it is fully linked, so it has to go
    // through the normal destruction.
    if (Dispatch(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // Looked up again because a WM_CREATE handler may have destroyed the window. The same holds
    // for the last lookup, after activation has run more handlers.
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
using plat::TheWindowSystem;
using plat::WindowRecord;

namespace {

// Moves w just below a in the z-order list of siblings. Only a sibling
// other than the window itself gives a place; any other window leaves the
// order alone.
void PlaceAfterSibling(std::vector<WindowRecord*>& list, WindowRecord* w, WindowRecord* a) {
    if (a == w || std::find(list.begin(), list.end(), a) == list.end())
        return;
    // The place of a is searched after w is removed, as the removal shifts the entries. Moving A
    // after C in A, B, C gives B, C, A.
    std::erase(list, w);
    list.insert(std::find(list.begin(), list.end(), a) + 1, w);
}

// Takes a window down with its children: WM_DESTROY to the parent, then the children in full, then
// unlinking, handing on activation and releasing the object. The shared pointer keeps the record
// usable after its table entry is erased.
void DestroyRecord(const std::shared_ptr<WindowRecord>& rec) {
    plat::WindowSystem& ws = TheWindowSystem();
    const HWND h = rec->handle;
    // Set before the message goes out, so a handler that calls DestroyWindow again is turned away.
    rec->destroying = true;
    plat::Dispatch(h, WM_DESTROY, 0, 0);
    // Children go before their parent is taken out of the tree.
    std::vector<HWND> kids;
    // Handles are copied because each destroyed child erases itself from rec->children, which
    // would break a loop over that list.
    for (WindowRecord* c : rec->children)
        kids.push_back(c->handle);
    for (HWND k : kids) {
        // A handler may have destroyed this child already, or be doing so, hence the lookup and
        // the flag.
        if (auto c = plat::LookupShared(k); c && !c->destroying)
            DestroyRecord(c);
    }
    if (!rec->alive)
        return;
    // Visibility and place are taken while the window is still linked; the area is exposed only
    // after it is gone.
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
        // The binding is cleared only if the object still belongs to this handle, so one bound to
        // another window keeps it.
        if (obj != nullptr && obj->m_hWnd == h)
            plat::WindowAccess::Bind(obj, nullptr);
    }
    // Without this, a timer could go on giving WM_TIMER for a handle that no longer exists.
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
    // The object comes last, when nothing in the tree refers to it. An override of PostNcDestroy
    // may delete the object itself, as is common in MFC, so it is touched afterwards only when the
    // record owns it.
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

// Returns whether the window was visible before, not whether the call succeeded; an unknown window
// also gives FALSE.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (!plat::OnUiThread())
        return FALSE;
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    // SW_MINIMIZE takes the same path as SW_HIDE; every other command shows the window.
    const bool show = nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE;
    // With no change in visibility no message is sent and nothing is repainted; showing a visible
    // top-level window only activates it.
    if (show == static_cast<bool>(wasVisible)) {
        if (show && w->parent == nullptr && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            ::SetActiveWindow(hWnd);
        return wasVisible;
    }
    const bool wasShown = plat::ShownWithAncestors(w);
    const plat::IntRect area = plat::WindowRectScreen(w);
    plat::Dispatch(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler runs before the style changes and may destroy the window, so the
    // old pointer is not used again.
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
        // A hidden window drops its pending painting, and the area it covered is exposed only if
        // it was really on the screen, not under a hidden parent.
        ClearUpdateTree(w);
        if (wasShown)
            plat::ExposeScreenArea(area);
        WindowRecord* f = Lookup(ws.focus);
        // The focus may sit in a child of the hidden window, so the whole chain of parents is
        // checked.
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

// Computes the new rectangle, changes place, order and visibility in one locked step, then
// repaints, and sends WM_SIZE and WM_MOVE last, outside the lock.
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
    // The size is applied after the move, from the new corner. For 10,20,210,220 with x 30, y 40,
    // cx 100, cy 50 the move gives 30,40,230,240 and the size 30,40,130,90.
    if ((uFlags & SWP_NOSIZE) == 0) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    {
        std::lock_guard<std::mutex> hold(ws.screenLock);
        w->rect = r;
        if ((uFlags & SWP_NOZORDER) == 0) {
            // The special values are HWND_TOP 0, HWND_BOTTOM 1, HWND_TOPMOST -1 and HWND_NOTOPMOST
            // -2; anything else is a real window to be placed after.
            const auto v = reinterpret_cast<std::intptr_t>(hWndInsertAfter);
            if (w->parent == nullptr) {
                // The flag has to change before the insertion, which picks the group by it.
                if (v == -1)
                    w->topmost = true;
                else if (v == -2)
                    w->topmost = false;
                if (v == 1) {
                    InsertTopLevelLocked(w, false);
                } else if (v <= 0 && v >= -2) {
                    InsertTopLevelLocked(w, true);
                } else if (WindowRecord* a = plat::LookupLocked(hWndInsertAfter)) {
                    PlaceAfterSibling(ws.topLevels, w, a);
                }
            } else {
                auto& list = w->parent->children;
                // For a child, any value other than 1 that names no known window puts it at the
                // top. The locked lookup is used because screenLock is already held.
                WindowRecord* a = v > 1 ? plat::LookupLocked(hWndInsertAfter) : nullptr;
                if (v == 1) {
                    std::erase(list, w);
                    list.push_back(w);
                } else if (a == nullptr) {
                    std::erase(list, w);
                    list.insert(list.begin(), w);
                } else {
                    PlaceAfterSibling(list, w, a);
                }
            }
        }
        if ((uFlags & SWP_SHOWWINDOW) != 0)
            w->style |= WS_VISIBLE;
        // Applied after SWP_SHOWWINDOW, so hiding wins if both flags are given.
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
    // The messages go out only for what really changed, and WM_SIZE carries the client size, not
    // the window's. A handler may destroy the window, so w is looked up again before activation.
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
    // A window that is not shown collects no update and still reports success: ShowWindow marks
    // the whole tree when it appears.
    if (!plat::ShownWithAncestors(w))
        return TRUE;
    plat::AddRect(w->update, r);
    // The flag is only ever set here, so a later call with bErase FALSE does not cancel an erase
    // already asked for.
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
    // Sends WM_PAINT directly, before returning, and only when something is waiting to be painted
    // on a shown window.
    if (!w->update.empty() && plat::ShownWithAncestors(w))
        plat::Dispatch(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (Lookup(hWnd) == nullptr)
        return FALSE;
    // Goes through WM_SETTEXT so that the window can react to its new text; null is replaced so
    // that no null pointer is sent.
    return SendMessage(hWnd, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : L"")) != 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    std::wstring w = plat::AnsiToWide(lpString != nullptr ? lpString : "");
    return SetWindowTextW(hWnd, w.c_str());
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG value) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return 0;
    const LONG old = GetWindowLongW(hWnd, nIndex);
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    switch (nIndex) {
        case GWL_STYLE:
            // WS_VISIBLE is kept as it was whatever the caller passes, since showing and hiding
            // need the repainting and activation done in ShowWindow and SetWindowPos.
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
