// The single-line edit field (window class "EDIT").
//
// A tap puts the focus and the caret into it; typed characters (WM_CHAR)
// go in at the caret, Backspace and Delete remove one character, Left,
// Right, Home and End move the caret. With ES_PASSWORD every character is
// shown as a mask while the window text keeps what was typed. Without
// ES_AUTOHSCROLL the field takes only as much typed text as fits its
// visible width; with it the text scrolls to keep the caret in view. The
// parent is asked for colours with WM_CTLCOLOREDIT. WS_BORDER's frame is
// the window system's; the text keeps a small margin inside the client area.
#pragma once

#include "platform/controls/edit_text.h"
#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

#define ES_LEFT 0x00000000L
#define ES_PASSWORD 0x00000020L
#define ES_AUTOHSCROLL 0x00000080L

class CEdit : public plat::PaintedWindow<> {
    DECLARE_DYNAMIC(CEdit)

public:
    CEdit() = default;
    ~CEdit() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Pixels between the client area's left and right edges and the text.
    static constexpr int kTextMargin = 2;

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;
    void PreSubclassWindow() override;

private:
    plat::EditText& Field();
    void StoreText();

    plat::EditText m_field;
    bool m_ready = false;
};

namespace plat {

// Drawing and key handling of a single-line field, shared by the edit
// control and the field of an editable combo box. rect: the area the text
// is drawn in (client coordinates).
void DrawEditField(HDC dc, HFONT font, const EditText& field, const RECT& rect, bool caret,
                   COLORREF textColour);
// Applies an editing key (VK_BACK, VK_DELETE, VK_LEFT, VK_RIGHT, VK_HOME,
// VK_END); true when the text or the caret changed.
bool EditFieldKey(EditText& field, UINT key);
// Prepares a field for a window: its font's measure, its visible width
// and the password and scrolling rules of its style.
void SetUpEditField(EditText& field, HFONT font, int visibleWidth, bool password, bool autoScroll);

}  // namespace plat
