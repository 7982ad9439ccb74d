/*
 * Drives the encoder through Open, EncodeNext and Flush and judges the packets in two ways: by
 * scanning their bytes for NAL units, and by running them through libavcodec's H.264 decoder. The
 * tests that decode feed packets in the order the encoder gave them, then call Finish before they
 * read the picture count, size or luma, since a decoder may hold pictures back. Each test builds
 * its own encoder; what they share is the log level set before the first test.
 */
#include "tools/h264enc/h264_encoder.h"
#include "tools/h264enc/camera_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {

using h264enc::EncodedFrame;
using h264enc::EncoderOptions;
using h264enc::H264Encoder;

// NAL unit types found behind the start codes of one packet.
std::vector<int> NalTypes(const std::vector<std::uint8_t>& d) {
    std::vector<int> types;
    // The bound keeps d[i + 3] inside the packet, so a start code with no byte behind it is not
    // counted. Four-byte start codes need no case of their own: 0 0 0 1 fails at its first zero
    // and matches at the second, once.
    for (size_t i = 0; i + 3 < d.size(); ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            // The low five bits of the byte behind a start code are the unit type: 0x67 gives 7,
            // 0x65 gives 5.
            types.push_back(d[i + 3] & 0x1F);
            i += 2;
        }
    }
    return types;
}

bool Contains(const std::vector<int>& v, int x) {
    for (int e : v)
        if (e == x)
            return true;
    return false;
}

// Decodes packets one by one; keeps the luma of the last picture.
struct Decoder {
    AVCodecContext* ctx = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> luma;
    Decoder() {
        ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        EXPECT_EQ(avcodec_open2(ctx, ctx->codec, nullptr), 0);
    }
    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    void Take() {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++pictures;
            width = frame->width;
            height = frame->height;
            luma.resize(static_cast<size_t>(width) * height);
            // Rows in the frame lie linesize[0] bytes apart, which can be more than the width. The
            // copy drops that gap, so pixel (x, y) is at y * width + x in luma.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    luma[static_cast<size_t>(y) * width + x] =
                        frame->data[0][y * frame->linesize[0] + x];
        }
    }
    bool Feed(const std::vector<std::uint8_t>& d) {
        std::vector<std::uint8_t> padded(d);
        // libavcodec's readers may run past the end of the data, so zeroed padding must follow it.
        // pkt->size stays the unpadded length.
        padded.resize(d.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        // The packet only borrows this local buffer and has no reference count, so the decoder
        // copies what it wants to keep and av_packet_free leaves the bytes alone.
        pkt->data = padded.data();
        pkt->size = static_cast<int>(d.size());
        const int r = avcodec_send_packet(ctx, pkt);
        // Fetching all ready pictures after every send keeps the decoder's output from filling up,
        // which would make it refuse the next packet.
        Take();
        return r == 0;
    }
    void Finish() {
        // A null packet starts draining: the decoder hands out the pictures it still holds and
        // takes no more packets after that.
        avcodec_send_packet(ctx, nullptr);
        Take();
    }
};

class Quiet : public ::testing::Environment {
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
};
// Initialising this constant registers the environment before main runs the tests. GoogleTest owns
// the object and deletes it.
const auto* const kQuiet = ::testing::AddGlobalTestEnvironment(new Quiet);

TEST(H264Encoder, RejectsOptionsOutOfRange) {
    struct Case {
        int w, h, fps, bitrate, gop;
    } cases[] = {
        {15, 16, 25, 256000, 25}, {17, 16, 25, 256000, 25},   {16, 4098, 25, 256000, 25},
        {64, 64, 0, 256000, 25},  {64, 64, 121, 256000, 25},  {64, 64, 25, 999, 25},
        {64, 64, 25, 256000, 0},  {64, 64, 25, 256000, 1001},
    };
    for (const Case& c : cases) {
        EncoderOptions o;
        o.width = c.w;
        o.height = c.h;
        o.fps = c.fps;
        o.bitrate = c.bitrate;
        o.gop = c.gop;
        H264Encoder enc;
        EXPECT_FALSE(enc.Open(o)) << c.w << "x" << c.h << " fps " << c.fps << " gop " << c.gop;
        std::vector<EncodedFrame> out;
        // A refused Open must leave an object whose EncodeNext fails cleanly.
        EXPECT_FALSE(enc.EncodeNext(0, &out));
    }
}

