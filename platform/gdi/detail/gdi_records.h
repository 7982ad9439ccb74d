// Inside the drawing functions: the records behind the drawing handles,
// the pixels one drawing call draws into, and the wrappers handed out by
// the class library's drawing classes. For the sources of this folder only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/region.h"
#include "platform/gdi/gdi.h"
#include "platform/text/text_render.h"
#include "platform/window/detail/window_system.h"

namespace plat {

struct GdiBitmap : HBITMAP__ {
    int width = 0;
    int height = 0;
    int bitsPixel = 16;
    std::vector<std::uint16_t> pixels;  // rows top-down, unless borrowed
    // A bitmap over its maker's memory (CreateBitmapOver) reads pixel (x, y)
    // at borrowed[y * rowStep + x * columnStep] until it is drawn into or
    // its pixels are handed out; then it takes a copy of its own.
    const std::uint16_t* borrowed = nullptr;
    std::ptrdiff_t rowStep = 0;
    std::ptrdiff_t columnStep = 1;
    HDC selectedInto = nullptr;

    // The pixels as the bitmap's own, rows top-down: a borrowed bitmap
    // copies them first. O(width x height) the first time only.
    std::uint16_t* OwnPixels();
};

struct GdiBrush : HBRUSH__ {
    bool hollow = false;
    COLORREF color = 0;
    bool stock = false;
};

struct GdiFont : HFONT__ {
    std::shared_ptr<Font> font;
    LOGFONTW logFont{};
    bool stock = false;
};

// The sizes a bitmap may have, whichever way it is made.
inline bool BitmapSizeAllowed(int width, int height) {
    constexpr int kLongestSide = 16384;
    return width > 0 && height > 0 && width <= kLongestSide && height <= kLongestSide;
}

// The stock objects; never deleted.
GdiBrush* StockBrush(int index);
GdiFont* StockFont();

}  // namespace plat

struct HDC__ {
    enum class Kind { Window, Memory };
    Kind kind = Kind::Memory;
    HWND hwnd = nullptr;
    bool paint = false;
    plat::Region paintClip;  // screen coordinates, for a paint context
    plat::GdiBitmap defaultBitmap;
    plat::GdiBitmap* bitmap = nullptr;
    plat::GdiBrush* brush = nullptr;
    plat::GdiFont* font = nullptr;
    int bkMode = OPAQUE;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
};

namespace plat {

using DeviceContext = HDC__;

// What one drawing call draws into: pixels, the origin of the context's
// coordinates in them and the clip, all in pixel coordinates.
struct DrawTarget {
    std::uint16_t* px = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int ox = 0;
    int oy = 0;
    Region clip;
    bool screen = false;
};

// A memory context's target: its bitmap.
void MemoryTarget(DeviceContext* dc, DrawTarget& t);
// A window context's target, the screen clipped to what of the window is
// visible (and, for a paint context, to its update); false when nothing
// is. Under the screen lock.
bool WindowTargetLocked(DeviceContext* dc, DrawTarget& t);
void FillPixels(DrawTarget& t, const IntRect& r, std::uint16_t value);

// Runs draw(target) with the context's target; for a window context under
// the screen lock, adding what draw reports as touched (pixel coordinates)
// to the screen's damage.
template <typename F>
BOOL Draw(HDC hdc, F draw) {
    DeviceContext* dc = hdc;
    if (dc == nullptr)
        return FALSE;
    DrawTarget t;
    if (dc->kind == DeviceContext::Kind::Memory) {
        MemoryTarget(dc, t);
        draw(t);
        return TRUE;
    }
    bool drawn = false;
    {
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        if (WindowTargetLocked(dc, t)) {
            IntRect touched = draw(t);
            if (!touched.Empty()) {
                for (const IntRect& c : t.clip)
                    AddDamageLocked(Intersect(c, touched));
            }
            drawn = true;
        }
    }
    if (drawn)
        WakeLoop();
    return drawn ? TRUE : FALSE;
}

DeviceContext* NewDc(DeviceContext::Kind kind);
void FreeDc(DeviceContext* dc);
// The font selected into the context, or the stock font.
const Font& DcFont(DeviceContext* dc);

// The temporary wrappers of the class library's classes (gdi_classes.cpp):
// one per handle, of the class that fits the object, never owning it.
CGdiObject* WrapperFor(HGDIOBJ h);
template <typename T>
T* WrapperAs(HGDIOBJ h) {
    return static_cast<T*>(WrapperFor(h));
}
// Forgotten when their handle goes.
void ForgetDcWrapper(HDC hdc);
void ForgetObjectWrapper(HGDIOBJ h);

}  // namespace plat
