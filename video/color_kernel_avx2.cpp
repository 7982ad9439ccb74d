// AVX2 kernels: 32 pixels of each of two rows per step. The arithmetic is
// that of the SSSE3 kernels (see color_kernel_masks.h); the 128-bit lanes
// hold pixels 0-15 and 16-31 of a step, so the byte shuffles stay inside
// lanes and only the loads and stores cross them. Both conversions run at
// about the speed of the memory they touch, so nothing here prefetches or
// bypasses the caches: streaming the BGR rows of the one-pass conversion
// past them measured slower, not faster, with a last-level cache that holds
// both pictures and the decoder's own.
#include "video/color_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "video/color_kernel_masks.h"

#define AVX2_TARGET __attribute__((target("avx2")))

namespace {

// Packed B, G, R bytes: in each 16-byte chunk j of 48, byte i holds channel
// (j + i) % 3, since 16 = 1 (mod 3). The positions i with i % 3 == k are
// the same in every chunk, so one shuffle per plane puts each plane byte at
// its place in whichever chunk it lands in, and two blends per chunk pick
// the channels; unpacking runs the other way.

// Blend selectors: the top bit set where i % 3 == k.
constexpr ShuffleMask ThirdMask(int k) {
    ShuffleMask m{};
    for (int i = 0; i < 16; ++i) {
        m.bytes[i] = static_cast<int8_t>(i % 3 == k ? 0x80 : 0);
    }
    return m;
}

// Plane c to chunk positions: byte i takes the pixel that lands at i in
// the chunk j where (j + i) % 3 == c. The colour planes of ConvertRow
// hold the even pixels of a lane in bytes 0-7 and the odd ones in 8-15.
constexpr ShuffleMask SpreadMask(int channel) {
    ShuffleMask m{};
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 3; ++j) {
            if ((16 * j + i) % 3 == channel) {
                const int pixel = (16 * j + i) / 3;
                m.bytes[i] = static_cast<int8_t>(pixel / 2 + (pixel % 2) * 8);
            }
        }
    }
    return m;
}

// Chunk positions to plane c: pixel k sits at position (3k + c) % 16.
constexpr ShuffleMask GatherMask(int channel) {
    ShuffleMask m{};
    for (int k = 0; k < 16; ++k) {
        m.bytes[k] = static_cast<int8_t>((3 * k + channel) % 16);
    }
    return m;
}

inline constexpr ShuffleMask kThirds[3] = {ThirdMask(0), ThirdMask(1), ThirdMask(2)};
inline constexpr ShuffleMask kSpread[3] = {SpreadMask(0), SpreadMask(1), SpreadMask(2)};
inline constexpr ShuffleMask kGather[3] = {GatherMask(0), GatherMask(1), GatherMask(2)};

AVX2_TARGET inline __m256i Mask(const ShuffleMask& m) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes)));
}

struct PackMasks {
    __m256i third[3];
    __m256i shuffle[3];
};

AVX2_TARGET inline PackMasks LoadMasks(const ShuffleMask (&shuffle)[3]) {
    return {{Mask(kThirds[0]), Mask(kThirds[1]), Mask(kThirds[2])},
            {Mask(shuffle[0]), Mask(shuffle[1]), Mask(shuffle[2])}};
}

struct ChromaTerms {
    __m256i hi;   // high halves
    __m256i thr;  // low halves XOR 0x7FFF (see Channel)
};

// One colour channel of a vector of pixels: base = y' + high(y' x 10773)
// and lowX = low(y' x 10773) XOR 0x8000 per pixel, and the halves of the
// pixel's chroma term. The low halves carry exactly when low > 0xFFFF - the
// chroma low half, unsigned; with both sides' top bit turned, the signed
// compare says so, as 0 or -1.
AVX2_TARGET inline __m256i Channel(__m256i base, __m256i lowX, const ChromaTerms& c) {
    const __m256i carry = _mm256_cmpgt_epi16(lowX, c.thr);
    return _mm256_sub_epi16(_mm256_add_epi16(base, c.hi), carry);
}

// Bytes of 32 pixels, 0-15 in the low lane and 16-31 in the high one, the
// even pixels of each lane before the odd ones.
struct Pixels {
    __m256i b;
    __m256i g;
    __m256i r;
};

