// Blits, fills and single pixels.
#include <algorithm>
#include <vector>

#include "platform/gdi/detail/gdi_records.h"

using plat::DeviceContext;
using plat::DrawTarget;
using plat::IntRect;

namespace {

// The pixels a blit reads: a memory context's bitmap, where it lies (see
// CreateBitmapOver), or a copy of the screen. Pixel (x, y) of the source
// is px[y * stride + x * step].
struct BlitSource {
    const std::uint16_t* px = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    std::ptrdiff_t step = 1;
};

// The source row that destination row py samples, or -1 outside the source.
long long SourceRow(int py, const IntRect& dest, const BlitSource& s, int ys, int hd, int hsz) {
    const long long d = py - dest.top;
    const long long sy = ys + ((2 * d + 1) * hsz) / (2LL * hd);
    return sy >= 0 && sy < s.height ? sy : -1;
}

// With a column step other than 1 (a picture read turned) the samples of
// one destination row lie in as many source rows, which the next rows
// sample again close by: a band of rows takes its samples of each source
// row together, while those rows are in the cache.
void StretchRowsInBands(DrawTarget& t, const IntRect& x, const IntRect& dest, const BlitSource& s,
                        int ys, int hd, int hsz, const std::ptrdiff_t* offset, int first,
                        int last) {
    constexpr int kBand = 8;
    for (int top = x.top; top < x.bottom; top += kBand) {
        const std::uint16_t* srows[kBand];
        std::uint16_t* drows[kBand];
        int n = 0;
        for (int py = top; py < std::min(top + kBand, x.bottom); ++py) {
            const long long sy = SourceRow(py, dest, s, ys, hd, hsz);
            if (sy < 0)
                continue;
            srows[n] = s.px + static_cast<std::ptrdiff_t>(sy) * s.stride;
            drows[n] = t.px + static_cast<size_t>(py) * t.stride + x.left;
            ++n;
        }
        for (int i = first; i < last; ++i) {
            const std::ptrdiff_t o = offset[i];
            for (int k = 0; k < n; ++k)
                drows[k][i] = srows[k][o];
        }
    }
}

// Nearest-pixel stretch: destination pixel d of n takes source pixel
// (2d + 1) * m / (2n) of m, the source pixel under its centre. Only the
// sampled source pixels are read; a destination row that samples the same
// source row as the one above it is a copy of that row.
IntRect StretchInto(DrawTarget& t, int xd, int yd, int wd, int hd, const BlitSource& s, int xs,
                    int ys, int wsz, int hsz) {
    const IntRect dest{xd + t.ox, yd + t.oy, xd + t.ox + wd, yd + t.oy + hd};
    IntRect touched;
    std::vector<std::ptrdiff_t> offsets;
    for (const IntRect& c : t.clip) {
        const IntRect x = plat::Intersect(c, dest);
        if (x.Empty())
            continue;
        // The source columns are in ascending order, so those inside the
        // source are one run of the clipped row: [first, last).
        offsets.resize(static_cast<size_t>(x.Width()));
        int first = x.Width(), last = 0;
        for (int px = x.left; px < x.right; ++px) {
            const long long d = px - dest.left;
            const long long sx = xs + ((2 * d + 1) * wsz) / (2LL * wd);
            if (sx < 0 || sx >= s.width)
                continue;
            const int i = px - x.left;
            offsets[static_cast<size_t>(i)] = static_cast<std::ptrdiff_t>(sx) * s.step;
            first = std::min(first, i);
            last = i + 1;
        }
        if (first >= last)
            continue;
        const std::ptrdiff_t* offset = offsets.data();
        if (s.step != 1) {
            StretchRowsInBands(t, x, dest, s, ys, hd, hsz, offset, first, last);
            touched = plat::Bounds(touched, x);
            continue;
        }
        long long previous = -1;
        const std::uint16_t* previousRow = nullptr;
        for (int py = x.top; py < x.bottom; ++py) {
            const long long sy = SourceRow(py, dest, s, ys, hd, hsz);
            if (sy < 0)
                continue;
            std::uint16_t* drow = t.px + static_cast<size_t>(py) * t.stride + x.left;
            if (sy == previous) {
                std::copy(previousRow + first, previousRow + last, drow + first);
            } else {
                const std::uint16_t* srow = s.px + static_cast<std::ptrdiff_t>(sy) * s.stride;
                for (int i = first; i < last; ++i)
                    drow[i] = srow[offset[i]];
            }
            previous = sy;
            previousRow = drow;
        }
        touched = plat::Bounds(touched, x);
    }
    return touched;
}

}  // namespace

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop) {
    if (hdcDest == nullptr || hdcSrc == nullptr || rop != SRCCOPY || wDest <= 0 || hDest <= 0 ||
        wSrc <= 0 || hSrc <= 0)
        return FALSE;
    BlitSource s;
    std::vector<std::uint16_t> screen;
    if (hdcSrc->kind == DeviceContext::Kind::Window) {
        // From the screen: a copy taken under the lock, which drawing into
        // the destination (perhaps a window too) takes again.
        std::lock_guard<std::mutex> hold(plat::TheWindowSystem().screenLock);
        DrawTarget st;
        if (!plat::WindowTargetLocked(hdcSrc, st))
            return FALSE;
        plat::Screen& scr = plat::TheWindowSystem().screen;
        screen = scr.pixels;
        s.px = screen.data();
        s.width = scr.width;
        s.height = scr.height;
        s.stride = scr.width;
        xSrc += st.ox;
        ySrc += st.oy;
    } else {
        const plat::GdiBitmap* b = hdcSrc->bitmap;
        s.width = b->width;
        s.height = b->height;
        if (b->borrowed != nullptr) {
            s.px = b->borrowed;
            s.stride = b->rowStep;
            s.step = b->columnStep;
        } else {
            s.px = b->pixels.data();
            s.stride = b->width;
        }
    }
    return plat::Draw(hdcDest, [&](DrawTarget& t) {
        return StretchInto(t, xDest, yDest, wDest, hDest, s, xSrc, ySrc, wSrc, hSrc);
    });
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto* brush = dynamic_cast<plat::GdiBrush*>(static_cast<HGDIOBJ>(hbr));
    if (hDC == nullptr || lprc == nullptr || brush == nullptr)
        return 0;
    if (brush->hollow)
        return 1;
    const std::uint16_t value = plat::ToRgb565(brush->color);
    plat::Draw(hDC, [&](DrawTarget& t) {
        IntRect r{lprc->left + t.ox, lprc->top + t.oy, lprc->right + t.ox, lprc->bottom + t.oy};
        plat::FillPixels(t, r, value);
        return r;
    });
    return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    plat::Draw(hdc, [&](DrawTarget& t) {
        IntRect r{x + t.ox, y + t.oy, x + t.ox + 1, y + t.oy + 1};
        plat::FillPixels(t, r, plat::ToRgb565(color));
        return r;
    });
    return color;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    COLORREF out = 0xFFFFFFFFu;  // CLR_INVALID
    plat::Draw(hdc, [&](DrawTarget& t) {
        const int px = x + t.ox, py = y + t.oy;
        for (const IntRect& c : t.clip) {
            if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
                const std::uint16_t v = t.px[static_cast<size_t>(py) * t.stride + px];
                const int r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                out = RGB(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
            }
        }
        return IntRect{};
    });
    return out;
}
