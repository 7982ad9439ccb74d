// What the controls share when they paint: their font, the colour request
// to the parent, measuring text, frames and the platform's colours.
#pragma once

#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/window/wnd.h"

namespace plat {

// The colours of the controls' own look.
constexpr COLORREF kControlFace = RGB(0xD4, 0xD0, 0xC8);
constexpr COLORREF kControlPressed = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kControlFrame = RGB(0, 0, 0);
constexpr COLORREF kFieldBackground = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kFieldText = RGB(0, 0, 0);
constexpr COLORREF kSelectionBackground = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kSelectionText = RGB(0xFF, 0xFF, 0xFF);
// The desktop's 3-D edges: light from the top left, shadow to the bottom
// right.
constexpr COLORREF kEdgeHighlight = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kEdgeShadow = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kEdgeDarkShadow = RGB(0x40, 0x40, 0x40);

// The font a control draws with: its own (WM_SETFONT), else its parent's,
// else the platform's default interface font.
HFONT ControlFont(CWnd* control);

// Asks the control's parent for its colours (WM_CTLCOLORBTN, ...EDIT,
// ...STATIC, ...LISTBOX) with dc, which the parent may change (text
// colour, background mode). The brush it answers, or null.
HBRUSH AskControlColour(CWnd* control, HDC dc, UINT message);

// Fills rect with the brush the parent answers to message, or with
// fallback when it answers none.
void FillControlBackground(CWnd* control, HDC dc, const RECT& rect, UINT message,
                           COLORREF fallback);

// Width and line height of a text in a font.
int TextWidth(HFONT font, std::wstring_view text);
int FontLineHeight(HFONT font);

// A one-pixel frame just inside rect.
void DrawFrame(HDC dc, const RECT& rect, COLORREF colour);
void FillColour(HDC dc, const RECT& rect, COLORREF colour);
// One pixel of edge just inside rect: topLeft along the top and left
// sides, bottomRight along the bottom and right ones.
void DrawEdgePair(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
// A small filled triangle centred in box, pointing down or up (the
// arrows of a combo box and a scroll bar).
void DrawArrowGlyph(HDC dc, const RECT& box, bool pointsUp);
// The tick of a check mark, seven pixels square, centred in box.
void DrawTickGlyph(HDC dc, const RECT& box, COLORREF colour);
// Two pixels of 3-D edge inside rect: a raised face (a button, a header
// item), or a sunken one (a check box).
void DrawRaisedEdge(HDC dc, const RECT& rect);
void DrawSunkenEdge(HDC dc, const RECT& rect);
// The edge of a desktop button's face (a push button, a header item, a
// scroll bar's arrow and thumb): raised, or pushed in while pressed, a
// one-pixel shadow frame.
void DrawButtonEdge(HDC dc, const RECT& rect, bool pushed);

}  // namespace plat
