/*
 * Does set arithmetic on areas held as lists of rectangles. Intersect is the base: SubtractRect
 * uses it to find the hole to cut from each rectangle, and AddRect uses SubtractRect to trim a
 * newcomer before appending it. Empty rectangles are dropped along the way.
 */
#include "platform/base/region.h"

#include <algorithm>

namespace plat {

IntRect Intersect(const IntRect& a, const IntRect& b) {
    IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.Empty())
        return IntRect{};
    return r;
}

IntRect Bounds(const IntRect& a, const IntRect& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return IntRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

Region IntersectRegion(const Region& region, const IntRect& r) {
    Region out;
    for (const IntRect& part : region) {
        IntRect x = Intersect(part, r);
        if (!x.Empty())
            out.push_back(x);
    }
    return out;
}

// Taking {3, 3, 6, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and
// {6, 3, 10, 6}, which do not overlap.
void SubtractRect(Region& region, const IntRect& r) {
    if (r.Empty())
        return;
    Region out;
    out.reserve(region.size() + 4);
    for (const IntRect& p : region) {
        IntRect x = Intersect(p, r);
        if (x.Empty()) {
            out.push_back(p);
            continue;
        }
        // Up to four rectangles around the hole: the bands above and below at
        // full width, then left and right of it.
        if (p.top < x.top)
            out.push_back(IntRect{p.left, p.top, p.right, x.top});
        if (x.bottom < p.bottom)
            out.push_back(IntRect{p.left, x.bottom, p.right, p.bottom});
        if (p.left < x.left)
            out.push_back(IntRect{p.left, x.top, x.left, x.bottom});
        if (x.right < p.right)
            out.push_back(IntRect{x.right, x.top, p.right, x.bottom});
    }
    // The region stays unchanged until here, so the loop's iterators hold and r may refer to one
    // of its own elements.
    region.swap(out);
}

void AddRect(Region& region, const IntRect& r) {
    if (r.Empty())
        return;
    // Only the new rectangle is cut: with {0, 0, 10, 10} present, adding {5, 0, 15, 10} appends
    // just {10, 0, 15, 10}.
    Region add{r};
    for (const IntRect& p : region)
        SubtractRect(add, p);
    region.insert(region.end(), add.begin(), add.end());
}

IntRect RegionBounds(const Region& region) {
    // Starts empty, which Bounds ignores, so the origin is not drawn into the box.
    IntRect b;
    for (const IntRect& p : region)
        b = Bounds(b, p);
    return b;
}

}  // namespace plat
