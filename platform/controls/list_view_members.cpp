// The list view's members as the class library offers them: each a
// message to the list's window.
#include "platform/controls/list_view.h"

#include "platform/controls/detail/list_view_layout.h"

// A width or subitem of -1 means not given: its mask bit is left out, so the value in the field
// does not count. A null heading becomes an empty text, because LVCF_TEXT is set in every case.
int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem) {
    LVCOLUMNA c{};
    c.mask = LVCF_FMT | LVCF_TEXT | (nWidth != -1 ? LVCF_WIDTH : 0) |
             (nSubItem != -1 ? LVCF_SUBITEM : 0);
    c.fmt = nFormat;
    c.cx = nWidth;
    c.pszText = const_cast<LPSTR>(lpszColumnHeading != nullptr ? lpszColumnHeading : "");
    c.iSubItem = nSubItem;
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&c)));
}

// The wide form follows the same rules as the narrow one; a change to the mask or the defaults
// belongs in both.
int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem) {
    LVCOLUMNW c{};
    c.mask = LVCF_FMT | LVCF_TEXT | (nWidth != -1 ? LVCF_WIDTH : 0) |
             (nSubItem != -1 ? LVCF_SUBITEM : 0);
    c.fmt = nFormat;
    c.cx = nWidth;
    c.pszText = const_cast<LPWSTR>(lpszColumnHeading != nullptr ? lpszColumnHeading : L"");
    c.iSubItem = nSubItem;
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&c)));
}

// The caller's structure goes through as it is, so its mask has to be set beforehand to say which
// fields are wanted. The cast only serves to call SendMessage from a const method.
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMNA* pColumn) const {
    return static_cast<BOOL>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMNW* pColumn) const {
    return static_cast<BOOL>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

// Only the text is marked as valid; the row starts without data or state from here. Use the
// structure overload to set those in the same call.
int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    // LVITEM has one pointer type for reading and writing text, hence the cast; an insertion only
    // reads through it.
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEMA* pItem) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

int CListCtrl::InsertItem(const LVITEMW* pItem) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
}

// The row travels in wParam and only the subitem and text in the structure, so neither iItem nor
// mask is filled in.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
    LVITEMA item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR lpszText) {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// The caller owns the buffer, and nLen is its size in characters, not bytes, with room for the
// terminating null included. As with SetItemText, the row goes in wParam.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
    LVITEMA item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItem(const LVITEMA* pItem) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItem(const LVITEMW* pItem) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::GetItem(LVITEMA* pItem) const {
    return static_cast<BOOL>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::GetItem(LVITEMW* pItem) const {
    return static_cast<BOOL>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
}

// Returns 0 when the item cannot be read, which looks the same as a stored 0. Callers who need to
// tell them apart should use GetItem and check its result.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

// With LVIF_PARAM as the whole mask, the row's text and state are left alone.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

// Only bits set in nMask change; each takes its value from nState. To clear the selection of a
// row, pass 0 and LVIS_SELECTED.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEMW item{};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// Subtracting one turns the state image into an answer: image 2 gives 1 for checked, image 1 gives
// 0 for unchecked, and image 0 gives -1 for a row with no check box.
BOOL CListCtrl::GetCheck(int nItem) const {
    const UINT state = static_cast<UINT>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), LVIS_STATEIMAGEMASK));
    return static_cast<BOOL>(plat::list_view::StateImage(state)) - 1;
}

// Any nonzero fCheck selects image 2, the inverse of the mapping in GetCheck. The mask covers the
// state image alone, so selection and focus are kept.
BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETITEMCOUNT, 0, 0));
}

// The search starts after nItem, so -1 begins at the first row and passing each result back in
// steps through the matches until -1 is returned.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nFlags)));
}

UINT CListCtrl::GetSelectedCount() const {
    return static_cast<UINT>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETSELECTEDCOUNT, 0, 0));
}

// Later rows move up by one, so delete several rows from the highest index down or the remaining
// indexes go stale.
BOOL CListCtrl::DeleteItem(int nItem) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem), 0));
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS, 0, 0));
}

// The message takes the two arguments the other way round: dwData in wParam, the function in
// lParam. The function is given the items' data values, not their indexes or text, so set the data
// before sorting.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return static_cast<BOOL>(
        SendMessage(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(
        const_cast<CListCtrl*>(this)->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

// A wParam of 0 means no mask: the new value replaces all extended styles. To add one, combine it
// with GetExtendedStyle first. The result is the previous set.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle));
}

// The rectangle carries input as well as output: its left field holds nCode, the part of the row
// wanted, until the reply overwrites it. That write is why null has to be turned away first.
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    if (lpRect == nullptr) {
        return FALSE;
    }
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

int CListCtrl::GetTopIndex() const {
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETTOPINDEX, 0, 0));
}

int CListCtrl::GetCountPerPage() const {
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETCOUNTPERPAGE, 0, 0));
}

// A nonzero bPartialOK accepts a row that is only partly in view, so no scrolling is needed for
// it.
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    return static_cast<BOOL>(
        SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
}
