// AVX2 kernels: 32 pixels of each of two rows per step. The arithmetic is
// that of the SSSE3 kernels (see color_kernel_masks.h); the 128-bit lanes
// hold pixels 0-15 and 16-31 of a step, so the in-lane shuffles of the
// SSSE3 kernels serve unchanged and only the loads and stores cross lanes.
#include "video/color_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "video/color_kernel_masks.h"

#define AVX2_TARGET __attribute__((target("avx2")))

namespace {

struct ChromaTerms {
    __m256i hi;  // high halves
    __m256i lo;  // low halves, less 1 where not 0 (see Channel)
};

AVX2_TARGET inline __m256i Mask(const ShuffleMask& m) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes)));
}

// One colour channel of a vector of pixels: base = y' + high(y' x 10773)
// and low = low(y' x 10773) per pixel, and the halves of the pixel's chroma
// term, the low one less 1 where it is not 0. The average of the low
// halves then has the carry of their sum in its top bit (low is never
// 0xFFFF for any luma byte, so a chroma low half of 0 carries nothing).
AVX2_TARGET inline __m256i Channel(__m256i base, __m256i low, __m256i chromaHi, __m256i chromaLo) {
    const __m256i carry = _mm256_srli_epi16(_mm256_avg_epu16(low, chromaLo), 15);
    return _mm256_add_epi16(_mm256_add_epi16(base, chromaHi), carry);
}

// Chroma terms of chroma samples 0-15 (natural order) doubled, one per
// pixel, in the order of the luma words: first = pixels 0-7 | 16-23,
// second = pixels 8-15 | 24-31.
struct PixelChroma {
    ChromaTerms first;
    ChromaTerms second;
};

AVX2_TARGET inline PixelChroma Spread(ChromaTerms c) {
    // The low four words of each lane (samples 0-3 | 8-11) serve the first
    // luma words, the high four (4-7 | 12-15) the second.
    return {{_mm256_unpacklo_epi16(c.hi, c.hi), _mm256_unpacklo_epi16(c.lo, c.lo)},
            {_mm256_unpackhi_epi16(c.hi, c.hi), _mm256_unpackhi_epi16(c.lo, c.lo)}};
}

// b, g, r: bytes of pixels 0-15 in the low lane and 16-31 in the high one.
AVX2_TARGET inline void StorePacked(BYTE* out, __m256i b, __m256i g, __m256i r) {
    __m256i chunk[3];
    for (int j = 0; j < 3; ++j) {
        chunk[j] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, Mask(kPackMasks[j][0])),
                                                   _mm256_shuffle_epi8(g, Mask(kPackMasks[j][1]))),
                                   _mm256_shuffle_epi8(r, Mask(kPackMasks[j][2])));
    }
    __m256i* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(chunk[0], chunk[1], 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(chunk[2], chunk[0], 0x30));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(chunk[1], chunk[2], 0x31));
}

AVX2_TARGET inline void ConvertRow(const BYTE* pY, BYTE* out, const PixelChroma& b,
                                   const PixelChroma& g, const PixelChroma& r) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sixteen = _mm256_set1_epi16(16);
    const __m256i yFrac = _mm256_set1_epi16(kYFrac);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pY));
    __m256i channel[3][2];
    for (int half = 0; half < 2; ++half) {
        const __m256i y = _mm256_sub_epi16(
            half == 0 ? _mm256_unpacklo_epi8(bytes, zero) : _mm256_unpackhi_epi8(bytes, zero),
            sixteen);
        const __m256i low = _mm256_mullo_epi16(y, yFrac);
        const __m256i base = _mm256_add_epi16(y, _mm256_mulhi_epi16(y, yFrac));
        const ChromaTerms& cb = half == 0 ? b.first : b.second;
        const ChromaTerms& cg = half == 0 ? g.first : g.second;
        const ChromaTerms& cr = half == 0 ? r.first : r.second;
        channel[0][half] = Channel(base, low, cb.hi, cb.lo);
        channel[1][half] = Channel(base, low, cg.hi, cg.lo);
        channel[2][half] = Channel(base, low, cr.hi, cr.lo);
    }
    // In-lane packing turns 0-7 | 16-23 and 8-15 | 24-31 into 0-15 | 16-31.
    StorePacked(out, _mm256_packus_epi16(channel[0][0], channel[0][1]),
                _mm256_packus_epi16(channel[1][0], channel[1][1]),
                _mm256_packus_epi16(channel[2][0], channel[2][1]));
}

}  // namespace

