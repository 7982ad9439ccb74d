// Regions as lists of disjoint rectangles: what a window may draw into.
//
// Small and plain: a window's visible region is its client rectangle less
// the few rectangles of the windows over it, a handful of rectangles even for a
// dialog full of controls. O(n) per operation over the rectangles.
#pragma once

#include <vector>

namespace plat {

// A rectangle in pixels: left and top inside, right and bottom outside.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
};

using Region = std::vector<IntRect>;

IntRect Intersect(const IntRect& a, const IntRect& b);
// Union's bounding box; an empty side is left out.
IntRect Bounds(const IntRect& a, const IntRect& b);
// The region clipped to r.
Region IntersectRegion(const Region& region, const IntRect& r);
// The region less r.
void SubtractRect(Region& region, const IntRect& r);
// Adds r to the region, keeping the rectangles disjoint.
void AddRect(Region& region, const IntRect& r);
IntRect RegionBounds(const Region& region);
inline IntRect Offset(IntRect r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

}  // namespace plat