TEST(H264Encoder, OneAnnexBPacketPerPictureWithHeadersOnKeyFrames) {
    EncoderOptions o;
    o.width = 176;
    o.height = 144;
    o.gop = 10;
    H264Encoder enc;
    ASSERT_TRUE(enc.Open(o));
    Decoder dec;
    for (int i = 0; i < 25; ++i) {
        if (i == 13)
            enc.ForceKeyFrame();
        std::vector<EncodedFrame> out;
        ASSERT_TRUE(enc.EncodeNext(2, &out));
        ASSERT_EQ(out.size(), 1u) << "picture " << i;
        const EncodedFrame& f = out[0];
        ASSERT_GE(f.data.size(), 4u);
        // Annex B: the packet opens with a start code.
        EXPECT_TRUE((f.data[0] == 0 && f.data[1] == 0 && f.data[2] == 1) ||
                    (f.data[0] == 0 && f.data[1] == 0 && f.data[2] == 0 && f.data[3] == 1));
        // With a gop of 10 the keys fall on 0 and 10. The one forced at 13 restarts the count, so
        // the next is 23 and picture 20 is an ordinary one.
        const bool expectKey = i == 0 || i == 10 || i == 13 || i == 23;
        EXPECT_EQ(f.key, expectKey) << "picture " << i;
        const std::vector<int> nals = NalTypes(f.data);
        // Types 7, 8 and 5 are the sequence parameters, the picture parameters and an IDR slice.
        // All three in a key packet let a decoder start there; other packets must not hold the
        // full set.
        EXPECT_EQ(Contains(nals, 7) && Contains(nals, 8) && Contains(nals, 5), expectKey)
            << "picture " << i;
        EXPECT_EQ(f.pts, i);
        EXPECT_TRUE(dec.Feed(f.data));
    }
    dec.Finish();
    EXPECT_EQ(dec.pictures, 25);
    EXPECT_EQ(dec.width, 176);
    EXPECT_EQ(dec.height, 144);
}

TEST(H264Encoder, DecodedPictureShowsThePaintedDigits) {
    EncoderOptions o;
    o.width = 320;
    o.height = 240;
    o.bitrate = 2000000;
    H264Encoder enc;
    ASSERT_TRUE(enc.Open(o));
    std::vector<EncodedFrame> out;
    ASSERT_TRUE(enc.EncodeNext(6, &out));
    ASSERT_EQ(out.size(), 1u);
    Decoder dec;
    dec.Feed(out[0].data);
    dec.Finish();
    // This must stop the test on failure, since luma is empty until a picture has been decoded and
    // is indexed below.
    ASSERT_EQ(dec.pictures, 1);

    const h264enc::CameraScene scene(320, 240);
    std::vector<std::uint8_t> y(320 * 240), u(160 * 120), v(160 * 120);
    // Channel and picture number match the EncodeNext call above, so this is the source picture.
    // The chroma planes are painted but not compared.
    scene.Paint(6, 0, y.data(), 320, u.data(), v.data(), 160);
    long long diff = 0;
    for (size_t i = 0; i < y.size(); ++i)
        diff += std::abs(int(y[i]) - int(dec.luma[i]));
    // The mean error must stay below 6 grey levels: over 76,800 pixels, diff must be less than
    // 460,800.
    EXPECT_LT(diff / static_cast<long long>(y.size()), 6);
    // Another channel paints other digits: the pictures differ clearly.
    std::vector<std::uint8_t> y2(320 * 240);
    scene.Paint(7, 0, y2.data(), 320, u.data(), v.data(), 160);
    long long other = 0;
    for (size_t i = 0; i < y.size(); ++i)
        other += std::abs(int(y[i]) - int(y2[i]));
    EXPECT_GT(other, diff * 2);
}

