// A vertical scroll bar drawn by the control that shows it (the list view):
// its geometry, what lies under a point, and its look. The control keeps
// the input: a press on an arrow moves by one item, a press on the track
// by a page, and the thumb is dragged.
//
// The bar shows a range of total items of which page fit at once, the
// first shown being pos (0 to total - page).
#pragma once

#include "platform/gdi/gdi.h"

namespace plat {

class VerticalScrollBar {
public:
    enum class Part { None, UpArrow, PageUp, Thumb, PageDown, DownArrow };

    // The bar's width at the desktop's 96 dots per inch.
    static constexpr int kWidth = 16;

    // Where the bar lies in its control's client area.
    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& Rect() const { return m_rect; }
    // pos is clamped into 0 ... total - page.
    void SetRange(int total, int page, int pos);

    int Total() const { return m_total; }
    int Page() const { return m_page; }
    int Position() const { return m_pos; }
    int MaxPosition() const;
    // True when there is more than a page to show.
    bool Needed() const { return m_total > m_page; }

    Part HitTest(POINT p) const;
    RECT ThumbRect() const;
    // The first item shown when the thumb's top is dragged to thumbTop.
    int PositionForThumbTop(int thumbTop) const;

    // pressed: the part held down, drawn pushed in.
    void Paint(HDC dc, Part pressed) const;

private:
    int ArrowHeight() const;
    int TrackTop() const { return m_rect.top + ArrowHeight(); }
    int TrackBottom() const { return m_rect.bottom - ArrowHeight(); }
    int ThumbLength() const;

    RECT m_rect{};
    int m_total = 0;
    int m_page = 1;
    int m_pos = 0;
};

}  // namespace plat
