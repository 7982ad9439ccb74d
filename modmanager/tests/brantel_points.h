// Where the module manager's tests click and what they read off its
// right-click menu; shared by the dialog tests and the probe that runs the
// dialog on a real display, so that both find a place the same way.
#pragma once

#include <vector>

#include "modmanager/brantel_ids.h"
#include "platform/controls/menu.h"
#include "platform/window/wnd.h"

namespace brantel_test {

// The centre of a rectangle in a window's client coordinates, as a point
// of the screen.
inline POINT ScreenCentre(const CWnd& wnd, const RECT& r) {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    wnd.ClientToScreen(&p);
    return p;
}

// The marks of the open menu's three filter items, in the order installed,
// waiting, system.
inline std::vector<bool> FilterMarks(const plat::PopupMenuInfo& menu) {
    std::vector<bool> marks;
    for (UINT id : {ID_SHOW_INSTALLED, ID_SHOW_UNINSTALLED, ID_SHOW_SYSTEM_MODULE}) {
        for (size_t i = 0; i < menu.ids.size(); ++i) {
            if (menu.ids[i] == id)
                marks.push_back(menu.checked[i]);
        }
    }
    return marks;
}

}  // namespace brantel_test
