// Device contexts and drawing objects over the screen surface and bitmaps.
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/code_page.h"
#include "platform/text/text_render.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

// Implements device contexts, bitmaps, brushes and fonts over 16-bit pixels, with class wrappers
// around their handles. Drawing calls go through Draw, which turns the context into a DrawTarget
// of pixels, origin and clip: the selected bitmap for a memory context, the shared screen under
// screenLock for a window context. What a call touches on the screen becomes damage, and the loop
// is woken once the lock is released. A bitmap has to be selected out, or its context freed,
// before DeleteObject will take it. Wrappers are dropped before the object or context behind them
// is freed.
struct GdiBitmap : HBITMAP__ {
    int width = 0;
    int height = 0;
    // The depth that GetObjectW reports. The pixels are stored as 16-bit values either way, so a
    // bitmap made from 24-bit rows says 24 here.
    int bitsPixel = 16;
    // Rows run from top to bottom without padding, so pixel (x, y) is at y * width + x.
    std::vector<std::uint16_t> pixels;
    // The context that holds this bitmap, or null. DeleteObject refuses the bitmap while this is
    // set, and SelectObject refuses to put it into a second context.
    HDC selectedInto = nullptr;
};

struct GdiBrush : HBRUSH__ {
    // FillRect reports success for a hollow brush without touching a pixel.
    bool hollow = false;
    COLORREF color = 0;
    // Marks a shared brush that callers do not own: DeleteObject answers TRUE and leaves it in
    // place.
    bool stock = false;
};

struct GdiFont : HFONT__ {
    // When this is empty, DcFont uses the stock font instead.
    std::shared_ptr<Font> font;
    // The request exactly as the caller gave it, so that GetObjectW can return it. The stock font
    // leaves it zeroed.
    LOGFONTW logFont{};
    bool stock = false;
};

namespace {

// The table is filled on the first call, under call_once because several threads may arrive
// together. The last two entries are both black and differ in the hollow flag. An index outside 0
// to 5 gives null.
GdiBrush* StockBrush(int index) {
    static GdiBrush brushes[6];
    static std::once_flag once;
    std::call_once(once, [] {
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
    // Made once and kept for the life of the process, so its pixel size is fixed by the DPI at
    // first use. At 96 DPI, 8 points become (768 + 36) / 72 = 11 pixels.
    static GdiFont* font = [] {
        auto* f = new GdiFont();
        f->stock = true;
        // The shell's own text: 8 points.
        f->font = CreateFontByName(L"Tahoma", MulDiv(8, ScreenDpi(), 72), FW_NORMAL, false);
        return f;
    }();
    return font;
}

}  // namespace

}  // namespace plat

// One struct serves both kinds of context. A window context stores just the handle and finds its
// pixels again on each drawing call; a memory context draws into its bitmap.
struct HDC__ {
    enum class Kind { Window, Memory };
    Kind kind = Kind::Memory;
    HWND hwnd = nullptr;
    bool paint = false;
    plat::Region paintClip;  // screen coordinates, for a paint context
    // A 1 by 1 bitmap that gives a memory context valid pixels before the caller selects one, and
    // that SelectObject then returns as the old bitmap.
    plat::GdiBitmap defaultBitmap;
    plat::GdiBitmap* bitmap = nullptr;
    plat::GdiBrush* brush = nullptr;
    // Null stands for the stock font. DcFont and SelectObject both resolve it that way.
    plat::GdiFont* font = nullptr;
    int bkMode = OPAQUE;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
};

namespace plat {

namespace {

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
    // The writers index px straight from these rectangles, so they must stay inside width by
    // height.
    Region clip;
    bool screen = false;
};

// The origin stays at 0, 0, since the coordinates of a memory context are already pixel
// coordinates, and the clip is the whole bitmap.
void MemoryTarget(DeviceContext* dc, DrawTarget& t) {
    GdiBitmap* b = dc->bitmap;
    t.px = b->pixels.data();
    t.width = b->width;
    t.height = b->height;
    t.stride = b->width;
    t.clip = {IntRect{0, 0, b->width, b->height}};
}

// Under the screen lock.
bool WindowTargetLocked(DeviceContext* dc, DrawTarget& t) {
    // Looked up afresh on each call, because the window may have gone since the context was made.
    WindowRecord* w = LookupLocked(dc->hwnd);
    if (w == nullptr)
        return false;
    const Region& visible = VisibleRegionLocked(w);
    if (visible.empty())
        return false;
    Screen& s = TheWindowSystem().screen;
    IntRect c = ClientRectScreen(w);
    t.px = s.pixels.data();
    t.width = s.width;
    t.height = s.height;
    t.stride = s.width;
    t.ox = c.left;
    t.oy = c.top;
    t.screen = true;
    // The paint region was fixed by BeginPaint, but visibility is that of this moment, so the clip
    // is the overlap of each pair of rectangles. If the paint region spans x 0 to 100 and the
    // visible part now starts at 40, drawing is limited to 40 to 100.
    if (dc->paint) {
        t.clip.clear();
        for (const IntRect& p : dc->paintClip)
            for (const IntRect& v : visible) {
                IntRect x = Intersect(p, v);
                if (!x.Empty())
                    t.clip.push_back(x);
            }
    } else {
        t.clip = visible;
    }
    // An empty clip counts as no target at all, which makes Draw return FALSE.
    return !t.clip.empty();
}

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
        // The touched rectangle is ignored here, since a bitmap has no damage to report.
        draw(t);
        return TRUE;
    }
    bool drawn = false;
    {
        // This is a plain std::mutex, so draw runs with it held and must not take it again, for
        // example by calling another drawing function on a window context.
        std::lock_guard<std::mutex> hold(TheWindowSystem().screenLock);
        if (WindowTargetLocked(dc, t)) {
            IntRect touched = draw(t);
            if (!touched.Empty()) {
                // Damage is added per clip rectangle, so areas of the window that were covered are
                // not reported as changed.
                for (const IntRect& c : t.clip)
                    AddDamageLocked(Intersect(c, touched));
            }
            drawn = true;
        }
    }
    // Waking the loop comes after the lock's scope has ended, so a woken thread does not have to
    // wait for this one to let go of the screen.
    if (drawn)
        WakeLoop();
    return drawn ? TRUE : FALSE;
}

