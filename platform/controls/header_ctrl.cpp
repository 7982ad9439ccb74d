/*
 * Keeps a row of column headings as a vector of items and serves it through window messages. The
 * public members that read or change items send HDM_ messages to the window, so a call on the
 * object and a message from elsewhere both arrive in Handle, which works on m_items. The 8-bit
 * forms are converted there and share Insert, Get and Set with the wide ones. Positions are not
 * stored: painting, hit testing and item rectangles add up the widths from the left. The mouse
 * messages keep the press in m_pressed and m_pressedInside, which Paint reads to draw the pushed
 * item.
 */
#include "platform/controls/header_ctrl.h"

#include <algorithm>

#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"
#include "platform/controls/cell_text.h"
#include "platform/controls/control_paint.h"

namespace {

// Room between an item's edge and its text.
constexpr int kTextMargin = 6;

// An 8-bit item as the wide form, its text converted.
HDITEMW Widen(const HDITEMA& a, std::wstring& text) {
    // The returned record's pszText stays null, since the converted text lives in the caller's
    // string. Callers must pass that string along with the record, or the item would get an empty
    // text.
    HDITEMW w{};
    w.mask = a.mask;
    w.cxy = a.cxy;
    w.fmt = a.fmt;
    w.lParam = a.lParam;
    if ((a.mask & HDI_TEXT) != 0 && a.pszText != nullptr) {
        text = plat::AnsiToWide(a.pszText);
    }
    return w;
}

}  // namespace

// CWnd is named as the base, although the class derives from the PaintedWindow template, which
// lies between the two.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

CHeaderCtrl::CHeaderCtrl() = default;
CHeaderCtrl::~CHeaderCtrl() = default;

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"SysHeader32", L"", dwStyle, rect, pParentWnd, nID);
}

// Seven pixels go on top of the font's line: a line of 13 gives a header 20 high.
int CHeaderCtrl::HeightFor(HFONT font) {
    return plat::FontLineHeight(font) + 7;
}

// The const_cast is there because SendMessage is not const; Handle only reads the item count for
// this message.
int CHeaderCtrl::GetItemCount() const {
    return static_cast<int>(const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETITEMCOUNT, 0, 0));
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEMA* pHeaderItem) const {
    return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(
        HDM_GETITEMA, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pHeaderItem)));
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEMW* pHeaderItem) const {
    return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(
        HDM_GETITEMW, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pHeaderItem)));
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEMA* pHeaderItem) {
    return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(nPos),
                                         reinterpret_cast<LPARAM>(pHeaderItem)));
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEMW* pHeaderItem) {
    return static_cast<BOOL>(SendMessage(HDM_SETITEMW, static_cast<WPARAM>(nPos),
                                         reinterpret_cast<LPARAM>(pHeaderItem)));
}

int CHeaderCtrl::InsertItem(int nPos, HDITEMA* phdi) {
    return static_cast<int>(
        SendMessage(HDM_INSERTITEMA, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(phdi)));
}

int CHeaderCtrl::InsertItem(int nPos, HDITEMW* phdi) {
    return static_cast<int>(
        SendMessage(HDM_INSERTITEMW, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(phdi)));
}

BOOL CHeaderCtrl::DeleteItem(int nPos) {
    return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(nPos), 0));
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(
        HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}

// The index must be valid, as the widths are read without a check; HDM_GETITEMRECT tests it first.
// With widths 50 and 30, item 1 spans 50 to 80 over the full client height.
RECT CHeaderCtrl::ItemRect(int index) const {
    CRect client;
    GetClientRect(&client);
    int left = 0;
    for (int i = 0; i < index; ++i) {
        left += m_items[static_cast<std::size_t>(i)].width;
    }
    return RECT{left, 0, left + m_items[static_cast<std::size_t>(index)].width, client.bottom};
}

// The right edge belongs to the next item: with widths 50, 0 and 30, x = 50 gives item 2. An item
// of no width can never be hit, and x left of the header or in the blank part gives -1.
int CHeaderCtrl::ItemAt(int x) const {
    int left = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (x >= left && x < left + m_items[i].width) {
            return static_cast<int>(i);
        }
        left += m_items[i].width;
    }
    return -1;
}

