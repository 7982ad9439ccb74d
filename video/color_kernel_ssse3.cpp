// SSSE3 kernels: 16 pixels of each of two rows per step.
#include "video/color_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "video/color_kernel_masks.h"

#define SSSE3_TARGET __attribute__((target("ssse3")))

namespace {

struct ChromaTerms {
    __m128i hi;  // high halves
    __m128i lo;  // low halves, less 1 where not 0 (see Channel)
};

SSSE3_TARGET inline __m128i Mask(const ShuffleMask& m) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes));
}

// One colour channel of a vector of pixels: base = y' + high(y' x 10773)
// and low = low(y' x 10773) per pixel, and the halves of the pixel's chroma
// term, the low one less 1 where it is not 0. The average of the low
// halves then has the carry of their sum in its top bit (low is never
// 0xFFFF for any luma byte, so a chroma low half of 0 carries nothing).
SSSE3_TARGET inline __m128i Channel(__m128i base, __m128i low, __m128i chromaHi, __m128i chromaLo) {
    const __m128i carry = _mm_srli_epi16(_mm_avg_epu16(low, chromaLo), 15);
    return _mm_add_epi16(_mm_add_epi16(base, chromaHi), carry);
}

// One channel's chroma halves doubled, one per pixel: pixels 0-7, 8-15.
struct PixelChroma {
    ChromaTerms first;
    ChromaTerms second;
};

SSSE3_TARGET inline PixelChroma Spread(ChromaTerms c) {
    return {{_mm_unpacklo_epi16(c.hi, c.hi), _mm_unpacklo_epi16(c.lo, c.lo)},
            {_mm_unpackhi_epi16(c.hi, c.hi), _mm_unpackhi_epi16(c.lo, c.lo)}};
}

SSSE3_TARGET inline void StorePacked(BYTE* out, __m128i b, __m128i g, __m128i r) {
    for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i packed =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, Mask(kPackMasks[chunk][0])),
                                      _mm_shuffle_epi8(g, Mask(kPackMasks[chunk][1]))),
                         _mm_shuffle_epi8(r, Mask(kPackMasks[chunk][2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), packed);
    }
}

SSSE3_TARGET inline void ConvertRow(const BYTE* pY, BYTE* out, const PixelChroma& b,
                                    const PixelChroma& g, const PixelChroma& r) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i yFrac = _mm_set1_epi16(kYFrac);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pY));
    __m128i channel[3][2];
    for (int half = 0; half < 2; ++half) {
        const __m128i y = _mm_sub_epi16(
            half == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero), sixteen);
        const __m128i low = _mm_mullo_epi16(y, yFrac);
        const __m128i base = _mm_add_epi16(y, _mm_mulhi_epi16(y, yFrac));
        const ChromaTerms& cb = half == 0 ? b.first : b.second;
        const ChromaTerms& cg = half == 0 ? g.first : g.second;
        const ChromaTerms& cr = half == 0 ? r.first : r.second;
        channel[0][half] = Channel(base, low, cb.hi, cb.lo);
        channel[1][half] = Channel(base, low, cg.hi, cg.lo);
        channel[2][half] = Channel(base, low, cr.hi, cr.lo);
    }
    // Saturating to bytes is the clip table: every value lies in -277..534.
    StorePacked(out, _mm_packus_epi16(channel[0][0], channel[0][1]),
                _mm_packus_epi16(channel[1][0], channel[1][1]),
                _mm_packus_epi16(channel[2][0], channel[2][1]));
}

}  // namespace

SSSE3_TARGET int I420RowPairSsse3(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                                  BYTE* pOut0, BYTE* pOut1, int nWidth) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i ubFrac = _mm_set1_epi16(kUBFrac);
    const __m128i vrFrac = _mm_set1_epi16(kVRFrac);
    const __m128i gPair =
        _mm_set1_epi32((static_cast<int32_t>(kUGNeg) << 16) | static_cast<uint16_t>(kVGFrac));
    int x = 0;
    for (; x + 16 <= nWidth; x += 16) {
        const int c = x / 2;
        const __m128i u = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pU + c)), zero),
            bias);
        const __m128i v = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pV + c)), zero),
            bias);
        const __m128i u2 = _mm_add_epi16(u, u);
        const __m128i v2 = _mm_add_epi16(v, v);
        const ChromaTerms cb = {_mm_add_epi16(u2, _mm_mulhi_epi16(u, ubFrac)),
                                _mm_subs_epu16(_mm_mullo_epi16(u, ubFrac), one)};
        const ChromaTerms cr = {_mm_add_epi16(v2, _mm_mulhi_epi16(v, vrFrac)),
                                _mm_subs_epu16(_mm_mullo_epi16(v, vrFrac), one)};
        // The green sum needs 32 bits: one multiply-add per (v', u') pair.
        const __m128i g0 = _mm_madd_epi16(_mm_unpacklo_epi16(v, u), gPair);
        const __m128i g1 = _mm_madd_epi16(_mm_unpackhi_epi16(v, u), gPair);
        const __m128i gHi = _mm_packs_epi32(_mm_srai_epi32(g0, 16), _mm_srai_epi32(g1, 16));
        const __m128i gLo = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(g0, 16), 16),
                                            _mm_srai_epi32(_mm_slli_epi32(g1, 16), 16));
        const ChromaTerms cg = {_mm_sub_epi16(gHi, v), _mm_subs_epu16(gLo, one)};

        const PixelChroma b = Spread(cb);
        const PixelChroma g = Spread(cg);
        const PixelChroma r = Spread(cr);
        ConvertRow(pY0 + x, pOut0 + x * 3, b, g, r);
        ConvertRow(pY1 + x, pOut1 + x * 3, b, g, r);
    }
    return x;
}

SSSE3_TARGET int Bgr24ToRgb565Ssse3(const BYTE* pIn, WORD* pOut, int nCount) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i redMask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i greenMask = _mm_set1_epi16(0x07E0);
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
        for (int half = 0; half < 2; ++half) {
            const __m128i b =
                half == 0 ? _mm_unpacklo_epi8(plane[0], zero) : _mm_unpackhi_epi8(plane[0], zero);
            const __m128i g =
                half == 0 ? _mm_unpacklo_epi8(plane[1], zero) : _mm_unpackhi_epi8(plane[1], zero);
            const __m128i r =
                half == 0 ? _mm_unpacklo_epi8(zero, plane[2]) : _mm_unpackhi_epi8(zero, plane[2]);
            const __m128i value =
                _mm_or_si128(_mm_or_si128(_mm_and_si128(r, redMask),
                                          _mm_and_si128(_mm_slli_epi16(g, 3), greenMask)),
                             _mm_srli_epi16(b, 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i + 8 * half), value);
        }
    }
    return i;
}

#endif
