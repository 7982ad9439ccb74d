// Drawing objects: bitmaps, brushes and fonts, the stock ones, and the
// system colours.
#include <algorithm>
#include <cstring>

#include "platform/base/code_page.h"
#include "platform/gdi/detail/gdi_records.h"

namespace plat {

// Makes, selects, describes and deletes bitmaps, brushes and fonts. Callers hold them as plain
// HGDIOBJ handles, and the functions that take one find its kind with dynamic_cast. The usual path
// is to create an object, select it into a context, draw, select the previous object back and then
// delete it; a bitmap's selectedInto field enforces that order by making DeleteObject refuse while
// it is set. Stock objects are shared and carry a flag that makes DeleteObject leave them alone. A
// bitmap's pixels are either its own or borrowed from the caller until OwnPixels copies them.
GdiBrush* StockBrush(int index) {
    static GdiBrush brushes[6];
    static std::once_flag once;
    std::call_once(once, [] {
        // The order must match the stock indices, from WHITE_BRUSH (0) to NULL_BRUSH (5). The last
        // entry's black only fills the slot, as that brush is marked hollow below.
        const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                    RGB(64, 64, 64),    RGB(0, 0, 0),       RGB(0, 0, 0)};
        for (int i = 0; i < 6; ++i) {
            brushes[i].stock = true;
            brushes[i].color = colours[i];
        }
        brushes[NULL_BRUSH].hollow = true;
    });
    if (index < 0 || index > 5)
        return nullptr;
    return &brushes[index];
}

GdiFont* StockFont() {
    // Built on first use and kept for good, so its size follows the screen's dots per inch at that
    // moment: 8 points at 96 is 8 * 96 / 72, about 11 pixels.
    static GdiFont* font = [] {
        auto* f = new GdiFont();
        f->stock = true;
        // The shell's own text: 8 points.
        f->font = CreateFontByName(L"Tahoma", MulDiv(8, ScreenDpi(), 72), FW_NORMAL, false);
        return f;
    }();
    return font;
}

HBITMAP CreateBitmapFromBgr(int width, int height, const std::uint8_t* rows, int stride,
                            bool topDown) {
    if (width <= 0 || height <= 0 || rows == nullptr)
        return nullptr;
    auto* b = new GdiBitmap();
    b->width = width;
    b->height = height;
    // Only the declared depth, which GetObjectW reports; the pixels themselves are stored as
    // 16-bit values.
    b->bitsPixel = 24;
    b->pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Stored rows run top-down, so a bottom-up source is read from its end: with height 3, row
        // 0 comes from source row 2.
        const std::uint8_t* src =
            rows + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
        std::uint16_t* dst = b->pixels.data() + static_cast<size_t>(y) * width;
        // The source bytes are blue, green, red, so red is at offset 2. Bytes 0, 128, 255 give 31
        // << 11 | 32 << 5 | 0 = 0xFC00.
        for (int x = 0; x < width; ++x)
            dst[x] = ToRgb565(RGB(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
    }
    return b;
}

std::uint16_t* BitmapPixels(HBITMAP bitmap, int* width, int* height) {
    auto* b = dynamic_cast<GdiBitmap*>(static_cast<HGDIOBJ>(bitmap));
    if (b == nullptr)
        return nullptr;
    if (width != nullptr)
        *width = b->width;
    if (height != nullptr)
        *height = b->height;
    // The caller may write through this pointer, so a borrowed bitmap takes its own copy here and
    // the lender's memory stays untouched.
    return b->OwnPixels();
}

HBITMAP CreateBitmapOver(int width, int height, const std::uint16_t* origin, std::ptrdiff_t rowStep,
                         std::ptrdiff_t columnStep) {
    if (!BitmapSizeAllowed(width, height) || origin == nullptr)
        return nullptr;
    auto* b = new GdiBitmap();
    b->width = width;
    b->height = height;
    // No pixels are allocated or copied here. For a 240 x 320 picture stored bottom-up, origin is
    // the start of the last stored row, rowStep is -240 and columnStep is 1.
    b->borrowed = origin;
    b->rowStep = rowStep;
    b->columnStep = columnStep;
    return b;
}

std::uint16_t* GdiBitmap::OwnPixels() {
    if (borrowed != nullptr) {
        pixels.resize(static_cast<size_t>(width) * height);
        std::uint16_t* out = pixels.data();
        // Walks the picture in display order, so the copy is plain top-down rows, width values
        // apart, whatever the two steps were.
        for (int y = 0; y < height; ++y) {
            const std::uint16_t* row = borrowed + y * rowStep;
            for (int x = 0; x < width; ++x)
                *out++ = row[x * columnStep];
        }
        // Marks the copy as the bitmap's store. If this stayed set, the next call would copy the
        // borrowed picture again, over anything drawn since.
        borrowed = nullptr;
    }
    return pixels.data();
}

}  // namespace plat

