/*
 * Checks the clockwise rotation, which writes to a second buffer, and the row flip, which works in
 * place. Source pictures are filled with values computed from each pixel's coordinates, so a
 * misplaced pixel can be told from its value. Larger sizes count wrong pixels and assert once,
 * which keeps a failure to one message per size.
 */
#include "video/picture_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Values = std::vector<WORD>;

// p(x, y) as a recognisable value.
WORD P(int x, int y) {
    // Column in the high byte, row in the low one: P(1, 2) is 258. Rows stay distinct below 256;
    // columns repeat every 256 because the result is cut to 16 bits.
    return static_cast<WORD>(x * 256 + y);
}

Values Picture(int w, int h) {
    Values v(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            v[static_cast<size_t>(y) * w + x] = P(x, y);
        }
    }
    return v;
}

TEST(PictureOpsTest, RotatesTwoByThree) {
    const Values source = Picture(2, 3);
    Values target(6, 0xFFFF);
    RotateClockwise(source.data(), target.data(), 2, 3);
    // The target is 3 wide and 2 high. Its first row is the source's left column read from the
    // bottom up.
    EXPECT_EQ(target, (Values{P(0, 2), P(0, 1), P(0, 0), P(1, 2), P(1, 1), P(1, 0)}));
}

TEST(PictureOpsTest, RotationPlacesEveryPixel) {
    for (auto [w, h] : {std::pair{1, 1}, {70, 45}, {176, 144}, {33, 200}}) {
        const Values source = Picture(w, h);
        // The extra element at the end is a guard: it must still be 0xFFFF after the rotation.
        Values target(source.size() + 1, 0xFFFF);
        RotateClockwise(source.data(), target.data(), w, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                wrong += target[static_cast<size_t>(x) * h + (h - 1 - y)] != P(x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
        EXPECT_EQ(target.back(), 0xFFFF);
    }
}

TEST(PictureOpsTest, FlipSwapsRowsAndKeepsAnOddMiddle) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {3, 3}, {5, 5}, {600, 7}, {1030, 4}}) {
        const Values source = Picture(w, h);
        Values flipped = source;
        FlipRows(flipped.data(), w, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                wrong += flipped[static_cast<size_t>(y) * w + x] != P(x, h - 1 - y);
            }
        }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
    }
}

TEST(PictureOpsTest, SizesOfZeroOrBelowDoNothing) {
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-2, 3}, {3, -2}}) {
        Values values = Picture(3, 3);
        const Values before = values;
        Values target(9, 0xFFFF);
        FlipRows(values.data(), w, h);
        RotateClockwise(values.data(), target.data(), w, h);
        EXPECT_EQ(values, before);
        EXPECT_EQ(target, Values(9, 0xFFFF));
    }
}

}  // namespace
