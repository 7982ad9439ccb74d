// The combo box: its field, its items and the list it opens.
#include "platform/controls/combo_box.h"

#include <algorithm>
#include <cstring>

#include "platform/base/code_page.h"
#include "platform/controls/combo_list.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/edit.h"
#include "platform/shell/shell.h"
#include "platform/window/detail/window_system.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox() = default;

CComboBox::~CComboBox() {
    // The list was made with a pointer to this combo box, so its window must not outlive it.
    if (m_list && m_list->GetSafeHwnd() != nullptr) {
        m_list->DestroyWindow();
    }
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CWnd::Create(L"COMBOBOX", L"", dwStyle, rect, pParentWnd, nID)) {
        return FALSE;
    }
    // The height in rect is meant for the open list. It is remembered here and the window shrinks
    // to the field.
    KeepFieldHeight();
    return TRUE;
}

// A window taken over brings its own text and height. Clearing m_ready makes Field() load that
// text at its next use.
void CComboBox::PreSubclassWindow() {
    m_ready = false;
    KeepFieldHeight();
}

bool CComboBox::IsDropDownList() const {
    return (GetStyle() & CBS_TYPEMASK) == CBS_DROPDOWNLIST;
}

int CComboBox::FieldHeight() const {
    // The font's line and a little room above and below it, but never more
    // than the window was given.
    const int wanted = plat::FontLineHeight(plat::ControlFont(const_cast<CComboBox*>(this))) + 6;
    // A stored height of 0 means none has been recorded yet and sets no limit. With a 16-pixel
    // line the field wants 22 pixels, but a window given only 15 keeps 15.
    return m_droppedHeight > 0 ? std::min(wanted, m_droppedHeight) : wanted;
}

// Splits the height the window was given: the whole is remembered for the open list, and the
// window itself is cut down to the field. Resized to 120 pixels with a 22-pixel field, it stores
// 120 and becomes 22 high.
void CComboBox::KeepFieldHeight(bool fontChanged) {
    // The resize below can come back here through WM_SIZE. m_sizing keeps that nested call from
    // taking the field's height for one given from outside.
    if (m_sizing || m_hWnd == nullptr) {
        return;
    }
    CRect rect;
    GetWindowRect(&rect);
    // A change of width alone ends here. Going on would store the field's own height as that of
    // the open list and leave no room for rows.
    if (m_droppedHeight > 0 && rect.Height() == FieldHeight()) {
        return;
    }
    // After a font change the window still has the old field's height, which says nothing about
    // the open list, so the stored height is kept.
    if (!fontChanged || m_droppedHeight == 0) {
        // A height given from outside is the height with the list open.
        m_droppedHeight = rect.Height();
    }
    m_sizing = true;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.Width(), FieldHeight(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_sizing = false;
}

// Sets the edit field up anew at each call with the present font, width and style, so callers need
// not track changes to them. The window text is loaded only on the first call after m_ready was
// cleared; later calls keep what has been typed.
plat::EditText& CComboBox::Field() {
    CRect client;
    GetClientRect(&client);
    const int visible = client.Width() - ButtonWidth(client.Height()) - 2 * kTextMargin;
    plat::SetUpEditField(m_field, plat::ControlFont(this), visible, false,
                         (GetStyle() & CBS_AUTOHSCROLL) != 0);
    if (!m_ready) {
        m_ready = true;
        CStringW text;
        GetWindowText(text);
        m_field.SetText(text.str());
    }
    return m_field;
}

// Keeps two copies of the text alike: the window text, from which a drop-down list is painted, and
// the edit field, from which the other styles are painted. Calling the base class directly avoids
// a second round through Handle.
void CComboBox::SetShownText(const std::wstring& text) {
    CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (!IsDropDownList()) {
        Field().SetText(text);
    }
    Invalidate(TRUE);
}

// An index without an item, such as -1, clears both the selection and the text. The parent is not
// notified here; Picked does that.
void CComboBox::Select(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        m_selected = CB_ERR;
        SetShownText(L"");
        return;
    }
    m_selected = index;
    SetShownText(m_items[static_cast<std::size_t>(index)].text);
}

