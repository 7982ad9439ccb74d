/*
 * Runs the open list of a combo box, from making its window to painting its rows. The items stay
 * in the owner; the list keeps only the first row shown, the marked row and the row height, which
 * hit testing and painting share. Mouse messages go through Handle to Tap, where a press marks a
 * row and a release picks it, scrolls or takes the next tap's hold. Picking and closing are left
 * to the owner, and the list does nothing more after either call.
 */
#include "platform/controls/combo_list.h"

#include <algorithm>

#include "platform/controls/control_paint.h"
#include "platform/window/detail/window_system.h"

namespace plat {

// The fields are set before CreateEx because the window is created visible and its handlers divide
// by the row height, which is why that is at least 1. ScrollTo has to wait until the window
// exists, since it measures the client area. On false there is no window to use.
bool ComboList::Open(const RECT& screenRect, int itemHeight, int first, bool scrollBar) {
    m_itemHeight = std::max(itemHeight, 1);
    m_scrollBar = scrollBar;
    m_first = first;
    // With nothing selected this is -1, the same value ItemAt gives for no item, so no row is
    // marked.
    m_hot = m_owner->m_selected;
    if (!CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE | WS_BORDER, screenRect,
                  nullptr, 0)) {
        return false;
    }
    ScrollTo(first);
    return true;
}

void ComboList::HoldTaps() {
    // The next tap comes here wherever it lands (see the class comment);
    // the window system drops this hold once the tap ends.
    TheWindowSystem().capture = m_hWnd;
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6. A list lower than one
// row still counts as 1, so a page step always moves.
int ComboList::Rows() const {
    CRect client;
    GetClientRect(&client);
    return std::max(client.Height() / m_itemHeight, 1);
}

// Callers may pass any value, as the clamp keeps the last page full: with 20 items and 6 rows the
// first row stays within 0 to 14. When all items fit, it is 0.
void ComboList::ScrollTo(int first) {
    const int count = static_cast<int>(m_owner->m_items.size());
    m_first = std::clamp(first, 0, std::max(count - Rows(), 0));
    Invalidate(TRUE);
}

// The scroll bar's strip and the blank space under the last item both give -1. With m_first 3 and
// rows of 16, y = 40 falls on item 3 + 2 = 5.
int ComboList::ItemAt(POINT p) const {
    CRect client;
    GetClientRect(&client);
    client.right -= BarWidth();
    if (!client.PtInRect(p)) {
        return -1;
    }
    const int index = m_first + p.y / m_itemHeight;
    return index < static_cast<int>(m_owner->m_items.size()) ? index : -1;
}

// Since the list holds the mouse, p may lie outside the client area. There a press closes the
// list, while a release is ignored.
void ComboList::Tap(POINT p, bool up) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(p)) {
        if (!up) {
            m_owner->CloseList();  // a tap outside: nothing picked
        }
        return;
    }
    if (m_scrollBar && p.x >= client.right - BarWidth()) {
        if (up) {
            // Arrow boxes at both ends move by one item, the track between
            // them by a page.
            const int rows = Rows();
            // The arrow boxes are as high as a row because BarWidth, which Paint uses for their
            // size, is the row height too. On the track the half of the list that was tapped sets
            // the direction, not the thumb's place.
            if (p.y < m_itemHeight) {
                ScrollTo(m_first - 1);
            } else if (p.y >= client.bottom - m_itemHeight) {
                ScrollTo(m_first + 1);
            } else if (p.y < client.Height() / 2) {
                ScrollTo(m_first - rows);
            } else {
                ScrollTo(m_first + rows);
            }
            HoldTaps();
        }
        return;
    }
    const int index = ItemAt(p);
    if (!up) {
        m_hot = index;
        Invalidate(TRUE);
        return;
    }
    if (index >= 0) {
        m_owner->Picked(index);  // closes the list: nothing of it is touched afterwards
        return;
    }
    // A release on the blank space under the items leaves the list open, so the hold is taken
    // again for the next tap.
    HoldTaps();
}

std::optional<LRESULT> ComboList::Handle(UINT message, WPARAM, LPARAM lParam) {
    // The casts through SHORT keep the sign: left of the window, a low word of 0xFFF6 must read as
    // -10, not 65526.
    const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (message) {
        case WM_LBUTTONDOWN:
            Tap(p, false);
            return 0;
        case WM_MOUSEMOVE:
            if (const int index = ItemAt(p); index != m_hot) {
                m_hot = index;
                Invalidate(TRUE);
            }
            return 0;
        case WM_LBUTTONUP:
            Tap(p, true);
            return 0;
        default:
            return std::nullopt;
    }
}

void ComboList::Paint(CPaintDC& dc, const CRect& client) {
    FillColour(dc, client, kFieldBackground);
    // The font is looked up from the combo box because this pop-up is created without a parent to
    // inherit one from.
    HGDIOBJ previous = ::SelectObject(dc, ControlFont(m_owner));
    ::SetBkMode(dc, TRANSPARENT);
    const int count = static_cast<int>(m_owner->m_items.size());
    const int textRight = client.right - BarWidth();
    // The loop runs until y passes the bottom, so a last row that fits only in part is drawn too,
    // although Rows leaves it out.
    for (int i = m_first, y = 0; i < count && y < client.bottom; ++i, y += m_itemHeight) {
        const RECT row{0, y, textRight, y + m_itemHeight};
        const bool marked = i == m_hot;
        if (marked) {
            FillColour(dc, row, kSelectionBackground);
        }
        ::SetTextColor(dc, marked ? kSelectionText : kFieldText);
        RECT textRect{row.left + CComboBox::kTextMargin, row.top, row.right, row.bottom};
        const std::wstring& text = m_owner->m_items[static_cast<std::size_t>(i)].text;
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectObject(dc, previous);
    if (m_scrollBar) {
        const int w = BarWidth();
        const RECT bar{textRight, 0, client.right, client.bottom};
        FillColour(dc, bar, kControlFace);
        const RECT upBox{textRight, 0, client.right, w};
        const RECT downBox{textRight, client.bottom - w, client.right, client.bottom};
        DrawFrame(dc, upBox, kControlFrame);
        DrawFrame(dc, downBox, kControlFrame);
        // The thumb: where the visible rows lie among all the items.
        const int track = std::max(client.Height() - 2 * w, 1);
        const int rows = Rows();
        // For a height of 96, w = 16, 24 items, 6 rows and m_first 12, the track is 64, so the
        // thumb starts at 16 + 32 = 48 and is 16 high. It is never computed below 4 pixels, and
        // its bottom is cut off at the lower arrow box.
        const int thumbTop = w + track * m_first / std::max(count, 1);
        const int thumbHeight = std::max(track * rows / std::max(count, 1), 4);
        FillColour(dc,
                   RECT{textRight + 2, thumbTop, client.right - 2,
                        std::min(thumbTop + thumbHeight, static_cast<int>(client.bottom) - w)},
                   kControlPressed);
    }
}

BOOL ComboList::EraseBackground(CDC&, const CRect&) {
    return TRUE;  // the paint fills the whole client area
}

}  // namespace plat