AVX2_TARGET inline void StorePacked(BYTE* out, const PackMasks& m, const Pixels& p) {
    const __m256i b = p.b;
    const __m256i g = p.g;
    const __m256i r = p.r;
    const __m256i bs = _mm256_shuffle_epi8(b, m.shuffle[0]);
    const __m256i gs = _mm256_shuffle_epi8(g, m.shuffle[1]);
    const __m256i rs = _mm256_shuffle_epi8(r, m.shuffle[2]);
    // Chunk j: green where i % 3 == (1 - j) % 3, red where (2 - j) % 3.
    const __m256i c0 = _mm256_blendv_epi8(_mm256_blendv_epi8(bs, gs, m.third[1]), rs, m.third[2]);
    const __m256i c1 = _mm256_blendv_epi8(_mm256_blendv_epi8(bs, gs, m.third[0]), rs, m.third[1]);
    const __m256i c2 = _mm256_blendv_epi8(_mm256_blendv_epi8(bs, gs, m.third[2]), rs, m.third[0]);
    __m256i* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(c0, c1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(c2, c0, 0x30));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(c1, c2, 0x31));
}

// The two bytes of the 5-6-5 values of byte planes, built bytewise: the
// word shifts move bits across byte borders, and the masks drop those.
struct Rgb565Bytes {
    __m256i high;
    __m256i low;
};

AVX2_TARGET inline Rgb565Bytes ToRgb565(__m256i b, __m256i g, __m256i r) {
    return {_mm256_or_si256(_mm256_and_si256(r, _mm256_set1_epi8(static_cast<char>(0xF8))),
                            _mm256_and_si256(_mm256_srli_epi16(g, 5), _mm256_set1_epi8(0x07))),
            _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(g, 3),
                                             _mm256_set1_epi8(static_cast<char>(0xE0))),
                            _mm256_and_si256(_mm256_srli_epi16(b, 3), _mm256_set1_epi8(0x1F)))};
}

// The 5-6-5 values of the pixels of ConvertRow, in pixel order.
AVX2_TARGET inline void StoreRgb565(WORD* out, const Pixels& p) {
    const auto [high, low] = ToRgb565(p.b, p.g, p.r);
    // Words of the even pixels, then of the odd ones; interleaving them puts
    // each lane's pixels in order.
    const __m256i even = _mm256_unpacklo_epi8(low, high);
    const __m256i odd = _mm256_unpackhi_epi8(low, high);
    const __m256i first = _mm256_unpacklo_epi16(even, odd);   // pixels 0-7 | 16-23
    const __m256i second = _mm256_unpackhi_epi16(even, odd);  // 8-15 | 24-31
    __m256i* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(first, second, 0x31));
}

// The luma words of one row split into even and odd pixels: the two pixels
// of a pair share a chroma sample, so the chroma words (samples 0-7 | 8-15)
// serve both halves word for word without being doubled.
AVX2_TARGET inline Pixels ConvertRow(const BYTE* pY, const ChromaTerms& b, const ChromaTerms& g,
                                     const ChromaTerms& r) {
    const __m256i byteMask = _mm256_set1_epi16(0x00FF);
    const __m256i sixteen = _mm256_set1_epi16(16);
    const __m256i yFrac = _mm256_set1_epi16(kYFrac);
    const __m256i topBit = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pY));
    const __m256i y0 = _mm256_sub_epi16(_mm256_and_si256(bytes, byteMask), sixteen);
    const __m256i y1 = _mm256_sub_epi16(_mm256_srli_epi16(bytes, 8), sixteen);
    const __m256i low0 = _mm256_xor_si256(_mm256_mullo_epi16(y0, yFrac), topBit);
    const __m256i low1 = _mm256_xor_si256(_mm256_mullo_epi16(y1, yFrac), topBit);
    const __m256i base0 = _mm256_add_epi16(y0, _mm256_mulhi_epi16(y0, yFrac));
    const __m256i base1 = _mm256_add_epi16(y1, _mm256_mulhi_epi16(y1, yFrac));
    // Packing puts each lane's even pixels before its odd ones.
    return {_mm256_packus_epi16(Channel(base0, low0, b), Channel(base1, low1, b)),
            _mm256_packus_epi16(Channel(base0, low0, g), Channel(base1, low1, g)),
            _mm256_packus_epi16(Channel(base0, low0, r), Channel(base1, low1, r))};
}

struct Chroma {
    ChromaTerms b;
    ChromaTerms g;
    ChromaTerms r;
};

