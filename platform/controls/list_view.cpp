// The list view: its rows, columns and states, and the messages that
// reach them.
#include "platform/controls/list_view.h"

#include <algorithm>

#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/detail/list_view_layout.h"
#include "platform/window/detail/window_system.h"

namespace {

// The state bits a caller may change; SetState drops all others from its mask. LVIS_FOCUSED is
// among them though it is kept in m_focus and not in the row.
constexpr UINT kStateBits = LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK;

// Sorts order by compare, keeping equal ones in their order. A plain merge
// sort: it stays within its arrays whatever the comparison answers.
void MergeSort(std::vector<int>& order, const std::vector<LPARAM>& data, PFNLVCOMPARE compare,
               LPARAM value) {
    std::vector<int> buffer(order.size());
    // Each pass merges neighbouring sorted runs of width into runs twice as long: five rows take
    // passes of width 1, 2 and 4. With no row or one there is no pass and no comparison.
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t left = 0; left < order.size(); left += 2 * width) {
            // Both ends are held to the size, so a last run without a partner is just copied: with
            // five rows and width 2, left 4 gives middle 5 and right 5.
            const std::size_t middle = std::min(left + width, order.size());
            const std::size_t right = std::min(left + 2 * width, order.size());
            std::size_t a = left, b = middle, out = left;
            while (a < middle && b < right) {
                const int x = order[a], y = order[b];
                // The right row is asked about first and goes ahead only when strictly less. On a
                // tie the left one is taken, which is what keeps equal rows in their order.
                if (compare(data[static_cast<std::size_t>(y)], data[static_cast<std::size_t>(x)],
                            value) < 0) {
                    buffer[out++] = order[b++];
                } else {
                    buffer[out++] = order[a++];
                }
            }
            // One of the two runs is used up by now, so only one of these loops copies anything.
            while (a < middle) {
                buffer[out++] = order[a++];
            }
            while (b < right) {
                buffer[out++] = order[b++];
            }
        }
        // The pass has written every place of the buffer, so it can become the order for the next
        // one.
        order.swap(buffer);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"SysListView32", L"", dwStyle, rect, pParentWnd, nID);
}

void CListCtrl::PreSubclassWindow() {
    // Bound to a list the dialog made from its template: the header is
    // already there.
    if (plat::WindowRecord* w = plat::Lookup(m_hWnd)) {
        for (plat::WindowRecord* child : w->children) {
            if (child->alive && child->className == L"SysHeader32") {
                m_header = child->handle;
            }
        }
    }
    Remeasure();
}

void CListCtrl::ResetState() {
    // A window made again for the same object starts empty.
    m_header = nullptr;
    m_rows.clear();
    m_exStyle = 0;
    m_top = 0;
    // -1 means no row, for the focus and the anchor alike.
    m_focus = m_anchor = -1;
    m_scrollPressed = plat::VerticalScrollBar::Part::None;
    m_wheelRest = 0;
    m_leftPressed = m_rightPressed = m_doubleClicked = false;
    m_lastClickTime = 0;
}

void CListCtrl::MakeHeader() {
    auto* header = new CHeaderCtrl();
    const DWORD style = WS_CHILD | WS_VISIBLE | ((GetStyle() & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
    // The header starts with an empty rectangle, as UpdateLayout places it. On failure m_header is
    // not set; while it is null, ColumnCount answers 0 and InsertColumnW -1.
    if (!header->Create(style, CRect(0, 0, 0, 0), this, 0)) {
        delete header;
        return;
    }
    // The window system deletes the object with its window.
    if (plat::WindowRecord* w = plat::Lookup(header->GetSafeHwnd())) {
        // Set only once the window exists; until then the object belongs to this function, which
        // deletes it on failure.
        w->ownsObject = true;
    }
    m_header = header->GetSafeHwnd();
}

// Null when there is no header object or when the object for that window is of another class.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(m_header));
}

// A row's texts may stop short of the columns; a column beyond them reads as empty, as does a row
// that does not exist.
std::wstring CListCtrl::ItemText(int nItem, int nSubItem) const {
    if (!Valid(nItem) || nSubItem < 0) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(nItem)];
    return static_cast<std::size_t>(nSubItem) < row.texts.size()
               ? row.texts[static_cast<std::size_t>(nSubItem)]
               : std::wstring();
}

int CListCtrl::ColumnCount() const {
    return m_header != nullptr ? static_cast<int>(::SendMessage(m_header, HDM_GETITEMCOUNT, 0, 0))
                               : 0;
}

// Rows ----------------------------------------------------------------

