// The video window's decode thread per picture against the decoder alone,
// today's plain turn beside the window's own, and the drawing of one
// picture both ways.
//
// A turn is what the decode thread does for one frame, short of its 10 ms
// pause: taking the frame from the queue, the decode, the conversions and
// the drawing into the on-screen video window (480 x 640 screen, the window
// where the main dialog puts it) through the headless presenter, and
// deleting the frame. The plain turn is the same with the plain calls: the
// packed copy of the decoded picture, I420ToBGR24, BGR24ToRGB565 and
// DrawFrame (flip, bitmap copy, stretch). The window's turn reads the
// decoded planes by reference, makes the 5-6-5 picture top row first in one
// pass (no 24-bit picture: no snapshot is due) and draws it where it lies.
// The decoder alone is the wrapper's decode by reference of the same frames
// in the same padded records.
//
// Each pass runs every stream once through each of the three; passes are
// interleaved and alternate their order, and the medians of the per-picture
// means of the passes are printed with their ratios. Then one 1280 x 720
// picture is drawn over and over into the 480 x 342 window and over the
// full screen, both ways in turn: medians of single drawings.
//
//   video_window_bench [passes]     (9 when not given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr RECT kVideoRect{0, 40, 480, 382};  // the main dialog's place for it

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

    Clock::duration Turn(const Bytes& frame) {
        AddFrame(0, frame.data(), static_cast<int>(frame.size()), 0, 0, FALSE);
        const Clock::time_point start = Clock::now();
        CFrame* pFrame = m_frameQueue.TakeFrame();
        DecodeFrame(*pFrame);
        delete pFrame;
        return Clock::now() - start;
    }

    Clock::duration PlainTurn(const Bytes& frame) {
        AddFrame(0, frame.data(), static_cast<int>(frame.size()), 0, 0, FALSE);
        const Clock::time_point start = Clock::now();
        CFrame* pFrame = m_frameQueue.TakeFrame();
        int consumed = 0, w = 0, h = 0;
        const int nMax = m_streamInfo.width * m_streamInfo.height;
        if (H264DecoderDecode(m_pDecoder, pFrame->m_pData, m_pYuvBuf.get(), pFrame->m_nSize, nMax,
                              &consumed, &w, &h) == 1) {
            BYTE* y = m_pYuvBuf.get();
            BYTE* u = y + static_cast<size_t>(w) * h;
            m_conv.I420ToBGR24(y, u, u + static_cast<size_t>(w) * h / 4, m_pRgbBuf.get(), w, h);
            WORD* values = reinterpret_cast<WORD*>(m_pYuvBuf.get());
            m_conv.BGR24ToRGB565(m_pRgbBuf.get(), values, w, h);
            DrawFrame(w, h, values);
        }
        delete pFrame;
        return Clock::now() - start;
    }

    // The last picture decoded (by either turn), top row first: the window's
    // turn leaves it so, the plain one after its flip.
    std::vector<WORD> LastPicture(int w, int h) const {
        const WORD* values = reinterpret_cast<const WORD*>(m_pYuvBuf.get());
        return std::vector<WORD>(values, values + static_cast<size_t>(w) * h);
    }

    // One drawing of the picture: DrawFrame of it bottom-up (restored
    // before, untimed), or DrawTopDown of it as it is.
    Clock::duration Draw(bool plain, const std::vector<WORD>& topDown, int w, int h) {
        WORD* values = reinterpret_cast<WORD*>(m_pYuvBuf.get());
        if (plain) {
            for (int r = 0; r < h; ++r) {
                std::memcpy(values + static_cast<size_t>(h - 1 - r) * w,
                            topDown.data() + static_cast<size_t>(r) * w, sizeof(WORD) * w);
            }
        } else {
            std::memcpy(values, topDown.data(), sizeof(WORD) * topDown.size());
        }
        const Clock::time_point start = Clock::now();
        if (plain) {
            DrawFrame(w, h, values);
        } else {
            DrawTopDown(w, h, values);
        }
        return Clock::now() - start;
    }
};

struct Stream {
    int width;
    int height;
    std::vector<CFrame*> records;              // for the decoder alone, padded as queued
    std::vector<Bytes> frames;                 // for the turns, queued afresh each time
    std::vector<double> decoder, plain, turn;  // per-picture means, one a pass
};

