// The colour converter against libyuv and swscale, and a frame's decoding
// with and without the conversions, at the picture sizes of camera servers.
//
// Run with repetitions, interleaved, and compare medians, e.g.
//   video_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//               --benchmark_enable_random_interleaving=true
// (bench/video/medians.py puts the medians and ratios side by side.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

// --- Decoding ---

// Streams: 0 the moving test picture, 1 the same at 720p with sensor-like
// noise (see CMakeLists.txt).
std::string StreamPath(int w, int h, int stream) {
    return std::string(VIDEO_BENCH_STREAM_DIR) + "/" + std::to_string(w) + "x" + std::to_string(h) +
           (stream == 1 ? "-camera" : "") + ".h264";
}

// The stream of one size split into frames (access units), each padded
// for the decoder: a frame ends where a parameter set, SEI or delimiter, or
// a slice that starts a picture, follows a slice.
std::vector<Bytes> LoadFrames(int w, int h, int stream) {
    std::ifstream in(StreamPath(w, h, stream), std::ios::binary);
    const Bytes s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> frames;
    Bytes current;
    bool hasSlice = false;
    size_t begin = 0;
    auto flushNal = [&](size_t end) {
        current.insert(current.end(), s.begin() + static_cast<long>(begin),
                       s.begin() + static_cast<long>(end));
    };
    bool inNal = false;
    for (size_t i = 0; i + 4 < s.size(); ++i) {
        if (s[i] != 0 || s[i + 1] != 0 || s[i + 2] != 1) {
            continue;
        }
        const size_t at = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
        if (inNal) {
            flushNal(at);
        }
        const int type = s[i + 3] & 0x1F;
        const bool slice = type == 1 || type == 5;
        const bool startsUnit =
            type == 6 || type == 7 || type == 8 || type == 9 || (slice && (s[i + 4] & 0x80));
        if (hasSlice && startsUnit) {
            current.resize(current.size() + H264_INPUT_PADDING, 0);
            frames.push_back(current);
            current.clear();
            hasSlice = false;
        }
        hasSlice = hasSlice || slice;
        begin = at;
        inNal = true;
        i += 2;
    }
    if (inNal) {
        flushNal(s.size());
        current.resize(current.size() + H264_INPUT_PADDING, 0);
        frames.push_back(current);
    }
    return frames;
}

// libavcodec alone: one frame handed over, its picture received.
void BM_Decode_Libavcodec(benchmark::State& state) {
    const int w = state.range(0);
    const int h = state.range(1);
    const std::vector<Bytes> frames = LoadFrames(w, h, static_cast<int>(state.range(2)));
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
        packet->size = static_cast<int>(f.size() - H264_INPUT_PADDING);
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

// The decode thread's work for one frame: the wrapper's decode and packed
// copy-out, then both conversions (convert = 0: the wrapper alone; 2: plain
// copies that read and write the conversions' bytes, what the memory
// traffic alone costs at that point).
void BM_Decode_Wrapper(benchmark::State& state) {
    const int w = state.range(0);
    const int h = state.range(1);
    const int convert = static_cast<int>(state.range(2));
    const std::vector<Bytes> frames = LoadFrames(w, h, static_cast<int>(state.range(3)));
    if (frames.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    Bytes yuv(static_cast<size_t>(w) * h * 4);
    Bytes rgb(static_cast<size_t>(w) * h * 4);
    H264Decoder* decoder = nullptr;
    size_t next = frames.size();
    // The conversions' own share of each frame, timed inside the same run so
    // that the machine's load weighs on both parts alike.
    std::chrono::steady_clock::duration toBgr{};
    std::chrono::steady_clock::duration toRgb565{};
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
        int pw = 0;
        int ph = 0;
        if (H264DecoderDecode(decoder, f.data(), yuv.data(),
                              static_cast<int>(f.size()) - H264_INPUT_PADDING, w * h, &consumed,
                              &pw, &ph) &&
            convert) {
            const uint8_t* y = yuv.data();
            const uint8_t* u = y + pw * ph;
            const uint8_t* v = u + pw * ph / 4;
            const size_t planes = static_cast<size_t>(pw) * ph * 3 / 2;
            const auto start = std::chrono::steady_clock::now();
            if (convert == 1) {
                Converter().I420ToBGR24(y, u, v, rgb.data(), pw, ph);
            } else {
                std::memcpy(rgb.data(), y, planes);
                std::memcpy(rgb.data() + planes, y, planes);
            }
            const auto middle = std::chrono::steady_clock::now();
            if (convert == 1) {
                Converter().BGR24ToRGB565(rgb.data(), reinterpret_cast<WORD*>(yuv.data()), pw, ph);
            } else {
                std::memcpy(yuv.data(), rgb.data(), static_cast<size_t>(pw) * ph * 2);
            }
            toBgr += middle - start;
            toRgb565 += std::chrono::steady_clock::now() - middle;
        }
        benchmark::ClobberMemory();
    }
    H264DecoderClose(decoder);
    state.SetItemsProcessed(state.iterations());
    if (convert) {
        auto perFrame = [&](std::chrono::steady_clock::duration d) {
            return benchmark::Counter(std::chrono::duration<double, std::micro>(d).count() /
                                      static_cast<double>(state.iterations()));
        };
        state.counters["convert_us"] = perFrame(toBgr + toRgb565);
        state.counters["bgr24_us"] = perFrame(toBgr);
        state.counters["rgb565_us"] = perFrame(toRgb565);
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{352, 288}, {704, 576}, {1280, 720}, {1920, 1080}}) {
        b->Args({w, h});
    }
}

// Width, height, stream: the test picture at every size, the camera-like
// one at 720p.
void DecodeSizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{352, 288}, {704, 576}, {1280, 720}, {1920, 1080}}) {
        b->Args({w, h, 0});
    }
    b->Args({1280, 720, 1});
}

// Width, height, convert, stream.
void WrapperSizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{352, 288}, {704, 576}, {1280, 720}, {1920, 1080}}) {
        b->Args({w, h, 0, 0});
        b->Args({w, h, 1, 0});
    }
    b->Args({1280, 720, 0, 1});
    b->Args({1280, 720, 1, 1});
    b->Args({1280, 720, 2, 0});
    b->Args({1280, 720, 2, 1});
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
BENCHMARK(BM_Decode_Libavcodec)->Apply(DecodeSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode_Wrapper)->Apply(WrapperSizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