using plat::DeviceContext;

// System colours: the device's white dialogs, or the desktop's grey ones.
COLORREF GetSysColor(int nIndex) {
    const bool desktop = plat::TheWindowSystem().desktop;
    switch (nIndex) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_BTNFACE:
            return desktop ? RGB(212, 208, 200) : RGB(255, 255, 255);
        case COLOR_HIGHLIGHT:
            return desktop ? RGB(10, 36, 106) : RGB(0, 0, 128);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(255, 255, 255);
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        // COLOR_WINDOWTEXT and COLOR_BTNTEXT come here too and are black, as is any unknown index.
        default:
            return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int nIndex) {
    static std::mutex lock;
    static std::map<std::pair<int, COLORREF>, std::unique_ptr<plat::GdiBrush>> brushes;
    const COLORREF c = GetSysColor(nIndex);
    std::lock_guard<std::mutex> hold(lock);
    // The colour is part of the key, so if an index changes colour it gets a new brush while
    // handles given out earlier keep theirs. The map owns the brushes, and the stock flag set
    // below keeps DeleteObject from freeing them.
    std::unique_ptr<plat::GdiBrush>& b = brushes[{nIndex, c}];
    if (!b) {
        b = std::make_unique<plat::GdiBrush>();
        b->stock = true;
        b->color = c;
    }
    return b.get();
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (!plat::BitmapSizeAllowed(nWidth, nHeight) || nPlanes != 1)
        return nullptr;
    if (nBitCount == 24) {
        // Rows of 24-bit values, each padded to a 16-bit boundary.
        if (lpBits == nullptr)
            return nullptr;
        // Rounds up to an even byte count: width 3 gives 9 bytes padded to 10, width 4 stays at
        // 12.
        const int stride = (nWidth * 3 + 1) & ~1;
        return plat::CreateBitmapFromBgr(nWidth, nHeight, static_cast<const std::uint8_t*>(lpBits),
                                         stride, true);
    }
    if (nBitCount != 16)
        return nullptr;
    auto* b = new plat::GdiBitmap();
    b->width = nWidth;
    b->height = nHeight;
    b->bitsPixel = 16;
    // Without lpBits the bitmap starts black. With it, the caller must supply the full width *
    // height 16-bit values, in 5-6-5 form and top row first; such rows are of even length and need
    // no padding.
    b->pixels.assign(static_cast<size_t>(nWidth) * nHeight, 0);
    if (lpBits != nullptr)
        std::memcpy(b->pixels.data(), lpBits, b->pixels.size() * sizeof(std::uint16_t));
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    return CreateBitmap(cx, cy, 1, 16, nullptr);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new plat::GdiBrush();
    b->color = color;
    return b;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (lf == nullptr)
        return nullptr;
    auto* f = new plat::GdiFont();
    // Keeps the request as given, so GetObjectW returns it unchanged even where defaults are
    // filled in below.
    f->logFont = *lf;
    // The sign is dropped, so -12 and 12 both ask for 12 pixels. Zero becomes 10 points, about 13
    // pixels at 96 dots per inch.
    int height = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
    if (height == 0)
        height = MulDiv(10, plat::ScreenDpi(), 72);
    // The length is bounded because a name that fills all LF_FACESIZE characters has no
    // terminator.
    std::wstring face(lf->lfFaceName, wcsnlen(lf->lfFaceName, LF_FACESIZE));
    f->font = plat::CreateFontByName(face, height, lf->lfWeight == 0 ? FW_NORMAL : lf->lfWeight,
                                     lf->lfItalic != 0);
    return f;
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (lf == nullptr)
        return nullptr;
    LOGFONTW w{};
    w.lfHeight = lf->lfHeight;
    w.lfWidth = lf->lfWidth;
    w.lfWeight = lf->lfWeight;
    w.lfItalic = lf->lfItalic;
    w.lfCharSet = lf->lfCharSet;
    std::wstring face =
        plat::AnsiToWide(std::string(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE)));
    // Cut after conversion, so the limit counts wide characters; at most 31 are copied and the
    // zeroed last one ends the name.
    face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), w.lfFaceName);
    return CreateFontIndirectW(&w);
}

