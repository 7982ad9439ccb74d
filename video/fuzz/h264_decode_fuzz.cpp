// Fuzz target: frame payloads as a server sends them, through the decoder
// wrapper.
//
// The input is one byte that picks the caller's picture limit, then frames,
// each a 16-bit little-endian length and its bytes (the last one takes
// what is left). Each frame goes through a frame record, as the decode
// thread hands it over, into one decoder opened for the input. Checked on
// every call: no picture before the first frame with an I slice; a picture
// is within the limit and nothing behind it in the buffer is written; no
// picture leaves the buffer as it was and reports a consumed count of 1.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/fuzz-replay/fuzz_check.h"
#include "video/frame.h"
#include "video/h264_decoder.h"

namespace {

constexpr int kLimits[] = {176 * 144, 352 * 288, 320 * 240, 64 * 64};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int maxPixels = kLimits[data[0] % 4];
    // The largest packed picture within the limit: 1.5 bytes a pixel.
    const size_t bufferSize = size_t(maxPixels) * 3 / 2;
    std::vector<BYTE> output(bufferSize, 0xA5);
    std::vector<BYTE> before;

    H264Decoder* decoder = H264DecoderOpen();
    FUZZ_CHECK(decoder != nullptr);
    bool intraSeen = false;
    size_t at = 1;
    while (at < size) {
        size_t length = size - at;
        if (length >= 2) {
            length = std::min<size_t>(size - at - 2, data[at] | (data[at + 1] << 8));
            at += 2;
        }
        CFrame frame;
        frame.SetData(data + at, int(length));
        at += length;
        FUZZ_CHECK(frame.m_nSize == int(length));
        intraSeen = intraSeen || H264HasIntraSlice(frame.m_pData, frame.m_nSize);

        before = output;
        int consumed = -1, width = -1, height = -1;
        const int got = H264DecoderDecode(decoder, frame.m_pData, output.data(), frame.m_nSize,
                                          maxPixels, &consumed, &width, &height);
        if (got == 0) {
            FUZZ_CHECK(consumed == 1 && width == -1 && height == -1);
            FUZZ_CHECK(output == before);
            continue;
        }
        FUZZ_CHECK(got == 1);
        FUZZ_CHECK(intraSeen);
        FUZZ_CHECK(width > 0 && height > 0 && int64_t(width) * height <= maxPixels);
        const size_t picture = size_t(H264PackedSize(width, height));
        FUZZ_CHECK(picture <= bufferSize);
        FUZZ_CHECK(std::memcmp(output.data() + picture, before.data() + picture,
                               bufferSize - picture) == 0);
    }
    H264DecoderClose(decoder);
    return 0;
}