// Expects r in pixel coordinates, with the target's origin already added by the caller. Parts
// outside the clip are dropped.
void FillPixels(DrawTarget& t, const IntRect& r, std::uint16_t value) {
    for (const IntRect& c : t.clip) {
        IntRect x = Intersect(c, r);
        for (int y = x.top; y < x.bottom; ++y) {
            std::uint16_t* row = t.px + static_cast<size_t>(y) * t.stride;
            std::fill(row + x.left, row + x.right, value);
        }
    }
}

// Each thread has its own map, so no lock is needed. CDC::FromHandle adds entries, and
// ForgetDcWrapper removes them on the thread that frees the context.
std::map<HDC, std::unique_ptr<CDC>>& DcWrappers() {
    thread_local std::map<HDC, std::unique_ptr<CDC>> m;
    return m;
}

// The wrappers handed out for handles the caller does not own. They never
// own their handle: whoever made the object deletes it, and a wrapper still
// here when the process ends lets go of its handle instead of deleting it.
struct ObjectWrapperMap : std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> {
    ~ObjectWrapperMap() {
        for (auto& [handle, wrapper] : *this)
            wrapper->Detach();
    }
};

// Guards ObjectWrappers, which all threads share. It is not recursive, so WrapperFor and
// ForgetObjectWrapper must not be called with it held.
std::mutex g_wrapperLock;
ObjectWrapperMap& ObjectWrappers() {
    static ObjectWrapperMap m;
    return m;
}

void ForgetDcWrapper(HDC hdc) {
    auto& m = DcWrappers();
    auto it = m.find(hdc);
    if (it != m.end()) {
        // The wrapper gives up its handle first, so destroying it in the erase cannot act on the
        // context that FreeDc is about to delete.
        it->second->Detach();
        m.erase(it);
    }
}

void ForgetObjectWrapper(HGDIOBJ h) {
    std::lock_guard<std::mutex> hold(g_wrapperLock);
    auto& m = ObjectWrappers();
    auto it = m.find(h);
    if (it != m.end()) {
        it->second->Detach();
        m.erase(it);
    }
}

