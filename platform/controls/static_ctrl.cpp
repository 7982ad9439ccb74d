/*
 * A text label that paints itself. The text is not kept here: Paint reads it from the window each
 * time, so a text change needs only to be stored by the base class and followed by a repaint.
 */
#include "platform/controls/static_ctrl.h"

#include "platform/controls/control_paint.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

CStatic::~CStatic() = default;

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create(L"STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

std::optional<LRESULT> CStatic::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            Invalidate(TRUE);
            return result;
        }
        default:
            return std::nullopt;
    }
}

void CStatic::Paint(CPaintDC& dc, const CRect& client) {
    ::SetTextColor(dc, plat::kFieldText);
    ::SetBkMode(dc, TRANSPARENT);
    // Comes after the default colour and mode are set, so that the parent's answer to
    // WM_CTLCOLORSTATIC can replace them.
    plat::FillControlBackground(this, dc, client, WM_CTLCOLORSTATIC, plat::kControlFace);
    CStringW text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        HGDIOBJ previous = ::SelectObject(dc, plat::ControlFont(this));
        // Only these two bits are passed on; other style bits would be read as unrelated DrawText
        // flags.
        const UINT align = static_cast<UINT>(GetStyle() & (SS_CENTER | SS_RIGHT));
        // Without SS_NOPREFIX an ampersand underlines the next character instead of being shown.
        const UINT prefix = (GetStyle() & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
        RECT textRect = client;
        ::DrawTextW(dc, text, text.GetLength(), &textRect, align | DT_WORDBREAK | prefix);
        ::SelectObject(dc, previous);
    }
}

BOOL CStatic::EraseBackground(CDC&, const CRect&) {
    // Its painting fills the background, so a label drawn by a subclass
    // shows what lies beneath where that leaves off.
    return TRUE;
}