LRESULT CListCtrl::InsertRow(const LVITEMW& item, const std::wstring* text) {
    // A new row starts with its first column; texts of the others go in through SetRow.
    if (item.iSubItem != 0) {
        return -1;
    }
    const int count = static_cast<int>(m_rows.size());
    // A position past the end appends: 100 in a list of three rows gives 3.
    const int at = std::clamp(item.iItem, 0, count);
    Row row;
    if ((item.mask & LVIF_TEXT) != 0) {
        row.texts.push_back(text != nullptr ? *text
                                            : (item.pszText != nullptr ? item.pszText : L""));
    }
    if ((item.mask & LVIF_PARAM) != 0) {
        row.data = item.lParam;
    }
    if ((item.mask & LVIF_STATE) != 0) {
        // The focus bit is left out here because m_focus holds it; it is dealt with below, once
        // the row has its place.
        row.state = item.state & item.stateMask & (LVIS_SELECTED | LVIS_STATEIMAGEMASK);
    }
    // Image 0 would mean no check box at all, so a row without an image gets 1, the clear box. An
    // image given by the caller is kept.
    if ((m_exStyle & LVS_EX_CHECKBOXES) != 0 && plat::list_view::StateImage(row.state) == 0) {
        row.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    m_rows.insert(m_rows.begin() + at, std::move(row));
    // Both follow their rows: a focus on row 2 becomes 3 when a row goes in at 2. With -1 nothing
    // moves, as at is never negative.
    for (int* index : {&m_focus, &m_anchor}) {
        if (*index >= at) {
            ++*index;
        }
    }
    if (at < m_top) {
        ++m_top;  // the rows in view stay in view
    }
    // This has to come after the shift above, which would otherwise move the new focus on by one.
    if ((item.mask & LVIF_STATE) != 0 && (item.stateMask & item.state & LVIS_FOCUSED) != 0) {
        m_focus = at;
    }
    RowsChanged(at);
    return at;
}

BOOL CListCtrl::SetRow(const LVITEMW& item, const std::wstring* text) {
    // Column 0 is accepted even when the header has no columns yet; any other must exist.
    if (!Valid(item.iItem) || item.iSubItem < 0 ||
        (item.iSubItem > 0 && item.iSubItem >= ColumnCount())) {
        return FALSE;
    }
    Row& row = m_rows[static_cast<std::size_t>(item.iItem)];
    if ((item.mask & LVIF_TEXT) != 0) {
        const auto column = static_cast<std::size_t>(item.iSubItem);
        // The texts grow just far enough, and columns skipped on the way get empty texts.
        if (row.texts.size() <= column) {
            row.texts.resize(column + 1);
        }
        row.texts[column] =
            text != nullptr ? *text : (item.pszText != nullptr ? item.pszText : L"");
        InvalidateRow(item.iItem);
    }
    if ((item.mask & LVIF_PARAM) != 0) {
        row.data = item.lParam;
    }
    if ((item.mask & LVIF_STATE) != 0) {
        // State comes last because it notifies the parent, which may change or destroy the list.
        // The text and data are stored by then, so the notification carries the new data.
        return SetState(item.iItem, item.state, item.stateMask);
    }
    return TRUE;
}

BOOL CListCtrl::GetRow(LVITEMW& item, std::wstring* text) const {
    if (!Valid(item.iItem)) {
        return FALSE;
    }
    const Row& row = m_rows[static_cast<std::size_t>(item.iItem)];
    if ((item.mask & LVIF_TEXT) != 0) {
        const std::wstring value = ItemText(item.iItem, item.iSubItem);
        if (text != nullptr) {
            *text = value;
        } else {
            plat::CopyTextOut(value, item.pszText, item.cchTextMax);
        }
    }
    if ((item.mask & LVIF_PARAM) != 0) {
        item.lParam = row.data;
    }
    if ((item.mask & LVIF_STATE) != 0) {
        item.state = GetItemState(item.iItem, item.stateMask);
    }
    return TRUE;
}

// The focus is merged in from m_focus, so no two rows can report it at once. The row must be
// valid.
UINT CListCtrl::RowState(int row) const {
    return m_rows[static_cast<std::size_t>(row)].state | (row == m_focus ? LVIS_FOCUSED : 0);
}

BOOL CListCtrl::SetState(int row, UINT state, UINT mask) {
    mask &= kStateBits;
    if (row == -1) {
        // Every row.
        std::vector<Change> changes;
        for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
            ChangeState(i, state, mask, changes);
        }
        // The changes are all made before the first one is told, so a parent's handler cannot
        // disturb the loop over the rows.
        SendChanges(changes);
        return TRUE;
    }
    if (!Valid(row)) {
        return FALSE;
    }
    std::vector<Change> changes;
    // Selecting a row in a single selection list first takes the selection from the others;
    // clearing a row leaves them alone.
    if ((mask & state & LVIS_SELECTED) != 0 && (GetStyle() & LVS_SINGLESEL) != 0) {
        for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
            if (i != row) {
                ChangeState(i, 0, LVIS_SELECTED, changes);
            }
        }
    }
    ChangeState(row, state, mask, changes);
    SendChanges(changes);
    return TRUE;
}

