// The server link against the real simulator on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "platform/base/device_locale.h"
#include "serverlink/server_link.h"
#include "serverlink/tcp_client_ce.h"
#include "serverlink/tests/link_test_support.h"
#include "serverlink/tests/sim_process.h"
#include "tools/h264enc/camera_scene.h"
#include "tools/h264enc/h264_encoder.h"

namespace {

using namespace linktest;
using Clock = std::chrono::steady_clock;

// Small pictures at a high rate keep the tests short.
const std::vector<std::string> kStream = {"--size",    "176x144", "--fps", "50",
                                          "--bitrate", "200000",  "--gop", "10"};

// Puts the extra options behind the eight entries of kStream: With({"--channels", "9"}) gives ten
// arguments.
std::vector<std::string> With(std::vector<std::string> extra) {
    std::vector<std::string> a = kStream;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// What the simulator encodes for a channel, made here with the same encoder.
std::vector<h264enc::EncodedFrame> Reference(int channel, int count) {
    // These options have to stay equal to kStream's; a difference in any of them would break the
    // byte-for-byte comparisons.
    h264enc::EncoderOptions o;
    o.width = 176;
    o.height = 144;
    o.fps = 50;
    o.bitrate = 200000;
    o.gop = 10;
    av_log_set_level(AV_LOG_ERROR);
    h264enc::H264Encoder enc;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(enc.Open(o));
    std::vector<h264enc::EncodedFrame> out;
    for (int i = 0; i < count; ++i)
        enc.EncodeNext(channel, &out);
    return out;
}

// rfind with position 0 tries only the start of the string, so an event that has the prefix
// further in is not counted.
size_t CountPrefix(const std::vector<std::string>& events, const std::string& prefix) {
    return size_t(std::count_if(events.begin(), events.end(),
                                [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

// notify is declared before link, so it is built first and destroyed last; the link holds a
// pointer to it. The destructor disconnects while both members still exist.
struct Session {
    RecordingNotify notify;
    std::unique_ptr<CServerLink> link = std::make_unique<CServerLink>(&notify);
    // TRUE from here means connected and login sent, not accepted: the server's answer comes
    // later, as a report in notify.
    bool Open(const SimProcess& sim, const wchar_t* user, const wchar_t* password, int channel,
              int mode) {
        if (!link->Connect(L"127.0.0.1", sim.Port()))
            return false;
        link->Login(user, password, channel, mode);
        return true;
    }
    // n is the total since the session began, not a number of further frames. To wait for more, a
    // test adds to the present count.
    bool WaitFrames(size_t n, int timeoutMs = 15000) {
        return WaitFor([&] { return notify.Frames().size() >= n; }, timeoutMs);
    }
    ~Session() { link->Disconnect(); }
};

// Decodes frames with libavcodec; counts pictures and keeps the last luma.
struct Decoder {
    // The codec given here stays in ctx->codec, which is where the constructor takes it from to
    // open the context.
    AVCodecContext* ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0, width = 0, height = 0;
    std::vector<BYTE> luma;
    Decoder() { EXPECT_EQ(avcodec_open2(ctx, ctx->codec, nullptr), 0); }
    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    bool Feed(const Bytes& d) {
        // libavcodec may read past the end of a packet, so the data needs zeroed padding behind
        // it; pkt->size leaves the padding out. The packet is not reference-counted, so the
        // decoder copies what it keeps and the buffer may go when Feed returns.
        Bytes padded(d.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::copy(d.begin(), d.end(), padded.begin());
        pkt->data = padded.data();
        pkt->size = int(d.size());
        const int r = avcodec_send_packet(ctx, pkt);
        // One packet may yield no picture, one or several. Taking them out until the decoder has
        // no more keeps it ready for the next packet. It is never flushed, so pictures it holds
        // back for reordering are missing from the count.
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++pictures;
            width = frame->width;
            height = frame->height;
            luma.resize(size_t(width) * height);
            // Rows are copied one by one because linesize may be larger than the width: with a
            // linesize of 192, 176 bytes are taken and 16 skipped.
            for (int y = 0; y < height; ++y)
                std::copy(frame->data[0] + y * frame->linesize[0],
                          frame->data[0] + y * frame->linesize[0] + width,
                          luma.begin() + std::ptrdiff_t(y) * width);
        }
        // Tells only that the packet was accepted, not that a picture came out; the tests check
        // pictures for that.
        return r == 0;
    }
};

// The least mean difference of a decoded picture from the channel's
// painting at any frame number. One scene paints them all: making it is
// what a painting costs most.
double DistanceToChannel(const Decoder& d, int channel) {
    // Needs a decoded picture, since an empty luma would make the mean 0/0. The chroma planes are
    // a quarter of the luma each, 6336 bytes for 176x144; Paint fills them, but they are not
    // compared.
    std::vector<BYTE> y(d.luma.size()), u(d.luma.size() / 4), v(d.luma.size() / 4);
    const h264enc::CameraScene scene(d.width, d.height);
    double best = 1e9;
    // The caller does not know which frame number the last picture has, so 0 to 255 are tried and
    // the closest counts. Coding is lossy and even the right one is not expected to give 0; the
    // tests therefore compare two channels' distances instead of using a fixed limit.
    for (int idx = 0; idx < 256; ++idx) {
        scene.Paint(channel, idx, y.data(), d.width, u.data(), v.data(), d.width / 2);
        long long sum = 0;
        for (size_t i = 0; i < y.size(); ++i)
            sum += std::abs(int(y[i]) - int(d.luma[i]));
        best = std::min(best, double(sum) / double(y.size()));
    }
    return best;
}

// The table pairs simulator options with a login mode. Where version and mode disagree, the
// protocol status comes first and a successful login follows, so these cases go on to check the
// stream as well.
TEST(ServerLinkLoopback, LoginInEachModeAcceptedAndRefused) {
    const std::string ok = "status " + std::to_string(STATUS_LOGIN_SUCCEED);
    const std::string fail = "status " + std::to_string(STATUS_LOGIN_FAIL);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int mode;
        const wchar_t* password;
        std::vector<std::string> first;  // the first reports, in order
    } cases[] = {
        {"v5 accepted",
         {"--password", "pw", "--channels", "9"},
         LOGIN_MODE_V5,
         L"pw",
         {ok, "device 9"}},
        {"v5 wrong password", {"--password", "pw"}, LOGIN_MODE_V5, L"px", {fail}},
        {"v5 refused", {"--refuse-login"}, LOGIN_MODE_V5, L"", {fail}},
        {"v37 accepted",
         {"--version", "3.7", "--channels", "16"},
         LOGIN_MODE_V37,
         L"",
         {ok, "device 16"}},
        {"v37 refused", {"--version", "3.7", "--refuse-login"}, LOGIN_MODE_V37, L"", {fail}},
        {"v5 login on an old server",
         {"--version", "3.7"},
         LOGIN_MODE_V5,
         L"",
         {"status " + std::to_string(STATUS_OLD_PROTOCOL), ok}},
        {"v37 login on a new server",
         {"--version", "5.2"},
         LOGIN_MODE_V37,
         L"",
         {"status " + std::to_string(STATUS_NEW_PROTOCOL), ok}},
    };
    for (const Case& c : cases) {
        // The simulator is made before the session, so the session disconnects first when the pass
        // ends.
        SimProcess sim(With(c.args));
        ASSERT_NE(sim.Port(), 0) << c.what;
        Session s;
        ASSERT_TRUE(s.Open(sim, L"admin", c.password, 0, c.mode)) << c.what;
        ASSERT_TRUE(WaitFor([&] { return s.notify.Events().size() >= c.first.size(); })) << c.what;
        if (c.first.back() == fail) {
            // A refused login is the last word: the server closes.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The whole lists are compared, not just their beginnings, so an extra report arriving
            // during the pause fails the case.
            EXPECT_EQ(s.notify.Events(), c.first) << c.what;
            continue;
        }
        ASSERT_TRUE(s.WaitFrames(3)) << c.what;
        std::vector<std::string> events = s.notify.Events();
        // The event is cut to the expected length: "device 9 sum ..." becomes "device 9". The
        // lists may be longer than c.first, as streaming has begun.
        for (size_t i = 0; i < c.first.size(); ++i) {
            // Device reports carry a checksum behind the channel count.
            EXPECT_EQ(events[i].substr(0, c.first[i].size()), c.first[i]) << c.what << " " << i;
        }
        // Size, rate and bit rate are those of kStream, and the format must be reported exactly
        // once however many frames have come.
        EXPECT_EQ(CountPrefix(events, "format 176x144@50 200000"), 1u) << c.what;
    }
}

TEST(ServerLinkLoopback, FramesMatchTheEncoderAndDecode) {
    for (int mode : {LOGIN_MODE_V5, LOGIN_MODE_V37}) {
        // The version fits the login mode here, unlike in the mismatch cases of the login test.
        SimProcess sim(With({"--version", mode == LOGIN_MODE_V5 ? "5.0" : "3.7"}));
        Session s;
        ASSERT_TRUE(s.Open(sim, L"admin", L"", 1, mode));
        ASSERT_TRUE(s.WaitFrames(25));
        const std::vector<Bytes> frames = s.notify.Frames();
        // Keys are copied after the frames and may already be longer. That does no harm, as only
        // the first 25 entries of both are used and their indexes agree.
        const std::vector<int> keys = s.notify.Keys();
        // The simulator's first frame for a connection is the encoder's first, so the comparison
        // can start at index 0.
        const auto ref = Reference(1, 25);
        Decoder dec;
        for (size_t i = 0; i < 25; ++i) {
            EXPECT_EQ(frames[i].size(), ref[i].data.size()) << "mode " << mode << " frame " << i;
            EXPECT_TRUE(frames[i] == ref[i].data) << "mode " << mode << " frame " << i;
            EXPECT_EQ(keys[i], ref[i].key ? 1 : 0) << "mode " << mode << " frame " << i;
            // The group length of 10 puts key frames at 0, 10 and 20. This checks the flag against
            // the options and not only against the reference encoder.
            EXPECT_EQ(keys[i], i % 10 == 0 ? 1 : 0);
            EXPECT_TRUE(dec.Feed(frames[i]));
        }
        // 25 packets go in without a final flush, so one picture may still be inside the decoder.
        EXPECT_GE(dec.pictures, 24);
        EXPECT_EQ(dec.width, 176);
        EXPECT_EQ(dec.height, 144);
        EXPECT_LT(DistanceToChannel(dec, 1), DistanceToChannel(dec, 0));
    }
}

TEST(ServerLinkLoopback, BFrameStreamDecodes) {
    SimProcess sim(With({"--b-frames"}));
    Session s;
    ASSERT_TRUE(s.Open(sim, L"admin", L"", 0, LOGIN_MODE_V5));
    ASSERT_TRUE(s.WaitFrames(20));
    Decoder dec;
    const std::vector<Bytes> frames = s.notify.Frames();
    for (size_t i = 0; i < 20; ++i)
        EXPECT_TRUE(dec.Feed(frames[i])) << i;
    // Decoding can only start from a key frame, so the first frame handed over has to be one.
    EXPECT_EQ(s.notify.Keys()[0], 1);
    // The decoder holds back at most the reordering delay.
    EXPECT_GE(dec.pictures, 16);
    // B frames change the order of decoding, so the last picture's frame number is uncertain; the
    // search over frame numbers makes that irrelevant.
    EXPECT_LT(DistanceToChannel(dec, 0), DistanceToChannel(dec, 1));
}

TEST(ServerLinkLoopback, RequestsArriveAsLogged) {
    TempDir dir;
    const std::string log = dir.Path() + "/requests.log";
    for (int mode : {LOGIN_MODE_V5, LOGIN_MODE_V37}) {
        // Both passes use the same path. Lines left by the first could satisfy the second pass's
        // wait for four lines too early and spoil the exact comparison.
        std::filesystem::remove(log);
        SimProcess sim(With(
            {"--log", log, "--channels", "4", "--version", mode == LOGIN_MODE_V5 ? "5.0" : "3.7"}));
        Session s;
        ASSERT_TRUE(s.Open(sim, L"admin", L"", 0, mode));
        // Frames arriving prove that the login is finished, so the commands below follow it in the
        // log as seq 1, 2 and 3.
        ASSERT_TRUE(s.WaitFrames(2));
        s.link->SendPtzCommand(0, PTZ_UP);
        s.link->SendPtzCommand(2, PTZ_STOP);
        s.link->SendChannelCommand(0, 2);
        ASSERT_TRUE(WaitFor([&] { return ReadLines(log).size() >= 4; }));
        const std::string m = mode == LOGIN_MODE_V5 ? "v5" : "v37";
        // The ptz lines show channels counted from 1 in the v5 mode and from 0 in the v37 mode:
        // channel 2 is logged as 3 or as 2. The channel line below counts from 0 in both.
        const std::string c0 = mode == LOGIN_MODE_V5 ? "1" : "0";
        const std::string c2 = mode == LOGIN_MODE_V5 ? "3" : "2";
        EXPECT_EQ(ReadLines(log),
                  (std::vector<std::string>{"login mode=" + m + " channel=0 result=accepted seq=0",
                                            "ptz channel=" + c0 + " command=9 seq=1",
                                            "ptz channel=" + c2 + " command=0 seq=2",
                                            "channel channel=2 current=0 seq=3"}))
            << m;
        // The switch brings a new stream format and a key frame of channel 2.
        ASSERT_TRUE(WaitFor([&] { return CountPrefix(s.notify.Events(), "format ") == 2; }));
        // Twelve more than have arrived by now is longer than a group of 10, so enough of the new
        // channel is there to decode.
        const size_t switched = s.notify.Frames().size();
        ASSERT_TRUE(s.WaitFrames(switched + 12));
        const std::vector<std::string> events = s.notify.Events();
        // Searches from the end, so it finds the format report of the switch and not the one of
        // the login.
        const auto second = std::find_if(events.rbegin(), events.rend(), [](const std::string& e) {
            return e.rfind("format ", 0) == 0;
        });
        // At rbegin() the format would be the newest event, and second - 1 below would point
        // outside the list.
        ASSERT_NE(second, events.rbegin());
        // These are reverse iterators: second + 1 is the event before the format, second - 1 the
        // one after it.
        EXPECT_EQ(*(second + 1), "status 4");
        EXPECT_EQ((second - 1)->rfind("video key 1", 0), 0u) << *(second - 1);
        // Decoding from the key frame after the switch shows channel 2.
        const size_t formatAt = size_t(events.rend() - second) - 1;
        // Turns an event position into a frame index. With 10 events and the format at index 6,
        // rend() - second is 7 and formatAt is 6; the "video" events among 0 to 5 are then as many
        // as the frames before the switch, since a frame is stored for each such event, in the
        // same order.
        size_t framesBefore =
            CountPrefix({events.begin(), events.begin() + std::ptrdiff_t(formatAt)}, "video");
        const std::vector<Bytes> frames = s.notify.Frames();
        Decoder dec;
        for (size_t i = framesBefore; i < frames.size(); ++i)
            dec.Feed(frames[i]);
        // Guards DistanceToChannel, which needs at least one picture.
        ASSERT_GT(dec.pictures, 0);
        EXPECT_LT(DistanceToChannel(dec, 2), DistanceToChannel(dec, 0));
    }
}

TEST(ServerLinkLoopback, NameAndPasswordTravelInTheAnsiCodePageAndNeverInDebugTexts) {
    plat::SetDeviceLocaleOverride(0x0409);  // CP1252
    DebugCapture debug;
    // The simulator gets the single bytes FC and DF while the link gets wide characters, so the
    // login can only match if the link converts to the code page. The literal is split before "e"
    // because a hex escape would take that letter as another digit.
    SimProcess sim(With({"--user", "m\xFCller", "--password",
                         "gr\xFC\xDF"
                         "e"}));
    Session s;
    ASSERT_TRUE(s.Open(sim, L"m\u00FCller", L"gr\u00FC\u00DFe", 0, LOGIN_MODE_V5));
    ASSERT_TRUE(WaitFor([&] { return !s.notify.Events().empty(); }));
    EXPECT_EQ(s.notify.Events()[0], "status 4");
    // Disconnecting before the texts are read brings those of the closing connection into the
    // search too.
    s.link->Disconnect();
    const std::string all = debug.All();
    // Shows that the capture works; with an empty capture the searches below would pass without
    // proving anything.
    EXPECT_NE(all.find("Login to server\n"), std::string::npos);
    // Both encodings are searched for, UTF-8 and the single-byte one, so a leak is found whichever
    // form the debug channel uses.
    for (const char* secret : {"m\xC3\xBCller",
                               "gr\xC3\xBC\xC3\x9F"
                               "e",
                               "m\xFCller", "gr\xFC"})
        EXPECT_EQ(all.find(secret), std::string::npos);
    // The override would otherwise stay in force for the tests that run after this one.
    plat::SetDeviceLocaleOverride(0);
}

TEST(ServerLinkLoopback, FaultModesAreSurvived) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool keys;  // key frames arrive
    } cases[] = {
        {"split writes", {"--split-writes"}, true},
        {"skipped records", {"--insert-skipped"}, true},
        {"oversize message", {"--oversize-message"}, true},
        {"truncated record", {"--truncated-record"}, true},
        {"everything at once",
         {"--split-writes", "--insert-skipped", "--oversize-message", "--truncated-record"},
         true},
        {"no key frames", {"--no-key-frames"}, false},
    };
    // Thirty are made though twelve are compared, because one case leaves out key frames: without
    // 0, 10 and 20 there are 27 left, and the twelve expected are 1 to 9 and 11 to 13.
    const auto ref = Reference(0, 30);
    for (const Case& c : cases) {
        SimProcess sim(With(c.args));
        Session s;
        ASSERT_TRUE(s.Open(sim, L"admin", L"", 0, LOGIN_MODE_V5)) << c.what;
        ASSERT_TRUE(s.WaitFrames(12, 30000)) << c.what;
        std::vector<Bytes> expected;
        for (const auto& f : ref)
            if (c.keys || !f.key)
                expected.push_back(f.data);
        const std::vector<Bytes> frames = s.notify.Frames();
        // Frames must be whole and in sequence in these modes too: a damaged or skipped record may
        // not cost a neighbouring frame or shift the order.
        for (size_t i = 0; i < 12; ++i)
            EXPECT_TRUE(frames[i] == expected[i]) << c.what << " frame " << i;
        const std::vector<int> keys = s.notify.Keys();
        // With key frames, 0 and 10 fall within the first twelve; without them the count has to be
        // 0.
        EXPECT_EQ(std::count(keys.begin(), keys.begin() + 12, 1) > 0, c.keys) << c.what;
        EXPECT_EQ(CountPrefix(s.notify.Events(), "status 4"), 2u) << c.what;
    }
}

TEST(ServerLinkLoopback, SeveralConnectionsAtOnce) {
    SimProcess sim(With({"--channels", "3"}));
    Session a, b, c;
    Session* all[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(all[i]->Open(sim, L"admin", L"", i, LOGIN_MODE_V5));
    // Channels differ between the sessions, and each is compared from the encoder's first frame.
    // Bytes of one connection reaching another, or one shared encoder position, would show as a
    // mismatch.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(all[i]->WaitFrames(5));
        const auto ref = Reference(i, 5);
        const std::vector<Bytes> frames = all[i]->notify.Frames();
        for (size_t k = 0; k < 5; ++k)
            EXPECT_TRUE(frames[k] == ref[k].data) << i << " " << k;
    }
}

TEST(ServerLinkLoopback, ConnectionsBeyondTheLimitAreClosed) {
    TempDir dir;
    const std::string log = dir.Path() + "/requests.log";
    SimProcess sim(With({"--max-connections", "1", "--log", log}));
    Session first, second;
    ASSERT_TRUE(first.Open(sim, L"admin", L"", 0, LOGIN_MODE_V5));
    ASSERT_TRUE(first.WaitFrames(1));
    // Connecting succeeds even beyond the limit, because the system completes the handshake before
    // the server decides. The refusal is visible only in the log and in the missing reports.
    ASSERT_TRUE(second.link->Connect(L"127.0.0.1", sim.Port()));
    second.link->Login(L"admin", L"", 0, LOGIN_MODE_V5);
    // The first line is the login of the first session, the second the refusal.
    ASSERT_TRUE(WaitFor([&] { return ReadLines(log).size() >= 2; }));
    EXPECT_EQ(ReadLines(log)[1], "refused connection: too many");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(second.notify.Events().empty());
    // The first goes on streaming.
    const size_t n = first.notify.Frames().size();
    // The target lies three above the frames already counted, so only newly arriving ones can
    // satisfy it.
    EXPECT_TRUE(first.WaitFrames(n + 3));
}

TEST(ServerLinkLoopback, DisconnectIsQuickAndFinal) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {{"streaming", {}}, {"stalled", {"--stall-after", "0"}}};
    for (const Case& c : cases) {
        SimProcess sim(With(c.args));
        Session s;
        ASSERT_TRUE(s.Open(sim, L"admin", L"", 0, LOGIN_MODE_V5));
        // Waits for the format and not for a frame, since the stalled server sends none.
        ASSERT_TRUE(WaitFor([&] { return CountPrefix(s.notify.Events(), "format") == 1; }));
        const auto start = Clock::now();
        s.link->Disconnect();
        const auto took = Clock::now() - start;
        // The receive thread looks at the stop event only after its poll, which lasts up to 1000
        // ms on a silent connection. Closing may thus take about a second; the limit leaves room
        // for a slow machine.
        EXPECT_LT(took, std::chrono::milliseconds(3000)) << c.what;
        const size_t after = s.notify.Events().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Disconnect has waited for the receive thread, so nothing may be reported once it has
        // returned.
        EXPECT_EQ(s.notify.Events().size(), after) << c.what;
    }
}

TEST(ServerLinkLoopback, ServerThatClosesAndStalls) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        size_t frames;
    } cases[] = {{"closes after 4", {"--close-after", "4"}, 4},
                 {"stalls after 3", {"--stall-after", "3"}, 3}};
    for (const Case& c : cases) {
        SimProcess sim(With(c.args));
        Session s;
        ASSERT_TRUE(s.Open(sim, L"admin", L"", 0, LOGIN_MODE_V5));
        ASSERT_TRUE(s.WaitFrames(c.frames)) << c.what;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // At 50 frames a second the pause would bring about 25 more, so an equal count shows that
        // the server really stopped and that nothing was delivered twice.
        EXPECT_EQ(s.notify.Frames().size(), c.frames) << c.what;
    }
}