AVX2_TARGET int I420RowPairAvx2(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                                BYTE* pOut0, BYTE* pOut1, int nWidth) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i ubFrac = _mm256_set1_epi16(kUBFrac);
    const __m256i vrFrac = _mm256_set1_epi16(kVRFrac);
    const __m256i gPair =
        _mm256_set1_epi32((static_cast<int32_t>(kUGNeg) << 16) | static_cast<uint16_t>(kVGFrac));
    int x = 0;
    for (; x + 32 <= nWidth; x += 32) {
        const int c = x / 2;
        const __m256i u = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pU + c))), bias);
        const __m256i v = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pV + c))), bias);
        const __m256i u2 = _mm256_add_epi16(u, u);
        const __m256i v2 = _mm256_add_epi16(v, v);
        const ChromaTerms cb = {_mm256_add_epi16(u2, _mm256_mulhi_epi16(u, ubFrac)),
                                _mm256_subs_epu16(_mm256_mullo_epi16(u, ubFrac), one)};
        const ChromaTerms cr = {_mm256_add_epi16(v2, _mm256_mulhi_epi16(v, vrFrac)),
                                _mm256_subs_epu16(_mm256_mullo_epi16(v, vrFrac), one)};
        // In-lane unpacking and packing undo each other, so the green halves
        // come back in natural order.
        const __m256i g0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(v, u), gPair);
        const __m256i g1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(v, u), gPair);
        const __m256i gHi =
            _mm256_packs_epi32(_mm256_srai_epi32(g0, 16), _mm256_srai_epi32(g1, 16));
        const __m256i gLo = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(g0, 16), 16),
                                               _mm256_srai_epi32(_mm256_slli_epi32(g1, 16), 16));
        const ChromaTerms cg = {_mm256_sub_epi16(gHi, v), _mm256_subs_epu16(gLo, one)};

        const PixelChroma b = Spread(cb);
        const PixelChroma g = Spread(cg);
        const PixelChroma r = Spread(cr);
        ConvertRow(pY0 + x, pOut0 + x * 3, b, g, r);
        ConvertRow(pY1 + x, pOut1 + x * 3, b, g, r);
    }
    return x;
}

AVX2_TARGET int Bgr24ToRgb565Avx2(const BYTE* pIn, WORD* pOut, int nCount) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i redMask = _mm256_set1_epi16(static_cast<short>(0xF800));
    const __m256i greenMask = _mm256_set1_epi16(0x07E0);
    int i = 0;
    for (; i + 32 <= nCount; i += 32) {
        const BYTE* p = pIn + static_cast<size_t>(i) * 3;
        // Pixels 0-15 in the low lanes, 16-31 (48 bytes on) in the high ones.
        __m256i in[3];
        for (int s = 0; s < 3; ++s) {
            in[s] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * s))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * s)), 1);
        }
        __m256i plane[3];
        for (int c = 0; c < 3; ++c) {
            plane[c] = _mm256_or_si256(
                _mm256_or_si256(_mm256_shuffle_epi8(in[0], Mask(kUnpackMasks[0][c])),
                                _mm256_shuffle_epi8(in[1], Mask(kUnpackMasks[1][c]))),
                _mm256_shuffle_epi8(in[2], Mask(kUnpackMasks[2][c])));
        }
        __m256i value[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i b = half == 0 ? _mm256_unpacklo_epi8(plane[0], zero)
                                        : _mm256_unpackhi_epi8(plane[0], zero);
            const __m256i g = half == 0 ? _mm256_unpacklo_epi8(plane[1], zero)
                                        : _mm256_unpackhi_epi8(plane[1], zero);
            const __m256i r = half == 0 ? _mm256_unpacklo_epi8(zero, plane[2])
                                        : _mm256_unpackhi_epi8(zero, plane[2]);
            value[half] = _mm256_or_si256(
                _mm256_or_si256(_mm256_and_si256(r, redMask),
                                _mm256_and_si256(_mm256_slli_epi16(g, 3), greenMask)),
                _mm256_srli_epi16(b, 3));
        }
        // value[0]: pixels 0-7 | 16-23, value[1]: 8-15 | 24-31.
        __m256i* o = reinterpret_cast<__m256i*>(pOut + i);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(value[0], value[1], 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(value[0], value[1], 0x31));
    }
    return i;
}

#endif
