// The list view's messages: what each asks of the rows, the columns and
// the states, in its 8-bit and wide forms.
#include <algorithm>

#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"
#include "platform/controls/detail/list_view_layout.h"
#include "platform/controls/list_view.h"

namespace {

// An 8-bit row record as the wide form, its text converted into text;
// without text the record's buffer is one to write into, and is not read.
LVITEMW Widen(const LVITEMA& a, std::wstring* text) {
    LVITEMW w{};
    w.mask = a.mask;
    w.iItem = a.iItem;
    w.iSubItem = a.iSubItem;
    w.state = a.state;
    w.stateMask = a.stateMask;
    w.iImage = a.iImage;
    w.lParam = a.lParam;
    // Text is converted only when the mask asks for it and the pointer is set; otherwise the
    // caller's string is left as it was. The copy's own pszText stays null either way.
    if (text != nullptr && (a.mask & LVIF_TEXT) != 0 && a.pszText != nullptr) {
        *text = plat::AnsiToWide(a.pszText);
    }
    return w;
}

}  // namespace

// Answers one list view message by casting its two parameters to what that message carries and
// handing them to the row, column or state methods. A null record makes an insertion give -1 and
// the other record messages FALSE or 0. The 8-bit forms convert their text on the way in or out.
LRESULT CListCtrl::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    // wParam is a row for the item messages and a column for the column ones. The cast through
    // INT_PTR keeps the sign, so a wParam of -1 arrives as index -1, the usual start for
    // LVM_GETNEXTITEM.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(m_rows.size());
        case LVM_INSERTITEMW:
            return lParam != 0 ? InsertRow(*reinterpret_cast<const LVITEMW*>(lParam), nullptr) : -1;
        case LVM_INSERTITEMA: {
            if (lParam == 0) {
                return -1;
            }
            std::wstring text;
            // Widen fills text before InsertRow is entered, and text lives until the call returns,
            // so the pointer to it holds throughout.
            return InsertRow(Widen(*reinterpret_cast<const LVITEMA*>(lParam), &text), &text);
        }
        case LVM_SETITEMW:
            return lParam != 0 && SetRow(*reinterpret_cast<const LVITEMW*>(lParam), nullptr);
        case LVM_SETITEMA: {
            if (lParam == 0) {
                return FALSE;
            }
            std::wstring text;
            return SetRow(Widen(*reinterpret_cast<const LVITEMA*>(lParam), &text), &text);
        }
        case LVM_SETITEMTEXTW:
        case LVM_SETITEMTEXTA: {
            if (lParam == 0) {
                return FALSE;
            }
            // Only the column and the text count; the record's mask does not.
            std::wstring text;
            LVITEMW item{};
            if (message == LVM_SETITEMTEXTW) {
                item = *reinterpret_cast<const LVITEMW*>(lParam);
            } else {
                const auto* a = reinterpret_cast<const LVITEMA*>(lParam);
                item.iSubItem = a->iSubItem;
                text = plat::AnsiToWide(a->pszText != nullptr ? a->pszText : "");
            }
            // With this mask alone, the state, image and lParam copied from a wide record are not
            // asked for, and the row comes from wParam rather than from the record.
            item.mask = LVIF_TEXT;
            item.iItem = index;
            return SetRow(item, message == LVM_SETITEMTEXTW ? nullptr : &text);
        }
        case LVM_GETITEMW:
            return lParam != 0 && GetRow(*reinterpret_cast<LVITEMW*>(lParam), nullptr);
        case LVM_GETITEMA: {
            auto* a = reinterpret_cast<LVITEMA*>(lParam);
            if (a == nullptr) {
                return FALSE;
            }
            std::wstring text;
            // No string is given to Widen here because the caller's pszText is an output buffer.
            // The mask, row, column and state mask still go across, to tell GetRow what is wanted.
            LVITEMW wide = Widen(*a, nullptr);
            if (!GetRow(wide, &text)) {
                return FALSE;
            }
            // Widen copied both fields in, so one that GetRow does not fill goes back with the
            // caller's own value.
            a->lParam = wide.lParam;
            a->state = wide.state;
            if ((a->mask & LVIF_TEXT) != 0) {
                // Converting before copying makes cchTextMax count 8-bit characters, as the
                // caller's buffer does.
                plat::CopyTextOut(plat::WideToAnsi(text), a->pszText, a->cchTextMax);
            }
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            return item != nullptr ? plat::CopyTextOut(ItemText(index, item->iSubItem),
                                                       item->pszText, item->cchTextMax)
                                   : 0;
        }
        case LVM_GETITEMTEXTA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            return item != nullptr
                       ? plat::CopyTextOut(plat::WideToAnsi(ItemText(index, item->iSubItem)),
                                           item->pszText, item->cchTextMax)
                       : 0;
        }
        case LVM_SETITEMSTATE: {
            // One form serves both kinds of caller, as LVITEMA and LVITEMW differ only in the type
            // of the text pointer and keep state and stateMask at the same offsets. The mask is
            // not looked at.
            const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            return item != nullptr && SetState(index, item->state, item->stateMask);
        }
        case LVM_GETITEMSTATE:
            return static_cast<LRESULT>(GetItemState(index, static_cast<UINT>(lParam)));
        case LVM_GETNEXTITEM:
            return NextItem(index, static_cast<UINT>(lParam));
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(m_rows.begin(), m_rows.end(),
                                 [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
        case LVM_DELETEITEM:
            if (!Valid(index)) {
                return FALSE;
            }
            DeleteRows(index, 1);
            return TRUE;
        case LVM_DELETEALLITEMS:
            if (!m_rows.empty()) {
                DeleteRows(0, static_cast<int>(m_rows.size()));
            }
            return TRUE;
        case LVM_SORTITEMS:
            return Sort(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            // Kept before SetExStyle runs, since the message answers with the old style.
            const DWORD before = m_exStyle;
            SetExStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
            return static_cast<LRESULT>(before);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LRESULT>(m_exStyle);
        case LVM_INSERTCOLUMNW:
            return lParam != 0
                       ? InsertColumnW(index, *reinterpret_cast<const LVCOLUMNW*>(lParam), nullptr)
                       : -1;
        case LVM_INSERTCOLUMNA: {
            const auto* a = reinterpret_cast<const LVCOLUMNA*>(lParam);
            if (a == nullptr) {
                return -1;
            }
            // The text pointer is null and its length 0 because the converted string is passed
            // beside the record.
            LVCOLUMNW wide{a->mask, a->fmt, a->cx, nullptr, 0, a->iSubItem};
            const std::wstring text = (a->mask & LVCF_TEXT) != 0 && a->pszText != nullptr
                                          ? plat::AnsiToWide(a->pszText)
                                          : std::wstring();
            return InsertColumnW(index, wide, &text);
        }
        case LVM_GETCOLUMNW:
            return lParam != 0 && GetColumnW(index, *reinterpret_cast<LVCOLUMNW*>(lParam), nullptr);
        case LVM_GETCOLUMNA: {
            auto* a = reinterpret_cast<LVCOLUMNA*>(lParam);
            if (a == nullptr) {
                return FALSE;
            }
            LVCOLUMNW wide{a->mask, a->fmt, a->cx, nullptr, 0, a->iSubItem};
            std::wstring text;
            if (!GetColumnW(index, wide, &text)) {
                return FALSE;
            }
            a->fmt = wide.fmt;
            a->cx = wide.cx;
            a->iSubItem = wide.iSubItem;
            if ((a->mask & LVCF_TEXT) != 0) {
                plat::CopyTextOut(plat::WideToAnsi(text), a->pszText, a->cchTextMax);
            }
            return TRUE;
        }
        case LVM_GETHEADER:
            return reinterpret_cast<LRESULT>(m_header);
        case LVM_GETITEMRECT: {
            // The rectangle is input as well as output: on entry its left holds the LVIR_ code,
            // which is read before the result overwrites it.
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect == nullptr || !Valid(index)) {
                return FALSE;
            }
            *rect = ItemRect(index, static_cast<UINT>(rect->left));
            return TRUE;
        }
        case LVM_GETTOPINDEX:
            return m_top;
        case LVM_GETCOUNTPERPAGE:
            return Measure().fullRows;
        case LVM_ENSUREVISIBLE:
            if (!Valid(index)) {
                return FALSE;
            }
            EnsureRowVisible(index);
            return TRUE;
        default:
            return 0;
    }
}

