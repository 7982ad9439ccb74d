// Device contexts: a window's (painting, or any time from any thread) and
// memory contexts over a bitmap, and what one drawing call draws into.
#include <algorithm>

#include "platform/gdi/detail/gdi_records.h"
#include "platform/window/wnd.h"

namespace plat {

// The origin stays at the zeros of a new DrawTarget and the clip is the whole bitmap, so context
// coordinates are pixel coordinates.
void MemoryTarget(DeviceContext* dc, DrawTarget& t) {
    GdiBitmap* b = dc->bitmap;
    // A borrowed bitmap is copied here first, so a draw never writes into its maker's memory.
    t.px = b->OwnPixels();
    t.width = b->width;
    t.height = b->height;
    t.stride = b->width;
    t.clip = {IntRect{0, 0, b->width, b->height}};
}

// Under the screen lock.
bool WindowTargetLocked(DeviceContext* dc, DrawTarget& t) {
    // The handle is looked up on each draw, so a context that outlives its window draws nothing.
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
    // Client coordinates become screen pixels by adding this origin: with the client area at (10,
    // 50), point (3, 4) is pixel (13, 54).
    t.ox = c.left;
    t.oy = c.top;
    t.screen = true;
    // A paint context may touch only what is both in its update and visible now, so each update
    // rectangle is cut with each visible one. Other window contexts get the whole visible region.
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
    return !t.clip.empty();
}

// The rectangle may reach beyond the target; cutting it with each clip rectangle keeps the writes
// inside. Right and bottom are exclusive.
void FillPixels(DrawTarget& t, const IntRect& r, std::uint16_t value) {
    for (const IntRect& c : t.clip) {
        IntRect x = Intersect(c, r);
        for (int y = x.top; y < x.bottom; ++y) {
            std::uint16_t* row = t.px + static_cast<size_t>(y) * t.stride;
            std::fill(row + x.left, row + x.right, value);
        }
    }
}

DeviceContext* NewDc(DeviceContext::Kind kind) {
    DeviceContext* dc = new DeviceContext();
    dc->kind = kind;
    // A one-pixel bitmap gives a memory context something to draw into until a caller selects its
    // own. The font stays null, which DcFont takes as the stock font.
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

void FreeDc(DeviceContext* dc) {
    // A bitmap the caller left selected outlives the context, so its link back is cleared before
    // the context it points to is deleted.
    if (dc->bitmap != nullptr && dc->bitmap != &dc->defaultBitmap)
        dc->bitmap->selectedInto = nullptr;
    ForgetDcWrapper(dc);
    // A caller that selected its own bitmap in was handed a wrapper of the
    // context's bitmap, which goes now.
    ForgetObjectWrapper(&dc->defaultBitmap);
    delete dc;
}

// Falls back to the stock font when none is selected or the selected record holds no font. The
// reference is valid only as long as that record keeps its font.
const Font& DcFont(DeviceContext* dc) {
    GdiFont* f = dc->font != nullptr && dc->font->font ? dc->font : StockFont();
    return *f->font;
}

int ScreenDpi() {
    WindowSystem& ws = TheWindowSystem();
    if (ws.desktop)
        return 96;
    EnsureScreen();
    // The shorter side makes the result independent of rotation. 240 pixels give 96 and 480 give
    // 192; 320 give 128, because the multiplication comes before the integer division. Below 240
    // the result is held at 96.
    const int shorter = std::min(ws.screen.width, ws.screen.height);
    return std::max(96, 96 * shorter / 240);
}

namespace {

// For the paint handling of the window system.
HDC CreatePaintDc(HWND hwnd, const Region& clipScreen) {
    DeviceContext* dc = NewDc(DeviceContext::Kind::Window);
    dc->hwnd = hwnd;
    // Marks the context as belonging to EndPaint; ReleaseDC refuses it.
    dc->paint = true;
    dc->paintClip = clipScreen;
    return dc;
}

}  // namespace

}  // namespace plat

using plat::DeviceContext;
using plat::DrawTarget;
using plat::IntRect;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (lpPaint == nullptr)
        return nullptr;
    *lpPaint = PAINTSTRUCT{};
    plat::WindowRecord* w = plat::Lookup(hWnd);
    // Painting is for the UI thread only. On this return the structure is already reset, so its
    // null hdc makes a later EndPaint return FALSE.
    if (w == nullptr || !plat::OnUiThread())
        return nullptr;
    ++plat::TheWindowSystem().paintsBegun;
    plat::Region update;
    // The swap empties the window's update before any handler runs, so an area invalidated during
    // painting counts as a new update and is not lost.
    update.swap(w->update);
    const bool erase = w->erase;
    w->erase = false;
    const IntRect c = plat::ClientRectScreen(w);
    plat::Region clip;
    // The update is in client coordinates while a paint context's clip is in screen coordinates.
    for (const IntRect& r : update)
        clip.push_back(plat::Offset(r, c.left, c.top));
    HDC dc = plat::CreatePaintDc(hWnd, clip);
    lpPaint->hdc = dc;
    // rcPaint is the one rectangle around the update, in client coordinates; drawing is still
    // clipped to the separate pieces.
    const IntRect b = plat::RegionBounds(update);
    lpPaint->rcPaint = RECT{b.left, b.top, b.right, b.bottom};
    // The border is the window's own non-client part.
    if (plat::BorderWidth(w) != 0) {
        // The lock ends with this block. It must be free before WM_ERASEBKGND is sent, because a
        // handler that draws takes the same non-recursive mutex in Draw.
        std::lock_guard<std::mutex> hold(plat::TheWindowSystem().screenLock);
        plat::Region frame = plat::WindowVisibleRegionLocked(w);
        // Taking the client area out of the visible window leaves just the border, which is
        // written straight to the screen since the context's clip does not reach it.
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
    // A handler that returns 0 has not erased the background, so fErase tells the caller to do it.
    if (erase)
        lpPaint->fErase = plat::Dispatch(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

// Only the context is left to free: BeginPaint has already taken the update region.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (lpPaint == nullptr || lpPaint->hdc == nullptr)
        return FALSE;
    plat::FreeDc(lpPaint->hdc);
    return TRUE;
}

// Gives null for a window that is hidden itself or through an ancestor. This is checked only now;
// each later draw works out the visible region again.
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
    // Only contexts from GetDC are freed here; those from BeginPaint go through EndPaint and
    // memory contexts through DeleteDC.
    if (hDC == nullptr || hDC->kind != DeviceContext::Kind::Window || hDC->paint)
        return 0;
    plat::FreeDc(hDC);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    return plat::NewDc(DeviceContext::Kind::Memory);
}

BOOL DeleteDC(HDC hdc) {
    if (hdc == nullptr || hdc->kind != DeviceContext::Kind::Memory)
        return FALSE;
    plat::FreeDc(hdc);
    return TRUE;
}

// The context is ignored, so a memory context reports the values of the screen too. Indexes not
// handled give 0.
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
    // A memory context has no window, so it gives null as well.
    return hdc != nullptr ? hdc->hwnd : nullptr;
}
