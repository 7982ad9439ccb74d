// The list view (window class "SysListView32") in its report view: a
// header with the columns' headings over rows of texts, one per column.
//
// Columns live in the header (header_ctrl.h): heading, width in pixels and
// alignment (LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER; the first column is
// always left aligned). Rows keep the order they were inserted or sorted
// in; each has a text per column, item data (LVIF_PARAM) and a state:
// LVIS_SELECTED, LVIS_FOCUSED and the state image (LVIS_STATEIMAGEMASK),
// which with LVS_EX_CHECKBOXES is the check box: 1 clear, 2 ticked. Rows
// inserted while check boxes are on start clear.
//
// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE): LVS_EX_GRIDLINES draws
// lines between rows and columns over the whole report, LVS_EX_CHECKBOXES
// gives the first column a check box, LVS_EX_FULLROWSELECT highlights the
// whole row rather than the first column's text. A selection shows in the
// highlight colour while the list has the focus and, with
// LVS_SHOWSELALWAYS, in the face colour otherwise.
//
// The user: a click selects the row under it alone, Ctrl+click adds or
// removes one row, Shift+click selects from the last plain click's row to
// this one (with LVS_SINGLESEL every click selects one row); a click below
// the rows clears the selection; a click on a check box ticks or clears it
// and leaves the selection alone. A right click selects the row under it
// when that row is not selected. Up, Down, Home, End, Page Up and Page Down
// move the focus and the selection (Shift extends it), Space ticks the
// focused row's check box. When the rows do not fit, a vertical scroll bar
// appears at the right; its arrows, track and thumb and the wheel (three
// rows a notch) scroll.
//
// Notifications to the parent (WM_NOTIFY): NM_CLICK, NM_DBLCLK and
// NM_RCLICK (NMITEMACTIVATE: the row or -1, the column, the point), sent
// once the button is up, wherever in the list it was; LVN_COLUMNCLICK
// (NMLISTVIEW, the column in iSubItem) for a click on a heading;
// LVN_ITEMCHANGED (NMLISTVIEW) for every change of a row's state, by the
// user or by a message. The parent's handler may rebuild the list or end
// the dialog: the list touches nothing of itself after a notification.
//
// LVM_SORTITEMS orders the rows by a comparison of their item data, which
// gets the data of two rows and the caller's value; the rows take their
// texts, state (check boxes, selection, focus) and data with them, and
// rows that compare equal keep their order. The comparison sees the list
// as it was before the sort until the sort is over.
//
// Only the rows in view are painted; inserting at the end costs the same
// whatever the number of rows.
//
// Texts: the messages come in 8-bit (ANSI code page) and wide forms; the
// class library's members take the program's own text type (TCHAR), as
// its string class does.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/header_ctrl.h"
#include "platform/controls/scroll_bar.h"
#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

#define LVS_REPORT 0x0001
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOSORTHEADER 0x8000

#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

#define LVIF_TEXT 0x0001
#define LVIF_STATE 0x0008
#define LVIF_PARAM 0x0004

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_STATEIMAGEMASK 0xF000
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003

#define LVIR_BOUNDS 0
#define LVIR_LABEL 2

#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)

// Keys held, in NMITEMACTIVATE's uKeyFlags.
#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

#define NM_FIRST (0U - 0U)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)

struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
};
struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
// NM_LISTVIEW is the older name of the record.
using NM_LISTVIEW = NMLISTVIEW;

// The comparison of LVM_SORTITEMS: negative puts the first row first.
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

#ifdef _MBCS
using LVITEM = LVITEMA;
using LVCOLUMN = LVCOLUMNA;
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#else
using LVITEM = LVITEMW;
using LVCOLUMN = LVCOLUMNW;
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW
#endif
using LV_ITEM = LVITEM;
using LV_COLUMN = LVCOLUMN;

class CListCtrl;
namespace plat {
// Where a row's check box lies in the list's client area (empty without
// check boxes or when the row is out of view): for tests and probes that
// tick it with a click.
RECT ListViewCheckBoxRect(CListCtrl& list, int row);
}  // namespace plat

class CListCtrl : public plat::PaintedWindow<> {
    DECLARE_DYNAMIC(CListCtrl)

public:
    CListCtrl();
    ~CListCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Columns. nWidth -1: as wide as the heading needs.
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    BOOL GetColumn(int nCol, LVCOLUMNA* pColumn) const;
    BOOL GetColumn(int nCol, LVCOLUMNW* pColumn) const;
    CHeaderCtrl* GetHeaderCtrl() const;