// Fields the mask does not name keep their values, so the same code fills a new item and changes
// part of an old one.
void CHeaderCtrl::Apply(Item& to, const HDITEMW& item, const std::wstring* text) {
    if ((item.mask & HDI_TEXT) != 0) {
        // A null text with HDI_TEXT set clears the heading.
        to.text = text != nullptr ? *text : (item.pszText != nullptr ? item.pszText : L"");
    }
    if ((item.mask & HDI_WIDTH) != 0) {
        // A negative width would make the items to the right overlap this one, since positions are
        // sums of widths.
        to.width = std::max(item.cxy, 0);
    }
    if ((item.mask & HDI_FORMAT) != 0) {
        to.format = item.fmt;
    }
    if ((item.mask & HDI_LPARAM) != 0) {
        to.data = item.lParam;
    }
}

// A position out of range is brought to the nearest end: with three items, 10 appends at 3 and -1
// inserts at 0. The answer is the place really used.
LRESULT CHeaderCtrl::Insert(int position, const HDITEMW& item, const std::wstring* text) {
    Item made;
    Apply(made, item, text);
    const int count = static_cast<int>(m_items.size());
    const int at = std::clamp(position, 0, count);
    m_items.insert(m_items.begin() + at, std::move(made));
    Invalidate(TRUE);
    return at;
}

BOOL CHeaderCtrl::Get(int position, HDITEMW& item, std::wstring* text) const {
    if (position < 0 || position >= static_cast<int>(m_items.size())) {
        return FALSE;
    }
    const Item& it = m_items[static_cast<std::size_t>(position)];
    if ((item.mask & HDI_WIDTH) != 0) {
        item.cxy = it.width;
    }
    if ((item.mask & HDI_FORMAT) != 0) {
        // HDF_STRING is added on reading only, so the stored format stays as it was set.
        item.fmt = it.format | HDF_STRING;
    }
    if ((item.mask & HDI_LPARAM) != 0) {
        item.lParam = it.data;
    }
    if ((item.mask & HDI_TEXT) != 0) {
        // The 8-bit path takes the whole text here and converts it before it is cut to the
        // caller's buffer.
        if (text != nullptr) {
            *text = it.text;
        } else {
            plat::CopyTextOut(it.text, item.pszText, item.cchTextMax);
        }
    }
    return TRUE;
}

BOOL CHeaderCtrl::Set(int position, const HDITEMW& item, const std::wstring* text) {
    if (position < 0 || position >= static_cast<int>(m_items.size())) {
        return FALSE;
    }
    Apply(m_items[static_cast<std::size_t>(position)], item, text);
    Invalidate(TRUE);
    return TRUE;
}

