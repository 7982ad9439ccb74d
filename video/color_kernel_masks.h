// Byte shuffles shared by the SIMD colour kernels: from the 48 bytes of 16
// packed B, G, R pixels to three planes of 16 B, G and R bytes.
#pragma once

#include <cstdint>

struct alignas(16) ShuffleMask {
    int8_t bytes[16];
};

// Unpacking: pixel i of plane c is byte 3i + c of the packed pixels, found
// in input chunk s when it falls inside it.
constexpr ShuffleMask UnpackMask(int chunk, int channel) {
    ShuffleMask m{};
    for (int i = 0; i < 16; ++i) {
        const int k = 3 * i + channel - 16 * chunk;
        m.bytes[i] = static_cast<int8_t>(k >= 0 && k < 16 ? k : 0x80);
    }
    return m;
}

// [chunk][channel], channel 0 = B, 1 = G, 2 = R.
inline constexpr ShuffleMask kUnpackMasks[3][3] = {
    {UnpackMask(0, 0), UnpackMask(0, 1), UnpackMask(0, 2)},
    {UnpackMask(1, 0), UnpackMask(1, 1), UnpackMask(1, 2)},
    {UnpackMask(2, 0), UnpackMask(2, 1), UnpackMask(2, 2)},
};

// The colour products split so that each part fits a 16-bit lane, since
// y' x 76309 = y' x 65536 + y' x 10773, and likewise for the chroma terms
// (u' = u - 128, v' = v - 128):
//   u' x 132201 = 2u' x 65536 + u' x 1129
//   v' x 104597 = 2v' x 65536 - v' x 26475
//   -(v' x 53279) - u' x 25675 = -v' x 65536 + (v' x 12257 - u' x 25675)
// Each sum is then taken apart into a high and a low 16-bit half; adding
// the halves with the carry out of the low ones gives the table version's
// arithmetic shift exactly.
inline constexpr int16_t kYFrac = 76309 - 65536;
inline constexpr int16_t kUBFrac = 132201 - 2 * 65536;
inline constexpr int16_t kVRFrac = 104597 - 2 * 65536;
inline constexpr int16_t kVGFrac = 65536 - 53279;
inline constexpr int16_t kUGNeg = -25675;
