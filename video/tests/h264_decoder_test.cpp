#include "video/h264_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "annexb.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr BYTE kSentinel = 0xA5;

// The library on its own, for the pictures it delivers per frame.
class LibraryDecoder {
public:
    LibraryDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_context = avcodec_alloc_context3(codec);
        avcodec_open2(m_context, codec, nullptr);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
    }
    ~LibraryDecoder() {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }
    // The packed picture the library delivered for this frame, or empty;
    // *pTaken tells whether the library took the input without an error.
    Bytes Decode(Bytes unit, bool* pTaken) {
        unit.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        m_packet->data = unit.data();
        m_packet->size = static_cast<int>(unit.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        Bytes packed;
        *pTaken = avcodec_send_packet(m_context, m_packet) >= 0;
        if (!*pTaken) {
            return packed;
        }
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            packed = Pack(m_frame);
            av_frame_unref(m_frame);
        }
        return packed;
    }

private:
    static Bytes Pack(const AVFrame* f) {
        Bytes out;
        auto plane = [&](int i, int w, int h) {
            for (int r = 0; r < h; ++r) {
                const uint8_t* row = f->data[i] + r * f->linesize[i];
                out.insert(out.end(), row, row + w);
            }
        };
        plane(0, f->width, f->height);
        plane(1, f->width / 2, f->height / 2);
        plane(2, f->width / 2, f->height / 2);
        return out;
    }

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

struct Output {
    int result;
    int consumed;
    int width;
    int height;
    Bytes buffer;
};

Output Decode(H264Decoder* decoder, const Bytes& unit, int maxPixels = 1920 * 1088) {
    Bytes padded = unit;
    padded.resize(unit.size() + H264_INPUT_PADDING, 0);
    Output out{-1, -7, -7, -7, Bytes(static_cast<size_t>(H264PackedSize(1920, 1088)), kSentinel)};
    out.result =
        H264DecoderDecode(decoder, padded.data(), out.buffer.data(), static_cast<int>(unit.size()),
                          maxPixels, &out.consumed, &out.width, &out.height);
    return out;
}

bool Untouched(const Bytes& buffer) {
    return std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == kSentinel; });
}

// Expects "no picture": 0, a consumed count of 1, nothing else written.
void ExpectNoPicture(const Output& out) {
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.consumed, 1);
    EXPECT_EQ(out.width, -7);
    EXPECT_EQ(out.height, -7);
    EXPECT_TRUE(Untouched(out.buffer));
}

Bytes WithoutNalTypes(const Bytes& unit, std::initializer_list<int> types);
Bytes NalsOfTypes(const Bytes& unit, std::initializer_list<int> types);

class DecoderTest : public ::testing::Test {
protected:
    void TearDown() override { H264DecoderClose(m_decoder); }
    void Reopen() {
        H264DecoderClose(m_decoder);
        m_decoder = H264DecoderOpen();
        ASSERT_NE(m_decoder, nullptr);
    }
    H264Decoder* m_decoder = nullptr;
};