std::optional<LRESULT> CHeaderCtrl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Going through INT_PTR keeps the sign, so a position of -1 arrives as -1 and fails the range
    // checks.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    // The coordinates are signed 16-bit halves: a pointer one pixel left of the header comes as
    // 65535 and must read as -1.
    const int x = static_cast<SHORT>(LOWORD(lParam));
    const int y = static_cast<SHORT>(HIWORD(lParam));
    switch (message) {
        case HDM_GETITEMCOUNT:
            return static_cast<LRESULT>(m_items.size());
        case HDM_INSERTITEMW:
        case HDM_INSERTITEMA: {
            if (lParam == 0) {
                return -1;
            }
            if (message == HDM_INSERTITEMW) {
                return Insert(index, *reinterpret_cast<const HDITEMW*>(lParam), nullptr);
            }
            std::wstring text;
            const HDITEMW wide = Widen(*reinterpret_cast<const HDITEMA*>(lParam), text);
            return Insert(index, wide, &text);
        }
        case HDM_DELETEITEM:
            if (index < 0 || index >= static_cast<int>(m_items.size())) {
                return FALSE;
            }
            m_items.erase(m_items.begin() + index);
            Invalidate(TRUE);
            return TRUE;
        case HDM_GETITEMW:
            return lParam != 0 && Get(index, *reinterpret_cast<HDITEMW*>(lParam), nullptr);
        case HDM_GETITEMA: {
            auto* a = reinterpret_cast<HDITEMA*>(lParam);
            if (a == nullptr) {
                return FALSE;
            }
            // This record has no text buffer, so Get has to be given a string for the text.
            HDITEMW wide{};
            wide.mask = a->mask;
            std::wstring text;
            if (!Get(index, wide, &text)) {
                return FALSE;
            }
            // Fields that were not asked for keep what the caller had in them.
            a->cxy = (a->mask & HDI_WIDTH) != 0 ? wide.cxy : a->cxy;
            a->fmt = (a->mask & HDI_FORMAT) != 0 ? wide.fmt : a->fmt;
            a->lParam = (a->mask & HDI_LPARAM) != 0 ? wide.lParam : a->lParam;
            if ((a->mask & HDI_TEXT) != 0) {
                // The buffer size counts 8-bit characters, hence the conversion before the copy.
                plat::CopyTextOut(plat::WideToAnsi(text), a->pszText, a->cchTextMax);
            }
            return TRUE;
        }
        case HDM_SETITEMW:
            return lParam != 0 && Set(index, *reinterpret_cast<const HDITEMW*>(lParam), nullptr);
        case HDM_SETITEMA: {
            if (lParam == 0) {
                return FALSE;
            }
            std::wstring text;
            const HDITEMW wide = Widen(*reinterpret_cast<const HDITEMA*>(lParam), text);
            return Set(index, wide, &text);
        }
        case HDM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect == nullptr || index < 0 || index >= static_cast<int>(m_items.size())) {
                return FALSE;
            }
            *rect = ItemRect(index);
            return TRUE;
        }
        case WM_LBUTTONDOWN:
            // Without HDS_BUTTONS m_pressed stays -1, which makes the move and release branches
            // send nothing.
            if ((GetStyle() & HDS_BUTTONS) != 0) {
                m_pressed = ItemAt(x);
                m_pressedInside = m_pressed >= 0;
                Invalidate(FALSE);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (m_pressed >= 0) {
                CRect client;
                GetClientRect(&client);
                // Leaving the item, above or below the header included, lifts it; coming back
                // pushes it in again. m_pressed keeps the item throughout, so a release after
                // coming back still counts as a click.
                const bool inside = ItemAt(x) == m_pressed && y >= 0 && y < client.bottom;
                // Repainting only on a change spares a paint for every mouse move.
                if (inside != m_pressedInside) {
                    m_pressedInside = inside;
                    Invalidate(FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            // The click is taken into a local before the press is cleared, so the state is already
            // at rest when the parent is told.
            const int clicked = m_pressed >= 0 && m_pressedInside ? m_pressed : -1;
            m_pressed = -1;
            m_pressedInside = false;
            Invalidate(FALSE);
            if (clicked >= 0) {
                // The parent may sort or rebuild the list, or end its
                // dialog: nothing of this object is touched afterwards.
                NMHEADERW notify{};
                notify.hdr.code = HDN_ITEMCLICKW;
                notify.iItem = clicked;
                notify.iButton = 0;
                NotifyParent(notify.hdr);
            }
            return 0;
        }
        // Losing the capture drops the press without a notification, so a later release finds
        // nothing to click.
        case WM_CAPTURECHANGED:
            m_pressed = -1;
            m_pressedInside = false;
            Invalidate(FALSE);
            return 0;
        default:
            return std::nullopt;
    }
}

BOOL CHeaderCtrl::EraseBackground(CDC&, const CRect&) {
    return TRUE;  // the paint covers the whole client area
}

void CHeaderCtrl::Paint(CPaintDC& dc, const CRect& client) {
    plat::FillColour(dc, client, plat::kControlFace);
    HFONT font = plat::ControlFont(this);
    ::SetTextColor(dc, plat::kFieldText);
    int left = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        const RECT r{left, 0, left + item.width, client.bottom};
        left += item.width;
        // An item of no width has no face to draw, not even an edge.
        if (item.width <= 0) {
            continue;
        }
        // Both must hold: the item held down is drawn raised while the pointer is off it.
        const bool pushed = static_cast<int>(i) == m_pressed && m_pressedInside;
        plat::DrawButtonEdge(dc, r, pushed);
        // A pushed item's text moves with it, a pixel down and right.
        const int shift = pushed ? 1 : 0;
        // Both sides move by the shift, so the text keeps its room: an item from 0 to 50 has text
        // from 6 to 44, pushed from 7 to 45.
        const RECT text{r.left + kTextMargin + shift, r.top + shift, r.right - kTextMargin + shift,
                        r.bottom - 1 + shift};
        // The mask removes other format bits before the comparison; whatever is neither right nor
        // centre is drawn left.
        const UINT align = (item.format & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                           : (item.format & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                           : DT_LEFT;
        plat::DrawCellText(dc, font, item.text, text, align);
    }
    // The rest to the right of the last item gets a raised edge of its own, as one blank heading.
    if (left < client.right) {
        plat::DrawRaisedEdge(dc, RECT{left, 0, client.right, client.bottom});
    }
}
