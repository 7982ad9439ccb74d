// CSkinStatic: a label that paints a stretched bitmap resource (or black,
// or nothing) as its background and its window text in black over it.
//
// Made with Create (text, WS_CHILD | WS_VISIBLE | SS_LEFT or SS_RIGHT,
// rectangle, parent, id). Of the style word only the alignment counts for
// the text, which is not wrapped and starts a little below the top edge
// (LabelTextOffset). Setting the text repaints the label.
#pragma once

#include "platform/controls/static_ctrl.h"

class CSkinStatic : public CStatic {
    DECLARE_DYNAMIC(CSkinStatic)

public:
    // The background: a bitmap resource, kBlackBackground or
    // kNoBackground.
    explicit CSkinStatic(int nBitmapID);
    ~CSkinStatic() override;

    static constexpr int kBlackBackground = 0;
    static constexpr int kNoBackground = -1;

    int m_nBitmapID;

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};

// A label over the bitmap, made as above and shown; null when it cannot be
// allocated, and then no window is made.
CSkinStatic* MakeSkinStatic(CWnd* pParent, UINT nBitmapID, const CString& text, DWORD dwStyle,
                            const RECT& rect, UINT nID);
