// Inside the menus: what a menu handle names.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/menu.h"

namespace plat {

struct MenuItem {
    std::wstring text;
    UINT id = 0;
    UINT flags = 0;           // MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP
    HMENU submenu = nullptr;  // a popup's, owned by this item's menu
};

}  // namespace plat

struct HMENU__ {
    std::vector<plat::MenuItem> items;
};

namespace plat {

// The menu exists.
bool IsMenu(HMENU menu);
// An item by position in this menu, or by command in it and its
// submenus (MF_BYPOSITION / MF_BYCOMMAND in flags); null for none.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags);

}  // namespace plat
