/*
 * Works out the geometry, hit testing and look of a vertical scroll bar that has no window of its
 * own. Everything is derived on demand from the rectangle and range last set, so both must be
 * current before a hit test or a paint. HitTest and Paint use the same track and thumb
 * calculations, which keeps what is pressed in step with what is seen.
 */
#include "platform/controls/scroll_bar.h"

#include <algorithm>

#include "platform/controls/control_paint.h"

namespace plat {

namespace {

// The track between the arrows: lighter than the arrows and the thumb.
constexpr COLORREF kTrack = RGB(0xEA, 0xE8, 0xE3);
constexpr int kMinimumThumb = 8;

void DrawButtonFace(HDC dc, const RECT& r, bool pressed) {
    FillColour(dc, r, kControlFace);
    DrawButtonEdge(dc, r, pressed);
}

}  // namespace

// Total and page are stored first because MaxPosition reads them. With total 100 and page 10, a
// pos of 95 becomes 90.
void VerticalScrollBar::SetRange(int total, int page, int pos) {
    m_total = std::max(total, 0);
    m_page = std::max(page, 1);
    m_pos = std::clamp(pos, 0, MaxPosition());
}

int VerticalScrollBar::MaxPosition() const {
    return std::max(m_total - m_page, 0);
}

int VerticalScrollBar::ArrowHeight() const {
    // Short bars share their height between the two arrows.
    return std::min(static_cast<int>(m_rect.right - m_rect.left),
                    static_cast<int>(m_rect.bottom - m_rect.top) / 2);
}

int VerticalScrollBar::ThumbLength() const {
    const int track = TrackBottom() - TrackTop();
    if (m_total <= 0) {
        return track;
    }
    // The product is taken in 64 bits so that long lists do not overflow. On a 200-pixel track, 10
    // of 100 items give 20; 10 of 1000 give 2, raised to 8. The outer limit keeps the thumb inside
    // a very short track.
    const long long length = static_cast<long long>(track) * m_page / m_total;
    return std::min(track, std::max(static_cast<int>(length), kMinimumThumb));
}

RECT VerticalScrollBar::ThumbRect() const {
    const int track = TrackBottom() - TrackTop();
    const int length = ThumbLength();
    const int room = track - length;
    const int maxPos = MaxPosition();
    // The thumb's top travels only over the track less its own length: with 180 pixels of room,
    // position 45 of 90 lies 90 pixels down.
    const int top =
        TrackTop() +
        (maxPos > 0 ? static_cast<int>(static_cast<long long>(room) * m_pos / maxPos) : 0);
    return RECT{m_rect.left, top, m_rect.right, top + length};
}

// The inverse of ThumbRect. With 180 pixels of room and a last position of 90, an offset of 91
// gives (8190 + 90) / 180 = 46.
int VerticalScrollBar::PositionForThumbTop(int thumbTop) const {
    const int room = TrackBottom() - TrackTop() - ThumbLength();
    // Also guards the division below, when the thumb fills the track.
    if (room <= 0) {
        return 0;
    }
    const int offset = std::clamp(thumbTop - TrackTop(), 0, room);
    // Rounded to the nearest item, so that the thumb lands where it was let go.
    const long long pos = (static_cast<long long>(offset) * MaxPosition() + room / 2) / room;
    return std::clamp(static_cast<int>(pos), 0, MaxPosition());
}

VerticalScrollBar::Part VerticalScrollBar::HitTest(POINT p) const {
    if (p.x < m_rect.left || p.x >= m_rect.right || p.y < m_rect.top || p.y >= m_rect.bottom) {
        return Part::None;
    }
    if (p.y < TrackTop()) {
        return Part::UpArrow;
    }
    if (p.y >= TrackBottom()) {
        return Part::DownArrow;
    }
    // With nothing to scroll the track is dead, though the arrows above still report hits.
    if (!Needed()) {
        return Part::None;
    }
    const RECT thumb = ThumbRect();
    if (p.y < thumb.top) {
        return Part::PageUp;
    }
    return p.y < thumb.bottom ? Part::Thumb : Part::PageDown;
}

void VerticalScrollBar::Paint(HDC dc, Part pressed) const {
    const int arrow = ArrowHeight();
    FillColour(dc, RECT{m_rect.left, TrackTop(), m_rect.right, TrackBottom()}, kTrack);
    const RECT up{m_rect.left, m_rect.top, m_rect.right, m_rect.top + arrow};
    const RECT down{m_rect.left, m_rect.bottom - arrow, m_rect.right, m_rect.bottom};
    DrawButtonFace(dc, up, pressed == Part::UpArrow);
    DrawButtonFace(dc, down, pressed == Part::DownArrow);
    DrawArrowGlyph(dc, up, true);
    DrawArrowGlyph(dc, down, false);
    if (pressed == Part::PageUp || pressed == Part::PageDown) {
        const RECT thumb = ThumbRect();
        const RECT held = pressed == Part::PageUp
                              ? RECT{m_rect.left, TrackTop(), m_rect.right, thumb.top}
                              : RECT{m_rect.left, thumb.bottom, m_rect.right, TrackBottom()};
        FillColour(dc, held, kEdgeShadow);
    }
    if (Needed()) {
        DrawButtonFace(dc, ThumbRect(), false);
    }
}

}  // namespace plat