HGDIOBJ GetStockObject(int i) {
    if (i >= WHITE_BRUSH && i <= NULL_BRUSH)
        return plat::StockBrush(i);
    if (i == SYSTEM_FONT || i == DEFAULT_GUI_FONT)
        return plat::StockFont();
    return nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    if (hdc == nullptr || h == nullptr)
        return nullptr;
    if (auto* b = dynamic_cast<plat::GdiBitmap*>(h)) {
        // Only a memory context draws into a bitmap; a window's context refuses one and keeps its
        // state.
        if (hdc->kind != DeviceContext::Kind::Memory)
            return nullptr;
        if (b->selectedInto != nullptr && b->selectedInto != hdc)
            return nullptr;  // a bitmap lives in one context at a time
        // The old bitmap is released before the new one is marked. In the other order, selecting
        // the current bitmap again would leave it unmarked, and DeleteObject could free it while
        // in use.
        plat::GdiBitmap* old = hdc->bitmap;
        if (old != &hdc->defaultBitmap)
            old->selectedInto = nullptr;
        hdc->bitmap = b;
        b->selectedInto = hdc;
        return old;
    }
    // The context keeps a bare pointer to a brush or font, with no mark on the object, so select
    // the old one back before deleting it.
    if (auto* br = dynamic_cast<plat::GdiBrush*>(h)) {
        plat::GdiBrush* old = hdc->brush;
        hdc->brush = br;
        return old;
    }
    if (auto* f = dynamic_cast<plat::GdiFont*>(h)) {
        // A context with no font set reports the stock font, so the caller gets a handle it can
        // select back.
        plat::GdiFont* old = hdc->font != nullptr ? hdc->font : plat::StockFont();
        hdc->font = f;
        return old;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ ho) {
    if (ho == nullptr)
        return FALSE;
    if (auto* b = dynamic_cast<plat::GdiBitmap*>(ho)) {
        if (b->selectedInto != nullptr)
            return FALSE;  // still selected: the caller must select it out first
        // The wrapper goes before the object, so a later object at the same address cannot be
        // matched with the old wrapper.
        plat::ForgetObjectWrapper(ho);
        delete b;
        return TRUE;
    }
    if (auto* br = dynamic_cast<plat::GdiBrush*>(ho)) {
        // Reports success but frees nothing, so the shared handle stays usable.
        if (br->stock)
            return TRUE;
        plat::ForgetObjectWrapper(ho);
        delete br;
        return TRUE;
    }
    if (auto* f = dynamic_cast<plat::GdiFont*>(ho)) {
        if (f->stock)
            return TRUE;
        plat::ForgetObjectWrapper(ho);
        delete f;
        return TRUE;
    }
    return FALSE;
}

// A null buffer asks for the size needed. A buffer that is too small, a brush or a null handle
// gives 0 and nothing is written.
int GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
    if (auto* b = dynamic_cast<plat::GdiBitmap*>(h)) {
        if (pv == nullptr)
            return static_cast<int>(sizeof(BITMAP));
        if (c < static_cast<int>(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
        bm.bmPlanes = 1;
        // Describes rows of the declared depth, not the stored one: width 5 gives 16 bytes at 24
        // bits and 10 at 16 bits. bmBits stays null, so pixels are not reachable this way.
        bm.bmWidthBytes = b->bitsPixel == 24 ? (b->width * 3 + 1) & ~1 : b->width * 2;
        std::memcpy(pv, &bm, sizeof bm);
        return static_cast<int>(sizeof(BITMAP));
    }
    if (auto* f = dynamic_cast<plat::GdiFont*>(h)) {
        if (pv == nullptr)
            return static_cast<int>(sizeof(LOGFONTW));
        if (c < static_cast<int>(sizeof(LOGFONTW)))
            return 0;
        // Fonts are described in the wide form even when made by CreateFontIndirectA, so the
        // buffer must hold a LOGFONTW.
        std::memcpy(pv, &f->logFont, sizeof(LOGFONTW));
        return static_cast<int>(sizeof(LOGFONTW));
    }
    return 0;
}
