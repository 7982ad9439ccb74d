// Inside the window functions: what the sources of this folder share about
// the window tree. For those sources only.
#pragma once

#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

// Binds or unbinds a window object and its window (CWnd's friend).
struct WindowAccess {
    static void Bind(CWnd* obj, HWND h) { obj->m_hWnd = h; }
};

WindowRecord* TopLevelOf(WindowRecord* w);
bool IsDescendantOrSelf(WindowRecord* w, WindowRecord* ancestor);
// Where a top-level window goes in the z-order: topmost ones stay above.
void InsertTopLevelLocked(WindowRecord* w, bool atTop);
// The whole client area of the window and its children to be painted.
void InvalidateTree(WindowRecord* w);
void ClearUpdateTree(WindowRecord* w);
// The next window to activate when the active one goes: its owner when it
// has one, else the topmost shown application window.
HWND NextActive(WindowRecord* leaving);

}  // namespace plat
