/*
 * Paints an owner-drawn button in layers: black over the whole item, then the stretched bitmap,
 * then the caption in white. DrawItem reads the bitmap number, the style and the window text again
 * at each paint, so a change shows only once the button is invalidated. A bitmap or font that
 * cannot be had ends the paint early and leaves the layers drawn so far.
 */
#include "viewer/skin_button.h"

#include <new>

#include "platform/shell/shell.h"
#include "viewer/skin_draw.h"
#include "viewer/skin_metrics.h"

IMPLEMENT_DYNAMIC(CSkinButton, CButton)

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// DrawText flags of a caption style; DT_CALCRECT (measure only) for a
// style that has none.
UINT CaptionFormat(int textStyle) {
    switch (textStyle) {
        case 0:
            return DT_BOTTOM | DT_WORDBREAK;
        case 1:
            return DT_BOTTOM | DT_WORDBREAK | DT_RIGHT;
        case 2:
            return DT_BOTTOM | DT_WORDBREAK | DT_CENTER;
        case 3:
            return DT_CENTER | DT_VCENTER | DT_WORDBREAK;
        default:
            return DT_CALCRECT;
    }
}

bool CaptionInBand(int textStyle) {
    return textStyle >= 0 && textStyle <= 2;
}

}  // namespace

CSkinButton::CSkinButton(int nBitmapID, int nTextStyle)
    : m_nBitmapID(nBitmapID), m_nTextStyle(nTextStyle) {}

CSkinButton::~CSkinButton() = default;

void CSkinButton::SetBitmap(int nBitmapID) {
    m_nBitmapID = nBitmapID;
    // Before Create there is no window to invalidate; the number alone is kept for the first
    // paint.
    if (m_hWnd != nullptr) {
        Invalidate(TRUE);
    }
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    HDC dc = lpDrawItemStruct->hDC;
    if (dc == nullptr) {
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    const CRect item = lpDrawItemStruct->rcItem;
    // The band follows the screen, not the button: a caption takes the
    // same height on every button of a dialog.
    const int band = CaptionBandHeight(GetSystemMetrics(SM_CYSCREEN));
    CString caption;
    GetWindowText(caption);
    const bool hasCaption = !caption.IsEmpty();

    FillBlack(dc, item);
    CRect picture = item;
    // Style 3 writes its caption over the picture, so the picture keeps the full height. With any
    // other style the picture stops above the band, which stays black from the fill.
    if (hasCaption && m_nTextStyle != 3) {
        picture.bottom -= band;
    }
    if (!StretchBitmapResource(dc, m_nBitmapID, picture)) {
        return;
    }
    if (!hasCaption) {
        return;
    }
    CFont font;
    if (!CreateSkinFont(font)) {
        return;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    CRect text = item;
    if (CaptionInBand(m_nTextStyle)) {
        text.top = text.bottom - band;
    }
    DrawTextW(dc, caption, caption.GetLength(), &text, CaptionFormat(m_nTextStyle));
    // The font must leave the context before the CFont is destroyed at the end of the method, as
    // GDI objects may not be deleted while selected.
    SelectObject(dc, previous);
}

HBRUSH CSkinButton::OnCtlColor(CDC*, CWnd*, UINT) {
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BOOL CSkinButton::OnEraseBkgnd(CDC*) {
    return TRUE;
}

CSkinButton* MakeSkinButton(CWnd* pParent, UINT nBitmapID, const RECT& rect, UINT nID,
                            int nCmdShow) {
    // With an empty caption style 2 has no effect and the picture fills the button; a window text
    // set later would bring up the band with a centred caption. The caller owns the returned
    // object.
    auto* button = new (std::nothrow) CSkinButton(static_cast<int>(nBitmapID), 2);
    if (button != nullptr) {
        button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, pParent, nID);
        button->ShowWindow(nCmdShow);
    }
    return button;
}
