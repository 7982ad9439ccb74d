// The list view's geometry and look: rows under the header, check boxes,
// the selection, grid lines and the scroll bar.
#include <algorithm>

#include "platform/controls/cell_text.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/detail/list_view_layout.h"
#include "platform/controls/list_view.h"

namespace lv = plat::list_view;

namespace {

constexpr COLORREF kGridLine = RGB(0xD4, 0xD0, 0xC8);

void PaintCheckBox(HDC dc, const RECT& box, bool ticked) {
    plat::FillColour(dc, box, plat::kFieldBackground);
    plat::DrawSunkenEdge(dc, box);
    if (ticked) {
        plat::DrawTickGlyph(dc, box, plat::kFieldText);
    }
}

// A frame of every other pixel: the focus mark.
void PaintDottedFrame(HDC dc, const RECT& r, COLORREF colour) {
    for (int x = r.left; x < r.right; x += 2) {
        ::SetPixel(dc, x, r.top, colour);
        ::SetPixel(dc, x, r.bottom - 1, colour);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        ::SetPixel(dc, r.left, y, colour);
        ::SetPixel(dc, r.right - 1, y, colour);
    }
}

}  // namespace

// Works out the whole geometry from the client size, the row count and the two stored heights,
// changing nothing. Painting, hit tests and invalidation share it, so they agree. With a client
// height of 100, a header of 20 and rows of 17, room is 80 and fullRows 4, so a fifth row brings
// the scroll bar.
CListCtrl::Layout CListCtrl::Measure() const {
    Layout layout;
    CRect client;
    GetClientRect(&client);
    layout.headerHeight = m_headerHeight;
    // Never 0, as it divides here and in RowAt.
    layout.rowHeight = std::max(m_rowHeight, 1);
    const int room = std::max(static_cast<int>(client.bottom) - m_headerHeight, 0);
    layout.fullRows = std::max(room / layout.rowHeight, 1);
    layout.scrollBar = static_cast<int>(m_rows.size()) > layout.fullRows;
    // Held at 0 in a window narrower than the bar. The bar runs from the top of the client area,
    // beside the header rather than under it.
    const int barLeft =
        std::max(static_cast<int>(client.right) - plat::VerticalScrollBar::kWidth, 0);
    layout.rows = RECT{0, m_headerHeight, layout.scrollBar ? barLeft : client.right, client.bottom};
    layout.bar = RECT{barLeft, 0, client.right, client.bottom};
    return layout;
}

// Recomputes both heights from the font and then lays out. The heights must be stored first
// because Measure, through UpdateLayout, reads them.
void CListCtrl::Remeasure() {
    const int line = plat::FontLineHeight(plat::ControlFont(this));
    const bool checkBoxes = (m_exStyle & LVS_EX_CHECKBOXES) != 0;
    m_rowHeight = std::max(line + 4, checkBoxes ? lv::kCheckBoxSize + 4 : 0);
    m_headerHeight = CHeaderCtrl::HeightFor(plat::ControlFont(this));
    UpdateLayout();
    Invalidate(FALSE);
    if (m_header != nullptr) {
        ::InvalidateRect(m_header, nullptr, FALSE);  // its text takes the list's font
    }
}

// Brings the header and the scroll bar in line with Measure and settles m_top. The layout it
// returns stays right after m_top changes, as Measure does not use it.
CListCtrl::Layout CListCtrl::UpdateLayout() {
    const Layout layout = Measure();
    if (m_header != nullptr) {
        RECT now{};
        ::GetWindowRect(m_header, &now);
        ScreenToClient(&now);
        if (now.right - now.left != layout.rows.right || now.bottom - now.top != m_headerHeight) {
            ::MoveWindow(m_header, 0, 0, layout.rows.right, m_headerHeight, TRUE);
        }
    }
    m_scrollBar.SetRect(layout.bar);
    m_scrollBar.SetRange(static_cast<int>(m_rows.size()), layout.fullRows, m_top);
    // The bar is given the wanted top row and then read back, so the position it settles on is the
    // one the rows use.
    m_top = m_scrollBar.Position();
    return layout;
}

// Repaints after rows from first on have changed. A negative first repaints no rows, at most the
// bar, unless the bar comes or goes.
void CListCtrl::RowsChanged(int first) {
    // Read before UpdateLayout, which gives the bar its new range.
    const bool hadBar = m_scrollBar.Needed();
    const Layout layout = UpdateLayout();
    if (hadBar != layout.scrollBar) {
        Invalidate(FALSE);  // the rows take or give up the bar's room
        return;
    }
    if (layout.scrollBar) {
        InvalidateRect(&layout.bar, FALSE);
    }
    // The extra 1 takes in the row cut off at the bottom. All from first down is repainted, since
    // an insertion or deletion shifts the rows after it. A first above the view is held to the
    // rows' top: with top 20, height 17, m_top 5 and first 2 the sum is -31, so 20 is used.
    if (first >= 0 && first < m_top + layout.fullRows + 1) {
        RECT below = layout.rows;
        below.top = std::max(
            below.top, static_cast<LONG>(layout.rows.top + (first - m_top) * layout.rowHeight));
        InvalidateRect(&below, FALSE);
    }
}