void CComboBox::OpenList() {
    if (GetDroppedState()) {
        return;
    }
    m_list.reset();  // the list closed last time, if any
    const int itemHeight = plat::FontLineHeight(plat::ControlFont(this)) + 2;
    const int border = 1;
    const int count = static_cast<int>(m_items.size());
    CRect field;
    GetWindowRect(&field);
    // As many rows as the height given for the open list holds, at least one.
    const int room = m_droppedHeight - field.Height() - 2 * border;
    const int maxRows = std::max(room / itemHeight, 1);
    // An open height of 120, a field of 20 and two border pixels leave 98; at 18 pixels an item,
    // maxRows is 5. Three items then give 3 rows, twenty give 5, and an empty box still gets one.
    // The lower limit of 1 in maxRows also keeps the bounds of clamp in order.
    const int rows = std::clamp(count, 1, maxRows);
    const bool scrollBar = (GetStyle() & WS_VSCROLL) != 0 && count > rows;
    const int height = rows * itemHeight + 2 * border;
    RECT rect{field.left, field.bottom, field.right, field.bottom + height};
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The list goes above only when it fits there whole; otherwise it stays below the field.
    if (rect.bottom > screenHeight && field.top - height >= 0) {
        rect.top = field.top - height;  // no room below: over the field
        rect.bottom = field.top;
    }
    // Scrolls just far enough to show the selected item in the last row: item 7 with 5 rows gives
    // 3, item 2 gives 0.
    const int first = m_selected >= 0 ? std::max(m_selected - rows + 1, 0) : 0;
    m_list = std::make_unique<plat::ComboList>(this);
    // A list that fails to open is dropped at once, so GetDroppedState goes on answering false.
    if (!m_list->Open(rect, itemHeight, first, scrollBar)) {
        m_list.reset();
        return;
    }
    Invalidate(TRUE);
}

void CComboBox::CloseList() {
    if (!GetDroppedState()) {
        return;
    }
    // The object stays until the next opening: this may run inside one of
    // the list's own handlers.
    m_list->DestroyWindow();
    Invalidate(TRUE);
}

// Selects and closes before telling the parent, so its CBN_SELCHANGE handler already finds the new
// selection and a closed list. The notification is the last step, and nothing of the object is
// used after it.
void CComboBox::Picked(int index) {
    Select(index);
    CloseList();
    const HWND self = m_hWnd;
    if (CWnd* parent = GetParent()) {
        ::SendMessage(parent->GetSafeHwnd(), WM_COMMAND,
                      MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(self));
    }
}

BOOL CComboBox::GetDroppedState() const {
    // A closed list keeps its object until the next opening, so the object alone does not mean
    // open; its window does.
    return m_list != nullptr && m_list->GetSafeHwnd() != nullptr;
}

// Like the item calls below, this goes through SendMessage, so that a call on the object and a
// message sent to the window take the same path through Handle into Message.
void CComboBox::ShowDropDown(BOOL bShowIt) {
    SendMessage(CB_SHOWDROPDOWN, bShowIt, 0);
}

int CComboBox::AddString(LPCWSTR lpszString) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::AddString(LPCSTR lpszString) {
    // Null counts as an empty string. The converted text is a local that lasts for the call, and
    // the item keeps its own copy.
    const std::wstring wide = plat::AnsiToWide(lpszString != nullptr ? lpszString : "");
    return AddString(wide.c_str());
}

int CComboBox::DeleteString(UINT nIndex) {
    return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex, 0));
}

int CComboBox::GetCount() const {
    // The cast is there because SendMessage is not const; the branch for CB_GETCOUNT changes
    // nothing.
    return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT, 0, 0));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL, 0, 0));
}

int CComboBox::SetCurSel(int nSelect) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
}

