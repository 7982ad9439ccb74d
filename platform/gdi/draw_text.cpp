// Text into a context: colours and background mode, DrawText, measuring.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/gdi/detail/gdi_records.h"

using plat::DrawTarget;
using plat::IntRect;

// Holds the text state of a context and draws or measures text with it. The setters store a new
// value and hand back the old one, so that a caller can restore it. DrawTextA converts its text
// and passes it on to DrawTextW, which either measures alone or paints through plat::Draw, where
// the origin and clip of the context are supplied. Measuring and drawing go through the same
// layout routine, so both heights come from one source.
int SetBkMode(HDC hdc, int mode) {
    if (hdc == nullptr)
        return 0;
    const int old = hdc->bkMode;
    hdc->bkMode = mode;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    if (hdc == nullptr)
        return 0;
    const COLORREF old = hdc->bkColor;
    hdc->bkColor = color;
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    if (hdc == nullptr)
        return 0;
    const COLORREF old = hdc->textColor;
    hdc->textColor = color;
    return old;
}

int DrawTextW(HDC hdc, LPCWSTR text, int cchText, LPRECT lprc, UINT format) {
    if (hdc == nullptr || text == nullptr || lprc == nullptr)
        return 0;
    // A label hands its whole style word over as the format: the window
    // style bits above the formats mean nothing here.
    format &= 0x000FFFFFu;
    const std::wstring_view s(text, cchText < 0 ? std::wcslen(text) : static_cast<size_t>(cchText));
    const plat::Font& font = plat::DcFont(hdc);
    // With DT_CALCRECT the layout gets no pixels and an empty clip. The rectangle it works on goes
    // back to the caller, and the context's surface stays as it was.
    if ((format & DT_CALCRECT) != 0) {
        IntRect r{lprc->left, lprc->top, lprc->right, lprc->bottom};
        const int h = plat::DrawTextLayout(plat::PixelTarget{}, {}, font, s, r, format, 0);
        *lprc = RECT{r.left, r.top, r.right, r.bottom};
        return h;
    }
    int height = 0;
    const std::uint16_t colour = plat::ToRgb565(hdc->textColor);
    const bool opaque = hdc->bkMode == OPAQUE;
    const std::uint16_t bk = plat::ToRgb565(hdc->bkColor);
    BOOL drawn = plat::Draw(hdc, [&](DrawTarget& t) {
        IntRect r{lprc->left + t.ox, lprc->top + t.oy, lprc->right + t.ox, lprc->bottom + t.oy};
        // The background lies under the glyphs, so it is filled first, over the measured text box
        // and not over the whole rectangle.
        if (opaque) {
            IntRect m = r;
            plat::DrawTextLayout(plat::PixelTarget{}, {}, font, s, m, format | DT_CALCRECT, 0);
            if ((format & DT_NOCLIP) == 0)
                m = plat::Intersect(m, r);
            plat::FillPixels(t, m, bk);
        }
        plat::PixelTarget pt{t.px, t.width, t.height, t.stride};
        std::vector<IntRect> clip = t.clip;
        if ((format & DT_NOCLIP) == 0)
            clip = plat::IntersectRegion(clip, r);
        height = plat::DrawTextLayout(pt, clip, font, s, r, format, colour);
        return plat::RegionBounds(clip);
    });
    if (!drawn) {
        // Nothing to draw into; the height is still what the text needs.
        IntRect r{lprc->left, lprc->top, lprc->right, lprc->bottom};
        height = plat::DrawTextLayout(plat::PixelTarget{}, {}, font, s, r, format | DT_CALCRECT, 0);
    }
    return height;
}

int DrawTextA(HDC hdc, LPCSTR text, int cchText, LPRECT lprc, UINT format) {
    if (text == nullptr)
        return 0;
    const std::string a(text, cchText < 0 ? std::strlen(text) : static_cast<size_t>(cchText));
    // The byte count and the wide character count can differ, so the length passed on is that of
    // the converted string, not cchText.
    const std::wstring w = plat::AnsiToWide(a);
    return DrawTextW(hdc, w.c_str(), static_cast<int>(w.size()), lprc, format);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
    if (hdc == nullptr || lpString == nullptr || psizl == nullptr)
        return FALSE;
    const plat::Font& font = plat::DcFont(hdc);
    // A negative count measures as an empty string, while cy is still a full line height.
    psizl->cx = font.MeasureWidth(std::wstring_view(lpString, static_cast<size_t>(std::max(c, 0))));
    psizl->cy = font.LineHeight();
    return TRUE;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    // The product of two ints fits in 64 bits, so nothing overflows before the division.
    long long num = static_cast<long long>(nNumber) * nNumerator;
    long long den = nDenominator;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Rounded half away from zero.
    const long long q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return static_cast<int>(q);
}