    // Rows.
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCWSTR lpszItem);
    int InsertItem(const LVITEMA* pItem);
    int InsertItem(const LVITEMW* pItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    int GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const;
    // The text in the program's own string type.
    template <typename Ch = TCHAR>
    CStringT<Ch> GetItemText(int nItem, int nSubItem) const {
        return CStringT<Ch>(ItemText(nItem, nSubItem).c_str());
    }
    BOOL SetItem(const LVITEMA* pItem);
    BOOL SetItem(const LVITEMW* pItem);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, const TCHAR* lpszItem, int nImage,
                 UINT nState, UINT nStateMask, LPARAM lParam) {
        LVITEM item{};
        item.mask = nMask;
        item.iItem = nItem;
        item.iSubItem = nSubItem;
        item.state = nState;
        item.stateMask = nStateMask;
        item.pszText = const_cast<TCHAR*>(lpszItem);
        item.iImage = nImage;
        item.lParam = lParam;
        return SetItem(&item);
    }
    BOOL GetItem(LVITEMA* pItem) const;
    BOOL GetItem(LVITEMW* pItem) const;
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // TRUE when ticked; FALSE when clear; -1 for a row without a check box.
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
    int GetItemCount() const;
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    // LVIR_BOUNDS: the whole row; LVIR_LABEL: the first column's text.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;
    void PreSubclassWindow() override;

private:
    friend RECT plat::ListViewCheckBoxRect(CListCtrl& list, int row);
    struct Row {
        std::vector<std::wstring> texts;  // by column; missing ones are empty
        UINT state = 0;                   // LVIS_SELECTED and the state image
        LPARAM data = 0;
    };
    // A row whose state changed, and its state before.
    struct Change {
        int row;
        UINT old;
    };
    struct Layout;  // the geometry of the moment (detail/list_view_layout.h)

    // Rows, columns and states (list_view.cpp).
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void ResetState();
    void MakeHeader();
    int ColumnCount() const;
    std::wstring ItemText(int nItem, int nSubItem) const;
    LRESULT InsertRow(const LVITEMW& item, const std::wstring* text);
    BOOL SetRow(const LVITEMW& item, const std::wstring* text);
    BOOL GetRow(LVITEMW& item, std::wstring* text) const;
    UINT RowState(int row) const;
    BOOL SetState(int row, UINT state, UINT mask);
    void ChangeState(int row, UINT state, UINT mask, std::vector<Change>& changes);
    // Repaints the rows and tells the parent, one LVN_ITEMCHANGED each.
    void SendChanges(const std::vector<Change>& changes);
    int NextItem(int start, UINT flags) const;
    void DeleteRows(int first, int count);
    BOOL Sort(PFNLVCOMPARE compare, LPARAM value);
    void SetExStyle(DWORD mask, DWORD style);
    LRESULT InsertColumnW(int column, const LVCOLUMNW& c, const std::wstring* text);
    BOOL GetColumnW(int column, LVCOLUMNW& c, std::wstring* text) const;
    bool Valid(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }

    // The user (list_view_input.cpp).
    std::optional<LRESULT> Input(UINT message, WPARAM wParam, LPARAM lParam);
    void LeftDown(POINT p, WPARAM keys);
    void LeftUp(POINT p);
    void RightDown(POINT p, WPARAM keys);
    void PointerMoved(POINT p);
    // A part of the scroll bar held is let go: its repeat stops and it is
    // drawn up again. False when none was held.
    bool ReleaseScrollBar();
    void KeyDown(UINT key);
    void ClickRow(int row, WPARAM keys);
    void SelectOnly(int row);
    void SelectRange(int from, int to, bool keepOthers);
    void MoveFocus(int row, bool extend);
    void ToggleCheck(int row);
    void ScrollTo(int top);
    void ScrollPart(plat::VerticalScrollBar::Part part);
    void EnsureRowVisible(int row);
    void Notify(UINT code, int row, int column, POINT p);

    // Geometry and painting (list_view_paint.cpp).
    Layout Measure() const;
    // The font's metrics again (a new font or new styles), then the layout.
    void Remeasure();
    // The header and the scroll bar placed for the rows there are; the
    // layout they were placed by.
    Layout UpdateLayout();
    // Rows from first on (all of them for -1: only the scroll bar) changed.
    void RowsChanged(int first);
    void InvalidateRow(int row);
    int RowAt(const Layout& layout, POINT p) const;
    int ColumnAt(int x) const;
    RECT ItemRect(int row, UINT code) const;
    RECT CheckBoxRect(const Layout& layout, int row) const;
    struct Column {
        int width;
        int format;  // LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER
    };
    std::vector<Column> Columns() const;
    static int ColumnsWidth(const std::vector<Column>& columns);
    void PaintRow(HDC dc, const Layout& layout, int row, const std::vector<Column>& columns,
                  bool focused);
    void PaintGrid(HDC dc, const Layout& layout, const RECT& client,
                   const std::vector<Column>& columns);

    HWND m_header = nullptr;
    std::vector<Row> m_rows;
    DWORD m_exStyle = 0;
    int m_rowHeight = 17;
    int m_headerHeight = 20;
    int m_top = 0;      // the first row in view
    int m_focus = -1;   // the focused row (LVIS_FOCUSED)
    int m_anchor = -1;  // where a Shift+click's range starts
    plat::VerticalScrollBar m_scrollBar;
    plat::VerticalScrollBar::Part m_scrollPressed = plat::VerticalScrollBar::Part::None;
    int m_thumbGrab = 0;    // where in the thumb a drag took hold
    POINT m_pointer{0, 0};  // the pointer while a scroll bar part is held
    int m_wheelRest = 0;    // wheel turn short of a whole step
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_doubleClicked = false;  // the last press was a double click
    std::uint64_t m_lastClickTime = 0;
    POINT m_lastClickPoint{-100, -100};
};
