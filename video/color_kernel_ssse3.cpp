// SSSE3 kernels: 16 pixels of each of two rows per step.
#include "video/color_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "video/color_kernel_masks.h"

#define SSSE3_TARGET __attribute__((target("ssse3")))

namespace {

// The colour planes hold the even pixels in bytes 0-7 and the odd ones in
// 8-15 (see ConvertRow); packing takes them from there.
constexpr ShuffleMask EvenOddPackMask(int chunk, int channel) {
    ShuffleMask m{};
    for (int i = 0; i < 16; ++i) {
        const int k = 16 * chunk + i;
        const int pixel = k / 3;
        m.bytes[i] = static_cast<int8_t>(k % 3 == channel ? pixel / 2 + (pixel % 2) * 8 : 0x80);
    }
    return m;
}

// [chunk][channel], channel 0 = B, 1 = G, 2 = R.
inline constexpr ShuffleMask kEvenOddPackMasks[3][3] = {
    {EvenOddPackMask(0, 0), EvenOddPackMask(0, 1), EvenOddPackMask(0, 2)},
    {EvenOddPackMask(1, 0), EvenOddPackMask(1, 1), EvenOddPackMask(1, 2)},
    {EvenOddPackMask(2, 0), EvenOddPackMask(2, 1), EvenOddPackMask(2, 2)},
};

struct ChromaTerms {
    __m128i hi;   // high halves
    __m128i thr;  // low halves XOR 0x7FFF (see Channel)
};

SSSE3_TARGET inline __m128i Mask(const ShuffleMask& m) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes));
}

// One colour channel of a vector of pixels: base = y' + high(y' x 10773)
// and lowX = low(y' x 10773) XOR 0x8000 per pixel, and the halves of the
// pixel's chroma term. The low halves carry exactly when low > 0xFFFF - the
// chroma low half, unsigned; with both sides' top bit turned, the signed
// compare says so, as 0 or -1.
SSSE3_TARGET inline __m128i Channel(__m128i base, __m128i lowX, const ChromaTerms& c) {
    const __m128i carry = _mm_cmpgt_epi16(lowX, c.thr);
    return _mm_sub_epi16(_mm_add_epi16(base, c.hi), carry);
}

// Bytes of 16 pixels, the even pixels before the odd ones.
struct Pixels {
    __m128i b;
    __m128i g;
    __m128i r;
};

SSSE3_TARGET inline void StorePacked(BYTE* out, const Pixels& p) {
    for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i packed =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p.b, Mask(kEvenOddPackMasks[chunk][0])),
                                      _mm_shuffle_epi8(p.g, Mask(kEvenOddPackMasks[chunk][1]))),
                         _mm_shuffle_epi8(p.r, Mask(kEvenOddPackMasks[chunk][2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), packed);
    }
}

// The two bytes of the 5-6-5 values of byte planes, built bytewise: the
// word shifts move bits across byte borders, and the masks drop those.
struct Rgb565Bytes {
    __m128i high;
    __m128i low;
};

SSSE3_TARGET inline Rgb565Bytes ToRgb565(__m128i b, __m128i g, __m128i r) {
    return {
        _mm_or_si128(_mm_and_si128(r, _mm_set1_epi8(static_cast<char>(0xF8))),
                     _mm_and_si128(_mm_srli_epi16(g, 5), _mm_set1_epi8(0x07))),
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(g, 3), _mm_set1_epi8(static_cast<char>(0xE0))),
                     _mm_and_si128(_mm_srli_epi16(b, 3), _mm_set1_epi8(0x1F)))};
}

// The 5-6-5 values of the pixels of ConvertRow, in pixel order.
SSSE3_TARGET inline void StoreRgb565(WORD* out, const Pixels& p) {
    const auto [high, low] = ToRgb565(p.b, p.g, p.r);
    const __m128i even = _mm_unpacklo_epi8(low, high);
    const __m128i odd = _mm_unpackhi_epi8(low, high);
    __m128i* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(even, odd));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(even, odd));
}

// The luma words of one row split into even and odd pixels: the two pixels
// of a pair share a chroma sample, so the chroma words (samples 0-7) serve
// both halves word for word without being doubled.
SSSE3_TARGET inline Pixels ConvertRow(const BYTE* pY, const ChromaTerms& b, const ChromaTerms& g,
                                      const ChromaTerms& r) {
    const __m128i byteMask = _mm_set1_epi16(0x00FF);
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i yFrac = _mm_set1_epi16(kYFrac);
    const __m128i topBit = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pY));
    const __m128i y0 = _mm_sub_epi16(_mm_and_si128(bytes, byteMask), sixteen);
    const __m128i y1 = _mm_sub_epi16(_mm_srli_epi16(bytes, 8), sixteen);
    const __m128i low0 = _mm_xor_si128(_mm_mullo_epi16(y0, yFrac), topBit);
    const __m128i low1 = _mm_xor_si128(_mm_mullo_epi16(y1, yFrac), topBit);
    const __m128i base0 = _mm_add_epi16(y0, _mm_mulhi_epi16(y0, yFrac));
    const __m128i base1 = _mm_add_epi16(y1, _mm_mulhi_epi16(y1, yFrac));
    // Saturating to bytes is the clip table: every value lies in -277..534.
    return {_mm_packus_epi16(Channel(base0, low0, b), Channel(base1, low1, b)),
            _mm_packus_epi16(Channel(base0, low0, g), Channel(base1, low1, g)),
            _mm_packus_epi16(Channel(base0, low0, r), Channel(base1, low1, r))};
}

