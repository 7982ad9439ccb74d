// Menus: menus made from the program's menu templates (resources.h), their
// items' check marks, and popup menus tracked at a point of the screen.
//
// A menu handle names a menu until DestroyMenu; a popup item's submenu
// belongs to its menu and goes with it. Calls on a handle that names no
// menu fail. User-interface thread only.
//
// TrackPopupMenuEx shows a popup at x, y (its top left unless the flags
// align it otherwise, moved to stay on the screen) over every window, and
// runs a nested loop like a message box's until the user picks an item or
// dismisses the menu; timers and posted messages of every window go on
// meanwhile. The pointer hovers over the items; a click on an item picks
// it (with TPM_RIGHTBUTTON the right button also picks), a click anywhere
// else or Escape dismisses, Up and Down move over the items and Enter
// picks. Separators, grayed items and popup items cannot be picked.
// With TPM_RETURNCMD the call gives the picked command, or 0 when the menu
// was dismissed, and sends nothing; without it, a pick is posted to the
// owner as WM_COMMAND and the call gives TRUE. The owner window must
// exist; no notifications (WM_INITMENUPOPUP ...) are sent either way.
#pragma once

#include <string>
#include <vector>

#include "platform/window/wnd.h"

#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_SEPARATOR 0x00000800L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// The rectangle the menu should keep clear of; not looked at here.
struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// A menu template of that number made into a menu; NULL when there is none.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
inline HMENU LoadMenu(HINSTANCE h, LPCWSTR n) {
    return LoadMenuW(h, n);
}
inline HMENU LoadMenu(HINSTANCE h, LPCSTR n) {
    return LoadMenuA(h, n);
}
BOOL DestroyMenu(HMENU hMenu);
// The submenu of the popup item at nPos, or NULL.
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
// The command of the item at nPos; 0 for a separator, -1 for a popup.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP of an item found by
// command (looked for in the submenus too) or by position; -1 for none.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Sets or clears an item's check mark (MF_CHECKED / MF_UNCHECKED, with
// MF_BYCOMMAND or MF_BYPOSITION); the mark before, or -1 for no item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect);

namespace plat {

// The popup menu being tracked, for tests that pick an item by a click.
struct PopupMenuInfo {
    HWND window = nullptr;
    std::vector<UINT> ids;      // per item; 0 for a separator
    std::vector<RECT> items;    // per item, screen coordinates
    std::vector<bool> checked;  // per item
};
// False when no popup menu is open.
bool ActivePopupMenu(PopupMenuInfo* info);
// Dismisses the innermost popup menu as Escape would; false when none is
// open.
bool EndPopupMenu();

}  // namespace plat
