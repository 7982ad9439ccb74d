/*
 * Reorders 16-bit pixels on the CPU: one function mirrors the rows in place, the other writes a
 * turned copy into a second buffer. Both take rows without gaps, so an element's index is its row
 * times the width plus its column, and neither allocates memory.
 */
#include "video/picture_ops.h"

#include <algorithm>
#include <cstring>

void FlipRows(WORD* pValues, int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0) {
        return;
    }
    const size_t width = static_cast<size_t>(nWidth);
    // Swapping through a small buffer keeps each pass a plain memory copy.
    constexpr size_t kChunk = 512;
    WORD buffer[kChunk];
    for (int r = 0; r < nHeight / 2; ++r) {
        WORD* top = pValues + static_cast<size_t>(r) * width;
        WORD* bottom = pValues + static_cast<size_t>(nHeight - 1 - r) * width;
        for (size_t x = 0; x < width; x += kChunk) {
            // A row of 1300 values goes in pieces of 512, 512 and 276; the count is turned into
            // bytes for memcpy.
            const size_t n = std::min(kChunk, width - x) * sizeof(WORD);
            std::memcpy(buffer, top + x, n);
            std::memcpy(top + x, bottom + x, n);
            std::memcpy(bottom + x, buffer, n);
        }
    }
}

void RotateClockwise(const WORD* pSource, WORD* pTarget, int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0) {
        return;
    }
    const size_t width = static_cast<size_t>(nWidth);
    const size_t height = static_cast<size_t>(nHeight);
    // Tiles keep both the rows read and the columns written in the cache.
    constexpr size_t kTile = 32;
    for (size_t y0 = 0; y0 < height; y0 += kTile) {
        const size_t y1 = std::min(height, y0 + kTile);
        for (size_t x0 = 0; x0 < width; x0 += kTile) {
            const size_t x1 = std::min(width, x0 + kTile);
            for (size_t y = y0; y < y1; ++y) {
                const WORD* row = pSource + y * width;
                // Each source row fills one target column: with W = 3 and H = 2, row 0 goes to
                // elements 1, 3, 5 and row 1 to 0, 2, 4.
                WORD* column = pTarget + (height - 1 - y);
                for (size_t x = x0; x < x1; ++x) {
                    column[x * height] = row[x];
                }
            }
        }
    }
}
