// The colour converter against libyuv and swscale, both conversions of a
// picture the plain way and in one pass, and the decode thread's turn
// (decoding and both pictures) against libavcodec's decoding alone, on the
// simulator's camera-like streams at the picture sizes of camera servers.
//
// Run with repetitions, interleaved, and compare medians, e.g.
//   video_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//               --benchmark_enable_random_interleaving=true
// (bench/video/medians.py puts the medians and ratios side by side.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "annexb.h"
#include "libyuv.h"
#include "video/color_converter.h"
#include "video/color_kernel.h"
#include "video/h264_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

struct Pictures {
    int width;
    int height;
    Bytes yuv;  // packed 4:2:0
    Bytes bgr;  // bottom-up B, G, R
    std::vector<uint16_t> rgb565;
    const uint8_t* Y() const { return yuv.data(); }
    const uint8_t* U() const { return yuv.data() + width * height; }
    const uint8_t* V() const { return U() + (width / 2) * (height / 2); }
};

Pictures MakePictures(int w, int h) {
    Pictures p{w, h, Bytes(static_cast<size_t>(w) * h * 3 / 2),
               Bytes(static_cast<size_t>(w) * h * 3),
               std::vector<uint16_t>(static_cast<size_t>(w) * h)};
    std::mt19937 rng(1);
    for (uint8_t& b : p.yuv) {
        b = static_cast<uint8_t>(rng());
    }
    for (uint8_t& b : p.bgr) {
        b = static_cast<uint8_t>(rng());
    }
    return p;
}

const CColorConverter& Converter() {
    static CColorConverter* conv = [] {
        auto* c = new CColorConverter;
        c->InitTables();
        return c;
    }();
    return *conv;
}

void SetPixels(benchmark::State& state, const Pictures& p) {
    state.SetItemsProcessed(state.iterations() * p.width * p.height);
}

// --- I420 to bottom-up BGR24 ---

