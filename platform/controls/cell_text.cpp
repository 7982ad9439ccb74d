/*
 * Cuts a line of text to a cell's width and draws it there. Drawing measures the text anew each
 * time, so nothing is kept between calls.
 */
#include "platform/controls/cell_text.h"

#include "platform/controls/control_paint.h"

namespace plat {

std::wstring FitText(HFONT font, std::wstring_view text, int width) {
    if (TextWidth(font, text) <= width) {
        return std::wstring(text);
    }
    static constexpr std::wstring_view kEllipsis = L"...";
    // This is negative when the ellipsis alone is too wide; no start fits then, and the result is
    // just the ellipsis.
    const int room = width - TextWidth(font, kEllipsis);
    // The longest start that leaves room for the ellipsis: widths grow
    // with the length, so a binary search finds it.
    std::size_t low = 0;
    std::size_t high = text.size();
    while (low < high) {
        // Rounding up ends the loop: with low 3 and high 4, mid is 4, and either low becomes 4 or
        // high 3. Rounded down, mid would be 3 and low could stay at 3 forever.
        const std::size_t mid = (low + high + 1) / 2;
        if (TextWidth(font, text.substr(0, mid)) <= room) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    std::wstring fitted(text.substr(0, low));
    fitted += kEllipsis;
    return fitted;
}

void DrawCellText(HDC dc, HFONT font, std::wstring_view text, const RECT& rect, UINT alignment) {
    if (text.empty() || rect.right <= rect.left) {
        return;
    }
    const std::wstring shown = FitText(font, text, rect.right - rect.left);
    HGDIOBJ previous = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    RECT r = rect;
    ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r,
                (alignment & (DT_CENTER | DT_RIGHT)) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, previous);
}

}  // namespace plat