// The buffer must have room for GetLBTextLen(nIndex) + 1 characters, since the copy knows nothing
// of its size.
int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const {
    return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(
        CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

void CComboBox::GetLBText(int nIndex, CStringW& rString) const {
    const int length = GetLBTextLen(nIndex);
    if (length == CB_ERR) {
        rString.Empty();
        return;
    }
    // CB_GETLBTEXT copies the terminator too, so an item of 4 characters needs 5 here; the resize
    // below takes it off again.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    GetLBText(nIndex, buffer.data());
    buffer.resize(static_cast<std::size_t>(length));
    rString = CStringW(buffer);
}

void CComboBox::GetLBText(int nIndex, CStringA& rString) const {
    CStringW wide;
    GetLBText(nIndex, wide);
    rString = CStringA(plat::WideToAnsi(wide.str()));
}

int CComboBox::GetLBTextLen(int nIndex) const {
    return static_cast<int>(
        const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
}

// An index without an item gives CB_ERR, which looks the same as an item whose data has that
// value.
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(
        const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
}

void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT, 0, 0);
}

// Does the work behind the public item calls. The index and its check are worked out once for all
// messages, and those whose wParam is no index, such as CB_ADDSTRING, ignore them.
LRESULT CComboBox::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(m_items.size());
    // A -1 from SetCurSel travels as a huge unsigned WPARAM; the signed cast makes it -1 again,
    // which is then simply not valid.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const bool valid = index >= 0 && index < count;
    switch (message) {
        case CB_ADDSTRING: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            m_items.push_back(Item{text != nullptr ? text : L"", 0});
            if (GetDroppedState()) {
                m_list->Invalidate(TRUE);
            }
            // count was taken before the item was added, so it is the new item's index: the first
            // one gives 0.
            return count;
        }
        case CB_DELETESTRING:
            if (!valid) {
                return CB_ERR;
            }
            // An open list was sized and scrolled for the old items, so it closes before one is
            // erased.
            CloseList();
            m_items.erase(m_items.begin() + index);
            if (index == m_selected) {
                // The selected item is gone: nothing is selected, and a
                // drop-down list shows nothing.
                m_selected = CB_ERR;
                // The editable styles keep their text, which the user may have typed.
                if (IsDropDownList()) {
                    SetShownText(L"");
                }
            } else if (index < m_selected) {
                // The selection follows its item: with item 3 selected, deleting item 1 makes it
                // 2.
                --m_selected;
            }
            return count - 1;
        case CB_GETCOUNT:
            return count;
        case CB_GETCURSEL:
            return m_selected;
        case CB_SETCURSEL:
            // This also runs for an invalid index and clears the selection. The answer is then
            // CB_ERR, although the clearing was done.
            Select(index);
            return valid ? index : CB_ERR;
        case CB_GETLBTEXT: {
            if (!valid || lParam == 0) {
                return CB_ERR;
            }
            const std::wstring& text = m_items[static_cast<std::size_t>(index)].text;
            // The copy includes the terminator, but the length returned does not.
            std::memcpy(reinterpret_cast<wchar_t*>(lParam), text.c_str(),
                        (text.size() + 1) * sizeof(wchar_t));
            return static_cast<LRESULT>(text.size());
        }
        case CB_GETLBTEXTLEN:
            return valid
                       ? static_cast<LRESULT>(m_items[static_cast<std::size_t>(index)].text.size())
                       : CB_ERR;
        case CB_GETITEMDATA:
            return valid ? static_cast<LRESULT>(m_items[static_cast<std::size_t>(index)].data)
                         : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid) {
                return CB_ERR;
            }
            m_items[static_cast<std::size_t>(index)].data = static_cast<DWORD_PTR>(lParam);
            return 0;
        case CB_RESETCONTENT:
            CloseList();
            m_items.clear();
            m_selected = CB_ERR;
            if (IsDropDownList()) {
                SetShownText(L"");
            }
            return 0;
        case CB_SHOWDROPDOWN:
            if (wParam != 0) {
                OpenList();
                // OpenList can fail and leave m_list empty, so the state is checked before the
                // list is used.
                if (GetDroppedState()) {
                    m_list->HoldTaps();
                }
            } else {
                CloseList();
            }
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return GetDroppedState();
        default:
            return 0;
    }
}

