// dvrsim: a video server on 127.0.0.1 for the viewer's tests and demo.
#include <csignal>
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/dvrsim/dvr_sim_server.h"
#include "tools/h264enc/h264_encoder.h"

namespace {

// Null except while main's server is there to be stopped; the handler then does nothing.
dvrsim::DvrSimServer* g_server = nullptr;

void OnSignal(int) {
    if (g_server != nullptr)
        g_server->RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
    dvrsim::SimOptions options;
    bool help = false;
    std::string error;
    if (!dvrsim::ParseArguments(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "dvrsim: %s\n%s", error.c_str(), dvrsim::UsageText());
        return 2;
    }
    if (help) {
        std::fputs(dvrsim::UsageText(), stdout);
        return 0;
    }
    av_log_set_level(AV_LOG_ERROR);
    h264enc::EncoderOptions encoder;
    // This leads to a warning only: the server still starts with the bitrate that was asked for.
    encoder.fps = options.fps;
    const long long carried = h264enc::MaxCarriedBitrate(encoder);
    if (options.bitrate > carried)
        std::fprintf(stderr,
                     "dvrsim: at %d fps frame records carry at most about %lld bit/s; the "
                     "stream stays below --bitrate %d\n",
                     options.fps, carried, options.bitrate);

    dvrsim::DvrSimServer server(options);
    if (!server.Start()) {
        std::fprintf(stderr, "dvrsim: cannot listen on 127.0.0.1:%d or open the log\n",
                     options.port);
        return 1;
    }
    // The pointer is set before the handlers are installed, and Start has already made the pipe
    // that RequestStop writes to.
    g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Printed once the port is bound, so a program that reads this line can connect. Output to a
    // pipe is buffered, which is why it is flushed.
    std::printf("listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    server.Run();
    // Cleared before the server is destroyed at the end of main, so a late signal finds nothing to
    // stop.
    g_server = nullptr;
    return 0;
}