void CListCtrl::ChangeState(int row, UINT state, UINT mask, std::vector<Change>& changes) {
    // Taken before the focus moves, so that the comparison at the end sees a focus gained or lost.
    const UINT old = RowState(row);
    if ((mask & LVIS_FOCUSED) != 0) {
        // The row that loses the focus is recorded while m_focus still names it, so its old state
        // has the bit. Moving the focus from row 2 to row 5 records row 2 and then row 5.
        if ((state & LVIS_FOCUSED) != 0 && m_focus != row) {
            if (Valid(m_focus)) {
                changes.push_back(Change{m_focus, RowState(m_focus)});
            }
            m_focus = row;
        } else if ((state & LVIS_FOCUSED) == 0 && m_focus == row) {
            m_focus = -1;
        }
    }
    const UINT stored = mask & (LVIS_SELECTED | LVIS_STATEIMAGEMASK);
    UINT& bits = m_rows[static_cast<std::size_t>(row)].state;
    // Only the masked bits are replaced: 0x1002, selected with a clear box, given 0x2000 under the
    // mask 0xF000 becomes 0x2002, still selected and now ticked.
    bits = (bits & ~stored) | (state & stored);
    // Setting a state the row already has records nothing, so the parent hears nothing.
    if (RowState(row) != old) {
        changes.push_back(Change{row, old});
    }
}

void CListCtrl::SendChanges(const std::vector<Change>& changes) {
    // Kept in a local because the object itself may be gone after a notification.
    const HWND self = m_hWnd;
    for (const Change& c : changes) {
        // The handler of an earlier change may have deleted rows.
        if (!Valid(c.row)) {
            continue;
        }
        InvalidateRow(c.row);
        NMLISTVIEW notify{};
        notify.hdr.code = LVN_ITEMCHANGED;
        notify.iItem = c.row;
        notify.uOldState = c.old;
        // The state is read when it is sent, so it includes what an earlier handler did to the
        // row.
        notify.uNewState = RowState(c.row);
        notify.uChanged = LVIF_STATE;
        notify.lParam = m_rows[static_cast<std::size_t>(c.row)].data;
        NotifyParent(notify.hdr);
        // The parent may have destroyed the list.
        if (!::IsWindow(self)) {
            return;
        }
    }
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return Valid(nItem) ? RowState(nItem) & nMask : 0;
}

// The search begins after start, so -1 begins at row 0 and passing each answer back walks through
// the matches. With both flags a row must be selected and focused; with none the next row is the
// answer.
int CListCtrl::NextItem(int start, UINT flags) const {
    const int count = static_cast<int>(m_rows.size());
    for (int i = std::max(start + 1, 0); i < count; ++i) {
        if ((flags & LVNI_SELECTED) != 0 &&
            (m_rows[static_cast<std::size_t>(i)].state & LVIS_SELECTED) == 0) {
            continue;
        }
        if ((flags & LVNI_FOCUSED) != 0 && i != m_focus) {
            continue;
        }
        return i;
    }
    return -1;
}

// The range must lie within the rows.
void CListCtrl::DeleteRows(int first, int count) {
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    for (int* index : {&m_focus, &m_anchor}) {
        // Deleting two rows from row 3 turns a focus on 6 into 4, drops one on 3 or 4, and leaves
        // one on 2.
        if (*index >= first + count) {
            *index -= count;
        } else if (*index >= first) {
            *index = -1;
        }
    }
    if (m_rows.empty()) {
        m_top = 0;
    }
    RowsChanged(first);
}

BOOL CListCtrl::Sort(PFNLVCOMPARE compare, LPARAM value) {
    if (compare == nullptr) {
        return FALSE;
    }
    const std::size_t count = m_rows.size();
    // The sort works on copies of the data and on row numbers, so the rows stay in place while the
    // comparison runs and may look at them.
    std::vector<LPARAM> data(count);
    std::vector<int> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        data[i] = m_rows[i].data;
        order[i] = static_cast<int>(i);
    }
    const HWND self = m_hWnd;
    MergeSort(order, data, compare, value);
    // A comparison that changed the list (or ended it) leaves nothing to
    // put in order.
    if (!::IsWindow(self) || m_rows.size() != count) {
        return FALSE;
    }
    std::vector<Row> sorted;
    sorted.reserve(count);
    int focus = -1, anchor = -1;
    for (std::size_t i = 0; i < count; ++i) {
        // order[i] is the old number of the row that goes to place i: with the order 2, 0, 1 a
        // focus on row 0 ends on row 1.
        const int from = order[i];
        if (from == m_focus) {
            focus = static_cast<int>(i);
        }
        if (from == m_anchor) {
            anchor = static_cast<int>(i);
        }
        // Each old row number occurs once in the order, so no row is moved from twice.
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    }
    m_rows.swap(sorted);
    m_focus = focus;
    m_anchor = anchor;
    Invalidate(FALSE);
    return TRUE;
}

