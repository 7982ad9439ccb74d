// Questions about windows: whether one is there and shown, where it is,
// its text, relatives and style, and which window lies under a point. The
// ones that other threads may ask read under the screen lock there.
#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"
#include "platform/window/detail/window_tree.h"

using plat::Lookup;
using plat::TheWindowSystem;
using plat::WindowRecord;

BOOL IsWindow(HWND hWnd) {
    if (hWnd == nullptr)
        return FALSE;
    // The user-interface thread reads without the lock: DestroyWindow, ShowWindow and SetWindowPos
    // refuse other threads, and they change the tree under screenLock for the sake of readers
    // elsewhere.
    if (plat::OnUiThread())
        return Lookup(hWnd) != nullptr;
    std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
    return plat::LookupLocked(hWnd) != nullptr;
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

namespace {
// Finds the record and runs f on it, returning FALSE without calling f when the window is unknown,
// so the caller's output stays untouched. On other threads f runs with screenLock held; it must
// not take that lock again or send messages.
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
    // Adds the client area's screen origin in place. With a client origin of 110,120 the point 5,5
    // becomes 115,125; ScreenToClient subtracts the same origin.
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

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    // Terminated before anything can fail, so an unknown window leaves an empty string and not old
    // contents.
    lpString[0] = 0;
    if (Lookup(hWnd) == nullptr)
        return 0;
    // The text is asked for by message and not read from the record, which lets a window answer
    // with text of its own.
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                        reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    const int n = GetWindowTextLengthW(hWnd);
    // One more than the length leaves room for the terminator; the resize then cuts the buffer to
    // the count really copied. For an unknown window n is 0 and the result is empty.
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    buf.resize(static_cast<size_t>(GetWindowTextW(hWnd, buf.data(), n + 1)));
    return plat::CopyTextOut(plat::WideToAnsi(buf), lpString, nMaxCount);
}

int GetWindowTextLengthW(HWND hWnd) {
    if (Lookup(hWnd) == nullptr)
        return 0;
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    if (!plat::EnsureStarted())
        return nullptr;
    // The list runs from the top of the z-order down, so of several matches the uppermost is
    // returned. A null class or title matches any window.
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
    // Null has to stay null here, since it means "any" to FindWindowW. The converted strings are
    // locals, so their pointers hold until the call returns.
    return FindWindowW(lpClassName != nullptr ? c.c_str() : nullptr,
                       lpWindowName != nullptr ? n.c_str() : nullptr);
}

HWND GetParent(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    if (w == nullptr)
        return nullptr;
    // A top-level window has no parent record, so its owner is given instead, which may be null.
    return w->parent != nullptr ? w->parent->handle : w->owner;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowRecord* w = Lookup(hDlg);
    if (w == nullptr)
        return nullptr;
    // Looks at direct children only. When ids repeat, the uppermost child in the z-order wins.
    for (WindowRecord* c : w->children)
        if (c->alive && static_cast<int>(c->id) == nIDDlgItem)
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    // The result 0 can mean an unknown window or an id that is 0.
    return w != nullptr ? static_cast<int>(w->id) : 0;
}

BOOL IsWindowEnabled(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0;
}

BOOL IsIconic(HWND hWnd) {
    WindowRecord* w = Lookup(hWnd);
    return w != nullptr && (w->style & WS_MINIMIZE) != 0;
}

// Takes the first visible top-level window that contains the point, then goes down into its
// children. Right and bottom edges are outside: a window from 10 to 210 contains x 209 but not
// 210.
HWND WindowFromPoint(POINT pt) {
    for (WindowRecord* t : TheWindowSystem().topLevels) {
        if (!t->alive || (t->style & WS_VISIBLE) == 0)
            continue;
        plat::IntRect r = plat::WindowRectScreen(t);
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom)
            continue;
        WindowRecord* w = t;
        // Each pass goes one level down and starts again with the children of the window just
        // found; it ends when none of them contains the point.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (WindowRecord* c : w->children) {
                // A disabled child is passed over, so the point goes to a sibling below it or to
                // the parent. Top-level windows are not tested for this.
                if (!c->alive || (c->style & WS_VISIBLE) == 0 || (c->style & WS_DISABLED) != 0)
                    continue;
                // A child counts only where it lies inside its parent's client area. As the point
                // was already inside the parent, this clips to all ancestors in turn.
                plat::IntRect cr =
                    plat::Intersect(plat::WindowRectScreen(c), plat::ClientRectScreen(w));
                if (pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom) {
                    // Changing w inside the loop over w->children works only because the break
                    // follows at once.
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

// Returns 0 for an unknown window and for an index not listed, the same as for a value that is 0.
// SetWindowLongW uses it to fetch the old value.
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