// Sends the list view's own messages to Message and deals with creation, size, font and header
// notices here; everything else goes to Input, whose answer is returned as it is.
std::optional<LRESULT> CListCtrl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // LVM_FIRST is 0x1000, so this takes 0x1000 to 0x10FF. A message in that range that Message
    // does not know is answered with 0 and never reaches Input.
    if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) {
        return Message(message, wParam, lParam);
    }
    switch (message) {
        case WM_CREATE:
            // The order counts: Remeasure sizes the header window, so MakeHeader has to come
            // before it.
            ResetState();
            MakeHeader();
            Remeasure();
            return 0;
        case WM_SIZE:
        case WM_SETFONT: {
            // The default handling goes first so that Remeasure works from what it has set; its
            // result is what the sender gets.
            const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            Remeasure();
            return result;
        }
        case WM_NOTIFY: {
            // A notification record starts with an NMHDR, so sender and code can be read before
            // the kind is known; iItem is read once the code has shown a header click.
            const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
            if (header != nullptr && header->hdr.hwndFrom == m_header &&
                (header->hdr.code == HDN_ITEMCLICKW || header->hdr.code == HDN_ITEMCLICKA)) {
                // A column click involves no row, hence the -1 and the zero point.
                Notify(LVN_COLUMNCLICK, -1, header->iItem, POINT{0, 0});
            }
            return 0;
        }
        default:
            return Input(message, wParam, lParam);
    }
}
