// OnReceive throughput on a recorded stream, fed as the receive thread
// feeds it: in chunks of 10240 bytes. The memcpy case moves the same bytes
// in the same chunks into a buffer of the link's size, as a yardstick: the
// link's cost over it is the reassembly, compaction and record walk.
//
//   serverlink_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "serverlink/server_link.h"
#include "tools/h264enc/h264_encoder.h"

namespace {

using Bytes = std::vector<BYTE>;

struct CountingNotify : CServerNotify {
    long long frames = 0, bytes = 0;
    void OnStatus(int) override {}
    void OnDeviceInfo(DeviceInfo) override {}
    void OnStreamFormat(StreamFormatInfo) override {}
    void OnVideoData(int, const void*, int length, int, int, int) override {
        ++frames;
        bytes += length;
    }
};

void Append(Bytes& out, unsigned type, const Bytes& payload, DWORD seq) {
    const size_t at = out.size();
    out.resize(at + 12 + payload.size());
    WriteCount(&out[at], DWORD(payload.size() + 8));
    std::memcpy(&out[at + 4], &seq, 4);
    out[at + 8] = BYTE(type);
    out[at + 9] = BYTE(type >> 8);
    out[at + 10] = BYTE(payload.size());
    out[at + 11] = BYTE(payload.size() >> 8);
    std::memcpy(&out[at + 12], payload.data(), payload.size());
}

// 10 seconds of live H.264 as the simulator sends it, one frame per message.
const Bytes& RecordedStream(int width, int height, int bitrate) {
    static std::vector<std::pair<int, Bytes>> cache;
    for (auto& [w, s] : cache)
        if (w == width)
            return s;
    av_log_set_level(AV_LOG_ERROR);
    h264enc::EncoderOptions o;
    o.width = width;
    o.height = height;
    o.fps = 25;
    o.bitrate = bitrate;
    o.gop = 25;
    h264enc::H264Encoder enc;
    Bytes stream;
    if (!enc.Open(o)) {
        static const Bytes none;  // the benchmark reports an error
        return none;
    }
    std::vector<h264enc::EncodedFrame> frames;
    for (int i = 0; i < 250; ++i)
        enc.EncodeNext(i / 50, &frames);
    DWORD seq = 0;
    for (const auto& f : frames)
        if (f.data.size() <= 65535)
            Append(stream, f.key ? TLV_T_VIDEO_KEY_FRAME : TLV_T_VIDEO_FRAME_INFO_EX,
                   Bytes(f.data.begin(), f.data.end()), seq++);
    cache.emplace_back(width, stream);
    return cache.back().second;
}

const Bytes& StreamFor(const benchmark::State& state) {
    return state.range(0) == 0 ? RecordedStream(352, 288, 512000)
                               : RecordedStream(704, 576, 2000000);
}

constexpr size_t kChunk = 10240;

void BM_OnReceive(benchmark::State& state) {
    const Bytes& stream = StreamFor(state);
    if (stream.empty()) {
        state.SkipWithError("no encoder");
        return;
    }
    CountingNotify notify;
    auto link = std::make_unique<CServerLink>(&notify);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kChunk)
            link->OnReceive(reinterpret_cast<const char*>(stream.data() + at),
                            int(std::min(kChunk, stream.size() - at)));
        benchmark::DoNotOptimize(notify.frames);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["frames/iter"] =
        benchmark::Counter(double(notify.frames) / double(state.iterations()));
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes& stream = StreamFor(state);
    std::vector<BYTE> buffer(CServerLink::kRecvBufSize);
    for (auto _ : state) {
        size_t end = 0;
        for (size_t at = 0; at < stream.size(); at += kChunk) {
            const size_t n = std::min(kChunk, stream.size() - at);
            if (end + n > buffer.size())
                end = 0;
            std::memcpy(buffer.data() + end, stream.data() + at, n);
            end += n;
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

// 0: 352x288 at 512 kbit/s; 1: 704x576 at 2 Mbit/s.
BENCHMARK(BM_OnReceive)->Arg(0)->Arg(1);
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
