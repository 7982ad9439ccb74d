// The soak: the demo's headless session kept going for a long time under
// load, with the user's commands pressed on a schedule and the servers'
// faults breaking the video, while another thread samples the process's
// resident memory and the video window's frame queue.
//
// Servers: the first port plays video steadily; the viewer moves to the
// next port every phase and round again (the script gives it servers that
// stall and that close the connection after some frames, so that the video
// watchdog reconnects). Presses, as a person makes them (taps on the
// buttons): Play, a camera command, a channel (and the page switch before
// the channels of the other page), the capture, the full-screen view and
// the tap on the video that ends it. Snapshot files are checked for their
// size and removed.
//
// Output: one CSV line per sample (seconds, resident KiB, the queue's
// length then and its largest since the last sample, and the counters of
// the debug texts), then a summary on standard output.
#include "tools/demo/soak.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/base/device_folders.h"
#include "platform/testing/test_interface.h"
#include "tools/demo/demo_session.h"
#include "tools/demo/soak_report.h"
#include "video/video_atom.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"
#include "viewer/kalvon_resources.h"
#include "viewer/skin_button.h"

namespace {

using Clock = std::chrono::steady_clock;

// The video window's queue, read as its tests read it.
struct QueueOf : CVideoAtom {
    static int Count(CVideoAtom* video) { return (video->*&QueueOf::m_frameQueue).GetCount(); }
};

// What the viewer writes to its debug channel, counted.
struct DebugCounts {
    std::atomic<long> decoded{0};
    std::atomic<long> failed{0};
    std::atomic<long> dropped{0};
    std::atomic<long> plays{0};

