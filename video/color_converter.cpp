/*
 * Turns planar 4:2:0 pictures into bottom-up BGR rows, 5-6-5 values or both. Source rows are taken
 * in pairs that share one chroma row: a kernel does the leading columns and returns how many, and
 * ConvertColumns finishes the pair from that column through the tables. The Reference methods call
 * no kernel, and the plain names hand BestColorKernel() to the Using ones. InitTables must come
 * first, because the I420 conversions write nothing while m_pClip is null; after it, converting
 * only reads the object.
 */
#include "video/color_converter.h"

#include "video/color_kernel.h"

namespace {

// Clip indices run from -384 to 639: every sum of a luma product and the
// chroma products, shifted down, lies between -277 and 534.
constexpr int kClipLow = 384;

// Both sizes must be even because the loops take two rows and two columns per chroma sample. With
// an odd height the last pair would read a luma row past the plane and put its second output row
// before the buffer.
bool Convertible(int width, int height) {
    return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. B, G, R = 255, 128, 64 gives 0x4000 |
// 0x0400 | 0x001F = 0x441F.
WORD PackRgb565(const BYTE* bgr) {
    return static_cast<WORD>(((bgr[2] & 0xF8) << 8) | ((bgr[1] & 0xFC) << 3) | (bgr[0] >> 3));
}

}  // namespace

void CColorConverter::InitTables() {
    for (int i = 0; i < 256; ++i) {
        m_nVR[i] = (i - 128) * kVR;
        m_nUB[i] = (i - 128) * kUB;
        m_nUG[i] = (i - 128) * kUG;
        m_nVG[i] = (i - 128) * kVG;
        // Luma below 16 gives negative products, which the clip table later turns into 0 unless
        // chroma lifts them.
        m_nY[i] = (i - 16) * kY;
    }
    // Points into this object's own array so that negative sums can index it directly; a
    // member-wise copy would still point into the source object.
    m_pClip = m_clip + kClipLow;
    for (int i = -kClipLow; i < 1024 - kClipLow; ++i) {
        m_pClip[i] = static_cast<BYTE>(i < 0 ? 0 : (i > 255 ? 255 : i));
    }
}

// Starts at the column where the caller's fast loop stopped. x must be even, since x / 2 picks the
// chroma sample for columns x and x + 1; x equal to nWidth does nothing.
void CColorConverter::ConvertColumns(const BYTE* pY0, const BYTE* pY1, const BYTE* pU,
                                     const BYTE* pV, BYTE* pOut0, BYTE* pOut1, int x, int nWidth,
                                     WORD* pRgb0, WORD* pRgb1) const {
    const BYTE* clip = m_pClip;
    for (; x + 1 < nWidth; x += 2) {
        const int c = x / 2;
        const int32_t ub = m_nUB[pU[c]];
        const int32_t g = m_nVG[pV[c]] + m_nUG[pU[c]];
        const int32_t vr = m_nVR[pV[c]];
        const BYTE* rows[2] = {pY0, pY1};
        BYTE* outs[2] = {pOut0, pOut1};
        WORD* rgbs[2] = {pRgb0, pRgb1};
        for (int r = 0; r < 2; ++r) {
            for (int i = 0; i < 2; ++i) {
                const int32_t l = m_nY[rows[r][x + i]];
                BYTE pixel[3];
                // Without a BGR row the three bytes go to a scratch pixel, so the 5-6-5 packing
                // below still has clipped bytes to read.
                BYTE* o = outs[r] != nullptr ? outs[r] + (x + i) * 3 : pixel;
                // The shift rounds down, also for negative sums. Y = 235 with U = V = 128 gives
                // 219 x 76309 = 16711671, just under 255 x 65536, so the result is 254; Y = 0
                // gives -19, clipped to 0.
                o[0] = clip[(l + ub) >> 16];
                o[1] = clip[(l - g) >> 16];
                o[2] = clip[(l + vr) >> 16];
                if (rgbs[r] != nullptr) {
                    rgbs[r][x + i] = PackRgb565(o);
                }
            }
        }
    }
}

void CColorConverter::I420ToBGR24Reference(const BYTE* pY, const BYTE* pU, const BYTE* pV,
                                           BYTE* pOut, int nWidth, int nHeight) const {
    if (m_pClip == nullptr || !Convertible(nWidth, nHeight)) {
        return;
    }
    const BYTE* clip = m_pClip;
    const int chromaWidth = nWidth / 2;
    const size_t stride = static_cast<size_t>(nWidth) * 3;
    for (int y = 0; y < nHeight; y += 2) {
        const BYTE* y0 = pY + static_cast<size_t>(y) * nWidth;
        const BYTE* y1 = y0 + nWidth;
        const BYTE* u = pU + static_cast<size_t>(y / 2) * chromaWidth;
        const BYTE* v = pV + static_cast<size_t>(y / 2) * chromaWidth;
        // Source row y lands on output row H - 1 - y: the output is bottom-up.
        BYTE* o0 = pOut + static_cast<size_t>(nHeight - 1 - y) * stride;
        BYTE* o1 = o0 - stride;
        int x = 0;
        // Four pixels of each row per step; each chroma pair serves a 2 x 2 block.
        for (; x + 3 < nWidth; x += 4) {
            // Each half is one chroma sample and the two columns it covers.
            for (int half = 0; half < 2; ++half) {
                const int c = x / 2 + half;
                const int32_t ub = m_nUB[u[c]];
                const int32_t g = m_nVG[v[c]] + m_nUG[u[c]];
                const int32_t vr = m_nVR[v[c]];
                for (int i = 0; i < 2; ++i) {
                    const int col = x + half * 2 + i;
                    const int32_t l0 = m_nY[y0[col]];
                    const int32_t l1 = m_nY[y1[col]];
                    o0[col * 3 + 0] = clip[(l0 + ub) >> 16];
                    o0[col * 3 + 1] = clip[(l0 - g) >> 16];
                    o0[col * 3 + 2] = clip[(l0 + vr) >> 16];
                    o1[col * 3 + 0] = clip[(l1 + ub) >> 16];
                    o1[col * 3 + 1] = clip[(l1 - g) >> 16];
                    o1[col * 3 + 2] = clip[(l1 + vr) >> 16];
                }
            }
        }
        // An even width leaves 0 or 2 columns here: for width 6 the loop stops at x = 4 and this
        // does columns 4 and 5.
        ConvertColumns(y0, y1, u, v, o0, o1, x, nWidth);
    }
}

void CColorConverter::BGR24ToRGB565Reference(const BYTE* pIn, WORD* pOut, int nWidth,
                                             int nHeight) const {
    if (nWidth <= 0 || nHeight <= 0) {
        return;
    }
    const size_t count = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    for (size_t i = 0; i < count; ++i) {
        pOut[i] = PackRgb565(pIn + i * 3);
    }
}

void CColorConverter::I420ToBGR24Using(const ColorKernel& kernel, const BYTE* pY, const BYTE* pU,
                                       const BYTE* pV, BYTE* pOut, int nWidth, int nHeight) const {
    if (m_pClip == nullptr || !Convertible(nWidth, nHeight)) {
        return;
    }
    const int chromaWidth = nWidth / 2;
    const size_t stride = static_cast<size_t>(nWidth) * 3;
    for (int y = 0; y < nHeight; y += 2) {
        const BYTE* y0 = pY + static_cast<size_t>(y) * nWidth;
        const BYTE* y1 = y0 + nWidth;
        const BYTE* u = pU + static_cast<size_t>(y / 2) * chromaWidth;
        const BYTE* v = pV + static_cast<size_t>(y / 2) * chromaWidth;
        BYTE* o0 = pOut + static_cast<size_t>(nHeight - 1 - y) * stride;
        BYTE* o1 = o0 - stride;
        // A kernel does whole steps only, so with 32-pixel steps a width of 50 returns 32 and the
        // tables do the last 18 columns. A null entry leaves the whole pair to the tables.
        const int done = kernel.i420RowPair ? kernel.i420RowPair(y0, y1, u, v, o0, o1, nWidth) : 0;
        ConvertColumns(y0, y1, u, v, o0, o1, done, nWidth);
    }
}

void CColorConverter::BGR24ToRGB565Using(const ColorKernel& kernel, const BYTE* pIn, WORD* pOut,
                                         int nWidth, int nHeight) const {
    // Packing uses no tables, so this works before InitTables and for odd sizes.
    if (nWidth <= 0 || nHeight <= 0) {
        return;
    }
    const long long count = static_cast<long long>(nWidth) * nHeight;
    long long done = 0;
    // Kernels count in int; a picture beyond that goes in slices.
    constexpr long long kSlice = 1LL << 28;
    while (kernel.bgr24ToRgb565 && done < count) {
        const int n = static_cast<int>(count - done < kSlice ? count - done : kSlice);
        const int did = kernel.bgr24ToRgb565(pIn + done * 3, pOut + done, n);
        done += did;
        // A short return means less than one step is left. Without the break, a kernel returning 0
        // for that rest would loop forever. For 100 pixels in steps of 32 it returns 96, and the
        // loop below packs the last 4.
        if (did < n) {
            break;
        }
    }
    for (long long i = done; i < count; ++i) {
        pOut[i] = PackRgb565(pIn + i * 3);
    }
}

void CColorConverter::I420ToBGR24AndRGB565Using(const ColorKernel& kernel, const BYTE* pY,
                                                int nYStride, const BYTE* pU, int nUStride,
                                                const BYTE* pV, int nVStride, BYTE* pBgr,
                                                WORD* pRgb565, int nWidth, int nHeight,
                                                Rows rgbRows) const {
    if (m_pClip == nullptr || !Convertible(nWidth, nHeight)) {
        return;
    }
    const size_t stride = static_cast<size_t>(nWidth) * 3;
    const bool topDown = rgbRows == Rows::TopDown;
    for (int y = 0; y < nHeight; y += 2) {
        // The offset is computed signed, so a negative line stride walks up through memory.
        const BYTE* y0 = pY + static_cast<ptrdiff_t>(y) * nYStride;
        const BYTE* y1 = y0 + nYStride;
        const BYTE* u = pU + static_cast<ptrdiff_t>(y / 2) * nUStride;
        const BYTE* v = pV + static_cast<ptrdiff_t>(y / 2) * nVStride;
        // Bottom-up pictures hold source row y as their row H - 1 - y.
        const size_t row = static_cast<size_t>(nHeight - 1 - y);
        BYTE* o0 = pBgr != nullptr ? pBgr + row * stride : nullptr;
        BYTE* o1 = pBgr != nullptr ? o0 - stride : nullptr;
        WORD* r0 = pRgb565 + (topDown ? static_cast<size_t>(y) : row) * nWidth;
        // The second source row lies below the first in the picture, so its place depends on the
        // row order. For height 4 and y = 2, top-down writes rows 2 and 3, bottom-up rows 1 and 0.
        WORD* r1 = topDown ? r0 + nWidth : r0 - nWidth;
        const int done = kernel.i420BothRowPair
                             ? kernel.i420BothRowPair(y0, y1, u, v, o0, o1, r0, r1, nWidth)
                             : 0;
        ConvertColumns(y0, y1, u, v, o0, o1, done, nWidth, r0, r1);
    }
}

void CColorConverter::I420ToBGR24AndRGB565(const BYTE* pY, int nYStride, const BYTE* pU,
                                           int nUStride, const BYTE* pV, int nVStride, BYTE* pBgr,
                                           WORD* pRgb565, int nWidth, int nHeight,
                                           Rows rgbRows) const {
    I420ToBGR24AndRGB565Using(BestColorKernel(), pY, nYStride, pU, nUStride, pV, nVStride, pBgr,
                              pRgb565, nWidth, nHeight, rgbRows);
}

void CColorConverter::I420ToBGR24(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pOut,
                                  int nWidth, int nHeight) const {
    I420ToBGR24Using(BestColorKernel(), pY, pU, pV, pOut, nWidth, nHeight);
}

void CColorConverter::BGR24ToRGB565(const BYTE* pIn, WORD* pOut, int nWidth, int nHeight) const {
    BGR24ToRGB565Using(BestColorKernel(), pIn, pOut, nWidth, nHeight);
}