std::optional<LRESULT> CComboBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // This relies on the item messages lying together between these two constants. One in the
    // range that Message does not know is answered with 0.
    if (message >= CB_ADDSTRING && message <= CB_GETDROPPEDSTATE) {
        return Message(message, wParam, lParam);
    }
    switch (message) {
        case WM_SIZE:
        case WM_SETFONT: {
            const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            // WM_SIZE may bring a new height for the open list, while WM_SETFONT changes only the
            // field's, hence the flag.
            KeepFieldHeight(message == WM_SETFONT);
            return result;
        }
        case WM_SETTEXT: {
            const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            if (!IsDropDownList()) {
                Field().SetText(text != nullptr ? text : L"");
            }
            Invalidate(TRUE);
            return result;
        }
        case WM_LBUTTONDOWN: {
            CRect client;
            GetClientRect(&client);
            const int x = static_cast<SHORT>(LOWORD(lParam));
            // With a client 100 pixels wide and an 18-pixel button, x below 82 belongs to the text
            // and the rest opens the list. A drop-down list opens from anywhere.
            if (!IsDropDownList() && x < client.right - ButtonWidth(client.Height())) {
                // The editable part: focus and caret, as in an edit field.
                if (::GetFocus() != m_hWnd) {
                    SetFocus();
                }
                plat::EditText& field = Field();
                // The text is drawn kTextMargin in from the left edge, so the margin comes off
                // before the position is looked up.
                field.MoveCaret(field.PositionAt(x - kTextMargin));
                Invalidate(TRUE);
                return 0;
            }
            OpenList();
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!GetDroppedState()) {
                return 0;
            }
            // A tap that opened the list and was released over an item
            // picks it; released elsewhere, the list stays open for the
            // next tap.
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            ClientToScreen(&p);
            // The point comes in this window's coordinates even when it lies over the list, so it
            // goes by way of the screen into the list's own.
            m_list->ScreenToClient(&p);
            if (const int item = m_list->ItemAt(p); item >= 0) {
                Picked(item);
                return 0;
            }
            m_list->HoldTaps();
            return 0;
        }
        case WM_CHAR:
        case WM_KEYDOWN: {
            if (IsDropDownList()) {
                return 0;
            }
            plat::EditText& field = Field();
            // Comparing with the earlier text tells an edit from a mere caret move: both repaint,
            // but only an edit rewrites the window text.
            const std::wstring before = field.Text();
            bool moved = false;
            if (message == WM_CHAR) {
                field.Type(std::wstring(1, static_cast<wchar_t>(wParam)));
            } else {
                moved = plat::EditFieldKey(field, static_cast<UINT>(wParam));
            }
            if (field.Text() != before) {
                // Sent as a message, this would come back through Handle and set the text of the
                // field being edited.
                CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(field.Text().c_str()));
                Invalidate(TRUE);
            } else if (moved) {
                Invalidate(TRUE);
            }
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The edit field is painted according to the focus, so gaining or losing it needs a
            // repaint.
            Invalidate(TRUE);
            return 0;
        case WM_DESTROY:
            CloseList();
            return CWnd::DefWindowProc(message, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return std::nullopt;
    }
}

// Fills the background first and draws the outer frame last, so that neither the text nor the
// arrow button covers the frame.
void CComboBox::Paint(CPaintDC& dc, const CRect& client) {
    ::SetTextColor(dc, plat::kFieldText);
    plat::FillControlBackground(this, dc, client, WM_CTLCOLOREDIT, plat::kFieldBackground);
    const int buttonWidth = ButtonWidth(client.Height());
    RECT textRect{client.left + kTextMargin, client.top, client.right - buttonWidth, client.bottom};
    HFONT font = plat::ControlFont(this);
    if (IsDropDownList()) {
        CStringW text;
        GetWindowText(text);
        HGDIOBJ previous = ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, text, text.GetLength(), &textRect,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, previous);
    } else {
        plat::DrawEditField(dc, font, Field(), textRect, ::GetFocus() == m_hWnd, plat::kFieldText);
    }
    const RECT button{client.right - buttonWidth, client.top, client.right, client.bottom};
    // The button's look follows the list's state, which is why OpenList and CloseList both
    // invalidate the window.
    plat::FillColour(dc, button, GetDroppedState() ? plat::kControlPressed : plat::kControlFace);
    plat::DrawFrame(dc, button, plat::kControlFrame);
    plat::DrawArrowGlyph(dc, button, false);
    plat::DrawFrame(dc, client, plat::kControlFrame);
}

BOOL CComboBox::EraseBackground(CDC&, const CRect&) {
    return TRUE;  // the paint fills the whole client area
}
