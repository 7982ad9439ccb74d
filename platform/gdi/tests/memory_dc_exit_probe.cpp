// Draws through memory device contexts the way the programs' skin and
// picture code does and returns: the process must end cleanly, with no
// wrapper left behind that refers to a context's freed default bitmap.
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

int main() {
    std::vector<std::uint16_t> pixels(8 * 6, 0x07E0);
    CBitmap picture;
    if (!picture.CreateBitmap(8, 6, 1, 16, pixels.data()))
        return 2;
    CBitmap target;
    if (!target.CreateBitmap(4, 3, 1, 16, nullptr))
        return 2;
    // Twice, so that a second context may take the place of the first.
    for (int round = 0; round < 2; ++round) {
        CDC source;
        CDC dest;
        if (!source.CreateCompatibleDC(nullptr) || !dest.CreateCompatibleDC(nullptr))
            return 3;
        CBitmap* oldSource = source.SelectObject(&picture);
        CBitmap* oldDest = dest.SelectObject(&target);
        if (oldSource == nullptr || oldDest == nullptr)
            return 4;
        if (!dest.StretchBlt(0, 0, 4, 3, &source, 0, 0, 8, 6, SRCCOPY))
            return 5;
        source.SelectObject(oldSource);
        dest.SelectObject(oldDest);
        source.DeleteDC();
        dest.DeleteDC();
    }
    int w = 0, h = 0;
    const std::uint16_t* out = plat::BitmapPixels(target, &w, &h);
    return out != nullptr && w == 4 && h == 3 && out[0] == 0x07E0 ? 0 : 6;
}