void CListCtrl::InvalidateRow(int row) {
    const Layout layout = Measure();
    // The row at m_top + fullRows may be partly in view and counts: with m_top 5 and fullRows 4,
    // rows 5 to 9 pass.
    if (row < m_top || row > m_top + layout.fullRows) {
        return;
    }
    RECT r = layout.rows;
    r.top = layout.rows.top + (row - m_top) * layout.rowHeight;
    r.bottom = r.top + layout.rowHeight;
    InvalidateRect(&r, FALSE);
}

// Asks the header on each call, so a width the user has dragged is picked up with no second copy
// to keep in step.
std::vector<CListCtrl::Column> CListCtrl::Columns() const {
    std::vector<Column> columns;
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i) {
        HDITEMW item{};
        item.mask = HDI_WIDTH | HDI_FORMAT;
        ::SendMessage(m_header, HDM_GETITEMW, static_cast<WPARAM>(i),
                      reinterpret_cast<LPARAM>(&item));
        // The header's justify bits have the same values as LVCFMT_LEFT, LVCFMT_RIGHT and
        // LVCFMT_CENTER, so PaintRow can compare them with those.
        columns.push_back(Column{item.cxy, item.fmt & HDF_JUSTIFYMASK});
    }
    return columns;
}

int CListCtrl::ColumnsWidth(const std::vector<Column>& columns) {
    int total = 0;
    for (const Column& c : columns) {
        total += c.width;
    }
    return total;
}

// Each column covers its left edge but not its right: with widths 50 and 30, x 50 is column 1, and
// x 80 is past the last and gives -1.
int CListCtrl::ColumnAt(int x) const {
    int left = 0;
    const std::vector<Column> columns = Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (x >= left && x < left + columns[i].width) {
            return static_cast<int>(i);
        }
        left += columns[i].width;
    }
    return -1;
}

int CListCtrl::RowAt(const Layout& layout, POINT p) const {
    // Keeps out the header and the scroll bar, and keeps the division below from seeing a negative
    // distance.
    if (p.y < layout.rows.top || p.y >= layout.rows.bottom || p.x < 0 || p.x >= layout.rows.right) {
        return -1;
    }
    // A row is hit across its columns with full-row selection, else on
    // its first column only.
    const std::vector<Column> columns = Columns();
    const int hitWidth = (m_exStyle & LVS_EX_FULLROWSELECT) != 0 ? ColumnsWidth(columns)
                         : columns.empty()                       ? 0
                                                                 : columns[0].width;
    if (p.x >= hitWidth) {
        return -1;
    }
    const int row = m_top + (p.y - layout.rows.top) / layout.rowHeight;
    return Valid(row) ? row : -1;
}

// Gives the label's part for LVIR_LABEL and the full width of the columns for any other code. The
// row need not be in view: the one before m_top lies a row height above the rows' area.
RECT CListCtrl::ItemRect(int row, UINT code) const {
    const Layout layout = Measure();
    const std::vector<Column> columns = Columns();
    const int top = layout.rows.top + (row - m_top) * layout.rowHeight;
    RECT r{0, top, ColumnsWidth(columns), top + layout.rowHeight};
    if (code == LVIR_LABEL) {
        r.left = (m_exStyle & LVS_EX_CHECKBOXES) != 0 ? lv::kStateImageWidth + 4 : 0;
        r.right = std::max(static_cast<int>(r.left), columns.empty() ? 0 : columns[0].width);
    }
    return r;
}

// Centres the box in the row and in the state image, which starts 4 pixels in; PaintRow starts the
// label where that image ends. A row 4 pixels taller than the box leaves 2 above and 2 below.
RECT CListCtrl::CheckBoxRect(const Layout& layout, int row) const {
    const int top = layout.rows.top + (row - m_top) * layout.rowHeight +
                    (layout.rowHeight - lv::kCheckBoxSize) / 2;
    const int left = 4 + (lv::kStateImageWidth - lv::kCheckBoxSize) / 2;
    return RECT{left, top, left + lv::kCheckBoxSize, top + lv::kCheckBoxSize};
}

RECT plat::ListViewCheckBoxRect(CListCtrl& list, int row) {
    if ((list.m_exStyle & LVS_EX_CHECKBOXES) == 0 || !list.Valid(row)) {
        return RECT{};
    }
    const CListCtrl::Layout layout = list.Measure();
    // The row cut off at the bottom is left out here, though InvalidateRow takes it in.
    if (row < list.m_top || row >= list.m_top + layout.fullRows) {
        return RECT{};
    }
    return list.CheckBoxRect(layout, row);
}

BOOL CListCtrl::EraseBackground(CDC&, const CRect&) {
    return TRUE;  // the paint covers the whole client area
}

