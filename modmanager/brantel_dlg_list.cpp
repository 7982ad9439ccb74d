// The list's own commands: the right-click menu with its three filters,
// the six check commands, the column sort and the copy to the clipboard.
// None of them touches the device or the records: the filters rebuild the
// rows, the rest work on the rows of the list view alone.
#include <cstring>

#include "modmanager/brantel_dlg.h"
#include "modmanager/list_sort.h"
#include "platform/controls/menu.h"
#include "platform/controls/message_box.h"
#include "platform/resources/resources.h"
#include "platform/window/clipboard.h"

// One popup whose items are the right-click menu; its own title never
// shows. The filters' marks here are only the resource's: the menu takes
// the dialog's flags each time it opens.
static const plat::MenuTemplateRegistration kPopupMenu(IDR_POPUP_MENU, [] {
    auto command = [](const wchar_t* text, UINT id, bool checked = false) {
        plat::MenuItemTemplate item;
        item.text = text;
        item.id = id;
        item.checked = checked;
        return item;
    };
    plat::MenuItemTemplate separator;
    separator.separator = true;
    plat::MenuItemTemplate popup;
    popup.text = L"Popup";
    popup.items = {
        command(L"Show Installed", ID_SHOW_INSTALLED, true),
        command(L"Show Uninstalled", ID_SHOW_UNINSTALLED, true),
        separator,
        command(L"Show System Module", ID_SHOW_SYSTEM_MODULE),
        separator,
        command(L"Check All", ID_CHECK_ALL),
        command(L"Uncheck All", ID_UNCHECK_ALL),
        command(L"Invert Check All", ID_INVERT_CHECK_ALL),
        separator,
        command(L"Check Selection", ID_CHECK_SELECTION),
        command(L"Uncheck Selection", ID_UNCHECK_SELECTION),
        command(L"Invert Check Selection", ID_INVERT_CHECK_SELECTION),
        separator,
        command(L"Copy All Content", ID_COPY_ALL_CONTENT),
    };
    plat::MenuTemplate t;
    t.items = {popup};
    return t;
}());

namespace {

const char kCopied[] =
    "Copy all content to clipboard successfully, you can paste as CSV file and open it.";

UINT MenuMark(BOOL shown) {
    return MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED);
}

}  // namespace

void CBrantelDlg::OnRclickModuleList(NMHDR*, LRESULT* pResult) {
    POINT cursor;
    GetCursorPos(&cursor);
    HMENU popup = GetSubMenu(m_hPopupMenu, 0);
    // The marks follow the flags, whatever the resource gave them.
    CheckMenuItem(popup, ID_SHOW_INSTALLED, MenuMark(m_bShowInstalled));
    CheckMenuItem(popup, ID_SHOW_UNINSTALLED, MenuMark(m_bShowUninstalled));
    CheckMenuItem(popup, ID_SHOW_SYSTEM_MODULE, MenuMark(m_bShowSystem));
    const UINT chosen =
        static_cast<UINT>(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                           cursor.x, cursor.y, m_hWnd, nullptr));
    // Posted, so that the command runs through the map once the menu has
    // closed, as a click on a menu item would.
    if (chosen != 0)
        PostMessage(WM_COMMAND, LOWORD(chosen), 0);
    *pResult = 0;
}

void CBrantelDlg::OnShowInstalled() {
    m_bShowInstalled = !m_bShowInstalled;
    RefreshModuleList();
}

void CBrantelDlg::OnShowUninstalled() {
    m_bShowUninstalled = !m_bShowUninstalled;
    RefreshModuleList();
}

void CBrantelDlg::OnShowSystemModule() {
    m_bShowSystem = !m_bShowSystem;
    RefreshModuleList();
}

void CBrantelDlg::ApplyCheck(int row, CheckAction action) {
    BOOL check = action == CheckAction::Set;
    if (action == CheckAction::Invert)
        check = m_listModules.GetCheck(row) == TRUE ? FALSE : TRUE;
    m_listModules.SetCheck(row, check);
}