// Frame by frame against the library alone: what it delivers is copied in
// the packed layout; where it takes a frame and delivers nothing, the last
// picture comes again; before its first picture, or where it reports an
// error, there is none. The B-frame stream is held back by the library at
// its start; switched to in mid-stream, that gives the repeats. An empty
// input between the frames must never reach the library: to it that is the
// end of the stream, after which it would refuse every frame.
TEST_F(DecoderTest, FollowsTheLibraryFrameByFrame) {
    const std::vector<Bytes> ip = LoadFixture("ip_176x144");
    const std::vector<Bytes> b = LoadFixture("b_176x144");
    ASSERT_EQ(ip.size(), 30u);
    ASSERT_EQ(b.size(), 30u);
    std::vector<Bytes> switched(ip.begin(), ip.begin() + 10);
    switched.insert(switched.end(), b.begin(), b.end());
    struct Case {
        const char* name;
        const std::vector<Bytes>& units;
        bool holdsBackAtStart;
        bool repeats;
    };
    const Case cases[] = {{"I and P frames", ip, false, false},
                          {"B frames", b, true, false},
                          {"I and P frames, then B frames", switched, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        LibraryDecoder library;
        Bytes last;
        int repeats = 0;
        int before = 0;
        for (size_t i = 0; i < c.units.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectNoPicture(Decode(m_decoder, Bytes{}));
            bool taken = false;
            const Bytes delivered = library.Decode(c.units[i], &taken);
            const Output out = Decode(m_decoder, c.units[i]);
            if (!delivered.empty()) {
                last = delivered;
            } else if (!taken || last.empty()) {
                before += taken ? 1 : 0;
                ExpectNoPicture(out);
                continue;
            } else {
                ++repeats;
            }
            ASSERT_EQ(out.result, 1);
            EXPECT_EQ(out.consumed, static_cast<int>(c.units[i].size()));
            EXPECT_EQ(out.width, 176);
            EXPECT_EQ(out.height, 144);
            ASSERT_EQ(last.size(), 38016u);
            EXPECT_TRUE(std::equal(last.begin(), last.end(), out.buffer.begin()));
            EXPECT_TRUE(Untouched(Bytes(out.buffer.begin() + 38016, out.buffer.end())));
        }
        // The fixtures must show the library holding pictures back.
        EXPECT_EQ(before > 0, c.holdsBackAtStart);
        EXPECT_EQ(repeats > 0, c.repeats);
    }
}

TEST_F(DecoderTest, PackedLayoutIsYThenUThenV) {
    const std::vector<Bytes> units = LoadFixture("ip_176x144");
    ASSERT_FALSE(units.empty());
    Reopen();
    const Output out = Decode(m_decoder, units[0]);
    ASSERT_EQ(out.result, 1);
    // testsrc's first picture: the plane boundaries at 25344 and 31680.
    LibraryDecoder library;
    bool taken = false;
    const Bytes planes = library.Decode(units[0], &taken);
    ASSERT_EQ(planes.size(), 25344u + 6336u + 6336u);
    EXPECT_TRUE(std::equal(planes.begin(), planes.begin() + 25344, out.buffer.begin()));
    EXPECT_TRUE(
        std::equal(planes.begin() + 25344, planes.begin() + 31680, out.buffer.begin() + 25344));
    EXPECT_TRUE(std::equal(planes.begin() + 31680, planes.end(), out.buffer.begin() + 31680));
}

// After every open, frames ahead of the first I slice give nothing; the
// parameter sets they carry are still taken in.
TEST_F(DecoderTest, NoPictureBeforeTheFirstIntraFrame) {
    const std::vector<Bytes> units = LoadFixture("ip_176x144");
    ASSERT_EQ(units.size(), 30u);
    const Bytes sets = NalsOfTypes(units[0], {7, 8});
    ASSERT_FALSE(sets.empty());
    ASSERT_TRUE(H264HasIntraSlice(units[10].data(), static_cast<int>(units[10].size())));
    ASSERT_FALSE(H264HasIntraSlice(units[3].data(), static_cast<int>(units[3].size())));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Reopen();  // the second round: a reopen clears the mark again
        Bytes first = sets;
        first.insert(first.end(), units[3].begin(), units[3].end());
        ExpectNoPicture(Decode(m_decoder, first));
        for (int i = 4; i < 10; ++i) {
            ExpectNoPicture(Decode(m_decoder, units[i]));
        }
        // The key frame without its own parameter sets: it decodes only
        // with those of the refused frame.
        const Output key = Decode(m_decoder, WithoutNalTypes(units[10], {7, 8}));
        EXPECT_EQ(key.result, 1);
        for (int i = 11; i < 20; ++i) {
            EXPECT_EQ(Decode(m_decoder, units[i]).result, 1) << i;
        }
    }
}

// A stream cut in the middle of a periodic intra refresh has no I slice at
// all; the library alone shows its P frames once a recovery point has gone
// by. Here they give nothing until a frame with an I slice comes.
TEST_F(DecoderTest, RefusesPFramesTheLibraryWouldShow) {
    const std::vector<Bytes> refresh = LoadFixture("ir_176x144");
    const std::vector<Bytes> ip = LoadFixture("ip_176x144");
    ASSERT_EQ(refresh.size(), 30u);
    ASSERT_EQ(ip.size(), 30u);
    LibraryDecoder library;
    int shown = 0;
    Reopen();
    for (size_t i = 10; i < refresh.size(); ++i) {
        bool taken = false;
        shown += library.Decode(refresh[i], &taken).empty() ? 0 : 1;
        ExpectNoPicture(Decode(m_decoder, refresh[i]));
    }
    ASSERT_GT(shown, 0);  // or the fixture shows nothing of the rule
    EXPECT_EQ(Decode(m_decoder, ip[0]).result, 1);
    EXPECT_EQ(Decode(m_decoder, ip[1]).result, 1);
}