CGdiObject* WrapperFor(HGDIOBJ h);

// The cast is unchecked, so T has to match the kind of object behind h. The typed
// CDC::SelectObject overloads keep to this because the object that comes back is of the kind just
// selected.
template <typename T>
T* WrapperAs(HGDIOBJ h) {
    return static_cast<T*>(WrapperFor(h));
}

// Sets up what the other functions rely on: bitmap is never null, even for a window context, and a
// brush is always selected. The font is left null, meaning the stock font.
DeviceContext* NewDc(DeviceContext::Kind kind) {
    DeviceContext* dc = new DeviceContext();
    dc->kind = kind;
    dc->defaultBitmap.width = 1;
    dc->defaultBitmap.height = 1;
    dc->defaultBitmap.pixels.assign(1, 0);
    dc->bitmap = &dc->defaultBitmap;
    // The context's own bitmap is never free to delete: it goes with the
    // context.
    dc->defaultBitmap.selectedInto = dc;
    dc->brush = StockBrush(WHITE_BRUSH);
    return dc;
}

// A bitmap still selected is released, so that it can be deleted or selected elsewhere later. The
// wrappers go before the memory, because both maps are keyed by address and a later object may be
// given the same one.
void FreeDc(DeviceContext* dc) {
    if (dc->bitmap != nullptr && dc->bitmap != &dc->defaultBitmap)
        dc->bitmap->selectedInto = nullptr;
    ForgetDcWrapper(dc);
    // A caller that selected its own bitmap in was handed a wrapper of the
    // context's bitmap, which goes now.
    ForgetObjectWrapper(&dc->defaultBitmap);
    delete dc;
}

// The reference points into the font object, so that font must stay alive while the result is in
// use.
const Font& DcFont(DeviceContext* dc) {
    GdiFont* f = dc->font != nullptr && dc->font->font ? dc->font : StockFont();
    return *f->font;
}

}  // namespace

// The desktop is fixed at 96. Otherwise the DPI follows the shorter screen side, with 240 pixels
// as the base: 480 gives 192, 320 gives 128, and anything below 240 is held at 96.
int ScreenDpi() {
    WindowSystem& ws = TheWindowSystem();
    if (ws.desktop)
        return 96;
    EnsureScreen();
    const int shorter = std::min(ws.screen.width, ws.screen.height);
    return std::max(96, 96 * shorter / 240);
}

HBITMAP CreateBitmapFromBgr(int width, int height, const std::uint8_t* rows, int stride,
                            bool topDown) {
    if (width <= 0 || height <= 0 || rows == nullptr)
        return nullptr;
    auto* b = new GdiBitmap();
    b->width = width;
    b->height = height;
    // Records the depth of the source rows, not of the stored pixels.
    b->bitsPixel = 24;
    b->pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Bottom-up input is flipped while copying: with height 3, destination row 0 reads source
        // row 2. The cast to ptrdiff_t keeps the offset from overflowing an int.
        const std::uint8_t* src =
            rows + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
        std::uint16_t* dst = b->pixels.data() + static_cast<size_t>(y) * width;
        // The source bytes come in the order blue, green, red, so the indexes run backwards into
        // RGB.
        for (int x = 0; x < width; ++x)
            dst[x] = ToRgb565(RGB(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
    }
    return b;
}

// Gives direct access to the stored 16-bit pixels, valid until the bitmap is deleted. On a null or
// foreign handle it returns null and leaves width and height unset.
std::uint16_t* BitmapPixels(HBITMAP bitmap, int* width, int* height) {
    auto* b = dynamic_cast<GdiBitmap*>(static_cast<HGDIOBJ>(bitmap));
    if (b == nullptr)
        return nullptr;
    if (width != nullptr)
        *width = b->width;
    if (height != nullptr)
        *height = b->height;
    return b->pixels.data();
}

namespace {
// One wrapper per handle, of the class that fits the object.
CGdiObject* WrapperFor(HGDIOBJ h) {
    if (h == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_wrapperLock);
    auto& m = ObjectWrappers();
    auto it = m.find(h);
    // The dynamic type of the object picks the wrapper class, which is what makes the static cast
    // in WrapperAs work. The lookup and the insertion share one lock, so two threads cannot make
    // two wrappers for one handle.
    if (it == m.end()) {
        std::unique_ptr<CGdiObject> w;
        if (dynamic_cast<GdiBitmap*>(h) != nullptr)
            w = std::make_unique<CBitmap>();
        else if (dynamic_cast<GdiBrush*>(h) != nullptr)
            w = std::make_unique<CBrush>();
        else if (dynamic_cast<GdiFont*>(h) != nullptr)
            w = std::make_unique<CFont>();
        else
            w = std::make_unique<CGdiObject>();
        w->Attach(h);
        it = m.emplace(h, std::move(w)).first;
    }
    return it->second.get();
}
}  // namespace

CFont* TemporaryFont(HFONT font) {
    return WrapperAs<CFont>(font);
}
CGdiObject* TemporaryObject(HGDIOBJ object) {
    return WrapperAs<CGdiObject>(object);
}

// For the paint handling of the window system.
HDC CreatePaintDc(HWND hwnd, const Region& clipScreen) {
    DeviceContext* dc = NewDc(DeviceContext::Kind::Window);
    dc->hwnd = hwnd;
    // This flag makes ReleaseDC refuse the context, so EndPaint is the call that frees it.
    dc->paint = true;
    dc->paintClip = clipScreen;
    return dc;
}

}  // namespace plat

