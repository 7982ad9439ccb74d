// The viewer's CPU time per second of live video, against the decoder alone.
//
// For each stream size the simulator (bin/dvrsim) serves one channel over
// loopback, and a viewer process of its own, headless, presses Play and
// takes the live stream: receive thread, decode thread (decode, both
// conversions, drawing) and user-interface thread together. Its CPU time
// (getrusage of the whole process, user and system) is read over a number
// of intervals after a warm-up; the figure is CPU seconds per second of
// video. Beside it: libavcodec alone decoding the same frames (the
// simulator's encoder with the same settings, which gives the same bytes),
// one thread, CPU seconds per second of video. And the viewer's peak
// resident memory. Medians over the intervals and passes are printed.
//
//   viewer_cpu_bench [intervals [seconds]]     (7 intervals of 2 s)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/test_interface.h"
#include "serverlink/tests/sim_process.h"
#include "tools/h264enc/h264_encoder.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
    int width, height, bitrate;
};
constexpr Size kSizes[] = {{704, 576, 1500000}, {1280, 720, 2500000}};
constexpr int kFps = 25;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The viewer's side, in a process of its own: Play against the port, a
// warm-up, then one line per interval ("cpu SECONDS WALL") and the peak
// resident memory ("rss KB"). Once video flows, the dialog's loop waits
// for its messages as the program's does; another thread takes the
// readings and ends the dialog.
int RunViewer(int port, int intervals, double seconds) {
    if (!plat::StartHeadless()) {
        return 1;
    }
    CKalvonApp app;
    CKalvonDlg dlg;
    std::atomic<bool> live{false};
    bool pressed = false;
    plat::SetIdleHook([&] {
        if (!pressed) {
            dlg.m_strServerAddress = L"127.0.0.1";
            dlg.m_strServerPort = std::to_wstring(port).c_str();
            dlg.m_strServerUser = L"admin";
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
            pressed = true;
        }
        if (dlg.m_bVideoReceived) {
            live = true;
            return false;  // from now on the loop waits
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    });
    int done = 0;
    std::thread readings([&] {
        const Clock::time_point start = Clock::now();
        while (!live && Clock::now() - start < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (live) {
            std::this_thread::sleep_for(std::chrono::seconds(2));  // warm-up
            for (; done < intervals; ++done) {
                const double cpu = ProcessCpuSeconds();
                const Clock::time_point mark = Clock::now();
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                std::printf("cpu %.6f %.6f\n", ProcessCpuSeconds() - cpu,
                            std::chrono::duration<double>(Clock::now() - mark).count());
            }
        } else {
            std::fprintf(stderr, "viewer_cpu_bench: no video\n");
        }
        dlg.PostMessage(WM_COMMAND, IDCANCEL);
    });
    dlg.DoModal();
    readings.join();
    plat::SetIdleHook(nullptr);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("rss %ld\n", u.ru_maxrss);
    return done == intervals ? 0 : 1;
}

// libavcodec alone on the simulator's frames: CPU seconds per second of
// video, one pass over frames.
double DecodeAlone(const std::vector<h264enc::EncodedFrame>& frames) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    std::vector<uint8_t> padded;
    const double start = ThreadCpuSeconds();
    for (const h264enc::EncodedFrame& f : frames) {
        padded.assign(f.data.begin(), f.data.end());
        padded.resize(f.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = padded.data();
        packet->size = int(f.data.size());
        if (avcodec_send_packet(ctx, packet) == 0) {
            while (avcodec_receive_frame(ctx, picture) == 0) {
            }
        }
    }
    const double cpu = ThreadCpuSeconds() - start;
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return cpu / (double(frames.size()) / kFps);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--viewer") {
        return RunViewer(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
    }
    av_log_set_level(AV_LOG_ERROR);
    const int intervals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const double seconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 2.0;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string device =
        (std::filesystem::temp_directory_path() / ("viewer_cpu_bench." + std::to_string(getpid())))
            .string();
    setenv("PLAT_DEVICE_DIR", device.c_str(), 1);
    setenv("PLAT_DISPLAY", "headless", 1);
    std::printf(
        "CPU seconds per second of live video (median of %d intervals of %.1f s), "
        "peak resident memory\n",
        intervals, seconds);
    for (const Size& s : kSizes) {
        const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
        linktest::SimProcess sim({"--channels", "1", "--size", size, "--fps", std::to_string(kFps),
                                  "--bitrate", std::to_string(s.bitrate)});
        if (sim.Port() <= 0) {
            std::fprintf(stderr, "viewer_cpu_bench: no simulator\n");
            return 1;
        }
        std::vector<std::string> args{self, "--viewer", std::to_string(sim.Port()),
                                      std::to_string(intervals), std::to_string(seconds)};
        std::vector<char*> raw;
        for (std::string& a : args) {
            raw.push_back(a.data());
        }
        raw.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) {
            return 1;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        pid_t pid = -1;
        const int r = posix_spawn(&pid, self.c_str(), &fa, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        if (r != 0) {
            return 1;
        }
        std::vector<double> perSecond;
        long rss = 0;
        FILE* in = fdopen(out[0], "r");
        char line[128];
        while (std::fgets(line, sizeof line, in) != nullptr) {
            double cpu = 0, wall = 0;
            if (std::sscanf(line, "cpu %lf %lf", &cpu, &wall) == 2 && wall > 0) {
                perSecond.push_back(cpu / wall);
            }
            std::sscanf(line, "rss %ld", &rss);
        }
        std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "viewer_cpu_bench: the viewer at %s failed\n", size.c_str());
            return 1;
        }

        h264enc::EncoderOptions eo;
        eo.width = s.width;
        eo.height = s.height;
        eo.fps = kFps;
        eo.bitrate = s.bitrate;
        h264enc::H264Encoder encoder;
        std::vector<h264enc::EncodedFrame> frames;
        if (!encoder.Open(eo)) {
            return 1;
        }
        while (frames.size() < size_t(kFps * 10)) {
            encoder.EncodeNext(0, &frames);
        }
        std::vector<double> alone;
        for (int i = 0; i < intervals; ++i) {
            alone.push_back(DecodeAlone(frames));
        }
        size_t bytes = 0;
        for (const h264enc::EncodedFrame& f : frames) {
            bytes += f.data.size();
        }
        const double viewer = Median(perSecond), decode = Median(alone);
        std::printf(
            "%-9s stream %4.0f kbit/s  viewer %.4f  decode alone %.4f  ratio %.2f  "
            "viewer peak RSS %.1f MiB\n",
            size.c_str(), double(bytes) * 8 / 1000 / (double(frames.size()) / kFps), viewer, decode,
            decode > 0 ? viewer / decode : 0, double(rss) / 1024.0);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(device);
    return 0;
}
