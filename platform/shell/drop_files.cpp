/*
 * Turns a drop event from the desktop into a WM_DROPFILES message and answers the receiver's
 * questions about it. MakeDropMessage finds the target window, puts paths and point into a heap
 * record and enters its pointer in the LiveDrops set. The query functions look a handle up in that
 * set before reading through it. The receiver must call DragFinish, which takes the handle out of
 * the set and frees the record.
 */
#include "platform/shell/drop_files.h"

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

struct HDROP__ {
    std::vector<std::wstring> files;
    POINT point{0, 0};  // client coordinates of the window it went to
    bool pointKnown = false;
};

namespace plat {

namespace {

std::unordered_set<HDROP>& LiveDrops() {
    static std::unordered_set<HDROP> drops;  // user-interface thread only
    return drops;
}

// Compares the pointer value with the set and never reads through it, so a handle that was already
// finished gives null instead of a read of freed memory.
HDROP Valid(HDROP drop) {
    return drop != nullptr && LiveDrops().count(drop) != 0 ? drop : nullptr;
}

// The window that takes the drop: the one under the point or the active
// one, or the first of its parents that accepts files.
WindowRecord* DropTarget(const InputEvent& event) {
    // A negative coordinate means that the point is not known.
    const bool pointKnown = event.x >= 0 && event.y >= 0;
    WindowRecord* w =
        Lookup(pointKnown ? WindowFromPoint(POINT{event.x, event.y}) : GetActiveWindow());
    // The test is on the window first found, before the walk up, so a blocked window's drop does
    // not pass to a parent that accepts files.
    if (InputBlocked(w)) {
        return nullptr;
    }
    while (w != nullptr && (w->exStyle & WS_EX_ACCEPTFILES) == 0) {
        w = w->parent;
    }
    return w;
}

// Without a buffer, the path's length.
template <typename Ch>
UINT CopyPath(const std::basic_string<Ch>& path, Ch* buffer, UINT size) {
    // The length leaves out the terminator, so a caller that sizes a buffer by it adds one.
    return buffer == nullptr ? static_cast<UINT>(path.size()) : CopyTextOut(path, buffer, size);
}

}  // namespace

bool MakeDropMessage(const InputEvent& event, MSG& msg) {
    WindowRecord* target = DropTarget(event);
    if (target == nullptr || event.files.empty()) {
        return false;
    }
    auto* drop = new HDROP__();
    for (const std::string& utf8 : event.files) {
        drop->files.push_back(Utf8ToWide(utf8));
    }
    if (event.x >= 0 && event.y >= 0) {
        // The point is relative to the window that takes the drop, even if a child lay under it.
        // With a client area starting at (50, 50), a drop at (60, 70) is stored as (10, 20).
        const IntRect client = ClientRectScreen(target);
        drop->point = POINT{event.x - client.left, event.y - client.top};
        drop->pointKnown = event.x >= client.left && event.x < client.right &&
                           event.y >= client.top && event.y < client.bottom;
    }
    LiveDrops().insert(drop);
    msg.hwnd = target->handle;
    msg.message = WM_DROPFILES;
    msg.wParam = reinterpret_cast<WPARAM>(drop);
    msg.lParam = 0;
    return true;
}

}  // namespace plat

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    HDROP drop = plat::Valid(hDrop);
    if (drop == nullptr) {
        return 0;
    }
    if (iFile == 0xFFFFFFFFu) {
        return static_cast<UINT>(drop->files.size());
    }
    return iFile < drop->files.size() ? plat::CopyPath(drop->files[iFile], lpszFile, cch) : 0;
}

UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    HDROP drop = plat::Valid(hDrop);
    if (drop == nullptr) {
        return 0;
    }
    if (iFile == 0xFFFFFFFFu) {
        return static_cast<UINT>(drop->files.size());
    }
    if (iFile >= drop->files.size()) {
        return 0;
    }
    // Length and cut are counted after conversion, in ANSI bytes, not in wide characters.
    return plat::CopyPath(plat::WideToAnsi(drop->files[iFile]), lpszFile, cch);
}

BOOL DragQueryPoint(HDROP hDrop, POINT* ppt) {
    HDROP drop = plat::Valid(hDrop);
    if (drop == nullptr || ppt == nullptr) {
        return FALSE;
    }
    *ppt = drop->point;
    return drop->pointKnown;
}

void DragFinish(HDROP hDrop) {
    if (HDROP drop = plat::Valid(hDrop)) {
        plat::LiveDrops().erase(drop);
        delete drop;
    }
}
