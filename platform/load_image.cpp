/*
 * Turns numbered program resources into bitmap and icon handles, and draws icons onto a device
 * context. The bitmap loaders reduce a name to a resource number, and a negative number ends in a
 * null handle. Bitmaps are built at their own size or resampled to the size asked for. An icon
 * handle is a small heap object pointing at its resource, made by loading, read by drawing and
 * deleted by DestroyIcon.
 */
#include "platform/load_image.h"

#include <algorithm>
#include <vector>

#include "platform/resources.h"

namespace plat {

HBITMAP LoadBitmapResource(int id, int width, int height) {
    const BitmapResource* bitmap = FindBitmapResource(id);
    if (bitmap == nullptr) {
        return nullptr;
    }
    // Two zeros ask for the resource's own size. A single zero, such as 0 x 20, does not, and is
    // refused below unless it happens to match the resource.
    if ((width == 0 && height == 0) || (width == bitmap->width && height == bitmap->height)) {
        return CreateBitmapFromBgr(bitmap->width, bitmap->height, bitmap->bits, bitmap->stride,
                                   bitmap->topDown);
    }
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // Nearest pixel: the resource's own pictures are made at the sizes
    // the program draws them, so this is the rare path.
    const std::vector<std::uint16_t> source = bitmap->ToRgb565();
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying so that large sizes cannot overflow an int. Division rounds
        // down, so sy stays below the source height: going from 6 rows to 3, rows 0, 1, 2 read 0,
        // 2, 4.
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
    // Files are refused whatever the type, even when the name also gives a valid number.
    if (id < 0 || (fuLoad & LR_LOADFROMFILE) != 0) {
        return nullptr;
    }
    if (type == IMAGE_BITMAP) {
        return reinterpret_cast<HANDLE>(plat::LoadBitmapResource(id, cx, cy));
    }
    if (type == IMAGE_ICON) {
        return reinterpret_cast<HANDLE>(LoadIconW(hInst, name));
    }
    return nullptr;
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    return LoadImageW(hInst, reinterpret_cast<LPCWSTR>(name), type, cx, cy, fuLoad);
}

// An icon handle names one of the program's icon resources; loading the
// same number twice gives two handles, each released by DestroyIcon.
struct HICON__ {
    const plat::IconResource* icon = nullptr;
};

HICON LoadIconW(HINSTANCE, LPCWSTR lpIconName) {
    const int id = plat::ResourceNumber(lpIconName);
    const plat::IconResource* icon = id < 0 ? nullptr : plat::FindIconResource(id);
    // An icon without images gets no handle, so a failed load shows here rather than at drawing
    // time.
    if (icon == nullptr || icon->images.empty()) {
        return nullptr;
    }
    return new HICON__{icon};
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    return LoadIconW(hInstance, reinterpret_cast<LPCWSTR>(lpIconName));
}

BOOL DestroyIcon(HICON hIcon) {
    if (hIcon == nullptr) {
        return FALSE;
    }
    // Frees only the handle object; the icon resource it points to stays for other handles.
    delete hIcon;
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (hDC == nullptr || hIcon == nullptr) {
        return FALSE;
    }
    // The large image (32 x 32 at 96 dots per inch), laid over what is
    // there by its alpha.
    const int size = 32 * std::max(plat::ScreenDpi() / 96, 1);
    // The size grows in whole steps: 144 dots per inch still asks for 32, 192 asks for 64. The
    // loops below use the dimensions of the image returned, without scaling it to this size.
    const plat::IconImage* image = hIcon->icon->ImageFor(size);
    if (image == nullptr) {
        return FALSE;
    }
    for (int row = 0; row < image->height; ++row) {
        const std::uint8_t* p = image->rgba + static_cast<std::size_t>(row) * image->width * 4;
        for (int col = 0; col < image->width; ++col, p += 4) {
            const int alpha = p[3];
            if (alpha == 0) {
                continue;
            }
            COLORREF colour = RGB(p[0], p[1], p[2]);
            if (alpha < 255) {
                // Only partly transparent pixels need the destination read back. Adding 127 rounds
                // to nearest: 255 over 0 at alpha 128 gives 32767 / 255, which is 128.
                const COLORREF under = ::GetPixel(hDC, x + col, y + row);
                auto mix = [alpha](int over, int below) {
                    return (over * alpha + below * (255 - alpha) + 127) / 255;
                };
                colour = RGB(mix(p[0], GetRValue(under)), mix(p[1], GetGValue(under)),
                             mix(p[2], GetBValue(under)));
            }
            ::SetPixel(hDC, x + col, y + row, colour);
        }
    }
    return TRUE;
}
