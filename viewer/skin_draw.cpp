/*
 * Holds the GDI steps the button and the label share when they paint: a stretched picture, a black
 * fill and the common font. Nothing is cached between calls.
 */
#include "viewer/skin_draw.h"

#include "platform/app/win_app.h"
#include "platform/gdi/load_image.h"
#include "platform/resources/resources.h"

bool StretchBitmapResource(HDC dc, int bitmapId, const RECT& rect) {
    HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
    if (bitmap == nullptr) {
        return false;
    }
    BITMAP size{};
    // The bitmap's own width and height are the source rectangle, so the whole picture is scaled
    // whatever its proportions.
    GetObjectW(bitmap, sizeof size, &size);
    HDC memory = CreateCompatibleDC(dc);
    if (memory != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory,
                   0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        // The bitmap has to be deselected before the context and then the bitmap itself are
        // deleted.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
    return true;
}

void FillBlack(HDC dc, const RECT& rect) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    if (black == nullptr) {
        return;
    }
    FillRect(dc, &rect, black);
    DeleteObject(black);
}

BOOL CreateSkinFont(CFont& font) {
    // CreatePointFont counts in tenths of a point, hence 100 for 10 points.
    return font.CreatePointFont(100, L"Times New Roman");
}