using plat::DeviceContext;
using plat::DrawTarget;
using plat::IntRect;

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
        default:
            return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int nIndex) {
    static std::mutex lock;
    static std::map<std::pair<int, COLORREF>, std::unique_ptr<plat::GdiBrush>> brushes;
    const COLORREF c = GetSysColor(nIndex);
    std::lock_guard<std::mutex> hold(lock);
    // The key includes the colour, so if the desktop setting changes, a new brush is made and
    // pointers handed out earlier keep their colour. The map owns the brushes, hence the stock
    // flag.
    std::unique_ptr<plat::GdiBrush>& b = brushes[{nIndex, c}];
    if (!b) {
        b = std::make_unique<plat::GdiBrush>();
        b->stock = true;
        b->color = c;
    }
    return b.get();
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (lpPaint == nullptr)
        return nullptr;
    *lpPaint = PAINTSTRUCT{};
    plat::WindowRecord* w = plat::Lookup(hWnd);
    // On failure the structure stays zeroed, so a following EndPaint sees a null hdc and returns
    // FALSE.
    if (w == nullptr || !plat::OnUiThread())
        return nullptr;
    ++plat::TheWindowSystem().paintsBegun;
    plat::Region update;
    // Swapping empties the window's own region before any painting, so whatever is invalidated
    // from here on collects for the next paint.
    update.swap(w->update);
    const bool erase = w->erase;
    w->erase = false;
    const IntRect c = plat::ClientRectScreen(w);
    plat::Region clip;
    // The update region is in client coordinates and the context wants screen ones. With the
    // client area at (10, 30), an update from (0, 0) to (50, 20) becomes (10, 30) to (60, 50).
    // rcPaint below keeps the client coordinates.
    for (const IntRect& r : update)
        clip.push_back(plat::Offset(r, c.left, c.top));
    HDC dc = plat::CreatePaintDc(hWnd, clip);
    lpPaint->hdc = dc;
    const IntRect b = plat::RegionBounds(update);
    lpPaint->rcPaint = RECT{b.left, b.top, b.right, b.bottom};
    // The border is the window's own non-client part.
    if (plat::BorderWidth(w) != 0) {
        std::lock_guard<std::mutex> hold(plat::TheWindowSystem().screenLock);
        // Taking the client area out of the window's visible region leaves the visible frame,
        // which is filled with pixel value 0. This writes to the screen directly, because the
        // context's clip covers the client area alone.
        plat::Region frame = plat::WindowVisibleRegionLocked(w);
        plat::SubtractRect(frame, c);
        plat::Screen& s = plat::TheWindowSystem().screen;
        for (const IntRect& r : frame) {
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint16_t* row = s.pixels.data() + static_cast<size_t>(y) * s.width;
                std::fill(row + r.left, row + r.right, std::uint16_t{0});
            }
            plat::AddDamageLocked(r);
        }
    }
    // Has to come after the block above has released screenLock: the handler draws through the
    // same context, and Draw takes that lock. fErase ends up set when the handler returns 0,
    // meaning that it did not erase.
    if (erase)
        lpPaint->fErase = plat::Dispatch(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (lpPaint == nullptr || lpPaint->hdc == nullptr)
        return FALSE;
    plat::FreeDc(lpPaint->hdc);
    return TRUE;
}

