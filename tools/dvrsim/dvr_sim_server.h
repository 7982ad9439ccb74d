// The server side of the video server protocol, for tests and the demo.
//
// Listens on 127.0.0.1 only. Each connection gets a thread of its own: it
// reads the login (either mode), answers with the configured version, the
// login answer, the device information and the stream format, and then
// streams live H.264 of the logged-in channel at the frame rate, in the
// record types of the connection's login mode. Channel requests switch the
// channel (a new stream format and a key frame follow), PTZ requests get a
// control answer, and every request is written as one line to the log.
// Fault modes bend this behaviour for tests of the viewer's robustness.
//
// Everything is bounded: connections (extra ones are closed at once), the
// size of a request, the time a send may block.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dvrsim {

struct SimOptions {
    int port = 0;  // 0: a free port
    std::string user = "admin";
    std::string password;
    int channels = 4;  // 1..255
    int versionMajor = 5;
    int versionMinor = 0;
    int width = 352;
    int height = 288;
    int fps = 25;
    int bitrate = 256000;
    int gop = 25;
    bool bFrames = false;
    std::string logFile;  // requests, one line each; empty: none
    int maxConnections = 8;

    // Fault modes.
    bool refuseLogin = false;
    bool silentLogin = false;      // read the login and never answer it
    int closeAfterFrames = -1;     // close the connection after N frames
    int stallAfterFrames = -1;     // keep the connection, stop sending after N frames
    bool noKeyFrames = false;      // key frames are never sent
    bool splitWrites = false;      // every message goes out in 1-byte writes
    bool insertSkipped = false;    // records the viewer skips around every frame
    bool oversizeMessage = false;  // once, before the first frame
    bool truncatedRecord = false;  // once, before the first frame
};

// Parses the command line into *options. Returns false (with a text in
// *error) on an unknown option or a value out of range; *help is set by
// --help.
bool ParseArguments(int argc, char** argv, SimOptions* options, bool* help, std::string* error);
const char* UsageText();

class DvrSimServer {
public:
    explicit DvrSimServer(const SimOptions& options);
    ~DvrSimServer();
    DvrSimServer(const DvrSimServer&) = delete;
    DvrSimServer& operator=(const DvrSimServer&) = delete;

    // Binds and listens; false when that fails or the log cannot be opened.
    bool Start();
    int Port() const { return m_port; }
    // Accepts connections until Stop (from any thread or a signal handler
    // through RequestStop), then ends every connection and returns.
    void Run();
    // Async-signal-safe.
    void RequestStop();

    // Writes one line to the log file (thread-safe).
    void Log(const std::string& line);

    const SimOptions& Options() const { return m_options; }
    bool Stopping() const { return m_stop.load(); }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void Reap(bool all);

    SimOptions m_options;
    int m_listen = -1;
    int m_wakePipe[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_logMutex;
    std::FILE* m_log = nullptr;
    std::list<std::unique_ptr<Connection>> m_connections;
};

}  // namespace dvrsim