double DecoderPass(const Stream& s) {
    H264Decoder* decoder = H264DecoderOpen();
    Clock::duration total{};
    for (const CFrame* f : s.records) {
        int consumed = 0;
        H264Picture pic{};
        const Clock::time_point start = Clock::now();
        H264DecoderDecodePicture(decoder, f->m_pData, f->m_nSize, s.width * s.height, &consumed,
                                 &pic);
        total += Clock::now() - start;
    }
    H264DecoderClose(decoder);
    return Micros(total) / static_cast<double>(s.records.size());
}

double TurnPass(BenchVideoAtom& video, const Stream& s, bool plain) {
    video.Open(s.width, s.height);
    Clock::duration turns{};
    for (const Bytes& f : s.frames) {
        turns += plain ? video.PlainTurn(f) : video.Turn(f);
    }
    video.Close();
    return Micros(turns) / static_cast<double>(s.frames.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Drawings of the stream's last picture in one view, both ways alternating.
void DrawingRuns(BenchVideoAtom& video, const Stream& s, bool fullScreen, int runs) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const CRect place = fullScreen ? CRect(0, 0, sw, sh) : CRect(kVideoRect);
    video.MoveWindow(&place);
    video.m_bFullScreen = fullScreen;
    plat::RunUntilIdle();
    video.Open(s.width, s.height);
    for (const Bytes& f : s.frames) {
        video.Turn(f);
    }
    const std::vector<WORD> picture = video.LastPicture(s.width, s.height);
    std::vector<double> times[2];
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool plain = (i + k) % 2 == 0;
            times[plain ? 0 : 1].push_back(Micros(video.Draw(plain, picture, s.width, s.height)));
        }
        if (i % 16 == 15) {
            plat::RunUntilIdle();  // the presenter takes the damage now and then
        }
    }
    video.Close();
    CRect client;
    video.GetClientRect(&client);
    const double today = Median(times[0]) / 1000, now = Median(times[1]) / 1000;
    std::printf("%-12s %4dx%-4d %4dx%-4d %10.3f %8.3f %8.2f\n",
                fullScreen ? "full screen" : "normal view", s.width, s.height, client.Width(),
                client.Height(), today, now, today / now);
    video.m_bFullScreen = FALSE;
    video.MoveWindow(&kVideoRect);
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
    video.Create(nullptr, L"Video", WS_CHILD | WS_VISIBLE | WS_BORDER, kVideoRect, &owner, 236);
    plat::RunUntilIdle();

    std::vector<Stream> streams = {{352, 288}, {704, 576}, {1280, 720}, {1920, 1080}};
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
            // Three orders in turn, so that none of the three always follows
            // another.
            for (int k = 0; k < 3; ++k) {
                switch ((pass + k) % 3) {
                    case 0:
                        s.decoder.push_back(DecoderPass(s));
                        break;
                    case 1:
                        s.plain.push_back(TurnPass(video, s, true));
                        break;
                    default:
                        s.turn.push_back(TurnPass(video, s, false));
                        break;
                }
            }
        }
        plat::RunUntilIdle();
    }

    std::printf("turn per picture, median of %d passes (us); the decoder by reference alone\n",
                passes);
    std::printf("%10s %9s %9s %9s %11s %9s\n", "size", "decoder", "plain", "window", "plain/dec",
                "window/dec");
    for (Stream& s : streams) {
        const double dec = Median(s.decoder), plain = Median(s.plain), turn = Median(s.turn);
        std::printf("%4dx%-5d %9.0f %9.0f %9.0f %11.3f %9.3f\n", s.width, s.height, dec, plain,
                    turn, plain / dec, turn / dec);
    }

    std::printf(
        "\ndrawing one picture, median of %d drawings (ms): DrawFrame (flip or turn, "
        "bitmap copy, stretch) and the window's turn's drawing\n",
        passes * 40);
    std::printf("%-12s %9s %9s %10s %8s %8s\n", "view", "picture", "window", "plain", "window",
                "ratio");
    for (bool fullScreen : {false, true}) {
        DrawingRuns(video, streams[2], fullScreen, passes * 40);
    }
    for (Stream& s : streams) {
        for (CFrame* f : s.records) {
            delete f;
        }
    }
    return 0;
}
