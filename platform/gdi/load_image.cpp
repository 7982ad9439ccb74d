/*
 * Makes 16-bit bitmaps from numbered bitmap resources, at their own size or stretched, and routes
 * image loading by type. The bitmap entry points reduce the name to a number and share one loader;
 * icons go to the icon loader instead.
 */
#include "platform/gdi/load_image.h"

#include <vector>

#include "platform/resources/resources.h"

namespace plat {

HBITMAP LoadBitmapResource(int id, int width, int height) {
    const BitmapResource* bitmap = FindBitmapResource(id);
    if (bitmap == nullptr) {
        return nullptr;
    }
    if ((width == 0 && height == 0) || (width == bitmap->width && height == bitmap->height)) {
        return CreateBitmapFromBgr(bitmap->width, bitmap->height, bitmap->bits, bitmap->stride,
                                   bitmap->topDown);
    }
    // Both sizes are divisors below, so only positive ones pass; 0 x 20 gives null, while 0 x 0
    // was handled above.
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // Nearest pixel: the resource's own pictures are made at the sizes
    // the program draws them, so this is the rare path.
    const std::vector<std::uint16_t> source = bitmap->ToRgb565();
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rounds down, so the index stays below the source height: 3 rows stretched to 5 read rows
        // 0, 0, 1, 1, 2. The product is taken in 64 bits so that it cannot overflow int.
        const int sy = static_cast<int>(static_cast<long long>(y) * bitmap->height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * bitmap->width / width);
            pixels[static_cast<std::size_t>(y) * width + x] =
                source[static_cast<std::size_t>(sy) * bitmap->width + sx];
        }
    }
    return CreateBitmap(width, height, 1, 16, pixels.data());
}

}  // namespace plat

HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR lpBitmapName) {
    const int id = plat::ResourceNumber(lpBitmapName);
    return id < 0 ? nullptr : plat::LoadBitmapResource(id);
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR lpBitmapName) {
    const int id = plat::ResourceNumber(lpBitmapName);
    return id < 0 ? nullptr : plat::LoadBitmapResource(id);
}

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    const int id = plat::ResourceNumber(name);
    if (id < 0 || (fuLoad & LR_LOADFROMFILE) != 0) {
        return nullptr;
    }
    if (type == IMAGE_BITMAP) {
        return reinterpret_cast<HANDLE>(plat::LoadBitmapResource(id, cx, cy));
    }
    // The requested size plays no part for icons, and the handle is the shared one from LoadIconW,
    // not a new object as for bitmaps.
    if (type == IMAGE_ICON) {
        return reinterpret_cast<HANDLE>(LoadIconW(hInst, name));
    }
    return nullptr;
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    return LoadImageW(hInst, reinterpret_cast<LPCWSTR>(name), type, cx, cy, fuLoad);
}
