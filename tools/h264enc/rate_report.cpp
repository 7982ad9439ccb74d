// h264enc_rates: encodes the camera-like picture at the sizes and bit rates
// of camera servers and prints, for each, the bit rate reached against the
// one asked for, the largest frames against the frame record's limit, and
// what a frame costs the encoder's process.
//
//   h264enc_rates [--seconds N] [WxH:RATE ...]
// Without pairs it runs the usual table; RATE in bits per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/h264enc/h264_encoder.h"

namespace {

// One row of the table. The values are not range-checked here; H264Encoder::Open does that when
// the run starts.
struct Run {
    int width;
    int height;
    int bitrate;
};

// CPU time of the whole process, all threads together. Time spent waiting or used by other
// processes does not count, so only differences between two calls mean anything here.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// All three numbers must be read: 704x576:1500000 gives 3 conversions and passes, 704x576 gives 2
// and fails.
bool ParseRun(const char* text, Run* run) {
    return std::sscanf(text, "%dx%d:%d", &run->width, &run->height, &run->bitrate) == 3;
}

void Report(const Run& run, int seconds) {
    h264enc::EncoderOptions o;
    o.width = run.width;
    o.height = run.height;
    o.bitrate = run.bitrate;
    h264enc::H264Encoder enc;
    // The encoder is new, so this span includes making its scene texture as well as opening the
    // codec.
    const double openStart = CpuSeconds();
    if (!enc.Open(o)) {
        std::printf("%5dx%-5d %8d  cannot open the encoder\n", run.width, run.height, run.bitrate);
        return;
    }
    const double openCpu = CpuSeconds() - openStart;
    const int frames = seconds * o.fps;
    // The painting alone, into planes of the encoder's layout.
    std::vector<std::uint8_t> planes(static_cast<size_t>(o.width) * o.height * 3 / 2);
    // Built before the clock starts, so that the texture does not count as painting time.
    const h264enc::CameraScene scene(o.width, o.height);
    const double paintStart = CpuSeconds();
    // One second of pictures is enough for an average per picture.
    for (int i = 0; i < o.fps; ++i) {
        std::uint8_t* y = planes.data();
        // For 352x288, Y takes 101376 bytes, then U and V take 25344 each.
        std::uint8_t* u = y + o.width * o.height;
        scene.Paint(0, i, y, o.width, u, u + o.width * o.height / 4, o.width / 2);
    }
    const double paintCpu = (CpuSeconds() - paintStart) / o.fps;
    long long bytes = 0;
    size_t largest = 0;
    size_t largestKey = 0;
    int over = 0;
    std::vector<h264enc::EncodedFrame> out;
    const double start = CpuSeconds();
    for (int i = 0; i < frames; ++i) {
        // EncodeNext appends, so without this earlier frames would be counted again.
        out.clear();
        if (!enc.EncodeNext(0, &out)) {
            std::printf("encoder error\n");
            return;
        }
        for (const h264enc::EncodedFrame& f : out) {
            bytes += static_cast<long long>(f.data.size());
            largest = std::max(largest, f.data.size());
            if (f.key)
                largestKey = std::max(largestKey, f.data.size());
            // A frame of exactly maxFrameBytes still fits and is not counted.
            if (o.maxFrameBytes > 0 && f.data.size() > static_cast<size_t>(o.maxFrameBytes))
                ++over;
        }
    }
    // EncodeNext paints before it encodes, so the CPU time per frame includes the painting that is
    // also shown on its own.
    const double cpu = CpuSeconds() - start;
    // 256000 bytes in 8 seconds make 256000 bits per second, a ratio of 1 for a run that asked for
    // 256000.
    const double achieved = double(bytes) * 8.0 / seconds;
    std::printf("%5dx%-5d %9d %9.0f %6.3f %9zu %9zu %5d %8.1f %8.2f %8.0f\n", run.width, run.height,
                run.bitrate, achieved, achieved / run.bitrate, largest, largestKey, over,
                cpu * 1000.0 / frames, paintCpu * 1000.0, openCpu * 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Keeps the encoder's informational output from mixing with the table.
    av_log_set_level(AV_LOG_ERROR);
    int seconds = 8;
    std::vector<Run> runs;
    for (int i = 1; i < argc; ++i) {
        Run r{};
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number; the floor of 1 keeps the divisions by
            // seconds and frames valid.
            seconds = std::max(1, std::atoi(argv[++i]));
        } else if (ParseRun(argv[i], &r)) {
            runs.push_back(r);
        } else {
            std::fprintf(stderr, "usage: h264enc_rates [--seconds N] [WxH:RATE ...]\n");
            return 2;
        }
    }
    // Giving only --seconds still runs this table.
    if (runs.empty()) {
        runs = {{352, 288, 256000},    {352, 288, 512000},     {352, 288, 1000000},
                {704, 576, 512000},    {704, 576, 1500000},    {704, 576, 3000000},
                {1280, 720, 1000000},  {1280, 720, 2000000},   {1280, 720, 4000000},
                {1280, 720, 8000000},  {1920, 1080, 2000000},  {1920, 1080, 4000000},
                {1920, 1080, 8000000}, {1920, 1080, 10000000}, {1920, 1080, 12000000}};
    }
    // The 25 fps, the key frame distance and the 65535 bytes repeat the EncoderOptions defaults,
    // which Report leaves as they are; change them together.
    std::printf("%d s of 25 fps per run, key frame every 25, frames limited to 65535 bytes\n",
                seconds);
    std::printf("%11s %9s %9s %6s %9s %9s %5s %8s %8s %8s\n", "size", "asked", "reached", "ratio",
                "largest", "key", "over", "cpu ms/f", "paint ms", "open ms");
    // A run that cannot open or encode prints a message in place of its row, and the next one
    // still starts.
    for (const Run& r : runs)
        Report(r, seconds);
    return 0;
}