// A null handle gives null here, not a context for the whole screen. The window must be shown
// along with its ancestors, but that is tested just once; each later drawing call works out
// visibility again.
HDC GetDC(HWND hWnd) {
    if (hWnd == nullptr)
        return nullptr;
    {
        std::lock_guard<std::mutex> hold(plat::TheWindowSystem().screenLock);
        plat::WindowRecord* w = plat::LookupLocked(hWnd);
        if (w == nullptr || !plat::ShownWithAncestors(w))
            return nullptr;
    }
    DeviceContext* dc = plat::NewDc(DeviceContext::Kind::Window);
    dc->hwnd = hWnd;
    return dc;
}

int ReleaseDC(HWND, HDC hDC) {
    // Takes contexts from GetDC alone. Memory contexts go to DeleteDC and paint contexts to
    // EndPaint.
    if (hDC == nullptr || hDC->kind != DeviceContext::Kind::Window || hDC->paint)
        return 0;
    plat::FreeDc(hDC);
    return 1;
}

// The reference context is ignored, because all surfaces share one 16-bit format. The result draws
// into its 1 by 1 bitmap until another is selected.
HDC CreateCompatibleDC(HDC) {
    return plat::NewDc(DeviceContext::Kind::Memory);
}

BOOL DeleteDC(HDC hdc) {
    if (hdc == nullptr || hdc->kind != DeviceContext::Kind::Memory)
        return FALSE;
    plat::FreeDc(hdc);
    return TRUE;
}

int GetDeviceCaps(HDC, int nIndex) {
    switch (nIndex) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return plat::ScreenDpi();
        case HORZRES:
            plat::EnsureScreen();
            return plat::TheWindowSystem().screen.width;
        case VERTRES:
            plat::EnsureScreen();
            return plat::TheWindowSystem().screen.height;
        case BITSPIXEL:
            return 16;
        default:
            return 0;
    }
}

HWND WindowFromDC(HDC hdc) {
    return hdc != nullptr ? hdc->hwnd : nullptr;
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    // The size limit keeps the row arithmetic below well within an int.
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || nWidth > 16384 || nHeight > 16384)
        return nullptr;
    if (nBitCount == 24) {
        // Rows of 24-bit values, each padded to a 16-bit boundary.
        if (lpBits == nullptr)
            return nullptr;
        // Rounds the row up to an even number of bytes: width 3 needs 9 and takes 10, width 2
        // needs 6 and takes 6.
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
    // Zero filled, so without lpBits the bitmap starts out black. With lpBits one copy is enough,
    // since 16-bit rows need no padding to reach a 16-bit boundary.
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
    f->logFont = *lf;
    // The sign is dropped, so -12 and 12 ask for the same pixel height. Zero means a default of 10
    // points, which is 13 pixels at 96 DPI.
    int height = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
    if (height == 0)
        height = MulDiv(10, plat::ScreenDpi(), 72);
    // The name may fill the array with no terminator, so the length is bounded by LF_FACESIZE.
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
    // Cut to one less than the array, so that the zero already in the last element still ends the
    // name.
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

// Puts h into the slot for its kind and returns what was there, so that the caller can select it
// back. Null means that nothing changed. Bitmaps go into memory contexts only, since a window
// context draws on the screen.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    if (hdc == nullptr || h == nullptr)
        return nullptr;
    if (auto* b = dynamic_cast<plat::GdiBitmap*>(h)) {
        if (hdc->kind != DeviceContext::Kind::Memory)
            return nullptr;
        if (b->selectedInto != nullptr && b->selectedInto != hdc)
            return nullptr;  // a bitmap lives in one context at a time
        plat::GdiBitmap* old = hdc->bitmap;
        // The old bitmap is released before the new one is marked. This order also holds when the
        // same bitmap is selected twice: its mark is cleared and then set again.
        if (old != &hdc->defaultBitmap)
            old->selectedInto = nullptr;
        hdc->bitmap = b;
        b->selectedInto = hdc;
        return old;
    }
    if (auto* br = dynamic_cast<plat::GdiBrush*>(h)) {
        plat::GdiBrush* old = hdc->brush;
        hdc->brush = br;
        return old;
    }
    if (auto* f = dynamic_cast<plat::GdiFont*>(h)) {
        // A context with no font yet reports the stock font, so the caller gets a handle it can
        // select back.
        plat::GdiFont* old = hdc->font != nullptr ? hdc->font : plat::StockFont();
        hdc->font = f;
        return old;
    }
    return nullptr;
}

