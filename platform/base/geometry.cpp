// The rectangle functions of the platform's programming interface.
#include "platform/base/geometry.h"

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (r == nullptr)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    CRect r;
    // The result is built in a local and copied out last, so out may point to the same rectangle
    // as a or b. When the two do not overlap, out receives all zeros.
    const bool any = r.IntersectRect(*a, *b);
    *out = r;
    return any;
}

// A null rectangle contains no point.
BOOL PtInRect(const RECT* r, POINT p) {
    return r != nullptr && CRect(*r).PtInRect(p);
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (r == nullptr)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// A null rectangle counts as empty, so callers need no check of their own.
BOOL IsRectEmpty(const RECT* r) {
    return r == nullptr || CRect(*r).IsRectEmpty();
}