// The chroma terms of 16 samples, serving 32 pixels of each of two rows.
AVX2_TARGET inline Chroma ChromaOf(const BYTE* pU, const BYTE* pV) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i flip = _mm256_set1_epi16(0x7FFF);
    const __m256i ubFrac = _mm256_set1_epi16(kUBFrac);
    const __m256i vrFrac = _mm256_set1_epi16(kVRFrac);
    const __m256i gPair =
        _mm256_set1_epi32((static_cast<int32_t>(kUGNeg) << 16) | static_cast<uint16_t>(kVGFrac));
    const __m256i u = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pU))), bias);
    const __m256i v = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pV))), bias);
    const __m256i u2 = _mm256_add_epi16(u, u);
    const __m256i v2 = _mm256_add_epi16(v, v);
    const ChromaTerms cb = {_mm256_add_epi16(u2, _mm256_mulhi_epi16(u, ubFrac)),
                            _mm256_xor_si256(_mm256_mullo_epi16(u, ubFrac), flip)};
    const ChromaTerms cr = {_mm256_add_epi16(v2, _mm256_mulhi_epi16(v, vrFrac)),
                            _mm256_xor_si256(_mm256_mullo_epi16(v, vrFrac), flip)};
    // In-lane unpacking and packing undo each other, so the green halves
    // come back in natural order.
    const __m256i g0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(v, u), gPair);
    const __m256i g1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(v, u), gPair);
    const __m256i gHi = _mm256_packs_epi32(_mm256_srai_epi32(g0, 16), _mm256_srai_epi32(g1, 16));
    const __m256i gLo = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(g0, 16), 16),
                                           _mm256_srai_epi32(_mm256_slli_epi32(g1, 16), 16));
    const ChromaTerms cg = {_mm256_sub_epi16(gHi, v), _mm256_xor_si256(gLo, flip)};
    return {cb, cg, cr};
}

// kBgr: the BGR rows are wanted too, not only the 5-6-5 rows.
template <bool kBgr>
AVX2_TARGET int BothRowPair(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                            BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0, WORD* pRgb1, int nWidth) {
    const PackMasks masks = LoadMasks(kSpread);
    int x = 0;
    for (; x + 32 <= nWidth; x += 32) {
        const Chroma c = ChromaOf(pU + x / 2, pV + x / 2);
        const Pixels p0 = ConvertRow(pY0 + x, c.b, c.g, c.r);
        const Pixels p1 = ConvertRow(pY1 + x, c.b, c.g, c.r);
        if constexpr (kBgr) {
            StorePacked(pBgr0 + x * 3, masks, p0);
            StorePacked(pBgr1 + x * 3, masks, p1);
        }
        StoreRgb565(pRgb0 + x, p0);
        StoreRgb565(pRgb1 + x, p1);
    }
    return x;
}

}  // namespace

AVX2_TARGET int I420RowPairAvx2(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                                BYTE* pOut0, BYTE* pOut1, int nWidth) {
    const PackMasks masks = LoadMasks(kSpread);
    int x = 0;
    for (; x + 32 <= nWidth; x += 32) {
        const Chroma c = ChromaOf(pU + x / 2, pV + x / 2);
        StorePacked(pOut0 + x * 3, masks, ConvertRow(pY0 + x, c.b, c.g, c.r));
        StorePacked(pOut1 + x * 3, masks, ConvertRow(pY1 + x, c.b, c.g, c.r));
    }
    return x;
}

AVX2_TARGET int I420BothRowPairAvx2(const BYTE* pY0, const BYTE* pY1, const BYTE* pU,
                                    const BYTE* pV, BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0,
                                    WORD* pRgb1, int nWidth) {
    return pBgr0 != nullptr
               ? BothRowPair<true>(pY0, pY1, pU, pV, pBgr0, pBgr1, pRgb0, pRgb1, nWidth)
               : BothRowPair<false>(pY0, pY1, pU, pV, pBgr0, pBgr1, pRgb0, pRgb1, nWidth);
}

AVX2_TARGET int Bgr24ToRgb565Avx2(const BYTE* pIn, WORD* pOut, int nCount) {
    const PackMasks masks = LoadMasks(kGather);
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
        // Plane c: chunk 0 where i % 3 == c, chunk 1 where (c - 1) % 3,
        // chunk 2 where (c - 2) % 3; then into pixel order.
        const __m256i* t = masks.third;
        const __m256i blue = _mm256_shuffle_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(in[0], in[1], t[2]), in[2], t[1]),
            masks.shuffle[0]);
        const __m256i green = _mm256_shuffle_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(in[0], in[1], t[0]), in[2], t[2]),
            masks.shuffle[1]);
        const __m256i red = _mm256_shuffle_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(in[0], in[1], t[1]), in[2], t[0]),
            masks.shuffle[2]);
        const auto [high, low] = ToRgb565(blue, green, red);
        const __m256i value0 = _mm256_unpacklo_epi8(low, high);  // pixels 0-7 | 16-23
        const __m256i value1 = _mm256_unpackhi_epi8(low, high);  // 8-15 | 24-31
        __m256i* o = reinterpret_cast<__m256i*>(pOut + i);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(value0, value1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(value0, value1, 0x31));
    }
    return i;
}

#endif