void CListCtrl::SetExStyle(DWORD mask, DWORD style) {
    // A mask of 0 means all styles are replaced. Otherwise only the masked ones change: 0x21 with
    // mask and style 4 gives 0x25.
    if (mask == 0) {
        mask = ~DWORD{0};
    }
    const DWORD before = m_exStyle;
    m_exStyle = (m_exStyle & ~mask) | (style & mask);
    const bool checkBoxes = (m_exStyle & LVS_EX_CHECKBOXES) != 0;
    // The rows are gone through only when check boxes are switched on or off, so setting another
    // style leaves the ticks alone.
    if (checkBoxes != ((before & LVS_EX_CHECKBOXES) != 0)) {
        // Check boxes come clear, and go with their marks.
        for (Row& row : m_rows) {
            if (checkBoxes && plat::list_view::StateImage(row.state) == 0) {
                row.state |= INDEXTOSTATEIMAGEMASK(1);
            } else if (!checkBoxes) {
                row.state &= ~static_cast<UINT>(LVIS_STATEIMAGEMASK);
            }
        }
    }
    Remeasure();
}

// Columns -------------------------------------------------------------

LRESULT CListCtrl::InsertColumnW(int column, const LVCOLUMNW& c, const std::wstring* text) {
    if (m_header == nullptr) {
        return -1;
    }
    // The string has to outlive the message below, as the header item points into it. CHeaderCtrl
    // copies the text while it handles the message.
    const std::wstring heading =
        text != nullptr ? *text : (c.pszText != nullptr ? std::wstring(c.pszText) : L"");
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    if ((c.mask & LVCF_TEXT) != 0) {
        item.mask |= HDI_TEXT;
        item.pszText = const_cast<wchar_t*>(heading.c_str());
    }
    // The first column's text is always aligned left.
    item.fmt = (c.mask & LVCF_FMT) != 0 && column > 0 ? (c.fmt & LVCFMT_JUSTIFYMASK) : HDF_LEFT;
    // Without a width the column is as wide as its heading and a margin on both sides.
    item.cxy = (c.mask & LVCF_WIDTH) != 0 ? c.cx
                                          : plat::TextWidth(plat::ControlFont(this), heading) +
                                                2 * plat::list_view::kTextMargin;
    // The header limits the position to its end and answers the place used: column 99 after three
    // columns gives 3. The rows are adjusted by that answer, not by the number asked for.
    const auto at = static_cast<int>(::SendMessage(m_header, HDM_INSERTITEMW,
                                                   static_cast<WPARAM>(std::max(column, 0)),
                                                   reinterpret_cast<LPARAM>(&item)));
    if (at >= 0) {
        // The texts of the columns to its right move with their columns.
        for (Row& row : m_rows) {
            // Rows whose texts end before the new column need nothing, as missing texts are empty.
            // At column 1, a row of two texts gets an empty one between them.
            if (static_cast<std::size_t>(at) < row.texts.size()) {
                row.texts.insert(row.texts.begin() + at, std::wstring());
            }
        }
        UpdateLayout();
        Invalidate(FALSE);
    }
    return at;
}

BOOL CListCtrl::GetColumnW(int column, LVCOLUMNW& c, std::wstring* text) const {
    if (m_header == nullptr) {
        return FALSE;
    }
    // The heading is fetched through a buffer of 260 characters, then cut back to its real length
    // below.
    std::wstring heading(260, L'\0');
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
    item.pszText = heading.data();
    item.cchTextMax = static_cast<int>(heading.size());
    if (!::SendMessage(m_header, HDM_GETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item))) {
        return FALSE;
    }
    heading.resize(std::wcslen(heading.c_str()));
    if ((c.mask & LVCF_FMT) != 0) {
        // The mask takes off HDF_STRING, which the header adds on reading: 0x4001 gives
        // LVCFMT_RIGHT. The alignment values are the same for header and list.
        c.fmt = item.fmt & LVCFMT_JUSTIFYMASK;
    }
    if ((c.mask & LVCF_WIDTH) != 0) {
        c.cx = item.cxy;
    }
    if ((c.mask & LVCF_SUBITEM) != 0) {
        // The list stores no separate subitem number; a column's position serves as one.
        c.iSubItem = column;
    }
    if ((c.mask & LVCF_TEXT) != 0) {
        if (text != nullptr) {
            *text = heading;
        } else {
            plat::CopyTextOut(heading, c.pszText, c.cchTextMax);
        }
    }
    return TRUE;
}
