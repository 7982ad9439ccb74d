// One line of text in a cell (a list row's column, a header item, a menu
// item): vertically centred, aligned left, right or centred, and cut with
// "..." when it does not fit.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace plat {

// The text as it fits width pixels in font: whole, or the longest start
// of it followed by "..." (only "..." or less when even that is too wide).
std::wstring FitText(HFONT font, std::wstring_view text, int width);

// Draws text into rect with the context's colour; alignment is DT_LEFT,
// DT_CENTER or DT_RIGHT. The font is selected for the drawing only.
void DrawCellText(HDC dc, HFONT font, std::wstring_view text, const RECT& rect, UINT alignment);

}  // namespace plat
