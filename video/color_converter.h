// Colour conversion of decoded pictures, in 16.16 fixed point through tables.
//
// I420ToBGR24 turns a packed planar 4:2:0 picture (BT.601, limited range)
// into 24-bit B, G, R pixels with the rows bottom-up, the layout of a 24-bit
// BMP file; BGR24ToRGB565 turns those into 16-bit 5-6-5 values, row order
// kept. The table versions (...Reference) define every result bit for bit;
// the plain names run the fastest kernel the processor offers, which gives
// the same bytes. I420ToBGR24 is defined for even W and H of at least 2: a W
// or H of 0 or below, an odd one, or tables not yet built write nothing.
// BGR24ToRGB565 takes any W and H above 0.
//
// I420ToBGR24AndRGB565 makes both pictures in one pass, straight from the
// decoder's planes: the decode thread's turn reads the decoded planes by
// reference, makes the 24-bit picture only when a snapshot is due (only a
// snapshot reads it) and the 5-6-5 picture, top row first for drawing, in
// every turn. The packed copy, the 24-bit picture's second reading and, most
// turns, its writing are saved.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

struct ColorKernel;

class CColorConverter {
public:
    // Row order of the one-pass conversion's 5-6-5 picture: bottom-up like
    // BGR24ToRGB565's, or top row first, as drawing wants it.
    enum class Rows { BottomUp, TopDown };

    CColorConverter() = default;  // builds nothing: InitTables does
    CColorConverter(const CColorConverter&) = delete;
    CColorConverter& operator=(const CColorConverter&) = delete;

    // Builds the clip table and the five product tables; idempotent.
    void InitTables();

    void I420ToBGR24(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pOut, int nWidth,
                     int nHeight) const;
    void BGR24ToRGB565(const BYTE* pIn, WORD* pOut, int nWidth, int nHeight) const;

    // Both pictures at once from planes with line strides (the packed
    // layout is nYStride = W, nUStride = nVStride = W / 2): into pBgr exactly
    // the bytes of I420ToBGR24, into pRgb565 exactly the values that
    // BGR24ToRGB565 makes of them (W x H, rows bottom-up, or turned top-down
    // with Rows::TopDown). pBgr null: the 5-6-5 picture alone. The outputs
    // must not overlap each other or the planes. Sizes as for I420ToBGR24:
    // nothing is written for others.
    void I420ToBGR24AndRGB565(const BYTE* pY, int nYStride, const BYTE* pU, int nUStride,
                              const BYTE* pV, int nVStride, BYTE* pBgr, WORD* pRgb565, int nWidth,
                              int nHeight, Rows rgbRows = Rows::BottomUp) const;

    void I420ToBGR24Reference(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pOut,
                              int nWidth, int nHeight) const;
    void BGR24ToRGB565Reference(const BYTE* pIn, WORD* pOut, int nWidth, int nHeight) const;

    // The same conversions through one given kernel (tests, benchmarks).
    void I420ToBGR24Using(const ColorKernel& kernel, const BYTE* pY, const BYTE* pU, const BYTE* pV,
                          BYTE* pOut, int nWidth, int nHeight) const;
    void BGR24ToRGB565Using(const ColorKernel& kernel, const BYTE* pIn, WORD* pOut, int nWidth,
                            int nHeight) const;
    void I420ToBGR24AndRGB565Using(const ColorKernel& kernel, const BYTE* pY, int nYStride,
                                   const BYTE* pU, int nUStride, const BYTE* pV, int nVStride,
                                   BYTE* pBgr, WORD* pRgb565, int nWidth, int nHeight,
                                   Rows rgbRows = Rows::BottomUp) const;

    // 16.16 fixed-point multipliers: 1.596, 2.017, 0.392, 0.813, 1.164 x 65536.
    static constexpr int32_t kVR = 104597;
    static constexpr int32_t kUB = 132201;
    static constexpr int32_t kUG = 25675;
    static constexpr int32_t kVG = 53279;
    static constexpr int32_t kY = 76309;

private:
    // Converts columns [x, width) of two rows that share one chroma row, two
    // pixels at a time, through the tables; with 5-6-5 rows given, packs
    // each pixel into them too.
    void ConvertColumns(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                        BYTE* pOut0, BYTE* pOut1, int x, int nWidth, WORD* pRgb0 = nullptr,
                        WORD* pRgb1 = nullptr) const;

    BYTE* m_pClip = nullptr;  // valid from -384 to 639 once the tables exist
    BYTE m_clip[1024] = {};
    int32_t m_nVR[256] = {};
    int32_t m_nUB[256] = {};
    int32_t m_nUG[256] = {};
    int32_t m_nVG[256] = {};
    int32_t m_nY[256] = {};
};
