// The folder browser: SHBrowseForFolder, the item it gives back, and its
// path.
//
// The browser lists one folder's subfolders (only folders of the file
// system: there is nothing else to show here), above the path of the one
// chosen, with Up, OK and Cancel and the caller's title. A click chooses a
// subfolder, a double click goes into it, Up goes to the folder above;
// with none chosen the folder shown is the choice; a path typed into the
// field is taken on OK when it names a folder. It opens in the user's home
// folder. Once it has opened, the caller's callback gets BFFM_INITIALIZED,
// and BFFM_SELCHANGED at every new choice; BFFM_SETSELECTIONA / W (sent or
// posted, wParam TRUE with a path, FALSE with an item) makes a folder the
// choice, shown in its folder above. OK gives an item naming the chosen
// folder (release it with CoTaskMemFree); Cancel, Escape or the close
// command give NULL. Paths use the platform's separator '/'.
//
// A test answers the browser in place of a person (test_interface.h,
// DialogKind::FolderBrowser: IDOK with a folder, or IDCANCEL), or drives
// it by taps on its items and reads it through plat::ActiveFolderBrowser.
#pragma once

#include <string>

#include "platform/window/wnd.h"

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = LPITEMIDLIST;

// The browser's events; the answer is always 0.
using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

#define BIF_RETURNONLYFSDIRS 0x00000001

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTIONW (WM_USER + 103)

struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;  // not looked at: the whole file system can be browsed
    LPSTR pszDisplayName;    // MAX_PATH units: the chosen folder's name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;  // handed to lpfn
    int iImage;
};
struct BROWSEINFOW {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPWSTR pszDisplayName;
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* lpbi);
LPITEMIDLIST SHBrowseForFolderW(BROWSEINFOW* lpbi);
// The item's path into a buffer of MAX_PATH units; FALSE when it has none
// or the path does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath);
// Releases an item the browser gave; anything else is left alone.
void CoTaskMemFree(void* pv);

namespace plat {

// The browser's items, for tests that drive it (the list and Up as in
// file_system_dialog.h; OK and Cancel as IDOK and IDCANCEL).
constexpr int kBrowserTitleId = 1140;
constexpr int kBrowserPathId = 1141;  // the chosen folder's path

struct FolderBrowserInfo {
    HWND dialog = nullptr;
    std::string folder;  // the folder shown (UTF-8)
    std::string chosen;  // the folder OK would give now
};
// The innermost open folder browser; false when none is open.
bool ActiveFolderBrowser(FolderBrowserInfo* info);

}  // namespace plat
