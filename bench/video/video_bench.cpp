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

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "libyuv.h"
#include "tools/h264enc/h264_encoder.h"
#include "video/color_converter.h"
#include "video/color_kernel.h"
#include "video/h264_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

using Bytes = std::vector<uint8_t>;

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
// for it, three seconds of it, made once by the simulator's encoder; each
// frame padded for the decoder.
const std::vector<Bytes>& CameraStream(int w, int h) {
    static std::map<std::pair<int, int>, std::vector<Bytes>> streams;
    std::vector<Bytes>& frames = streams[{w, h}];
    if (!frames.empty()) {
        return frames;
    }
    h264enc::EncoderOptions o;
    o.width = w;
    o.height = h;
    o.bitrate = w * h <= 352 * 288    ? 512000
                : w * h <= 704 * 576  ? 1500000
                : w * h <= 1280 * 720 ? 4000000
                                      : 8000000;
    h264enc::H264Encoder encoder;
    std::vector<h264enc::EncodedFrame> out;
    if (encoder.Open(o)) {
        for (int i = 0; i < 3 * o.fps; ++i) {
            encoder.EncodeNext(0, &out);
        }
    }
    for (h264enc::EncodedFrame& f : out) {
        f.data.resize(f.data.size() + H264_INPUT_PADDING, 0);
        frames.push_back(std::move(f.data));
    }
    return frames;
}

int Unpadded(const Bytes& frame) {
    return static_cast<int>(frame.size()) - H264_INPUT_PADDING;
}

// libavcodec alone: one frame handed over, its picture received.
void BM_Decode_Libavcodec(benchmark::State& state) {
    const std::vector<Bytes>& frames = CameraStream(state.range(0), state.range(1));
    if (frames.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    size_t next = frames.size();
    for (auto _ : state) {
        if (next == frames.size()) {
            state.PauseTiming();
            avcodec_free_context(&ctx);
            ctx = avcodec_alloc_context3(codec);
            avcodec_open2(ctx, codec, nullptr);
            next = 0;
            state.ResumeTiming();
        }
        const Bytes& f = frames[next++];
        packet->data = const_cast<uint8_t*>(f.data());
        packet->size = Unpadded(f);
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, picture) == 0) {
            av_frame_unref(picture);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&ctx);
    state.SetItemsProcessed(state.iterations());
}

// The decode thread's turn for one frame, with the window's two buffers of
// 4 bytes per pixel (m_pYuvBuf, m_pRgbBuf):
//   way 0: the wrapper's decode with its packed copy, nothing else;
//   way 1: today's turn: the packed copy, I420ToBGR24, BGR24ToRGB565;
//   way 2: the picture by reference and the one-pass conversion;
//   way 3: the same for a turn without a snapshot request, which needs no
//          24-bit picture: the 5-6-5 picture alone.
// convert_us is the conversions' own share, timed inside the same run so
// that the machine's load weighs on both parts alike.
void BM_DecodeTurn(benchmark::State& state) {
    const int w = state.range(0);
    const int h = state.range(1);
    const int way = static_cast<int>(state.range(2));
    const std::vector<Bytes>& frames = CameraStream(w, h);
    if (frames.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    Bytes yuvBuf(static_cast<size_t>(w) * h * 4);
    Bytes rgbBuf(static_cast<size_t>(w) * h * 4);
    WORD* rgb565 = reinterpret_cast<WORD*>(yuvBuf.data());
    H264Decoder* decoder = nullptr;
    size_t next = frames.size();
    std::chrono::steady_clock::duration converting{};
    long long pictures = 0;
    for (auto _ : state) {
        if (next == frames.size()) {
            state.PauseTiming();
            H264DecoderClose(decoder);
            decoder = H264DecoderOpen();
            next = 0;
            state.ResumeTiming();
        }
        const Bytes& f = frames[next++];
        int consumed = 0;
        if (way < 2) {
            int pw = 0;
            int ph = 0;
            if (H264DecoderDecode(decoder, f.data(), yuvBuf.data(), Unpadded(f), w * h, &consumed,
                                  &pw, &ph) &&
                way == 1) {
                const auto start = std::chrono::steady_clock::now();
                const BYTE* y = yuvBuf.data();
                const BYTE* u = y + pw * ph;
                Converter().I420ToBGR24(y, u, u + pw * ph / 4, rgbBuf.data(), pw, ph);
                Converter().BGR24ToRGB565(rgbBuf.data(), rgb565, pw, ph);
                converting += std::chrono::steady_clock::now() - start;
                ++pictures;
            }
        } else {
            H264Picture pic;
            if (H264DecoderDecodePicture(decoder, f.data(), Unpadded(f), w * h, &consumed, &pic)) {
                const auto start = std::chrono::steady_clock::now();
                Converter().I420ToBGR24AndRGB565(pic.pY, pic.nYStride, pic.pU, pic.nUStride, pic.pV,
                                                 pic.nVStride, way == 2 ? rgbBuf.data() : nullptr,
                                                 rgb565, pic.nWidth, pic.nHeight);
                converting += std::chrono::steady_clock::now() - start;
                ++pictures;
            }
        }
        benchmark::ClobberMemory();
    }
    H264DecoderClose(decoder);
    state.SetItemsProcessed(state.iterations());
    if (way > 0 && pictures > 0) {
        const double us = std::chrono::duration<double, std::micro>(converting).count();
        state.counters["convert_us"] = benchmark::Counter(us / static_cast<double>(pictures));
        state.counters["convert_ns_px"] =
            benchmark::Counter(us * 1000.0 / static_cast<double>(pictures) / (double(w) * h));
    }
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

BENCHMARK_MAIN();
