// The video window's decode thread per picture against the decoder alone.
//
// The turn is what the decode thread does for one frame, short of its 10 ms
// pause: taking the frame from the queue, the decode, both conversions and
// the drawing into the on-screen video window (480 x 640 screen, the window
// where the main dialog puts it) through the headless presenter, and
// deleting the frame. The decoder alone is the wrapper's decode of the same
// frames in the same padded records. The drawing is timed once more on its
// own for each picture, in the same pass, for its share of the turn.
//
// Each pass runs every stream once through each of the two; passes are
// interleaved and alternate their order, and the medians of the per-picture
// means of the passes are printed with their ratios.
//
//   video_window_bench [passes]     (9 when not given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annexb.h"
#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "video/video_atom.h"
#include "video/video_owner.h"

// The dialog the window belongs to; the benchmark never taps the window.
class CKalvonDlg : public CWnd {};
BOOL VideoOwnerIsFullScreen(const CKalvonDlg*) {
    return FALSE;
}
void VideoOwnerOnFullscreen(CKalvonDlg*) {}

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The decode thread's work for one frame, done on the benchmark's thread.
class BenchVideoAtom : public CVideoAtom {
public:
    using CVideoAtom::CVideoAtom;

    void Open(int w, int h) {
        StreamFormatInfo info{};
        info.width = static_cast<WORD>(w);
        info.height = static_cast<WORD>(h);
        m_streamInfo = info;
        InitCodec(info);
    }
    void Close() { ReleaseCodec(); }

    // One turn; *pDraw receives the time of drawing the same picture again.
    Clock::duration Turn(const Bytes& frame, int w, int h, Clock::duration* pDraw) {
        AddFrame(0, frame.data(), static_cast<int>(frame.size()), 0, 0, FALSE);
        const Clock::time_point start = Clock::now();
        CFrame* pFrame = m_frameQueue.TakeFrame();
        const BOOL drawn = DecodeFrame(*pFrame);
        delete pFrame;
        const Clock::duration turn = Clock::now() - start;
        *pDraw = {};
        if (drawn) {
            const Clock::time_point drawStart = Clock::now();
            DrawFrame(w, h, reinterpret_cast<WORD*>(m_pYuvBuf.get()));
            *pDraw = Clock::now() - drawStart;
        }
        return turn;
    }
};

struct Stream {
    int width;
    int height;
    std::vector<CFrame*> records;             // for the decoder alone, padded as queued
    std::vector<Bytes> frames;                // for the turn, queued afresh each time
    std::vector<double> decoder, turn, draw;  // per-picture means, one a pass
};

double DecoderPass(const Stream& s) {
    std::vector<BYTE> out(static_cast<size_t>(s.width) * s.height * 4);
    H264Decoder* decoder = H264DecoderOpen();
    Clock::duration total{};
    for (const CFrame* f : s.records) {
        int consumed = 0, w = 0, h = 0;
        const Clock::time_point start = Clock::now();
        H264DecoderDecode(decoder, f->m_pData, out.data(), f->m_nSize, s.width * s.height,
                          &consumed, &w, &h);
        total += Clock::now() - start;
    }
    H264DecoderClose(decoder);
    return Micros(total) / static_cast<double>(s.records.size());
}

void TurnPass(BenchVideoAtom& video, Stream& s) {
    video.Open(s.width, s.height);
    Clock::duration turns{}, draws{};
    for (const Bytes& f : s.frames) {
        Clock::duration draw{};
        turns += video.Turn(f, s.width, s.height, &draw);
        draws += draw;
    }
    video.Close();
    const double n = static_cast<double>(s.frames.size());
    s.turn.push_back(Micros(turns) / n);
    s.draw.push_back(Micros(draws) / n);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    plat::StartHeadless();
    SHFullScreen(nullptr, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    CKalvonDlg owner;
    owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE,
                   CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                   nullptr, 0);
    BenchVideoAtom video(&owner);
    video.Create(nullptr, L"Video", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 40, 480, 382),
                 &owner, 236);
    plat::RunUntilIdle();

    std::vector<Stream> streams = {{352, 288}, {704, 576}, {1280, 720}};
    for (Stream& s : streams) {
        s.frames = LoadFixture(std::to_string(s.width) + "x" + std::to_string(s.height));
        if (s.frames.empty()) {
            std::fprintf(stderr, "no stream of %dx%d\n", s.width, s.height);
            return 1;
        }
        for (const Bytes& f : s.frames) {
            auto* record = new CFrame;
            record->SetData(f.data(), static_cast<int>(f.size()));
            s.records.push_back(record);
        }
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (Stream& s : streams) {
            if (pass % 2 == 0) {
                s.decoder.push_back(DecoderPass(s));
                TurnPass(video, s);
            } else {
                TurnPass(video, s);
                s.decoder.push_back(DecoderPass(s));
            }
        }
        plat::RunUntilIdle();
    }

    std::printf("per picture, median of %d passes (us)\n", passes);
    std::printf("%10s %9s %9s %11s %8s %10s\n", "size", "decoder", "turn", "turn/dec", "draw",
                "draw/turn");
    for (Stream& s : streams) {
        const double dec = Median(s.decoder), turn = Median(s.turn), draw = Median(s.draw);
        std::printf("%4dx%-5d %9.0f %9.0f %11.3f %8.0f %10.3f\n", s.width, s.height, dec, turn,
                    turn / dec, draw, draw / turn);
        for (CFrame* f : s.records) {
            delete f;
        }
    }
    return 0;
}