TEST(TcpClientLoopback, ServerCloseEndsTheThreadSilentlyAndCloseClosesOnce) {
    DebugCapture debug;
    SimProcess sim(With({"--close-after", "2"}));
    RecordingNotify notify;
    // This link is never connected itself; it only takes what the client's thread hands to
    // OnReceive. The client is declared after it and so is destroyed first, which ends the thread
    // while the link still exists.
    auto link = std::make_unique<CServerLink>(&notify);
    CTCPClient_CE client;
    // "localhost" is not a dotted address, so Connect has to take its lookup branch.
    ASSERT_TRUE(client.Create(link.get(), L"localhost", sim.Port()));
    ASSERT_TRUE(client.Connect());
    BYTE login[kMaxRequestSize];
    const int n = BuildLoginMessage(login, 0, LOGIN_MODE_V5, "admin", "", 0);
    ASSERT_TRUE(client.Send(reinterpret_cast<const char*>(login), n));
    ASSERT_TRUE(WaitFor([&] { return notify.Frames().size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(debug.All().find("Socket error"), std::string::npos);
    // The server's close ended only the receive thread; the socket stayed open and is closed here.
    // The second call finds no socket and returns FALSE.
    EXPECT_TRUE(client.Close());
    EXPECT_FALSE(client.Close());
}

// An unconnected socket polls as readable here; the receive thread must
// neither read from it nor give up before the connection is made.
TEST(TcpClientLoopback, ReceiveThreadWaitsForTheConnection) {
    DebugCapture debug;
    SimProcess sim(kStream);
    RecordingNotify notify;
    auto link = std::make_unique<CServerLink>(&notify);
    CTCPClient_CE client;
    ASSERT_TRUE(client.Create(link.get(), L"127.0.0.1", sim.Port()));
    // Long enough for many of the thread's 20 ms rounds. A read in this time would fail on the
    // unconnected socket, write the error text and end the thread, and no frames would come later.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(client.Connect());
    BYTE login[kMaxRequestSize];
    const int n = BuildLoginMessage(login, 0, LOGIN_MODE_V5, "admin", "", 0);
    ASSERT_TRUE(client.Send(reinterpret_cast<const char*>(login), n));
    EXPECT_TRUE(WaitFor([&] { return notify.Frames().size() >= 2; }));
    EXPECT_EQ(debug.All().find("Socket error"), std::string::npos);
    const auto start = Clock::now();
    EXPECT_TRUE(client.Close());
    // Allows for the thread's poll of up to a second plus an OnReceive still running.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
}

TEST(TcpClientLoopback, SendOnAFailedClient) {
    // A port nobody listens on: the simulator's, after it has ended.
    int port;
    {
        // The inner scope ends the simulator, which frees the port before the client tries it.
        SimProcess sim(kStream);
        port = sim.Port();
    }
    DebugCapture debug;
    RecordingNotify notify;
    auto link = std::make_unique<CServerLink>(&notify);
    CTCPClient_CE client;
    // Create only opens a socket and starts the thread; it does not contact the server, so it
    // succeeds with a dead port.
    ASSERT_TRUE(client.Create(link.get(), L"127.0.0.1", port));
    EXPECT_FALSE(client.Connect());
    // A length of 0 returns TRUE before the socket is touched, so no debug text appears either.
    EXPECT_TRUE(client.Send("x", 0));
    EXPECT_EQ(debug.All(), "");
    // The send fails on the unconnected socket, writes the text once and closes the client. The
    // next call works on descriptor -1 and fails the same way, hence the second text.
    EXPECT_FALSE(client.Send("abc", 3));
    EXPECT_EQ(debug.All(), "Socket error\n");
    EXPECT_FALSE(client.Send("abc", 3));
    EXPECT_EQ(debug.All(), "Socket error\nSocket error\n");
    // The failed Send has already closed the socket, so there is nothing left to close.
    EXPECT_FALSE(client.Close());

    // The link over such a client: Connect fails, requests go nowhere.
    EXPECT_FALSE(link->Connect(L"127.0.0.1", port));
    link->SendPtzCommand(0, PTZ_UP);
    link->Disconnect();

    // Without Create there is neither a thread to wait for nor a socket to close.
    CTCPClient_CE never;
    EXPECT_FALSE(never.Close());
    CTCPClient_CE unknown;
    // The top-level name "invalid" is reserved and does not resolve. Create succeeds all the same,
    // as the name is looked up in Connect.
    ASSERT_TRUE(unknown.Create(link.get(), L"no-such-host.invalid", 80));
    EXPECT_FALSE(unknown.Connect());
    const auto start = Clock::now();
    // TRUE although Connect failed: the socket opened by Create was still there.
    EXPECT_TRUE(unknown.Close());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
}

// A listener of the test's own that reads what arrives, starting after a
// delay, or never.
class SlowReader {
public:
    explicit SlowReader(bool reads) : m_reads(reads) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A fixed receive buffer: no growth behind the test's back.
        const int size = 256 * 1024;
        // Set before listen, so that accepted connections take the size over from the listening
        // socket.
        setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 1);
        socklen_t len = sizeof a;
        // The port was left at 0, which lets the system choose a free one; this reads back which
        // it was.
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Started last, because Run uses the listening socket at once.
        m_thread = std::thread([this] { Run(); });
    }
    ~SlowReader() {
        // The order matters: the flag ends the loops, join waits for Run to leave the listening
        // socket alone, and only then is it closed.
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    int Port() const { return m_port; }
    size_t Received() const { return m_received.load(); }
    bool Intact() const { return m_intact.load(); }

private:
    void Run() {
        pollfd p{m_listen, POLLIN, 0};
        while (!m_stop && poll(&p, 1, 50) <= 0) {
        }
        if (m_stop)
            return;
        const int fd = accept(m_listen, nullptr, nullptr);
        // The pause lets the sender fill the buffers of both ends before the first read, so that a
        // send can take only a part.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<BYTE> buf(65536);
        while (!m_stop) {
            // The connection stays open but unread, so the sender's buffers remain full and its
            // next send would block.
            if (!m_reads) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 50) <= 0)
                continue;
            const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            // m_received is the stream offset of buf[0] and must not change during the loop. The
            // byte at offset 300, for instance, has to be 2100 modulo 256, which is 52.
            for (ssize_t i = 0; i < n; ++i)
                if (buf[size_t(i)] != BYTE((m_received + size_t(i)) * 7))
                    m_intact = false;
            // Raised only after the check, so once Received() shows the full length, Intact()
            // covers all those bytes.
            m_received += size_t(n);
        }
        close(fd);
    }
    bool m_reads;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_received{0};
    std::atomic<bool> m_intact{true};
    std::thread m_thread;
};

