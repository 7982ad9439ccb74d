// Menus: the records behind menu handles, made from menu templates, and
// their items' states.
#include "platform/controls/menu.h"

#include <set>

#include "platform/base/code_page.h"
#include "platform/controls/detail/menu_record.h"
#include "platform/resources/resources.h"

namespace plat {

namespace {

// The menus that exist (user-interface thread only).
std::set<HMENU>& LiveMenus() {
    // IsMenu looks a handle up here by value, so one that no longer names a menu is found out
    // without being read through.
    static std::set<HMENU> menus;
    return menus;
}

// Makes the menu and, by recursion, its submenus. Each is listed in LiveMenus, so a submenu's
// handle passes IsMenu in its own right.
HMENU Build(const std::vector<MenuItemTemplate>& items) {
    auto* menu = new HMENU__();
    for (const MenuItemTemplate& t : items) {
        MenuItem item;
        item.text = t.text;
        // Tested first: a template item with items of its own becomes a popup even if it is also
        // marked a separator.
        if (!t.items.empty()) {
            item.flags = MF_POPUP;
            item.submenu = Build(t.items);
        } else if (t.separator) {
            item.flags = MF_SEPARATOR;
        } else {
            item.id = t.id;
            item.flags = (t.checked ? MF_CHECKED : 0) | (t.grayed ? MF_GRAYED : 0);
        }
        menu->items.push_back(std::move(item));
    }
    LiveMenus().insert(menu);
    return menu;
}

// Frees the submenus first, while this menu's items still lead to them. Each menu leaves LiveMenus
// before it is deleted, so the set does not keep a handle to freed memory.
void Destroy(HMENU menu) {
    for (MenuItem& item : menu->items) {
        if (item.submenu != nullptr) {
            Destroy(item.submenu);
        }
    }
    LiveMenus().erase(menu);
    delete menu;
}

// A negative number is turned away before the lookup and gives null, as a number without a
// template does.
HMENU FromTemplate(int number) {
    const MenuTemplate* t = number >= 0 ? FindMenuTemplate(number) : nullptr;
    return t != nullptr ? Build(t->items) : nullptr;
}

}  // namespace

bool IsMenu(HMENU menu) {
    return menu != nullptr && LiveMenus().count(menu) != 0;
}

MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags) {
    if (!IsMenu(menu)) {
        return nullptr;
    }
    if ((flags & MF_BYPOSITION) != 0) {
        // Positions count separators and popups too. The position is unsigned, so one comparison
        // covers the range.
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    }
    // By command: the menu's own items first, then its submenus'.
    for (MenuItem& it : menu->items) {
        if (it.submenu == nullptr && (it.flags & MF_SEPARATOR) == 0 && it.id == item) {
            return &it;
        }
    }
    // Reached only when no item of this menu matched, so its own item wins over one with the same
    // command in a submenu that stands earlier.
    for (MenuItem& it : menu->items) {
        if (it.submenu != nullptr) {
            if (MenuItem* found = FindMenuItem(it.submenu, item, flags)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace plat

HMENU LoadMenuW(HINSTANCE, LPCWSTR lpMenuName) {
    return plat::FromTemplate(plat::ResourceNumber(lpMenuName));
}

HMENU LoadMenuA(HINSTANCE, LPCSTR lpMenuName) {
    return plat::FromTemplate(plat::ResourceNumber(lpMenuName));
}

BOOL DestroyMenu(HMENU hMenu) {
    if (!plat::IsMenu(hMenu)) {
        return FALSE;
    }
    plat::Destroy(hMenu);
    return TRUE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    plat::MenuItem* item =
        nPos >= 0 ? plat::FindMenuItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION) : nullptr;
    return item != nullptr ? item->submenu : nullptr;
}

int GetMenuItemCount(HMENU hMenu) {
    return plat::IsMenu(hMenu) ? static_cast<int>(hMenu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    plat::MenuItem* item =
        nPos >= 0 ? plat::FindMenuItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION) : nullptr;
    if (item == nullptr || item->submenu != nullptr) {
        return static_cast<UINT>(-1);
    }
    return item->id;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    plat::MenuItem* item = plat::FindMenuItem(hMenu, uId, uFlags);
    // A plain item, enabled and unchecked, has flags 0, so a missing one needs the separate answer
    // -1.
    return item != nullptr ? item->flags : static_cast<UINT>(-1);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    plat::MenuItem* item = plat::FindMenuItem(hMenu, uIDCheckItem, uCheck);
    if (item == nullptr) {
        return static_cast<DWORD>(-1);
    }
    const DWORD before = item->flags & MF_CHECKED;
    // uCheck serves twice: its MF_BYPOSITION bit steered the lookup, and its MF_CHECKED bit is the
    // new mark. The other flags stay: unchecking an item that is grayed and checked takes its
    // flags from 9 to 1, and the call returns 8.
    item->flags = (item->flags & ~static_cast<UINT>(MF_CHECKED)) | (uCheck & MF_CHECKED);
    return before;
}
