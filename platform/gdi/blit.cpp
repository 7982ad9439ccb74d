// Blits, fills and single pixels.
#include <vector>

#include "platform/gdi/detail/gdi_records.h"

using plat::DeviceContext;
using plat::DrawTarget;
using plat::IntRect;

namespace {

// The pixels a blit reads: a memory context's bitmap or, under the
// screen lock already held, a window's client area on the screen.
struct BlitSource {
    const std::uint16_t* px = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int ox = 0;
    int oy = 0;
};

// Nearest-pixel stretch: destination pixel d of n takes source pixel
// (2d + 1) * m / (2n) of m, the source pixel under its centre.
IntRect StretchInto(DrawTarget& t, int xd, int yd, int wd, int hd, const BlitSource& s, int xs,
                    int ys, int wsz, int hsz) {
    const IntRect dest{xd + t.ox, yd + t.oy, xd + t.ox + wd, yd + t.oy + hd};
    IntRect touched;
    std::vector<int> xmap;
    for (const IntRect& c : t.clip) {
        const IntRect x = plat::Intersect(c, dest);
        if (x.Empty())
            continue;
        xmap.resize(static_cast<size_t>(x.Width()));
        for (int px = x.left; px < x.right; ++px) {
            const long long d = px - dest.left;
            const long long sx = xs + ((2 * d + 1) * wsz) / (2LL * wd) + s.ox;
            xmap[static_cast<size_t>(px - x.left)] =
                sx >= 0 && sx < s.width ? static_cast<int>(sx) : -1;
        }
        for (int py = x.top; py < x.bottom; ++py) {
            const long long d = py - dest.top;
            const long long sy = ys + ((2 * d + 1) * hsz) / (2LL * hd) + s.oy;
            if (sy < 0 || sy >= s.height)
                continue;
            const std::uint16_t* srow = s.px + static_cast<size_t>(sy) * s.stride;
            std::uint16_t* drow = t.px + static_cast<size_t>(py) * t.stride + x.left;
            const int n = x.Width();
            for (int i = 0; i < n; ++i) {
                const int sx = xmap[static_cast<size_t>(i)];
                if (sx >= 0)
                    drow[i] = srow[sx];
            }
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
    if (hdcSrc->kind == DeviceContext::Kind::Window) {
        // From the screen: copy the window's pixels first (under the lock),
        // then blit from the copy.
        std::vector<std::uint16_t> copy;
        int w = 0, h = 0;
        {
            std::lock_guard<std::mutex> hold(plat::TheWindowSystem().screenLock);
            DrawTarget st;
            if (!plat::WindowTargetLocked(hdcSrc, st))
                return FALSE;
            plat::Screen& scr = plat::TheWindowSystem().screen;
            copy = scr.pixels;
            w = scr.width;
            h = scr.height;
            xSrc += st.ox;
            ySrc += st.oy;
        }
        HBITMAP tmp = CreateBitmap(w, h, 1, 16, copy.data());
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, tmp);
        BOOL r = StretchBlt(hdcDest, xDest, yDest, wDest, hDest, mem, xSrc, ySrc, wSrc, hSrc, rop);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(tmp);
        return r;
    }
    BlitSource s;
    plat::GdiBitmap* b = hdcSrc->bitmap;
    s.px = b->pixels.data();
    s.width = b->width;
    s.height = b->height;
    s.stride = b->width;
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