// A camera's stream: the bit rate asked for, and no frame, key frames
// included, beyond what one frame record carries, also when the rate asked
// for is more than records of that size can carry at all.
TEST(H264Encoder, BitRateAsAskedAndEveryFrameWithinTheRecordLimit) {
    struct Case {
        int w, h, bitrate;
        bool reachable;
    } cases[] = {
        {352, 288, 512000, true},    {704, 576, 1500000, true},     {1280, 720, 4000000, true},
        {1920, 1080, 8000000, true}, {1920, 1080, 20000000, false},
    };
    constexpr int kSeconds = 4;
    for (const Case& c : cases) {
        EncoderOptions o;
        o.width = c.w;
        o.height = c.h;
        o.bitrate = c.bitrate;
        H264Encoder enc;
        ASSERT_TRUE(enc.Open(o));
        // Frames of 65,535 bytes carry at most 65,535 * 8 * fps bits per second; at 25 pictures
        // per second, for example, 13,107,000, which lies between the last two rates.
        EXPECT_EQ(c.reachable, c.bitrate < h264enc::MaxCarriedBitrate(o));
        std::vector<EncodedFrame> out;
        for (int i = 0; i < kSeconds * o.fps; ++i)
            ASSERT_TRUE(enc.EncodeNext(0, &out));
        ASSERT_EQ(out.size(), size_t(kSeconds * o.fps));
        long long bytes = 0;
        int keys = 0;
        for (const EncodedFrame& f : out) {
            EXPECT_LE(f.data.size(), 65535u) << c.w << "x" << c.h << " " << c.bitrate << " frame "
                                             << f.pts << (f.key ? " (key)" : "");
            bytes += static_cast<long long>(f.data.size());
            keys += f.key ? 1 : 0;
        }
        // fps and gop keep their defaults here, and the test relies on these giving one key frame
        // per second.
        EXPECT_EQ(keys, kSeconds);
        // At 512,000 bits per second, four seconds should take 256,000 bytes, a ratio of 1.0; the
        // test accepts between 230,400 and 281,600. An unreachable rate is checked for frame size
        // and key count only.
        const double ratio = double(bytes) * 8 / kSeconds / c.bitrate;
        if (c.reachable) {
            EXPECT_GT(ratio, 0.9) << c.w << "x" << c.h << " " << c.bitrate;
            EXPECT_LT(ratio, 1.1) << c.w << "x" << c.h << " " << c.bitrate;
        }
    }
}

TEST(H264Encoder, BFramesReorderAndFlushHandsOutTheRest) {
    EncoderOptions o;
    o.width = 128;
    o.height = 96;
    o.gop = 30;
    o.bFrames = true;
    H264Encoder enc;
    ASSERT_TRUE(enc.Open(o));
    std::vector<EncodedFrame> out;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(enc.EncodeNext(0, &out));
    // Reordering lets the encoder hold pictures back, so the count is right only after Flush and
    // is not checked per call.
    ASSERT_TRUE(enc.Flush(&out));
    ASSERT_EQ(out.size(), 20u);
    bool reordered = false;
    // Packets come in decoding order: a B picture follows the later picture it refers to, as in
    // pts 0, 2, 1, where the step from 2 to 1 shows the reordering.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].pts < out[i - 1].pts)
            reordered = true;
    EXPECT_TRUE(reordered);
    Decoder dec;
    for (const EncodedFrame& f : out)
        EXPECT_TRUE(dec.Feed(f.data));
    dec.Finish();
    EXPECT_EQ(dec.pictures, 20);
}

}  // namespace
