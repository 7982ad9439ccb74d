// Bitmaps (and icons) of the program's resources as drawing objects.
//
// LoadBitmap and LoadImage with IMAGE_BITMAP make a new bitmap from the
// numbered 24-bit bitmap resource (platform/resources/resources.h), which the caller releases
// with DeleteObject. A number the program has no bitmap for gives NULL, as
// does a resource name that is not a number; the module handle is not
// looked at (a program is one module). LoadImage stretches the bitmap to
// cx x cy when they are given (0 keeps the resource's size) and takes no
// files (LR_LOADFROMFILE gives NULL).
#pragma once

#include "platform/gdi/gdi.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000
#define LR_DEFAULTSIZE 0x00000040
#define LR_SHARED 0x00008000

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
inline HBITMAP LoadBitmap(HINSTANCE h, LPCWSTR n) {
    return LoadBitmapW(h, n);
}
inline HBITMAP LoadBitmap(HINSTANCE h, LPCSTR n) {
    return LoadBitmapA(h, n);
}

// The handle is an HBITMAP for IMAGE_BITMAP (cast it as usual), an HICON
// for IMAGE_ICON.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
inline HANDLE LoadImage(HINSTANCE h, LPCWSTR n, UINT t, int cx, int cy, UINT f) {
    return LoadImageW(h, n, t, cx, cy, f);
}
inline HANDLE LoadImage(HINSTANCE h, LPCSTR n, UINT t, int cx, int cy, UINT f) {
    return LoadImageA(h, n, t, cx, cy, f);
}

namespace plat {
// The bitmap resource id stretched to width x height (0, 0: its own size),
// or NULL when there is none.
HBITMAP LoadBitmapResource(int id, int width = 0, int height = 0);
}  // namespace plat