void BM_I420ToBGR24_Reference(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    for (auto _ : state) {
        Converter().I420ToBGR24Reference(p.Y(), p.U(), p.V(), p.bgr.data(), p.width, p.height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

void BM_I420ToBGR24_Fast(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    state.SetLabel(BestColorKernel().name);
    for (auto _ : state) {
        Converter().I420ToBGR24(p.Y(), p.U(), p.V(), p.bgr.data(), p.width, p.height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

// libyuv's RGB24 is B, G, R in memory; a negative height turns the rows.
void BM_I420ToBGR24_Libyuv(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    for (auto _ : state) {
        libyuv::I420ToRGB24(p.Y(), p.width, p.U(), p.width / 2, p.V(), p.width / 2, p.bgr.data(),
                            p.width * 3, p.width, -p.height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

// swscale writing bottom-up through a negative stride.
void BM_I420ToBGR24_Swscale(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    Pictures p = MakePictures(state.range(0), state.range(1));
    SwsContext* sws = sws_getContext(p.width, p.height, AV_PIX_FMT_YUV420P, p.width, p.height,
                                     AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* src[3] = {p.Y(), p.U(), p.V()};
    const int srcStride[3] = {p.width, p.width / 2, p.width / 2};
    uint8_t* dst[1] = {p.bgr.data() + static_cast<size_t>(p.height - 1) * p.width * 3};
    const int dstStride[1] = {-p.width * 3};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, p.height, dst, dstStride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
    SetPixels(state, p);
}

// --- BGR24 to 5-6-5 ---

void BM_BGR24ToRGB565_Reference(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    for (auto _ : state) {
        Converter().BGR24ToRGB565Reference(p.bgr.data(), p.rgb565.data(), p.width, p.height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

void BM_BGR24ToRGB565_Fast(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    state.SetLabel(BestColorKernel().name);
    for (auto _ : state) {
        Converter().BGR24ToRGB565(p.bgr.data(), p.rgb565.data(), p.width, p.height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

// libyuv has no direct RGB24 to RGB565: through ARGB, as its users do.
void BM_BGR24ToRGB565_Libyuv(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    Bytes argb(static_cast<size_t>(p.width) * p.height * 4);
    for (auto _ : state) {
        libyuv::RGB24ToARGB(p.bgr.data(), p.width * 3, argb.data(), p.width * 4, p.width, p.height);
        libyuv::ARGBToRGB565(argb.data(), p.width * 4, reinterpret_cast<uint8_t*>(p.rgb565.data()),
                             p.width * 2, p.width, p.height);
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

void BM_BGR24ToRGB565_Swscale(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    Pictures p = MakePictures(state.range(0), state.range(1));
    SwsContext* sws = sws_getContext(p.width, p.height, AV_PIX_FMT_BGR24, p.width, p.height,
                                     AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* src[1] = {p.bgr.data()};
    const int srcStride[1] = {p.width * 3};
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(p.rgb565.data())};
    const int dstStride[1] = {p.width * 2};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, p.height, dst, dstStride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
    SetPixels(state, p);
}

// --- Both conversions alone ---

// The two conversions of a decoded picture as the plain calls make them
// (way 0), in one pass (way 1), and the 5-6-5 picture alone in that pass
// (way 2), on a packed random picture, into buffers allocated as the video
// window allocates them.
void BM_BothConversions(benchmark::State& state) {
    Pictures p = MakePictures(state.range(0), state.range(1));
    const int way = static_cast<int>(state.range(2));
    Bytes rgb(static_cast<size_t>(p.width) * p.height * 4);
    Bytes out(static_cast<size_t>(p.width) * p.height * 4);
    WORD* rgb565 = reinterpret_cast<WORD*>(out.data());
    for (auto _ : state) {
        if (way == 0) {
            Converter().I420ToBGR24(p.Y(), p.U(), p.V(), rgb.data(), p.width, p.height);
            Converter().BGR24ToRGB565(rgb.data(), rgb565, p.width, p.height);
        } else {
            Converter().I420ToBGR24AndRGB565(p.Y(), p.width, p.U(), p.width / 2, p.V(), p.width / 2,
                                             way == 1 ? rgb.data() : nullptr, rgb565, p.width,
                                             p.height);
        }
        benchmark::ClobberMemory();
    }
    SetPixels(state, p);
}

// --- Decoding ---

// The camera-like stream of one size at the rate a camera server is set to
// for it, three seconds of the simulator's encoder that the build writes
// (see CMakeLists.txt), read once; each frame padded for the decoder.
const std::vector<Bytes>& CameraStream(int w, int h) {
    static std::map<std::pair<int, int>, std::vector<Bytes>> streams;
    std::vector<Bytes>& frames = streams[{w, h}];
    if (frames.empty()) {
        frames = LoadFixture(std::to_string(w) + "x" + std::to_string(h));
        for (Bytes& f : frames) {
            f.resize(f.size() + H264_INPUT_PADDING, 0);
        }
    }
    return frames;
}

int Unpadded(const Bytes& frame) {
    return static_cast<int>(frame.size()) - H264_INPUT_PADDING;
}

using Clock = std::chrono::steady_clock;

// libavcodec alone: each frame handed over, its picture received.
class LibraryDecoder {
public:
    LibraryDecoder() : m_picture(av_frame_alloc()), m_packet(av_packet_alloc()) {}
    ~LibraryDecoder() {
        av_packet_free(&m_packet);
        av_frame_free(&m_picture);
        avcodec_free_context(&m_context);
    }
    void Open() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        avcodec_free_context(&m_context);
        m_context = avcodec_alloc_context3(codec);
        avcodec_open2(m_context, codec, nullptr);
    }
    void Decode(const Bytes& f) {
        m_packet->data = const_cast<uint8_t*>(f.data());
        m_packet->size = Unpadded(f);
        avcodec_send_packet(m_context, m_packet);
        while (avcodec_receive_frame(m_context, m_picture) == 0) {
            av_frame_unref(m_picture);
        }
    }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_picture;
    AVPacket* m_packet;
};

// The decode thread's turn for one frame, with the window's two buffers of
// 4 bytes per pixel (m_pYuvBuf, m_pRgbBuf):
//   way 0: the wrapper's decode with its packed copy, nothing else;
//   way 1: today's turn: the packed copy, I420ToBGR24, BGR24ToRGB565;
//   way 2: the picture by reference and the one-pass conversion;
//   way 3: the window's turn without a snapshot due, which needs no
//          24-bit picture: the 5-6-5 picture alone, top row first.
// The conversions' own share is timed inside the turn.
class DecodeTurn {
public:
    DecodeTurn(int w, int h, int way)
        : m_width(w),
          m_height(h),
          m_way(way),
          m_yuvBuf(static_cast<size_t>(w) * h * 4),
          m_rgbBuf(static_cast<size_t>(w) * h * 4) {}
    ~DecodeTurn() { H264DecoderClose(m_decoder); }
    void Open() {
        H264DecoderClose(m_decoder);
        m_decoder = H264DecoderOpen();
    }
    void Run(const Bytes& f) {
        WORD* rgb565 = reinterpret_cast<WORD*>(m_yuvBuf.data());
        int consumed = 0;
        if (m_way < 2) {
            int pw = 0;
            int ph = 0;
            if (H264DecoderDecode(m_decoder, f.data(), m_yuvBuf.data(), Unpadded(f),
                                  m_width * m_height, &consumed, &pw, &ph) &&
                m_way == 1) {
                const auto start = Clock::now();
                const BYTE* y = m_yuvBuf.data();
                const BYTE* u = y + pw * ph;
                Converter().I420ToBGR24(y, u, u + pw * ph / 4, m_rgbBuf.data(), pw, ph);
                Converter().BGR24ToRGB565(m_rgbBuf.data(), rgb565, pw, ph);
                Count(start, pw, ph);
            }
            return;
        }
        H264Picture pic;
        if (H264DecoderDecodePicture(m_decoder, f.data(), Unpadded(f), m_width * m_height,
                                     &consumed, &pic)) {
            const auto start = Clock::now();
            Converter().I420ToBGR24AndRGB565(
                pic.pY, pic.nYStride, pic.pU, pic.nUStride, pic.pV, pic.nVStride,
                m_way == 2 ? m_rgbBuf.data() : nullptr, rgb565, pic.nWidth, pic.nHeight,
                m_way == 3 ? CColorConverter::Rows::TopDown : CColorConverter::Rows::BottomUp);
            Count(start, pic.nWidth, pic.nHeight);
        }
    }
    // Nanoseconds per pixel of the conversions since the last call.
    double TakeConvertNsPerPixel() {
        const double ns = m_pixels > 0
                              ? std::chrono::duration<double, std::nano>(m_converting).count() /
                                    static_cast<double>(m_pixels)
                              : 0.0;
        m_converting = {};
        m_pixels = 0;
        return ns;
    }

private:
    void Count(Clock::time_point start, int w, int h) {
        m_converting += Clock::now() - start;
        m_pixels += static_cast<long long>(w) * h;
    }

    int m_width;
    int m_height;
    int m_way;
    Bytes m_yuvBuf;
    Bytes m_rgbBuf;
    H264Decoder* m_decoder = nullptr;
    Clock::duration m_converting{};
    long long m_pixels = 0;
};

// Frame by frame, each stream start with a fresh decoder (not timed).
template <typename Decoder>
void DecodeFrames(benchmark::State& state, const std::vector<Bytes>& frames, Decoder& decoder) {
    size_t next = frames.size();
    for (auto _ : state) {
        if (next == frames.size()) {
            state.PauseTiming();
            decoder.Open();
            next = 0;
            state.ResumeTiming();
        }
        decoder.Decode(frames[next++]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Decode_Libavcodec(benchmark::State& state) {
    const std::vector<Bytes>& frames = CameraStream(state.range(0), state.range(1));
    if (frames.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    LibraryDecoder decoder;
    DecodeFrames(state, frames, decoder);
}

struct TurnAsDecoder {
    DecodeTurn& turn;
    void Open() { turn.Open(); }
    void Decode(const Bytes& f) { turn.Run(f); }
};

void BM_DecodeTurn(benchmark::State& state) {
    const int w = state.range(0);
    const int h = state.range(1);
    const int way = static_cast<int>(state.range(2));
    const std::vector<Bytes>& frames = CameraStream(w, h);
    if (frames.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    DecodeTurn turn(w, h, way);
    TurnAsDecoder decoder{turn};
    DecodeFrames(state, frames, decoder);
    if (way > 0) {
        state.counters["convert_ns_px"] = benchmark::Counter(turn.TakeConvertNsPerPixel());
    }
}

template <typename Decoder>
double TimeStream(const std::vector<Bytes>& frames, Decoder& decoder) {
    decoder.Open();
    const auto start = Clock::now();
    for (const Bytes& f : frames) {
        decoder.Decode(f);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The turn against libavcodec alone, a whole stream each, one after the
// other in alternating order within every iteration, so that the load of a
// shared machine weighs on both alike: ratio is the median over the
// iterations of the turn's time over libavcodec's, convert_ns_px the median
// of the conversions' share.
void BM_TurnAgainstDecode(benchmark::State& state) {
    const int w = state.range(0);
    const int h = state.range(1);
    const std::vector<Bytes>& frames = CameraStream(w, h);
    if (frames.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    LibraryDecoder library;
    DecodeTurn turn(w, h, static_cast<int>(state.range(2)));
    TurnAsDecoder turnDecoder{turn};
    std::vector<double> ratios;
    std::vector<double> nsPerPixel;
    std::vector<double> libraryUs;
    bool libraryFirst = true;
    for (auto _ : state) {
        double tLibrary = 0;
        double tTurn = 0;
        if (libraryFirst) {
            tLibrary = TimeStream(frames, library);
            tTurn = TimeStream(frames, turnDecoder);
        } else {
            tTurn = TimeStream(frames, turnDecoder);
            tLibrary = TimeStream(frames, library);
        }
        libraryFirst = !libraryFirst;
        ratios.push_back(tTurn / tLibrary);
        nsPerPixel.push_back(turn.TakeConvertNsPerPixel());
        libraryUs.push_back(tLibrary * 1e6 / static_cast<double>(frames.size()));
        state.SetIterationTime(tTurn / static_cast<double>(frames.size()));
    }
    state.counters["ratio"] = benchmark::Counter(Median(ratios));
    state.counters["convert_ns_px"] = benchmark::Counter(Median(nsPerPixel));
    state.counters["library_us"] = benchmark::Counter(Median(libraryUs));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{352, 288}, {704, 576}, {1280, 720}, {1920, 1080}}) {
        b->Args({w, h});
    }
}

// Width, height, way.
void WaySizes(benchmark::internal::Benchmark* b, int ways) {
    for (auto [w, h] : {std::pair{352, 288}, {704, 576}, {1280, 720}, {1920, 1080}}) {
        for (int way = 0; way < ways; ++way) {
            b->Args({w, h, way});
        }
    }
}

}  // namespace

BENCHMARK(BM_I420ToBGR24_Reference)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_I420ToBGR24_Fast)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_I420ToBGR24_Libyuv)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_I420ToBGR24_Swscale)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BGR24ToRGB565_Reference)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BGR24ToRGB565_Fast)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BGR24ToRGB565_Libyuv)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BGR24ToRGB565_Swscale)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BothConversions)
    ->Apply([](benchmark::internal::Benchmark* b) { WaySizes(b, 3); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode_Libavcodec)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeTurn)
    ->Apply([](benchmark::internal::Benchmark* b) { WaySizes(b, 4); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnAgainstDecode)
    ->Apply([](benchmark::internal::Benchmark* b) { WaySizes(b, 4); })
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
