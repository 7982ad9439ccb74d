// The push button (window class "BUTTON").
//
// A tap that goes down on the button and is released inside it sends the
// parent WM_COMMAND with BN_CLICKED once; a tap released outside sends
// nothing. A plain button draws its caption centred on the button face and
// looks pressed while the tap is held inside. With BS_OWNERDRAW the button
// draws nothing itself: each paint becomes a WM_DRAWITEM request to the
// parent, which hands it back to the button's DrawItem (the owner-draw
// reflection), with the paint's device context, the client rectangle, the
// state (pressed, focused) and the action ODA_DRAWENTIRE.
//
// Before painting the button asks its parent for colours with
// WM_CTLCOLORBTN; a plain button uses the brush it gets for its face.
#pragma once

#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL

#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_CLICK 0x00F5
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

class CButton : public plat::PaintedWindow<> {
    DECLARE_DYNAMIC(CButton)

public:
    CButton() = default;
    ~CButton() override;

    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // BST_PUSHED while a tap is held inside, BST_FOCUS with the focus.
    UINT GetState() const;
    void SetState(BOOL bHighlight);

    // The owner-draw request of a BS_OWNERDRAW button; the base draws
    // nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;

private:
    void PaintPlain(HDC dc, const RECT& rect);
    void SetPressed(bool pressed);

    bool m_tracking = false;  // a tap went down on the button and is held
    bool m_pressed = false;   // ... and is inside it now
};
