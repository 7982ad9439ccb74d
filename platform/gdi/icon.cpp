// Icons from the program's icon resources, drawn over 5-6-5 pixels.
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "platform/window/detail/window_system.h"

// Turns an icon resource number into a shared handle and paints that icon with alpha blending.
// Both load functions go through one table whose entries point at the resource instead of copying
// its pixels. Drawing picks an image for the system icon size, blends it in a scratch bitmap with
// what the destination shows, and copies the result back in one blit.
struct HICON__ {
    const plat::IconResource* resource = nullptr;
};

namespace {

// One icon object per resource: LoadIcon hands out the same handle each
// time, and DestroyIcon of a loaded icon does nothing, as on the device.
HICON IconFor(int id) {
    static std::mutex lock;
    // Entries are never erased, so a handle stays valid until the statics are destroyed, even as
    // the map grows.
    static std::map<int, std::unique_ptr<HICON__>> icons;
    const plat::IconResource* res = plat::FindIconResource(id);
    if (res == nullptr || res->images.empty())
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    auto& slot = icons[id];
    if (!slot) {
        slot = std::make_unique<HICON__>();
        slot->resource = res;
    }
    return slot.get();
}

}  // namespace

HICON LoadIconW(HINSTANCE, LPCWSTR lpIconName) {
    const int id = plat::ResourceNumber(lpIconName);
    return id > 0 ? IconFor(id) : nullptr;
}

HICON LoadIconA(HINSTANCE, LPCSTR lpIconName) {
    const int id = plat::ResourceNumber(lpIconName);
    return id > 0 ? IconFor(id) : nullptr;
}

BOOL DestroyIcon(HICON hIcon) {
    return hIcon != nullptr;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (hDC == nullptr || hIcon == nullptr || hIcon->resource == nullptr)
        return FALSE;
    const int size = GetSystemMetrics(SM_CXICON);
    const plat::IconImage* img = hIcon->resource->ImageFor(size);
    if (img == nullptr || img->width <= 0 || img->height <= 0)
        return FALSE;
    // The image at the icon size (nearest pixel), blended over what is
    // there by its alpha.
    HBITMAP under = CreateBitmap(size, size, 1, 16, nullptr);
    HDC mem = CreateCompatibleDC(hDC);
    HGDIOBJ old = SelectObject(mem, under);
    // The blend reads the destination's present pixels from the scratch bitmap, so this copy must
    // come before the loop.
    BitBlt(mem, 0, 0, size, size, hDC, x, y, SRCCOPY);
    int w = 0, h = 0;
    std::uint16_t* px = plat::BitmapPixels(under, &w, &h);
    for (int yy = 0; yy < size; ++yy) {
        for (int xx = 0; xx < size; ++xx) {
            // Samples at pixel centres: for a 48-wide image at size 32, xx = 31 reads column 63 *
            // 48 / 64 = 47, the last one.
            const int sx = (2 * xx + 1) * img->width / (2 * size);
            const int sy = (2 * yy + 1) * img->height / (2 * size);
            const std::uint8_t* s = img->rgba + (static_cast<size_t>(sy) * img->width + sx) * 4;
            const int a = s[3];
            std::uint16_t& d = px[static_cast<size_t>(yy) * w + xx];
            const int dr = ((d >> 11) & 0x1F) << 3, dg = ((d >> 5) & 0x3F) << 2,
                      db = (d & 0x1F) << 3;
            // Alpha 0 keeps the destination channel, 255 replaces it; 128 with source 255 over 0
            // gives 128.
            const int r = (s[0] * a + dr * (255 - a)) / 255;
            const int g = (s[1] * a + dg * (255 - a)) / 255;
            const int b = (s[2] * a + db * (255 - a)) / 255;
            d = plat::ToRgb565(RGB(r, g, b));
        }
    }
    BitBlt(hDC, x, y, size, size, mem, 0, 0, SRCCOPY);
    // A bitmap still selected into a context cannot be deleted, so it is selected out first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(under);
    return TRUE;
}