// Frees an object and its wrapper. The wrapper goes first, because the map is keyed by address: a
// new object at the same address would otherwise find a stale wrapper, perhaps of the wrong class.
BOOL DeleteObject(HGDIOBJ ho) {
    if (ho == nullptr)
        return FALSE;
    if (auto* b = dynamic_cast<plat::GdiBitmap*>(ho)) {
        if (b->selectedInto != nullptr)
            return FALSE;  // still selected: the caller must select it out first
        plat::ForgetObjectWrapper(ho);
        delete b;
        return TRUE;
    }
    if (auto* br = dynamic_cast<plat::GdiBrush*>(ho)) {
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

// A null pv asks for the size needed. A buffer smaller than the structure gets nothing written and
// 0 returned, not a partial copy.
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
        // Uses the row layout that CreateBitmap accepts, so 24-bit rows are rounded up to an even
        // byte count even though the stored pixels take two bytes each.
        bm.bmWidthBytes = b->bitsPixel == 24 ? (b->width * 3 + 1) & ~1 : b->width * 2;
        std::memcpy(pv, &bm, sizeof bm);
        return static_cast<int>(sizeof(BITMAP));
    }
    if (auto* f = dynamic_cast<plat::GdiFont*>(h)) {
        if (pv == nullptr)
            return static_cast<int>(sizeof(LOGFONTW));
        if (c < static_cast<int>(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(pv, &f->logFont, sizeof(LOGFONTW));
        return static_cast<int>(sizeof(LOGFONTW));
    }
    return 0;
}

namespace {

// BlitSource pixels for a blit: a memory context's bitmap or, under the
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
    // Positions below are counted from the edge of this rectangle, not from the clip, so a picture
    // split over several clip rectangles still joins without a seam.
    const IntRect dest{xd + t.ox, yd + t.oy, xd + t.ox + wd, yd + t.oy + hd};
    IntRect touched;
    std::vector<int> xmap;
    for (const IntRect& c : t.clip) {
        const IntRect x = plat::Intersect(c, dest);
        if (x.Empty())
            continue;
        xmap.resize(static_cast<size_t>(x.Width()));
        for (int px = x.left; px < x.right; ++px) {
            // Stretching 2 pixels to 4 gives source pixels 0, 0, 1, 1; shrinking 4 to 2 gives 1
            // and 3. The columns are worked out once per clip rectangle and reused for each row.
            const long long d = px - dest.left;
            const long long sx = xs + ((2 * d + 1) * wsz) / (2LL * wd) + s.ox;
            // A column outside the source is marked -1, and the destination pixel there keeps its
            // old value. Rows outside the source are skipped in the same way.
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
    // SRCCOPY is the one operation supported, and negative sizes, which would mirror the picture,
    // are refused along with empty ones.
    if (hdcDest == nullptr || hdcSrc == nullptr || rop != SRCCOPY || wDest <= 0 || hDest <= 0 ||
        wSrc <= 0 || hSrc <= 0)
        return FALSE;
    if (hdcSrc->kind == DeviceContext::Kind::Window) {
        // From the screen: copy the window's pixels first (under the lock),
        // then blit from the copy.
        std::vector<std::uint16_t> copy;
        int w = 0, h = 0;
        {
            // The lock covers the copy alone and is released before the nested call, because a
            // window destination takes the same lock in Draw.
            std::lock_guard<std::mutex> hold(plat::TheWindowSystem().screenLock);
            DrawTarget st;
            if (!plat::WindowTargetLocked(hdcSrc, st))
                return FALSE;
            plat::Screen& scr = plat::TheWindowSystem().screen;
            copy = scr.pixels;
            w = scr.width;
            h = scr.height;
            // The copy holds the whole screen, so the source position moves from client to screen
            // coordinates.
            xSrc += st.ox;
            ySrc += st.oy;
        }
        HBITMAP tmp = CreateBitmap(w, h, 1, 16, copy.data());
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, tmp);
        BOOL r = StretchBlt(hdcDest, xDest, yDest, wDest, hDest, mem, xSrc, ySrc, wSrc, hSrc, rop);
        // The order matters: DeleteObject refuses a bitmap that is still selected, so the copy is
        // selected out before it is deleted.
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
    // Both sides of the blit are now pixel buffers, and the lambda reads the source through s. The
    // origin in s stays at 0, since memory coordinates need no shift.
    return plat::Draw(hdcDest, [&](DrawTarget& t) {
        return StretchInto(t, xDest, yDest, wDest, hDest, s, xSrc, ySrc, wSrc, hSrc);
    });
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // With equal sizes the stretch formula gives (2d + 1) * n / (2n) = d, so this is a plain copy,
    // pixel for pixel.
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
    // The result says that the arguments were valid. It is 1 as well when the window is hidden and
    // nothing was drawn.
    return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    plat::Draw(hdc, [&](DrawTarget& t) {
        IntRect r{x + t.ox, y + t.oy, x + t.ox + 1, y + t.oy + 1};
        plat::FillPixels(t, r, plat::ToRgb565(color));
        return r;
    });
    // Returns the colour that was asked for, even if the pixel was clipped or stored with less
    // precision.
    return color;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    // This value stays in place if there is no target or the point lies outside the clip.
    COLORREF out = 0xFFFFFFFFu;  // CLR_INVALID
    plat::Draw(hdc, [&](DrawTarget& t) {
        const int px = x + t.ox, py = y + t.oy;
        for (const IntRect& c : t.clip) {
            if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
                const std::uint16_t v = t.px[static_cast<size_t>(py) * t.stride + px];
                const int r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                // The upper bits are repeated in the lower ones so that full intensity survives: a
                // 5-bit 31 becomes 248 | 7 = 255, where a bare shift would stop at 248.
                out = RGB(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
            }
        }
        // Nothing was changed, so an empty rectangle is reported and no damage is added.
        return IntRect{};
    });
    return out;
}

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
    // A negative count means that the text ends at its terminator. Otherwise the count is used as
    // it stands and the text needs no terminator.
    const std::wstring_view s(text, cchText < 0 ? std::wcslen(text) : static_cast<size_t>(cchText));
    const plat::Font& font = plat::DcFont(hdc);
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
        if (opaque) {
            IntRect m = r;
            // Measures on a copy, so that r keeps the caller's rectangle for the clipping and the
            // drawing that follow.
            plat::DrawTextLayout(plat::PixelTarget{}, {}, font, s, m, format | DT_CALCRECT, 0);
            if ((format & DT_NOCLIP) == 0)
                m = plat::Intersect(m, r);
            plat::FillPixels(t, m, bk);
        }
        plat::PixelTarget pt{t.px, t.width, t.height, t.stride};
        std::vector<IntRect> clip = t.clip;
        // Without DT_NOCLIP the glyphs are held to the caller's rectangle; with it they may run
        // past, up to the context's own clip.
        if ((format & DT_NOCLIP) == 0)
            clip = plat::IntersectRegion(clip, r);
        height = plat::DrawTextLayout(pt, clip, font, s, r, format, colour);
        // The bounds of the clip take in the background fill as well as the glyphs, so the damage
        // covers both.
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
    // An explicit count is in bytes, as the caller sees the text before conversion.
    const std::string a(text, cchText < 0 ? std::strlen(text) : static_cast<size_t>(cchText));
    const std::wstring w = plat::AnsiToWide(a);
    return DrawTextW(hdc, w.c_str(), static_cast<int>(w.size()), lprc, format);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
    if (hdc == nullptr || lpString == nullptr || psizl == nullptr)
        return FALSE;
    const plat::Font& font = plat::DcFont(hdc);
    psizl->cx = font.MeasureWidth(std::wstring_view(lpString, static_cast<size_t>(std::max(c, 0))));
    psizl->cy = font.LineHeight();
    return TRUE;
}

// Multiplies and divides with a 64-bit product; a zero denominator gives -1. A negative
// denominator has its sign moved to the product first, so the rounding deals with one sign: 7 * 1
// / 2 gives 4, and -7 * 1 / 2 gives -4.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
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

// The class library's drawing classes -----------------------------------

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr)
        return FALSE;
    // The handle is moved to a local and the member cleared before the call. If this object is
    // itself the wrapper kept in the map, ::DeleteObject destroys it on the way, so no member may
    // be used afterwards.
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return ::DeleteObject(h);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(::CreateSolidBrush(color));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont) {
    return Attach(::CreateFontIndirectW(lpLogFont));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) {
    return Attach(::CreateFontIndirectA(lpLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC*) {
    LOGFONTW lf{};
    // The size is in tenths of a point, hence 720 and not 72. At 96 DPI, 90 becomes 90 * 96 / 720
    // = 12, stored as -12.
    lf.lfHeight = -MulDiv(nPointSize, plat::ScreenDpi(), 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 characters, so the zeroed last element ends a long name.
    if (lpszFaceName != nullptr)
        wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
    const std::wstring w = plat::AnsiToWide(lpszFaceName != nullptr ? lpszFaceName : "");
    return CreatePointFont(nPointSize, w.c_str(), pDC);
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount,
                           const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

CDC::~CDC() = default;

// Returns this thread's one wrapper for the handle, making it on first use. The pointer stays good
// until FreeDc drops the wrapper, so callers must not delete it or keep it longer than the
// context.
CDC* CDC::FromHandle(HDC hDC) {
    if (hDC == nullptr)
        return nullptr;
    auto& m = plat::DcWrappers();
    auto it = m.find(hDC);
    if (it == m.end()) {
        auto w = std::make_unique<CDC>();
        w->Attach(hDC);
        it = m.emplace(hDC, std::move(w)).first;
    }
    return it->second.get();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr)
        return FALSE;
    // Detached first for the same reason as in CGdiObject::DeleteObject: freeing the context may
    // destroy this very wrapper, if it came from FromHandle.
    HDC h = Detach();
    return ::DeleteDC(h);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (pObject == nullptr)
        return nullptr;
    // The old object comes back as a wrapper owned by the map. A selection that failed gives a
    // null handle and so a null pointer.
    return plat::TemporaryObject(::SelectObject(m_hDC, pObject->m_hObject));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (pBrush == nullptr)
        return nullptr;
    return plat::WrapperAs<CBrush>(::SelectObject(m_hDC, pBrush->m_hObject));
}

CFont* CDC::SelectObject(CFont* pFont) {
    if (pFont == nullptr)
        return nullptr;
    return plat::WrapperAs<CFont>(::SelectObject(m_hDC, pFont->m_hObject));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    if (pBitmap == nullptr)
        return nullptr;
    return plat::WrapperAs<CBitmap>(::SelectObject(m_hDC, pBitmap->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    // An index that GetStockObject does not know gives null, which leaves the selection as it was.
    return plat::TemporaryObject(::SelectObject(m_hDC, GetStockObject(nIndex)));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF color) {
    // Uses a brush of its own that is never selected, so the context's brush and background colour
    // stay unchanged.
    HBRUSH b = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, lpRect, b);
    ::DeleteObject(b);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    // If BeginPaint fails, the handle is null and the destructor skips EndPaint.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    if (m_hDC != nullptr) {
        // Lets go of the handle before EndPaint frees the context; m_ps still carries the handle
        // that EndPaint needs.
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

// Also made on another thread (a drawing thread's context for its window).
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(plat::SafeWindowHandle(pWnd)) {
    // The handle is null when the window is not shown, and the destructor then has nothing to
    // release.
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    if (m_hDC != nullptr)
        ::ReleaseDC(m_hWnd, Detach());
}
