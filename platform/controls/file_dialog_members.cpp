// The class library's file dialog over GetOpenFileName: the filter in its
// "|" form, and the chosen paths read back from the name buffer.
#include <algorithm>

#include "platform/app/win_app.h"
#include "platform/base/text_copy.h"
#include "platform/controls/file_dialog.h"

namespace {

template <typename Ch>
BOOL GetOpenFileNameT(typename CFileDialogT<Ch>::OpenFileName* ofn) {
    return GetOpenFileName(ofn);
}

template <typename Ch>
std::size_t Length(const Ch* s) {
    return std::char_traits<Ch>::length(s);
}

}  // namespace

// m_ofn keeps raw pointers into this object's own members (the name buffer, the extension and the
// filter text), so those must stay in place and unreallocated for as long as the structure is in
// use.
template <typename Ch>
CFileDialogT<Ch>::CFileDialogT(BOOL bOpenFileDialog, const Ch* lpszDefExt, const Ch* lpszFileName,
                               DWORD dwFlags, const Ch* lpszFilter, CWnd* pParentWnd)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd) {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.nFilterIndex = 1;
    if (lpszFileName != nullptr) {
        plat::CopyTextOut(std::basic_string<Ch>(lpszFileName), m_szFileName, MAX_PATH);
    }
    if (lpszDefExt != nullptr) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.c_str();
    }
    // A filter such as "Text|*.txt" becomes "Text", null, "*.txt", null. The pushed null and the
    // terminator that c_str() supplies together end the list with two nulls, even if the caller
    // left out the closing "||".
    if (lpszFilter != nullptr) {
        m_strFilter = lpszFilter;
        std::replace(m_strFilter.begin(), m_strFilter.end(), static_cast<Ch>('|'),
                     static_cast<Ch>(0));
        m_strFilter.push_back(0);
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

template <typename Ch>
INT_PTR CFileDialogT<Ch>::DoModal() {
    if (!m_bOpenFileDialog) {
        return IDCANCEL;  // only open mode is offered
    }
    // Without a parent the main window becomes the owner; when there is none either, the dialog
    // runs without an owner.
    CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    return GetOpenFileNameT<Ch>(&m_ofn) ? IDOK : IDCANCEL;
}

// A POSITION here is a plain pointer into the name buffer, so a change to the buffer makes
// positions already handed out meaningless.
template <typename Ch>
POSITION CFileDialogT<Ch>::GetStartPosition() const {
    if (m_ofn.lpstrFile == nullptr || m_ofn.lpstrFile[0] == 0) {
        return nullptr;
    }
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

// With several files the buffer reads "/srv", "a.txt", "b.txt", each ended by a null, then one
// more null. The first call steps over the folder, gives "/srv/a.txt" and leaves pos at "b.txt";
// the second gives "/srv/b.txt", finds the closing null and sets pos to null, which ends the
// caller's loop.
template <typename Ch>
CStringT<Ch> CFileDialogT<Ch>::GetNextPathName(POSITION& pos) const {
    const Ch* at = reinterpret_cast<const Ch*>(pos);
    const Ch* buffer = m_ofn.lpstrFile;
    if (at == nullptr || buffer == nullptr) {
        pos = nullptr;
        return CStringT<Ch>();
    }
    if (at == buffer) {
        // A single path stands alone; several start after their folder.
        const Ch* next = buffer + Length(buffer) + 1;
        if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0 || *next == 0) {
            pos = nullptr;
            return CStringT<Ch>(buffer);
        }
        at = next;
    }
    std::basic_string<Ch> path(buffer);
    // The root already ends in a separator, so "/" and "a.txt" join to "/a.txt" and not "//a.txt".
    if (path.empty() || path.back() != static_cast<Ch>('/')) {
        path.push_back(static_cast<Ch>('/'));
    }
    path += at;
    const Ch* next = at + Length(at) + 1;
    pos = *next == 0 ? nullptr : reinterpret_cast<POSITION>(const_cast<Ch*>(next));
    return CStringT<Ch>(path);
}

// The text stops at the buffer's first null, so after a choice of several files this is their
// folder alone.
template <typename Ch>
CStringT<Ch> CFileDialogT<Ch>::GetPathName() const {
    return m_ofn.lpstrFile != nullptr ? CStringT<Ch>(m_ofn.lpstrFile) : CStringT<Ch>();
}

template class CFileDialogT<char>;
template class CFileDialogT<wchar_t>;