// A reopen also forgets the last picture: a held-back frame right after it
// gives nothing rather than the old stream's picture.
TEST_F(DecoderTest, ReopenForgetsTheLastPicture) {
    const std::vector<Bytes> units = LoadFixture("b_176x144");
    ASSERT_EQ(units.size(), 30u);
    Reopen();
    int pictures = 0;
    for (int i = 0; i < 10; ++i) {
        pictures += Decode(m_decoder, units[i]).result;
    }
    ASSERT_GT(pictures, 0);
    Reopen();
    ExpectNoPicture(Decode(m_decoder, units[0]));
}

TEST_F(DecoderTest, PictureOverMaxPixelsLeavesTheBufferUntouched) {
    const std::vector<Bytes> units = LoadFixture("ip_352x288");
    ASSERT_GE(units.size(), 3u);
    Reopen();
    ExpectNoPicture(Decode(m_decoder, units[0], 320 * 240));
    const Output fits = Decode(m_decoder, units[1], 352 * 288);
    EXPECT_EQ(fits.result, 1);
    EXPECT_EQ(fits.width, 352);
    EXPECT_EQ(fits.height, 288);
    // The repeated last picture obeys the limit too.
    ExpectNoPicture(Decode(m_decoder, units[2], 352 * 288 - 1));
}

TEST(H264IntraSliceTest, ReadsSliceTypes) {
    struct Case {
        const char* name;
        Bytes data;
        bool intra;
    };
    // Slice headers: first_mb_in_slice then slice_type, both Exp-Golomb.
    // ue(0) = 1, ue(2) = 011, ue(5) = 00110, ue(6) = 00111, ue(7) = 0001000.
    const Case cases[] = {
        {"IDR slice", {0, 0, 1, 0x65, 0x88}, true},
        {"P slice (type 5)", {0, 0, 1, 0x41, 0x9A}, false},
        {"I slice (type 2)", {0, 0, 0, 1, 0x41, 0xB0}, true},
        {"I slice (type 7)", {0, 0, 1, 0x41, 0x88, 0x80}, true},
        {"B slice (type 6)", {0, 0, 1, 0x01, 0x9C}, false},
        // first_mb_in_slice 65535 needs 16 zero bits: 00 00 03 is escaped.
        {"I slice behind an escape", {0, 0, 1, 0x41, 0, 0, 3, 0x80, 0, 0x30}, true},
        {"P then I", {0, 0, 1, 0x41, 0x9A, 0, 0, 1, 0x41, 0xB0}, true},
        {"parameter sets only", {0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE}, false},
        {"no start code", {0x65, 0x88, 0x84}, false},
        {"cut header", {0, 0, 1, 0x41}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(H264HasIntraSlice(c.data.data(), static_cast<int>(c.data.size())), c.intra)
            << c.name;
    }
}

TEST(H264DecoderNullTest, NoDecoderGivesNoPicture) {
    BYTE input[4 + H264_INPUT_PADDING] = {0, 0, 1, 0x65};
    BYTE out[16];
    std::memset(out, kSentinel, sizeof out);
    int consumed = -7;
    int w = -7;
    int h = -7;
    EXPECT_EQ(H264DecoderDecode(nullptr, input, out, 4, 100, &consumed, &w, &h), 0);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(w, -7);
}

Bytes FilterNals(const Bytes& unit, std::initializer_list<int> types, bool keep) {
    Bytes out;
    size_t i = 0;
    std::vector<size_t> starts;
    for (; i + 3 <= unit.size(); ++i) {
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
            starts.push_back(i);
            i += 2;
        }
    }
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] : unit.size();
        if (n + 1 < starts.size() && end > 0 && unit[end - 1] == 0) {
            --end;
        }
        const int type = unit[starts[n] + 3] & 0x1F;
        const bool listed = std::find(types.begin(), types.end(), type) != types.end();
        if (listed == keep) {
            out.insert(out.end(), unit.begin() + static_cast<long>(starts[n]),
                       unit.begin() + static_cast<long>(end));
        }
    }
    return out;
}

Bytes WithoutNalTypes(const Bytes& unit, std::initializer_list<int> types) {
    return FilterNals(unit, types, false);
}

Bytes NalsOfTypes(const Bytes& unit, std::initializer_list<int> types) {
    return FilterNals(unit, types, true);
}

}  // namespace