// Paints back to front: the background, the rows, the grid lines over the rows' highlights, then
// the scroll bar.
void CListCtrl::Paint(CPaintDC& dc, const CRect& client) {
    plat::FillColour(dc, client, plat::kFieldBackground);
    const Layout layout = Measure();
    const std::vector<Column> columns = Columns();
    const bool focused = ::GetFocus() == m_hWnd;
    // One row more than fullRows, for the one cut off at the bottom, but none past the last, as
    // PaintRow indexes m_rows unchecked.
    const int last = std::min(static_cast<int>(m_rows.size()), m_top + layout.fullRows + 1);
    for (int row = m_top; row < last; ++row) {
        PaintRow(dc, layout, row, columns, focused);
    }
    if ((m_exStyle & LVS_EX_GRIDLINES) != 0) {
        PaintGrid(dc, layout, client, columns);
    }
    if (layout.scrollBar) {
        m_scrollBar.Paint(dc, m_scrollPressed);
    }
}

// Draws the highlight, the check box, the texts and the focus mark in that order, each over the
// ones before.
void CListCtrl::PaintRow(HDC dc, const Layout& layout, int row, const std::vector<Column>& columns,
                         bool focused) {
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    const int top = layout.rows.top + (row - m_top) * layout.rowHeight;
    const int bottom = top + layout.rowHeight;
    const bool checkBoxes = (m_exStyle & LVS_EX_CHECKBOXES) != 0;
    const bool fullRow = (m_exStyle & LVS_EX_FULLROWSELECT) != 0;
    const bool shown =
        (r.state & LVIS_SELECTED) != 0 && (focused || (GetStyle() & LVS_SHOWSELALWAYS) != 0);
    // Without the focus a selection kept in view shows in the face colour.
    const COLORREF back = focused ? GetSysColor(COLOR_HIGHLIGHT) : plat::kControlFace;
    const COLORREF fore = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : plat::kFieldText;
    HFONT font = plat::ControlFont(this);
    const int total = ColumnsWidth(columns);
    const int labelLeft = checkBoxes ? lv::kStateImageWidth + 4 : 0;
    const int firstWidth = columns.empty() ? 0 : columns[0].width;
    RECT highlight{0, top, total, bottom};
    if (!fullRow) {
        const std::wstring label = r.texts.empty() ? std::wstring() : r.texts[0];
        highlight.left = labelLeft;
        highlight.right =
            std::min(labelLeft + plat::TextWidth(font, label) + 2 * lv::kLabelMargin, firstWidth);
    }
    if (shown) {
        plat::FillColour(dc, highlight, back);
    }
    if (checkBoxes && firstWidth > 0) {
        PaintCheckBox(dc, CheckBoxRect(layout, row), plat::list_view::StateImage(r.state) == 2);
    }
    int left = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int right = left + columns[c].width;
        const bool inHighlight = shown && (fullRow || c == 0);
        ::SetTextColor(dc, inHighlight ? fore : plat::kFieldText);
        RECT cell = c == 0
                        ? RECT{labelLeft + lv::kLabelMargin, top, right - lv::kLabelMargin, bottom}
                        : RECT{left + lv::kTextMargin, top, right - lv::kTextMargin, bottom};
        // A row may hold fewer texts than there are columns; the cells beyond them stay blank.
        if (c < r.texts.size()) {
            // The first column is left-aligned whatever its format says.
            const UINT align = c == 0                               ? DT_LEFT
                               : columns[c].format == LVCFMT_RIGHT  ? DT_RIGHT
                               : columns[c].format == LVCFMT_CENTER ? DT_CENTER
                                                                    : DT_LEFT;
            plat::DrawCellText(dc, font, r.texts[c], cell, align);
        }
        left = right;
    }
    if (focused && row == m_focus) {
        RECT mark = highlight;
        if (fullRow) {
            // Stops the frame at the visible edge so that its right side shows: columns of 300 in
            // rows 184 wide give a mark ending at 184.
            mark.right = std::min(static_cast<LONG>(total), layout.rows.right);
        }
        PaintDottedFrame(dc, mark, shown ? fore : plat::kFieldText);
    }
}

void CListCtrl::PaintGrid(HDC dc, const Layout& layout, const RECT& client,
                          const std::vector<Column>& columns) {
    // Lines over the whole report, also where there are no rows.
    for (int y = layout.rows.top + layout.rowHeight - 1; y < client.bottom; y += layout.rowHeight) {
        plat::FillColour(dc, RECT{0, y, layout.rows.right, y + 1}, kGridLine);
    }
    int x = 0;
    for (const Column& c : columns) {
        x += c.width;
        // The line is the column's last pixel, x - 1; once that falls past the rows' area, so do
        // the lines of the columns after it.
        if (x - 1 >= layout.rows.right) {
            break;
        }
        plat::FillColour(dc, RECT{x - 1, layout.rows.top, x, client.bottom}, kGridLine);
    }
}
