/*
 * Ties an EditText to a window: messages change the field, the window text follows it, and
 * painting draws it. Message handling and painting reach the field through Field(), which first
 * brings its font measure, width and style rules up to date and on first use loads the window
 * text. Typing and editing keys then flow back through StoreText, while WM_SETTEXT flows the other
 * way, from the window into the field. Three free functions hold the set-up, key handling and
 * drawing that need no CEdit.
 */
#include "platform/controls/edit.h"

#include <string>

#include "platform/controls/control_paint.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace plat {

void SetUpEditField(EditText& field, HFONT font, int visibleWidth, bool password, bool autoScroll) {
    // The measure keeps the font handle, not a copy of the font, so the font must outlive the
    // field's use of it or be replaced by another set-up.
    field.SetMeasure([font](std::wstring_view text) { return TextWidth(font, text); });
    field.SetPassword(password);
    field.SetAutoScroll(autoScroll);
    // Comes last because it works out the first visible character anew, which needs the measure,
    // mask and scrolling rule already in place.
    field.SetVisibleWidth(visibleWidth);
}

bool EditFieldKey(EditText& field, UINT key) {
    switch (key) {
        case VK_BACK:
            return field.Backspace();
        case VK_DELETE:
            return field.Delete();
        case VK_LEFT:
            // May ask for -1, or for one past the end with VK_RIGHT; MoveCaret clamps it and
            // returns false when the caret stays put.
            return field.MoveCaret(field.Caret() - 1);
        case VK_RIGHT:
            return field.MoveCaret(field.Caret() + 1);
        case VK_HOME:
            return field.MoveCaret(0);
        case VK_END:
            return field.MoveCaret(static_cast<int>(field.Text().size()));
        default:
            return false;
    }
}

void DrawEditField(HDC dc, HFONT font, const EditText& field, const RECT& rect, bool caret,
                   COLORREF textColour) {
    HGDIOBJ previous = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColour);
    // The first visible position never passes the caret, so substr stays within the text; masks
    // are as many as the characters.
    const std::wstring shown = field.Shown().substr(static_cast<std::size_t>(field.FirstVisible()));
    RECT textRect = rect;
    ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &textRect,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (caret) {
        const int lineHeight = FontLineHeight(font);
        // Centres the bar as DT_VCENTER centres the text: a line of 14 in a height of 20 starts at
        // 3. In a height of 10 it would start at -2, and the bar is cut to 0 to 10.
        const int top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
        const int x = rect.left + field.CaretX();
        const RECT bar{x, std::max(top, static_cast<int>(rect.top)), x + 1,
                       std::min(top + lineHeight, static_cast<int>(rect.bottom))};
        // A caret exactly at the right edge is still drawn, one pixel outside rect, so it shows
        // after text that fills the width.
        if (bar.left < rect.right + 1) {
            FillColour(dc, bar, textColour);
        }
    }
    ::SelectObject(dc, previous);
}

}  // namespace plat

CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(L"EDIT", L"", dwStyle, rect, pParentWnd, nID);
}

void CEdit::PreSubclassWindow() {
    // Bound to a window that already exists (a template's field): take its
    // text as it stands.
    m_ready = false;
}

// Set up again on each call, since font, client size and style may have changed in between. The
// reference is to the member itself.
plat::EditText& CEdit::Field() {
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetStyle();
    plat::SetUpEditField(m_field, plat::ControlFont(this), client.Width() - 2 * kTextMargin,
                         (style & ES_PASSWORD) != 0, (style & ES_AUTOHSCROLL) != 0);
    if (!m_ready) {
        m_ready = true;
        CStringW text;
        GetWindowText(text);
        m_field.SetText(text.str());
    }
    return m_field;
}

void CEdit::StoreText() {
    // The window text is the field's text; stored past this class so that
    // WM_SETTEXT does not come back into the field.
    CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_field.Text().c_str()));
    Invalidate(TRUE);
}

std::optional<LRESULT> CEdit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            // The window stores the text first; if Field() then loads for the first time, it
            // already reads the new text. A null text empties the field.
            const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            Field().SetText(text != nullptr ? text : L"");
            Invalidate(TRUE);
            return result;
        }
        case WM_LBUTTONDOWN: {
            if (::GetFocus() != m_hWnd) {
                SetFocus();
            }
            plat::EditText& field = Field();
            // The cast to SHORT keeps the sign of a point left of the client area: 0xFFFF is -1. A
            // tap at 12 becomes 10 in the field.
            const int x = static_cast<SHORT>(LOWORD(lParam)) - kTextMargin;
            field.MoveCaret(field.PositionAt(x));
            Invalidate(TRUE);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate(TRUE);
            return 0;
        case WM_CHAR: {
            plat::EditText& field = Field();
            const std::wstring typed(1, static_cast<wchar_t>(wParam));
            const std::wstring before = field.Text();
            field.Type(typed);
            // Type's result cannot tell this: it is true for a passed-over control character, such
            // as the one Backspace also sends here, though nothing was inserted.
            if (field.Text() != before) {
                StoreText();
            }
            return 0;
        }
        case WM_KEYDOWN: {
            plat::EditText& field = Field();
            const std::wstring before = field.Text();
            if (plat::EditFieldKey(field, static_cast<UINT>(wParam))) {
                if (field.Text() != before) {
                    StoreText();
                } else {
                    // Just the caret moved, so a repaint is enough.
                    Invalidate(TRUE);
                }
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // Tab, Enter and Escape are not asked for, so they stay with the dialog.
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return std::nullopt;
    }
}

void CEdit::Paint(CPaintDC& dc, const CRect& client) {
    ::SetTextColor(dc, plat::kFieldText);
    plat::FillControlBackground(this, dc, client, WM_CTLCOLOREDIT, plat::kFieldBackground);
    CRect textRect = client;
    // The same inset as in Field(), so the text is drawn in the width it was measured for: 96 of
    // 100 pixels.
    textRect.DeflateRect(kTextMargin, 0);
    plat::DrawEditField(dc, plat::ControlFont(this), Field(), textRect, ::GetFocus() == m_hWnd,
                        plat::kFieldText);
}

BOOL CEdit::EraseBackground(CDC&, const CRect&) {
    return TRUE;  // the paint fills the whole client area
}
