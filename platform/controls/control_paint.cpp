/*
 * Gives the controls their shared painting tools: finding a font, asking the parent for a
 * background, measuring text and drawing edges and glyphs. Nothing is kept between calls; each one
 * works on the device context it is given, or on a temporary one for measuring. Edges, arrows and
 * ticks are all built from filled rectangles, most of them through FillColour, so they need no
 * pens and leave the context's selected objects alone.
 */
#include "platform/controls/control_paint.h"

#include <algorithm>
#include <string>

namespace plat {

// Walks from the control up through its parents and takes the first font that has a real handle; a
// CFont without one is passed over. The handle is borrowed from that CFont or from the system, so
// callers must not delete it.
HFONT ControlFont(CWnd* control) {
    for (CWnd* w = control; w != nullptr; w = w->GetParent()) {
        if (CFont* font = w->GetFont(); font != nullptr && font->GetSafeHandle() != nullptr) {
            return static_cast<HFONT>(*font);
        }
    }
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// SendMessage returns only after the parent has answered, so whatever the parent set on dc is in
// place for the caller's drawing. The control's handle goes along so that the parent can tell its
// children apart. The brush is not the caller's to delete.
HBRUSH AskControlColour(CWnd* control, HDC dc, UINT message) {
    CWnd* parent = control->GetParent();
    if (parent == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<HBRUSH>(parent->SendMessage(
        message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control->GetSafeHwnd())));
}

// The parent is asked even if the fallback ends up being used, so text colour or background mode
// it set on dc still count for the text drawn next.
void FillControlBackground(CWnd* control, HDC dc, const RECT& rect, UINT message,
                           COLORREF fallback) {
    HBRUSH brush = AskControlColour(control, dc, message);
    if (brush != nullptr) {
        ::FillRect(dc, &rect, brush);
    } else {
        FillColour(dc, rect, fallback);
    }
}

namespace {

// A memory context to measure in; fonts measure the same in any context.
class MeasureContext {
public:
    explicit MeasureContext(HFONT font) : m_dc(::CreateCompatibleDC(nullptr)) {
        if (m_dc != nullptr && font != nullptr) {
            m_previous = ::SelectObject(m_dc, font);
        }
    }
    // The old font goes back before the context is deleted, so the caller's font is not left
    // selected in it and can be deleted later by its owner.
    ~MeasureContext() {
        if (m_dc != nullptr) {
            if (m_previous != nullptr) {
                ::SelectObject(m_dc, m_previous);
            }
            ::DeleteDC(m_dc);
        }
    }
    // A copy would delete the same context a second time.
    MeasureContext(const MeasureContext&) = delete;
    MeasureContext& operator=(const MeasureContext&) = delete;
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

// A width of 0 means an empty text or a failed measurement; callers cannot tell the two apart.
int TextWidth(HFONT font, std::wstring_view text) {
    if (text.empty()) {
        return 0;
    }
    MeasureContext context(font);
    SIZE size{0, 0};
    const std::wstring copy(text);
    if (context.dc() == nullptr || !::GetTextExtentPoint32W(context.dc(), copy.c_str(),
                                                            static_cast<int>(copy.size()), &size)) {
        return 0;
    }
    return size.cx;
}

// The height is that of the font, not of the two letters measured. It is 0 when measuring fails,
// so a caller that divides by it needs a lower limit.
int FontLineHeight(HFONT font) {
    MeasureContext context(font);
    SIZE size{0, 0};
    if (context.dc() == nullptr || !::GetTextExtentPoint32W(context.dc(), L"Xg", 2, &size)) {
        return 0;
    }
    return size.cy;
}

// Makes and deletes a brush on each call, as an undeleted one would leak a GDI object at every
// paint. The right and bottom edges of rect are not filled.
void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

// The bottom and right strips are drawn last and so own the corners they share with the others: in
// a 10 by 10 rectangle at 0,0 the pixels (9,0) and (0,9) get bottomRight. An empty rectangle is
// skipped, since its strips would land outside it.
void DrawEdgePair(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (r.right <= r.left || r.bottom <= r.top) {
        return;
    }
    FillColour(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
    FillColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    FillColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// Stacks one-pixel rows whose width changes by two. In a box 16 wide half is 4, so an arrow
// pointing down has rows of 8, 6, 4 and 2 pixels, and one pointing up has them in reverse. Very
// narrow boxes still get one row.
void DrawArrowGlyph(HDC dc, const RECT& box, bool pointsUp) {
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    const int half = std::max(w / 4, 1);
    const int cx = box.left + w / 2;
    const int top = box.top + (h - half) / 2;
    for (int row = 0; row < half; ++row) {
        const int spread = pointsUp ? row + 1 : half - row;
        FillColour(dc, RECT{cx - spread, top + row, cx + spread, top + row + 1}, kControlFrame);
    }
}

void DrawTickGlyph(HDC dc, const RECT& box, COLORREF colour) {
    static constexpr const char* kTick[] = {
        "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
    };
    // In a box 13 wide the margin is (13 - 7) / 2 = 3 pixels on the left.
    const int left = box.left + (box.right - box.left - 7) / 2;
    const int top = box.top + (box.bottom - box.top - 7) / 2;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (kTick[y][x] == 'X') {
                FillColour(dc, RECT{left + x, top + y, left + x + 1, top + y + 1}, colour);
            }
        }
    }
}

// The second ring lies one pixel further in. In a rectangle two pixels wide or high it is empty,
// and DrawEdgePair leaves it out.
void DrawRaisedEdge(HDC dc, const RECT& r) {
    DrawEdgePair(dc, r, kControlFace, kEdgeDarkShadow);
    DrawEdgePair(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kEdgeHighlight,
                 kEdgeShadow);
}

void DrawSunkenEdge(HDC dc, const RECT& r) {
    DrawEdgePair(dc, r, kEdgeShadow, kEdgeHighlight);
    DrawEdgePair(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kEdgeDarkShadow,
                 kControlFace);
}

// The pushed look draws only the outer ring, so the second pixel keeps whatever the caller painted
// there.
void DrawButtonEdge(HDC dc, const RECT& r, bool pushed) {
    if (pushed) {
        DrawFrame(dc, r, kEdgeShadow);
    } else {
        DrawRaisedEdge(dc, r);
    }
}

// One brush serves all four strips, where FillColour would make four. The strips overlap at the
// corners, which does not show in a single colour.
void DrawFrame(HDC dc, const RECT& r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) {
        return;
    }
    HBRUSH brush = ::CreateSolidBrush(colour);
    const RECT edges[] = {
        {r.left, r.top, r.right, r.top + 1},
        {r.left, r.bottom - 1, r.right, r.bottom},
        {r.left, r.top, r.left + 1, r.bottom},
        {r.right - 1, r.top, r.right, r.bottom},
    };
    for (const RECT& edge : edges) {
        ::FillRect(dc, &edge, brush);
    }
    ::DeleteObject(brush);
}

}  // namespace plat
