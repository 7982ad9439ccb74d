// The list view and its user: clicks, keys, the wheel and the scroll bar.
#include <algorithm>
#include <cstdlib>

#include "platform/controls/detail/list_view_layout.h"
#include "platform/controls/list_view.h"
#include "platform/window/timer_queue.h"

using plat::VerticalScrollBar;
namespace lv = plat::list_view;

namespace {

// The cast to SHORT keeps the sign of each half. A captured pointer can lie left of or above the
// client area: a low word of 0xFFFB has to become -5, not 65531.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

}  // namespace

// Turns window messages into calls on the list. An empty optional means the message was not
// handled here, which differs from a handled message whose result is 0, so a new case has to
// choose between the two.
std::optional<LRESULT> CListCtrl::Input(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            LeftDown(PointOf(lParam), wParam);
            return 0;
        case WM_LBUTTONUP:
            LeftUp(PointOf(lParam));
            return 0;
        case WM_RBUTTONDOWN:
            RightDown(PointOf(lParam), wParam);
            return 0;
        case WM_RBUTTONUP:
            if (m_rightPressed) {
                m_rightPressed = false;
                const POINT p = PointOf(lParam);
                Notify(NM_RCLICK, RowAt(Measure(), p), ColumnAt(p.x), p);
            }
            return 0;
        case WM_MOUSEMOVE:
            PointerMoved(PointOf(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            // With the capture gone, the press is abandoned: clearing both flags keeps a later
            // button-up from sending NM_CLICK or NM_RCLICK, and a held scroll bar part stops
            // repeating.
            m_leftPressed = m_rightPressed = false;
            ReleaseScrollBar();
            return 0;
        case WM_TIMER:
            if (wParam == lv::kRepeatTimer) {
                // Held on an arrow or the track: again, as long as the
                // pointer stays on the part that was pressed.
                const VerticalScrollBar::Part held = m_scrollPressed;
                if (held != VerticalScrollBar::Part::None &&
                    held != VerticalScrollBar::Part::Thumb &&
                    m_scrollBar.HitTest(m_pointer) == held) {
                    ScrollPart(held);
                }
                // Setting the same timer id again replaces the running timer, so the first wait of
                // kRepeatDelay gives way to kRepeatInterval. It is set even when the pointer has
                // left the part, so that scrolling resumes when the pointer comes back.
                SetTimer(lv::kRepeatTimer, lv::kRepeatInterval);
                return 0;
            }
            return std::nullopt;
        case WM_MOUSEWHEEL: {
            // Fine wheels send less than a notch at a time, so the remainder is carried over. With
            // a WHEEL_DELTA of 120, three deltas of 50 add up to 150 on the third message: one
            // notch is taken and 30 stays. Division rounds toward zero, so -150 likewise gives -1
            // and leaves -30.
            m_wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
            const int notches = m_wheelRest / WHEEL_DELTA;
            m_wheelRest -= notches * WHEEL_DELTA;
            ScrollTo(m_top - notches * lv::kWheelRows);
            return 0;
        }
        case WM_KEYDOWN:
            KeyDown(static_cast<UINT>(wParam));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate(FALSE);
            return 0;
        case WM_GETDLGCODE:
            // Asks a dialog to pass arrow keys and characters to the list instead of using them
            // for navigation. Tab is not asked for, so it still moves between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return std::nullopt;
    }
}

// A press on the scroll bar returns before m_leftPressed is set, so its release never counts as a
// click on a row. Any other press changes the selection or a check box at once; NM_CLICK waits for
// the release, while NM_DBLCLK is sent on the second press.
void CListCtrl::LeftDown(POINT p, WPARAM keys) {
    if (::GetFocus() != m_hWnd) {
        SetFocus();
    }
    const Layout layout = Measure();
    if (layout.scrollBar && CRect(layout.bar).PtInRect(p)) {
        // The repeat timer tests m_pointer, which has to be right even if the mouse does not move
        // after the press.
        m_pointer = p;
        const VerticalScrollBar::Part part = m_scrollBar.HitTest(p);
        if (part == VerticalScrollBar::Part::None) {
            return;
        }
        m_scrollPressed = part;
        if (part == VerticalScrollBar::Part::Thumb) {
            // Remembers how far below the thumb's top edge it was gripped, so the thumb does not
            // jump to the pointer. Pressed at y 46 with its top at 40, the grab is 6; a move to y
            // 80 then asks for a thumb top of 74.
            m_thumbGrab = p.y - m_scrollBar.ThumbRect().top;
        } else {
            ScrollPart(part);
            SetTimer(lv::kRepeatTimer, lv::kRepeatDelay);
        }
        InvalidateRect(&layout.bar, FALSE);
        return;
    }
    m_leftPressed = true;
    const std::uint64_t now = plat::ClockNow();
    m_doubleClicked = now - m_lastClickTime <= lv::kDoubleClickMs &&
                      std::abs(p.x - m_lastClickPoint.x) <= lv::kDoubleClickDistance &&
                      std::abs(p.y - m_lastClickPoint.y) <= lv::kDoubleClickDistance;
    // A third press starts a new pair.
    m_lastClickTime = m_doubleClicked ? 0 : now;
    m_lastClickPoint = p;
    const int row = RowAt(layout, p);
    // The window handle and the flag are copied to locals because the calls below can notify the
    // parent. After them, members may be used only once IsWindow has confirmed the list still
    // exists.
    const HWND self = m_hWnd;
    const bool doubleClick = m_doubleClicked;
    if (row >= 0 && (m_exStyle & LVS_EX_CHECKBOXES) != 0 &&
        CRect(CheckBoxRect(layout, row)).PtInRect(p)) {
        ToggleCheck(row);
    } else {
        ClickRow(row, keys);
    }
    // The parent may have ended the list over the change of selection.
    if (doubleClick && ::IsWindow(self)) {
        Notify(NM_DBLCLK, row, ColumnAt(p.x), p);
    }
}

// Returns whether a scroll bar part was held. LeftUp relies on this to treat the button-up as the
// end of scrolling and not as a click.
bool CListCtrl::ReleaseScrollBar() {
    if (m_scrollPressed == VerticalScrollBar::Part::None) {
        return false;
    }
    m_scrollPressed = VerticalScrollBar::Part::None;
    KillTimer(lv::kRepeatTimer);
    InvalidateRect(&m_scrollBar.Rect(), FALSE);
    return true;
}

void CListCtrl::LeftUp(POINT p) {
    if (ReleaseScrollBar()) {
        return;
    }
    if (!m_leftPressed) {
        return;
    }
    m_leftPressed = false;
    // The second release of a double click sends nothing, since NM_DBLCLK already went out on the
    // press.
    if (!m_doubleClicked) {
        Notify(NM_CLICK, RowAt(Measure(), p), ColumnAt(p.x), p);
    }
}

void CListCtrl::RightDown(POINT p, WPARAM keys) {
    if (::GetFocus() != m_hWnd) {
        SetFocus();
    }
    const Layout layout = Measure();
    if (layout.scrollBar && CRect(layout.bar).PtInRect(p)) {
        return;
    }
    m_rightPressed = true;
    // The menu that follows acts on the row clicked: it joins the
    // selection, or becomes it; a click below the rows leaves it as it is.
    const int row = RowAt(layout, p);
    if (row >= 0 && (GetItemState(row, LVIS_SELECTED) == 0)) {
        // With Shift and Ctrl masked out, ClickRow neither extends nor toggles, so an unselected
        // row becomes the whole selection.
        ClickRow(row, keys & ~static_cast<WPARAM>(MK_SHIFT | MK_CONTROL));
    }
}

void CListCtrl::PointerMoved(POINT p) {
    m_pointer = p;
    if (m_scrollPressed == VerticalScrollBar::Part::Thumb) {
        ScrollTo(m_scrollBar.PositionForThumbTop(p.y - m_thumbGrab));
    }
}

// Applies a click to the selection. A negative row means the click hit no row: it clears the
// selection, but in a multiple-selection list only when neither Ctrl nor Shift is down.
void CListCtrl::ClickRow(int row, WPARAM keys) {
    const bool ctrl = (keys & MK_CONTROL) != 0;
    const bool shift = (keys & MK_SHIFT) != 0;
    if ((GetStyle() & LVS_SINGLESEL) != 0) {
        if (row >= 0) {
            SelectOnly(row);
        } else {
            SetState(-1, 0, LVIS_SELECTED);
        }
        return;
    }
    if (row < 0) {
        if (!ctrl && !shift) {
            SetState(-1, 0, LVIS_SELECTED);
        }
        return;
    }
    if (shift) {
        // Shift is tested before Ctrl, so both together add a range to what is selected. The
        // anchor stays put between Shift clicks: with anchor 2, a click on row 5 selects 2 to 5,
        // and a further one on row 0 selects 0 to 2.
        const int anchor = Valid(m_anchor) ? m_anchor : (Valid(m_focus) ? m_focus : row);
        m_anchor = anchor;
        SelectRange(anchor, row, ctrl);
        return;
    }
    if (ctrl) {
        m_anchor = row;
        const UINT selected = GetItemState(row, LVIS_SELECTED);
        // The masked read leaves just the selected bit, and the exclusive or flips it. The row
        // takes the focus either way, even when it has just been deselected.
        SetState(row, (selected ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    SelectOnly(row);
}

// Makes the row the anchor for later Shift actions. The loop skips the row itself, so one that is
// already selected is not deselected and selected again. Changes are gathered during the walk and
// sent after it.
void CListCtrl::SelectOnly(int row) {
    m_anchor = row;
    std::vector<Change> changes;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (i != row) {
            ChangeState(i, 0, LVIS_SELECTED, changes);
        }
    }
    ChangeState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, changes);
    SendChanges(changes);
}

// The ends may come in either order, but the focus goes to the row given as to, not to the higher
// one: from 5 to 2 selects rows 2 to 5 and focuses row 2.
void CListCtrl::SelectRange(int from, int to, bool keepOthers) {
    const int low = std::min(from, to), high = std::max(from, to);
    std::vector<Change> changes;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (i >= low && i <= high) {
            ChangeState(i, LVIS_SELECTED, LVIS_SELECTED, changes);
        } else if (!keepOthers) {
            ChangeState(i, 0, LVIS_SELECTED, changes);
        }
    }
    ChangeState(to, LVIS_FOCUSED, LVIS_FOCUSED, changes);
    SendChanges(changes);
}

void CListCtrl::ToggleCheck(int row) {
    // State image 1 is an unchecked box and 2 a checked one; 0 means the row has no box, so there
    // is nothing to toggle.
    const UINT image = plat::list_view::StateImage(GetItemState(row, LVIS_STATEIMAGEMASK));
    if (image == 0) {
        return;
    }
    SetState(row, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Takes any target row and clamps it, so callers can pass focus - page without checking it. The
// empty list has to return first, because std::clamp needs a lower bound no greater than the upper
// one, and here the upper one would be -1.
void CListCtrl::MoveFocus(int row, bool extend) {
    if (m_rows.empty()) {
        return;
    }
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
    const HWND self = m_hWnd;
    if (extend && (GetStyle() & LVS_SINGLESEL) == 0) {
        SelectRange(Valid(m_anchor) ? m_anchor : row, row, false);
    } else {
        SelectOnly(row);
    }
    // The selection change may have led the parent to destroy the list, so scrolling waits for
    // this check.
    if (::IsWindow(self)) {
        EnsureRowVisible(row);
    }
}

void CListCtrl::KeyDown(UINT key) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // A page key moves one row less than fits, and at least one: with 10 full rows, Page Down from
    // row 12 goes to row 21. A click in the scroll bar's track moves by the full 10.
    const int page = std::max(Measure().fullRows - 1, 1);
    const int count = static_cast<int>(m_rows.size());
    // Without a valid focus this is -1, which lets Down land on row 0 with no special case.
    const int focus = Valid(m_focus) ? m_focus : -1;
    switch (key) {
        case VK_UP:
            MoveFocus(focus < 0 ? 0 : focus - 1, shift);
            break;
        case VK_DOWN:
            MoveFocus(focus + 1, shift);
            break;
        case VK_HOME:
            MoveFocus(0, shift);
            break;
        case VK_END:
            MoveFocus(count - 1, shift);
            break;
        case VK_PRIOR:
            MoveFocus(focus - page, shift);
            break;
        case VK_NEXT:
            MoveFocus(focus < 0 ? page : focus + page, shift);
            break;
        case VK_SPACE:
            if (focus >= 0) {
                ToggleCheck(focus);
            }
            break;
        default:
            break;
    }
}

// The upper limit comes from the range last given to the scroll bar, so that range has to be
// current before this is called. An unchanged position skips the repaint.
void CListCtrl::ScrollTo(int top) {
    const int clamped = std::clamp(top, 0, m_scrollBar.MaxPosition());
    if (clamped == m_top) {
        return;
    }
    m_top = clamped;
    // Comes after m_top is set, so that the bar takes the new position.
    m_scrollBar.SetRange(static_cast<int>(m_rows.size()), Measure().fullRows, m_top);
    Invalidate(FALSE);
}

void CListCtrl::ScrollPart(VerticalScrollBar::Part part) {
    const int page = std::max(Measure().fullRows, 1);
    switch (part) {
        case VerticalScrollBar::Part::UpArrow:
            ScrollTo(m_top - 1);
            break;
        case VerticalScrollBar::Part::DownArrow:
            ScrollTo(m_top + 1);
            break;
        case VerticalScrollBar::Part::PageUp:
            ScrollTo(m_top - page);
            break;
        case VerticalScrollBar::Part::PageDown:
            ScrollTo(m_top + page);
            break;
        default:
            break;
    }
}

void CListCtrl::EnsureRowVisible(int row) {
    const int fullRows = Measure().fullRows;
    if (row < m_top) {
        ScrollTo(row);
    } else if (row >= m_top + fullRows) {
        // Puts the row last among the full ones: with 10 full rows and top row 0, row 12 gives a
        // top of 3, showing rows 3 to 12.
        ScrollTo(row - fullRows + 1);
    }
}

void CListCtrl::Notify(UINT code, int row, int column, POINT p) {
    // NMITEMACTIVATE begins as NMLISTVIEW does: one record serves both.
    NMITEMACTIVATE notify{};
    notify.hdr.code = code;
    notify.iItem = row;
    notify.iSubItem = column;
    notify.ptAction = p;
    // The row may be negative when a click hit none. State and data then stay zero from the
    // initializer, and m_rows is not indexed.
    if (Valid(row)) {
        notify.uNewState = notify.uOldState = RowState(row);
        notify.lParam = m_rows[static_cast<std::size_t>(row)].data;
    }
    notify.uKeyFlags = ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? LVKF_SHIFT : 0u) |
                       ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? LVKF_CONTROL : 0u);
    NotifyParent(notify.hdr);
}