void CBrantelDlg::CheckAllRows(CheckAction action) {
    const int count = static_cast<int>(m_listModules.SendMessage(LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        ApplyCheck(row, action);
}

void CBrantelDlg::CheckSelectedRows(CheckAction action) {
    for (int row = m_listModules.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = m_listModules.GetNextItem(row, LVNI_SELECTED))
        ApplyCheck(row, action);
}

void CBrantelDlg::OnCheckAll() {
    CheckAllRows(CheckAction::Set);
}

void CBrantelDlg::OnUncheckAll() {
    CheckAllRows(CheckAction::Clear);
}

void CBrantelDlg::OnInvertCheckAll() {
    CheckAllRows(CheckAction::Invert);
}

void CBrantelDlg::OnCheckSelection() {
    CheckSelectedRows(CheckAction::Set);
}

void CBrantelDlg::OnUncheckSelection() {
    CheckSelectedRows(CheckAction::Clear);
}

void CBrantelDlg::OnInvertCheckSelection() {
    CheckSelectedRows(CheckAction::Invert);
}

void CBrantelDlg::OnColumnclickModuleList(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* click = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (click->iSubItem == m_nSortColumn) {
        m_bSortAscending = !m_bSortAscending;
    } else {
        m_nSortColumn = click->iSubItem;
        m_bSortAscending = TRUE;
    }
    // Only the sizes compare as numbers.
    const BOOL numeric = m_nSortColumn == 2;
    SortListCtrl(m_listModules, m_nSortColumn, m_bSortAscending, numeric);
    *pResult = 0;
}

void SortListCtrl(CListCtrl& list, int nColumn, BOOL bAscending, BOOL bNumeric) {
    SortParam param;
    param.nColumn = nColumn;
    param.bAscending = bAscending;
    param.bNumeric = bNumeric;
    // Each row is named by its index now; the comparison reads the texts
    // taken here, never the list whose rows are moving.
    const int count = list.GetItemCount();
    param.rowTexts.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        list.SetItem(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, row);
        param.rowTexts.push_back(list.GetItemText<char>(row, nColumn));
    }
    list.SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&param),
                     reinterpret_cast<LPARAM>(&CompareListItems));
}

void CBrantelDlg::OnCopyAllContent() {
    CHeaderCtrl* header = m_listModules.GetHeaderCtrl();
    const int columns =
        header != nullptr ? static_cast<int>(header->SendMessage(HDM_GETITEMCOUNT, 0, 0)) : 0;
    const int rows = static_cast<int>(m_listModules.SendMessage(LVM_GETITEMCOUNT, 0, 0));
    std::vector<CString> headings;
    for (int column = 0; column < columns; ++column) {
        char heading[260] = {};
        LVCOLUMNA info{};
        info.mask = LVCF_TEXT;
        info.pszText = heading;
        info.cchTextMax = sizeof heading;
        m_listModules.SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                                  reinterpret_cast<LPARAM>(&info));
        headings.emplace_back(heading);
    }
    std::vector<std::vector<CString>> cells(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            cells[static_cast<size_t>(row)].push_back(m_listModules.GetItemText<char>(row, column));
    }
    CopyTextToClipboard(BuildAllContentText(headings, cells));
    AfxMessageBox(kCopied, MB_ICONINFORMATION);
}

void CopyTextToClipboard(const CString& strText) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const size_t size = static_cast<size_t>(strText.GetLength()) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_DDESHARE, size);
    void* bytes = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (bytes != nullptr) {
        std::memcpy(bytes, strText.GetString(), size);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it takes it; what it refuses
        // is still ours.
        if (SetClipboardData(CF_TEXT, memory) == nullptr)
            GlobalFree(memory);
    } else if (memory != nullptr) {
        GlobalFree(memory);
    }
    CloseClipboard();
}
