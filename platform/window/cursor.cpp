// The cursor: the arrow and the wait cursor, shown by the presenter.
#include "platform/window/detail/window_tree.h"

using plat::TheWindowSystem;

namespace plat {

void SetCursorKind(CursorKind kind) {
    WindowSystem& ws = TheWindowSystem();
    // Recorded even while no presenter is open.
    ws.cursor = kind;
    if (ws.presenterOpen)
        ws.presenter->SetCursor(kind);
}

}  // namespace plat

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName) {
    // Nothing is loaded: the name pointer, or the number it carries, becomes the handle.
    return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(lpCursorName));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR lpCursorName) {
    return reinterpret_cast<HCURSOR>(const_cast<char*>(lpCursorName));
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR& current = TheWindowSystem().cursorHandle;
    HCURSOR old = current;
    current = hCursor;
    // LoadCursor passes the number through unchanged, so the handle can be compared with it. A
    // handle other than the wait cursor's shows the arrow.
    const auto v = reinterpret_cast<std::uintptr_t>(hCursor);
    plat::SetCursorKind(v == IDC_WAIT_NUMBER ? plat::CursorKind::Wait : plat::CursorKind::Arrow);
    // The previous handle lets the caller restore it later.
    return old;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (lpPoint == nullptr)
        return FALSE;
    *lpPoint = TheWindowSystem().cursorPos;
    return TRUE;
}
