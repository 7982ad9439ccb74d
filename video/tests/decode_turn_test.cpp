// The decode thread's turn both ways, on the decoder's real pictures: the
// packed copy followed by the two conversions, and the picture by reference
// with the one-pass conversion from its strided planes. Every picture of
// every fixture must come out the same, byte for byte, through every kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annexb.h"
#include "video/color_converter.h"
#include "video/color_kernel.h"
#include "video/h264_decoder.h"

namespace {

// What one compressed frame produced. When result is 0, bgr and rgb565 stay empty and packed keeps
// its zero fill.
struct Turn {
    int result;
    int consumed;
    int width;
    int height;
    Bytes packed;
    Bytes bgr;
    std::vector<WORD> rgb565;
};

Bytes Padded(const Bytes& unit) {
    Bytes padded = unit;
    // Callers still pass the unpadded size to the decoder; the zeros only have to lie behind the
    // input.
    padded.resize(unit.size() + H264_INPUT_PADDING, 0);
    return padded;
}

// The turn as the plain calls make it.
std::vector<Turn> PlainTurns(const std::vector<Bytes>& units, const CColorConverter& conv) {
    std::vector<Turn> turns;
    // One decoder takes all units in order, because later frames are predicted from earlier ones.
    H264Decoder* decoder = H264DecoderOpen();
    EXPECT_NE(decoder, nullptr);
    for (const Bytes& unit : units) {
        const Bytes input = Padded(unit);
        // Room for the largest picture the call below accepts: 352 x 288 needs 101376 + 2 * 25344
        // = 152064 bytes.
        Turn t{0, 0, 0, 0, Bytes(static_cast<size_t>(H264PackedSize(352, 288))), {}, {}};
        t.result =
            H264DecoderDecode(decoder, input.data(), t.packed.data(), static_cast<int>(unit.size()),
                              352 * 288, &t.consumed, &t.width, &t.height);
        if (t.result == 1) {
            const int w = t.width;
            const int h = t.height;
            // Cut to the real size, so that packed holds exactly the three planes.
            t.packed.resize(static_cast<size_t>(H264PackedSize(w, h)));
            t.bgr.resize(static_cast<size_t>(w) * h * 3);
            t.rgb565.resize(static_cast<size_t>(w) * h);
            const BYTE* y = t.packed.data();
            conv.I420ToBGR24Reference(y, y + w * h, y + w * h + (w / 2) * (h / 2), t.bgr.data(), w,
                                      h);
            conv.BGR24ToRGB565Reference(t.bgr.data(), t.rgb565.data(), w, h);
        }
        // Pushed for a result of 0 as well, so that turn i belongs to unit i when the test
        // compares them.
        turns.push_back(std::move(t));
    }
    H264DecoderClose(decoder);
    return turns;
}

void ExpectSamePlanes(const H264Picture& pic, const Bytes& packed) {
    const int w = pic.nWidth;
    const int h = pic.nHeight;
    EXPECT_GE(pic.nYStride, w);
    EXPECT_GE(pic.nUStride, w / 2);
    EXPECT_GE(pic.nVStride, w / 2);
    // Captured by reference below, so it runs on through Y, U and V over the three calls. Only the
    // visible columns are compared; what lies between them and the stride is skipped.
    const BYTE* at = packed.data();
    auto expectPlane = [&](const BYTE* plane, int stride, int cols, int rows) {
        for (int r = 0; r < rows; ++r, at += cols) {
            ASSERT_TRUE(std::equal(at, at + cols, plane + static_cast<ptrdiff_t>(r) * stride))
                << "row " << r;
        }
    };
    expectPlane(pic.pY, pic.nYStride, w, h);
    expectPlane(pic.pU, pic.nUStride, w / 2, h / 2);
    expectPlane(pic.pV, pic.nVStride, w / 2, h / 2);
}

TEST(DecodeTurn, PictureByReferenceAndOnePassGiveThePlainBytes) {
    CColorConverter conv;
    conv.InitTables();
    for (const char* name : {"ip_176x144", "b_176x144", "ir_176x144", "ip_352x288"}) {
        SCOPED_TRACE(name);
        const std::vector<Bytes> units = LoadFixture(name);
        ASSERT_FALSE(units.empty());
        // Runs the fixture to its end and closes its decoder before the next one is opened: the
        // open call hands out a single static record.
        const std::vector<Turn> plain = PlainTurns(units, conv);
        H264Decoder* decoder = H264DecoderOpen();
        ASSERT_NE(decoder, nullptr);
        int pictures = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(i);
            const Bytes input = Padded(units[i]);
            // Neither outcome should leave -7: a result of 0 sets 1, and a picture sets the bytes
            // used. An unwritten value therefore shows up.
            int consumed = -7;
            H264Picture pic{};
            const int result =
                H264DecoderDecodePicture(decoder, input.data(), static_cast<int>(units[i].size()),
                                         352 * 288, &consumed, &pic);
            // Must hold unit by unit, including the units that give no picture, before the stored
            // turn is used as the reference.
            ASSERT_EQ(result, plain[i].result);
            EXPECT_EQ(consumed, plain[i].consumed);
            if (result != 1) {
                continue;
            }
            ++pictures;
            // The sizes stop the test when they differ, because the comparisons below read both
            // pictures by these dimensions.
            ASSERT_EQ(pic.nWidth, plain[i].width);
            ASSERT_EQ(pic.nHeight, plain[i].height);
            ExpectSamePlanes(pic, plain[i].packed);
            // The planes in pic stay valid for this whole loop, as the next decode call comes only
            // with the next unit.
            for (int k = 0; k < ColorKernelCount(); ++k) {
                // 16 bytes and 8 values more than the picture needs; the two all_of checks below
                // make sure they were not written.
                Bytes bgr(plain[i].bgr.size() + 16, 0xEE);
                std::vector<WORD> rgb(plain[i].rgb565.size() + 8, 0xBEEF);
                conv.I420ToBGR24AndRGB565Using(ColorKernelAt(k), pic.pY, pic.nYStride, pic.pU,
                                               pic.nUStride, pic.pV, pic.nVStride, bgr.data(),
                                               rgb.data(), pic.nWidth, pic.nHeight);
                EXPECT_TRUE(std::equal(plain[i].bgr.begin(), plain[i].bgr.end(), bgr.begin()))
                    << ColorKernelAt(k).name;
                EXPECT_TRUE(std::equal(plain[i].rgb565.begin(), plain[i].rgb565.end(), rgb.begin()))
                    << ColorKernelAt(k).name;
                EXPECT_TRUE(
                    std::all_of(bgr.end() - 16, bgr.end(), [](BYTE b) { return b == 0xEE; }));
                EXPECT_TRUE(
                    std::all_of(rgb.end() - 8, rgb.end(), [](WORD v) { return v == 0xBEEF; }));
                // A turn without a snapshot due makes the 5-6-5 picture alone.
                std::vector<WORD> alone(plain[i].rgb565.size(), 0xBEEF);
                conv.I420ToBGR24AndRGB565Using(ColorKernelAt(k), pic.pY, pic.nYStride, pic.pU,
                                               pic.nUStride, pic.pV, pic.nVStride, nullptr,
                                               alone.data(), pic.nWidth, pic.nHeight);
                EXPECT_EQ(alone, plain[i].rgb565) << ColorKernelAt(k).name;
            }
        }
        // Without this, a fixture whose units all return 0 on both paths would pass with nothing
        // compared.
        EXPECT_GT(pictures, 20);
        // Closed before the next fixture, whose PlainTurns opens a decoder of its own.
        H264DecoderClose(decoder);
    }
}

}  // namespace
