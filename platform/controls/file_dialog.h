// The open-file dialog: GetOpenFileName and the class library's
// CFileDialog over it.
//
// The dialog lists a folder (its subfolders, then the files that match the
// chosen filter), with Up to the folder above, the filters in "Files of
// type" and a file name field. A click picks a file into the field, Ctrl
// and Shift pick several with OFN_ALLOWMULTISELECT ("a.cod" "b.cod"); a
// double click on a file, or Open, takes what the field names: names in
// the folder shown, or paths (relative to it, or from the root); a name of
// a folder goes into it. Cancel, Escape or the close command change
// nothing. The dialog opens in lpstrInitialDir, else in the folder of the
// path already in lpstrFile, else in the current directory, which it does
// not change.
//
// On OK the names go into the caller's buffer as the desktop's explorer
// form has them: one file as its full path; several as the folder, a zero,
// each name and a zero, and one zero more (nFileOffset: where the first
// name starts). Paths use the platform's separator '/'. A buffer too small
// makes the call fail (CommDlgExtendedError: FNERR_BUFFERTOOSMALL) and
// leaves it as it was. Only open mode is offered.
//
// A test answers the dialog in place of a person (test_interface.h,
// DialogKind::FileDialog: IDOK with full paths of one folder, or
// IDCANCEL), or drives it by taps on its items (the ids below) and reads
// it through plat::ActiveFileDialog.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/clist.h"
#include "platform/window/wnd.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and patterns, each closed by a zero; a zero more
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1 for the first pair
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
};

// TRUE when the user chose; FALSE for a cancel or a failure.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
inline BOOL GetOpenFileName(OPENFILENAMEA* o) {
    return GetOpenFileNameA(o);
}
inline BOOL GetOpenFileName(OPENFILENAMEW* o) {
    return GetOpenFileNameW(o);
}
// Why the last call failed: 0 for a cancel, FNERR_BUFFERTOOSMALL.
DWORD CommDlgExtendedError();

// The class library's dialog, in the program's own text type: the filter
// as "description|patterns|...|" pairs, the caller's own name buffer in
// m_ofn (lpstrFile, nMaxFile) or the class's of MAX_PATH.
template <typename Ch>
class CFileDialogT {
public:
    using OpenFileName = std::conditional_t<std::is_same_v<Ch, char>, OPENFILENAMEA, OPENFILENAMEW>;

    explicit CFileDialogT(BOOL bOpenFileDialog, const Ch* lpszDefExt = nullptr,
                          const Ch* lpszFileName = nullptr,
                          DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          const Ch* lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFileDialogT() = default;
    CFileDialogT(const CFileDialogT&) = delete;
    CFileDialogT& operator=(const CFileDialogT&) = delete;

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    // The first chosen path; NULL when there is none.
    POSITION GetStartPosition() const;
    // The path at pos as a full path; pos moves on, to NULL after the last.
    CStringT<Ch> GetNextPathName(POSITION& pos) const;
    // The chosen path of a single choice.
    CStringT<Ch> GetPathName() const;

    OpenFileName m_ofn;

private:
    BOOL m_bOpenFileDialog;
    CWnd* m_pParentWnd;
    std::basic_string<Ch> m_strFilter;  // '|' made zeros
    std::basic_string<Ch> m_strDefExt;
    Ch m_szFileName[MAX_PATH] = {};
};

extern template class CFileDialogT<char>;
extern template class CFileDialogT<wchar_t>;
using CFileDialog = CFileDialogT<TCHAR>;

namespace plat {

// The dialog's items, for tests that drive it.
constexpr int kFileNameFieldId = 1152;  // the file name field
constexpr int kFileTypesId = 1136;      // "Files of type"
constexpr int kLookInId = 1091;         // the folder shown
// The list of entries is kFolderListId and Up kUpButtonId
// (file_system_dialog.h); Open is IDOK.

struct FileDialogInfo {
    HWND dialog = nullptr;
    std::string folder;                // the folder shown (UTF-8)
    std::vector<std::string> entries;  // its rows' names, in order
};
// The innermost open file dialog; false when none is open.
bool ActiveFileDialog(FileDialogInfo* info);

}  // namespace plat
