// The label (window class "STATIC").
//
// Its alignment style bits have the values of the DrawText alignment
// flags (SS_LEFT = DT_LEFT, SS_CENTER = DT_CENTER, SS_RIGHT = DT_RIGHT), so
// code that draws a label itself may pass the style word as format flags.
// The label's own painting asks the parent for colours (WM_CTLCOLORSTATIC),
// fills with the brush it gets (the platform's face colour without one) and
// draws the text word-wrapped from the top. It erases nothing beforehand:
// a subclass that paints its own way leaves whatever lies beneath where it
// paints nothing. Setting the text repaints it.
#pragma once

#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L

class CStatic : public plat::PaintedWindow<> {
    DECLARE_DYNAMIC(CStatic)

public:
    CStatic() = default;
    ~CStatic() override;

    BOOL Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;

private:
};