struct Chroma {
    ChromaTerms b;
    ChromaTerms g;
    ChromaTerms r;
};

// The chroma terms of 8 samples, serving 16 pixels of each of two rows.
SSSE3_TARGET inline Chroma ChromaOf(const BYTE* pU, const BYTE* pV) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i flip = _mm_set1_epi16(0x7FFF);
    const __m128i ubFrac = _mm_set1_epi16(kUBFrac);
    const __m128i vrFrac = _mm_set1_epi16(kVRFrac);
    const __m128i gPair =
        _mm_set1_epi32((static_cast<int32_t>(kUGNeg) << 16) | static_cast<uint16_t>(kVGFrac));
    const __m128i u = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pU)), zero), bias);
    const __m128i v = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pV)), zero), bias);
    const __m128i u2 = _mm_add_epi16(u, u);
    const __m128i v2 = _mm_add_epi16(v, v);
    const ChromaTerms cb = {_mm_add_epi16(u2, _mm_mulhi_epi16(u, ubFrac)),
                            _mm_xor_si128(_mm_mullo_epi16(u, ubFrac), flip)};
    const ChromaTerms cr = {_mm_add_epi16(v2, _mm_mulhi_epi16(v, vrFrac)),
                            _mm_xor_si128(_mm_mullo_epi16(v, vrFrac), flip)};
    // The green sum needs 32 bits: one multiply-add per (v', u') pair.
    const __m128i g0 = _mm_madd_epi16(_mm_unpacklo_epi16(v, u), gPair);
    const __m128i g1 = _mm_madd_epi16(_mm_unpackhi_epi16(v, u), gPair);
    const __m128i gHi = _mm_packs_epi32(_mm_srai_epi32(g0, 16), _mm_srai_epi32(g1, 16));
    const __m128i gLo = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(g0, 16), 16),
                                        _mm_srai_epi32(_mm_slli_epi32(g1, 16), 16));
    const ChromaTerms cg = {_mm_sub_epi16(gHi, v), _mm_xor_si128(gLo, flip)};
    return {cb, cg, cr};
}

// kBgr: the BGR rows are wanted too, not only the 5-6-5 rows.
template <bool kBgr>
SSSE3_TARGET int BothRowPair(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                             BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0, WORD* pRgb1, int nWidth) {
    int x = 0;
    for (; x + 16 <= nWidth; x += 16) {
        const Chroma c = ChromaOf(pU + x / 2, pV + x / 2);
        const Pixels p0 = ConvertRow(pY0 + x, c.b, c.g, c.r);
        const Pixels p1 = ConvertRow(pY1 + x, c.b, c.g, c.r);
        if constexpr (kBgr) {
            StorePacked(pBgr0 + x * 3, p0);
            StorePacked(pBgr1 + x * 3, p1);
        }
        StoreRgb565(pRgb0 + x, p0);
        StoreRgb565(pRgb1 + x, p1);
    }
    return x;
}

}  // namespace

SSSE3_TARGET int I420RowPairSsse3(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                                  BYTE* pOut0, BYTE* pOut1, int nWidth) {
    int x = 0;
    for (; x + 16 <= nWidth; x += 16) {
        const Chroma c = ChromaOf(pU + x / 2, pV + x / 2);
        StorePacked(pOut0 + x * 3, ConvertRow(pY0 + x, c.b, c.g, c.r));
        StorePacked(pOut1 + x * 3, ConvertRow(pY1 + x, c.b, c.g, c.r));
    }
    return x;
}

SSSE3_TARGET int I420BothRowPairSsse3(const BYTE* pY0, const BYTE* pY1, const BYTE* pU,
                                      const BYTE* pV, BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0,
                                      WORD* pRgb1, int nWidth) {
    return pBgr0 != nullptr
               ? BothRowPair<true>(pY0, pY1, pU, pV, pBgr0, pBgr1, pRgb0, pRgb1, nWidth)
               : BothRowPair<false>(pY0, pY1, pU, pV, pBgr0, pBgr1, pRgb0, pRgb1, nWidth);
}

SSSE3_TARGET int Bgr24ToRgb565Ssse3(const BYTE* pIn, WORD* pOut, int nCount) {
    int i = 0;
    for (; i + 16 <= nCount; i += 16) {
        const BYTE* p = pIn + static_cast<size_t>(i) * 3;
        __m128i in[3];
        for (int s = 0; s < 3; ++s) {
            in[s] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * s));
        }
        __m128i plane[3];
        for (int c = 0; c < 3; ++c) {
            plane[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], Mask(kUnpackMasks[0][c])),
                                                 _mm_shuffle_epi8(in[1], Mask(kUnpackMasks[1][c]))),
                                    _mm_shuffle_epi8(in[2], Mask(kUnpackMasks[2][c])));
        }
        const auto [high, low] = ToRgb565(plane[0], plane[1], plane[2]);
        __m128i* o = reinterpret_cast<__m128i*>(pOut + i);
        _mm_storeu_si128(o, _mm_unpacklo_epi8(low, high));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi8(low, high));
    }
    return i;
}

#endif
