// CSkinButton: an owner-drawn push button that stretches one bitmap
// resource over itself and can put a white caption on it.
//
// Made with Create (caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
// rectangle, parent, id); every paint comes back to DrawItem. The look
// never changes with the press or the focus. The bitmap is loaded afresh
// for each paint, so SetBitmap takes effect with the next one.
#pragma once

#include "platform/controls/button.h"

class CSkinButton : public CButton {
    DECLARE_DYNAMIC(CSkinButton)

public:
    // nTextStyle: where a caption goes, 0 to 3 (DrawItem); any other value
    // keeps the caption band black and draws no caption.
    CSkinButton(int nBitmapID, int nTextStyle);
    ~CSkinButton() override;

    // Shows another bitmap from the next paint on (the whole button is
    // invalidated, with erasing).
    void SetBitmap(int nBitmapID);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    int m_nBitmapID;
    int m_nTextStyle;

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    // DrawItem covers the whole button: nothing is erased.
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};

// A button of the bitmap without a caption (style 2), made as above and
// shown with nCmdShow; null when it cannot be allocated, and then no
// window is made.
CSkinButton* MakeSkinButton(CWnd* pParent, UINT nBitmapID, const RECT& rect, UINT nID,
                            int nCmdShow);