// More than the socket buffers of both ends hold, so that send takes part.
TEST(TcpClientLoopback, PartialSendsPauseAndGoOnOrFailOnWouldBlock) {
    // 16 MiB, or 16777216 bytes, filled with the pattern that SlowReader checks.
    std::vector<char> data(16 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(BYTE(i * 7));
    for (bool reads : {true, false}) {
        DebugCapture debug;
        SlowReader peer(reads);
        RecordingNotify notify;
        auto link = std::make_unique<CServerLink>(&notify);
        CTCPClient_CE client;
        ASSERT_TRUE(client.Create(link.get(), L"127.0.0.1", peer.Port()));
        ASSERT_TRUE(client.Connect());
        const auto start = Clock::now();
        // Connect made the socket non-blocking, so send takes what fits and Send sleeps a second
        // before going on. A reading peer has made room by then; with the other one the next
        // attempt would block, which Send treats as an error.
        const BOOL sent = client.Send(data.data(), int(data.size()));
        // At least one pause of a second between the parts.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(990)) << reads;
        if (reads) {
            EXPECT_TRUE(sent);
            // TRUE from Send means that the system has taken the bytes, not that the peer has read
            // them, hence the wait.
            EXPECT_TRUE(WaitFor([&] { return peer.Received() == data.size(); }));
            EXPECT_TRUE(peer.Intact());
            EXPECT_EQ(debug.All(), "");
            EXPECT_TRUE(client.Close());
        } else {
            EXPECT_FALSE(sent);
            EXPECT_EQ(debug.All(), "Socket error\n");
            EXPECT_FALSE(client.Close());  // the failed Send closed it
        }
    }
}

TEST(DvrSim, EndsCleanlyOnSigtermWithConnectionsOpen) {
    SimProcess sim(kStream);
    Session s;
    ASSERT_TRUE(s.Open(sim, L"admin", L"", 0, LOGIN_MODE_V5));
    // Frames are flowing when the stop comes, so the simulator has to end in the middle of
    // streaming.
    ASSERT_TRUE(s.WaitFrames(2));
    const auto start = Clock::now();
    // The session is still open here and disconnects only at the end of the test, from a server
    // that is already gone.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
