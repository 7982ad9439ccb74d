// Focus and activation: the window that takes the keys, the active
// top-level window, enabling and disabling, and raising the running
// instance at a second start.
#include "platform/window/detail/window_tree.h"

using plat::IsDescendantOrSelf;
using plat::Lookup;
using plat::TheWindowSystem;
using plat::TopLevelOf;
using plat::WindowRecord;

namespace plat {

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