    static void Capture(std::string_view text, void* context) {
        auto* c = static_cast<DebugCounts*>(context);
        if (text == "Decode succeed\n") {
            ++c->decoded;
        } else if (text == "Decode failed\n") {
            ++c->failed;
        } else if (text == "Drop frame\n") {
            ++c->dropped;
        } else if (text == "Play\n") {
            ++c->plays;
        }
    }
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Options {
    double minutes = 30;
    double sampleSeconds = 5;
    double phaseSeconds = 100;
    std::string csv;
    std::vector<std::string> ports;
    int width = 704;
    int height = 576;
};

bool Parse(int argc, char** argv, Options* o) {
    for (int i = 0; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--minutes") {
            o->minutes = std::atof(v);
        } else if (a == "--sample-seconds") {
            o->sampleSeconds = std::atof(v);
        } else if (a == "--phase-seconds") {
            o->phaseSeconds = std::atof(v);
        } else if (a == "--csv") {
            o->csv = v;
        } else if (a == "--port") {
            o->ports.push_back(v);
        } else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &o->width, &o->height) != 2) {
                return false;
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 0 && o->minutes > 0 && o->sampleSeconds > 0 && o->phaseSeconds > 0 &&
           !o->csv.empty() && !o->ports.empty();
}

// The sampling thread: the queue every 20 ms, a line every sample.
class Sampler {
public:
    Sampler(CVideoAtom* video, const DebugCounts& counts, double sampleSeconds, std::FILE* csv)
        : m_video(video), m_counts(counts), m_sampleSeconds(sampleSeconds), m_csv(csv) {
        std::fprintf(m_csv, "seconds,rss_kib,queue,queue_max,decoded,failed,dropped,plays\n");
        m_thread = std::thread([this] { Run(); });
    }
    // Ends the thread and hands over what it sampled.
    std::vector<SoakSample> Stop() {
        m_stop = true;
        m_thread.join();
        return std::move(m_samples);
    }

private:
    void Run() {
        const Clock::time_point start = Clock::now();
        Clock::time_point next = start;
        int queueMax = 0;
        while (!m_stop) {
            const int queued = QueueOf::Count(m_video);
            queueMax = std::max(queueMax, queued);
            const Clock::time_point now = Clock::now();
            if (now >= next) {
                SoakSample s;
                s.seconds = std::chrono::duration<double>(now - start).count();
                s.rssKiB = ResidentKiB();
                s.queue = queued;
                s.queueMax = queueMax;
                s.decoded = m_counts.decoded;
                s.failed = m_counts.failed;
                s.dropped = m_counts.dropped;
                s.plays = m_counts.plays;
                m_samples.push_back(s);
                std::fprintf(m_csv, "%.1f,%ld,%d,%d,%ld,%ld,%ld,%ld\n", s.seconds, s.rssKiB,
                             s.queue, s.queueMax, s.decoded, s.failed, s.dropped, s.plays);
                std::fflush(m_csv);
                queueMax = 0;
                next += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(m_sampleSeconds));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    CVideoAtom* m_video;
    const DebugCounts& m_counts;
    double m_sampleSeconds;
    std::FILE* m_csv;
    std::atomic<bool> m_stop{false};
    std::vector<SoakSample> m_samples;
    std::thread m_thread;
};

// The presses of the session, on the user-interface thread: every call of
// Step is one idle moment of the dialog's loop.
class Session {
public:
    Session(CKalvonDlg& dlg, const Options& o) : m_dlg(dlg), m_o(o) {}

    // False once the session is over.
    bool Step(double t);
    SoakActions Actions() const { return m_actions; }

private:
    void TapItem(UINT id) {
        CWnd* item = m_dlg.GetDlgItem(id);
        if (item != nullptr && item->IsWindowVisible()) {
            demo::TapMiddle(*item);
        }
    }
    bool Connected() const {
        return m_dlg.m_pButtons[0] != nullptr &&
               m_dlg.m_pButtons[0]->m_nBitmapID == static_cast<int>(IDB_PAUSE);
    }
    // Once per due time: t passed `at`, which moves on by `every`.
    static bool Due(double t, double* at, double every) {
        if (t < *at) {
            return false;
        }
        *at += every;
        return true;
    }
    void CheckSnapshots();

    CKalvonDlg& m_dlg;
    const Options& m_o;
    SoakActions m_actions;
    size_t m_phase = 0;
    double m_nextPhase = 0;
    double m_nextPtz = 3;
    double m_nextChannel = 11;
    double m_nextCapture = 17;
    double m_nextFullScreen = 29;
    double m_leaveFullScreen = 0;
    int m_ptz = 0;
    int m_channel = 0;
};

bool Session::Step(double t) {
    if (t >= m_o.minutes * 60) {
        CheckSnapshots();
        return false;
    }
    if (m_dlg.m_bFullScreen) {
        // The buttons are hidden in that view: nothing else until a tap on
        // the video has ended it (which needs video since the last
        // connection attempt, so it may take a few taps).
        if (t >= m_leaveFullScreen) {
            demo::TapMiddle(*m_dlg.m_pVideo);
            m_leaveFullScreen = t + 1;
        }
        return true;
    }
    if (Due(t, &m_nextPhase, m_o.phaseSeconds)) {
        // To the next server: Play to disconnect when connected, then Play.
        m_dlg.m_strServerPort = CString(m_o.ports[m_phase % m_o.ports.size()].c_str());
        ++m_phase;
        if (Connected()) {
            TapItem(IDC_PLAY);
            plat::RunUntilIdle();
            ++m_actions.plays;
        }
        TapItem(IDC_PLAY);
        ++m_actions.plays;
        ++m_actions.serverChanges;
    } else if (Due(t, &m_nextPtz, 7)) {
        TapItem(IDC_PTZ_LEFT + static_cast<UINT>(m_ptz++ % 10));
        ++m_actions.ptz;
    } else if (Due(t, &m_nextChannel, 23)) {
        m_channel = (m_channel + 1) % 8;
        CWnd* button = m_dlg.GetDlgItem(IDC_CHANNEL_FIRST + static_cast<UINT>(m_channel));
        if (button != nullptr && !button->IsWindowVisible()) {
            TapItem(IDC_SWITCH);
            plat::RunUntilIdle();
            ++m_actions.pageSwitches;
        }
        TapItem(IDC_CHANNEL_FIRST + static_cast<UINT>(m_channel));
        ++m_actions.channels;
    } else if (Due(t, &m_nextCapture, 31)) {
        CheckSnapshots();
        TapItem(IDC_CAPTURE);
        ++m_actions.captures;
    } else if (Due(t, &m_nextFullScreen, 47)) {
        TapItem(IDC_FULLSCREEN);
        m_leaveFullScreen = t + 8;
        ++m_actions.fullScreens;
    }
    return true;
}

void Session::CheckSnapshots() {
    const long long expected =
        54 + static_cast<long long>((m_o.width * 3 + 3) & ~3) * static_cast<long long>(m_o.height);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(plat::DocumentsFolder(), ec)) {
        if (entry.path().extension() != ".bmp") {
            continue;
        }
        ++(static_cast<long long>(entry.file_size(ec)) == expected ? m_actions.snapshotFiles
                                                                   : m_actions.badSnapshotFiles);
        std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

int Soak(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, &o)) {
        std::fprintf(
            stderr,
            "usage: kalvon_demo soak --csv FILE --port PORT [--port PORT ...]\n"
            "         [--minutes M] [--sample-seconds S] [--phase-seconds S] [--size WxH]\n");
        return 2;
    }
    std::FILE* csv = std::fopen(o.csv.c_str(), "w");
    if (csv == nullptr || !plat::StartHeadless()) {
        std::fprintf(stderr, "kalvon_demo: cannot start the soak\n");
        return 1;
    }
    DebugCounts counts;
    plat::SetDebugCapture(&DebugCounts::Capture, &counts);
    plat::SetDebugOutputEnabled(true);

    std::vector<SoakSample> samples;
    SoakActions actions;
    {
        CKalvonApp app;
        CKalvonDlg dlg;
        Session session(dlg, o);
        std::unique_ptr<Sampler> sampler;
        const Clock::time_point start = Clock::now();
        demo::RealTimeClock clock;
        // As the demo's session: the dialog's timers follow real time, and
        // each idle moment of its loop is one step of the presses.
        plat::SetIdleHook([&] {
            clock.Follow();
            const Clock::time_point now = Clock::now();
            if (sampler == nullptr && samples.empty()) {
                sampler = std::make_unique<Sampler>(dlg.m_pVideo, counts, o.sampleSeconds, csv);
            }
            if (sampler != nullptr &&
                !session.Step(std::chrono::duration<double>(now - start).count())) {
                samples = sampler->Stop();  // before the video window goes
                sampler.reset();
                dlg.EndDialog(IDCANCEL);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        });
        dlg.DoModal();
        plat::SetIdleHook(nullptr);
        actions = session.Actions();
    }
    plat::SetDebugOutputEnabled(false);
    plat::SetDebugCapture(nullptr, nullptr);
    std::fclose(csv);
    PrintSoakReport(samples, actions, stdout);
    const bool ok = !samples.empty() && samples.back().decoded > 0 && actions.snapshotFiles > 0 &&
                    actions.badSnapshotFiles == 0;
    return ok ? 0 : 1;
}
