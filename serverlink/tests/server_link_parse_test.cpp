// g++ 12 at -O3 reports the destruction of the large table of cases below as
// a use of uninitialised members (a known false alarm with big aggregate
// initialisers of vectors).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "serverlink/server_link.h"
#include "serverlink/tests/link_test_support.h"

namespace {

using namespace linktest;
using Events = std::vector<std::string>;

// Members are destroyed in reverse order, so the link goes before the notify object whose pointer
// it was given. Keep notify declared first. Without a SetMode call the link treats records as in
// the V5 mode, and several tests below rely on that, for example by expecting type 101 frames to
// be reported.
struct Fixture {
    RecordingNotify notify;
    // Held on the heap because the receive buffer sits inside the link object itself, which makes
    // it large for a stack frame.
    std::unique_ptr<CServerLink> link = std::make_unique<CServerLink>(&notify);

    void Feed(const Bytes& b) {
        link->OnReceive(reinterpret_cast<const char*>(b.data()), int(b.size()));
    }
    // A count of 0 is a legal call here; the three-chunk test below uses it to deliver an empty
    // chunk.
    void Feed(const Bytes& b, size_t from, size_t count) {
        link->OnReceive(reinterpret_cast<const char*>(b.data() + from), int(count));
    }
    // The mode is set through Login, which needs no connection for this. The call also writes a
    // debug line, so a test that compares debug text has to clear the capture afterwards.
    void SetMode(int mode) { link->Login(L"u", L"p", 0, mode); }
};

// This and the next three helpers build the text that RecordingNotify is expected to record for a
// callback. Events are compared as whole strings, so a change to the recorder's wording or spacing
// has to be made here too.
std::string StatusEv(int code) {
    return "status " + std::to_string(code);
}
// Reads byte 68 and sums the first 72 bytes, so p must hold at least 72. For a longer payload the
// bytes behind the 72nd do not count, which is how the 80-byte case shows the cut.
std::string DeviceEv(const Bytes& p) {
    return "device " + std::to_string(p[68]) + " sum " +
           std::to_string(RecordingNotify::Sum(p.data(), 72));
}
// Sums the first 40 bytes, so p must hold at least 40. Width and height are put together from
// little-endian byte pairs: 352 arrives as 0x60, 0x01 and gives 0x60 | (0x01 << 8) = 352.
std::string FormatEv(const Bytes& p) {
    const unsigned w = p[12] | (p[13] << 8), h = p[14] | (p[15] << 8);
    DWORD rate;
    // Copied bytewise because the vector's data is plain bytes, not a DWORD object; the value is
    // taken in the byte order of the host.
    std::memcpy(&rate, p.data() + 8, 4);
    return "format " + std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(p[16]) +
           " " + std::to_string(rate) + " sum " +
           std::to_string(RecordingNotify::Sum(p.data(), 40));
}
// Takes in the whole payload through its length and sum, so a frame that is cut, lengthened or
// mostly damaged gives a different string. An empty payload is valid and yields length 0.
std::string VideoEv(int key, const Bytes& p) {
    return "video key " + std::to_string(key) + " len " + std::to_string(p.size()) + " sum " +
           std::to_string(RecordingNotify::Sum(p.data(), p.size()));
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& b : parts)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Sends one record per case through a new link and compares both outputs, the callbacks and the
// debug text. A record that is ignored silently and one that is merely logged therefore count as
// different results.
TEST(ServerLinkDispatch, EachRecordTypeInEachMode) {
    const Bytes dev = DeviceInfoPayload(16), dev80 = DeviceInfoPayload(4, 80);
    const Bytes fmt = StreamFormatPayload(352, 288, 25, 512000);
    const Bytes fmt48 = StreamFormatPayload(704, 576, 12, 1024000, 48);
    const Bytes frame = Frame(33, 9);
    struct Case {
        const char* what;
        int mode;
        Record record;
        Events events;
        std::string debug;
    };
    const int V5 = LOGIN_MODE_V5, V37 = LOGIN_MODE_V37;
    // The version rows fix where the modes divide: V5 reports majors below 5 as old, V37 reports
    // majors from 5 up as new, and two bytes are enough to judge. The short payloads fix the
    // minimum sizes: 72 bytes for device info and 40 for a format. Where a type has a debug line,
    // it appears even if the payload is too short to be reported. A format also raises status 4
    // ahead of its own event.
    const std::vector<Case> cases = {
        {"version 3 in v5", V5, {40, Version(3, 7)}, {StatusEv(STATUS_OLD_PROTOCOL)}, ""},
        {"version 4 via 39 in v5", V5, {39, Version(4, 0)}, {StatusEv(STATUS_OLD_PROTOCOL)}, ""},
        {"version 5 in v5", V5, {40, Version(5, 0)}, {}, ""},
        {"version 4 in v37", V37, {40, Version(4, 9)}, {}, ""},
        {"version 5 in v37", V37, {39, Version(5, 1)}, {StatusEv(STATUS_NEW_PROTOCOL)}, ""},
        {"version of 2 bytes", V37, {40, {6, 0}}, {StatusEv(STATUS_NEW_PROTOCOL)}, ""},
        {"version of 1 byte", V5, {40, {3}}, {}, ""},
        {"login accepted",
         V5,
         {42, LoginAnswerPayload(1)},
         {StatusEv(4)},
         "TLV_T_LOGIN_ANSWER\nLogin succeed\n"},
        {"login result 0",
         V37,
         {42, LoginAnswerPayload(0)},
         {StatusEv(5)},
         "TLV_T_LOGIN_ANSWER\nLogin failed\n"},
        {"login result 2",
         V5,
         {42, LoginAnswerPayload(2)},
         {StatusEv(5)},
         "TLV_T_LOGIN_ANSWER\nLogin failed\n"},
        {"login answer of 3 bytes", V5, {42, LoginAnswerPayload(1, 3)}, {}, "TLV_T_LOGIN_ANSWER\n"},
        {"login answer of 2 bytes", V5, {42, LoginAnswerPayload(1, 2)}, {}, "TLV_T_LOGIN_ANSWER\n"},
        {"device info 70", V5, {70, dev}, {DeviceEv(dev)}, "TLV_T_DVS_INFO_REQUEST\n"},
        {"device info 71", V37, {71, dev}, {DeviceEv(dev)}, ""},
        {"device info cut to 72", V5, {71, dev80}, {DeviceEv(dev80)}, ""},
        {"device info of 71 bytes",
         V5,
         {70, DeviceInfoPayload(3, 71)},
         {},
         "TLV_T_DVS_INFO_REQUEST\n"},
        {"format 200",
         V5,
         {200, fmt},
         {StatusEv(4), FormatEv(fmt)},
         "TLV_T_STREAM_FORMAT_INFO:200\n"},
        {"format 199",
         V37,
         {199, fmt},
         {StatusEv(4), FormatEv(fmt)},
         "TLV_T_STREAM_FORMAT_INFO:199\n"},
        {"format 201",
         V5,
         {201, fmt},
         {StatusEv(4), FormatEv(fmt)},
         "TLV_T_STREAM_FORMAT_INFO:201\n"},
        {"format 203 of 48 bytes",
         V5,
         {203, fmt48},
         {StatusEv(4), FormatEv(fmt48)},
         "TLV_T_STREAM_FORMAT_INFO:203\n"},
        {"format of 39 bytes",
         V5,
         {200, StreamFormatPayload(1, 1, 1, 1, 39)},
         {},
         "TLV_T_STREAM_FORMAT_INFO:200\n"},
        {"202 is no format", V5, {202, fmt}, {}, "Unknow command:202\n"},
        {"key 100 v5", V5, {100, frame}, {VideoEv(1, frame)}, ""},
        {"key 100 v37", V37, {100, frame}, {VideoEv(1, frame)}, ""},
        {"key 104", V37, {104, frame}, {VideoEv(1, frame)}, ""},
        {"101 in v5", V5, {101, frame}, {VideoEv(0, frame)}, ""},
        {"101 in v37", V37, {101, frame}, {}, "TLV_T_VIDEO_FRAME_INFO_EX\n"},
        {"102 in v37", V37, {102, frame}, {VideoEv(0, frame)}, ""},
        {"102 in v5", V5, {102, frame}, {}, ""},
        {"112", V5, {112, frame}, {VideoEv(0, frame)}, ""},
        {"empty frame", V5, {112, Bytes()}, {VideoEv(0, {})}, ""},
        {"control answer", V5, {52, {1, 2}}, {}, "TLV_T_CONTROL_ANSWER\n"},
        {"channel answer", V37, {65, Bytes()}, {}, "TLV_T_CHANNLE_ANSWER\n"},
        {"phone info", V5, {73, Bytes(1, 1)}, {}, "TLV_T_PHONE_INFO_ANSWER\n"},
        {"97", V5, {97, Bytes(1, 1)}, {}, ""},
        {"98", V5, {98, Bytes()}, {}, ""},
        {"99", V37, {99, Bytes()}, {}, ""},
        {"41 from the server", V5, {41, Bytes()}, {}, "Unknow command:41\n"},
        {"51 from the server", V5, {51, Bytes()}, {}, "Unknow command:51\n"},
        {"64 from the server", V37, {64, Bytes()}, {}, "Unknow command:64\n"},
        {"type 0", V37, {0, Bytes()}, {}, "Unknow command:0\n"},
        {"type 65535", V5, {65535, Bytes()}, {}, "Unknow command:65535\n"},
    };
    for (const Case& c : cases) {
        DebugCapture debug;
        // A new link per case keeps the mode and any buffered bytes of one row from reaching the
        // next.
        Fixture f;
        f.SetMode(c.mode);
        // Drops the line that Login wrote while setting the mode; otherwise it would stand in
        // front of the text expected in each row.
        debug.Clear();
        f.Feed(Message({c.record}));
        EXPECT_EQ(f.notify.Events(), c.events) << c.what;
        EXPECT_EQ(debug.All(), c.debug) << c.what;
    }
}

// An old version is reported but does not end the message or the session: the login answer and the
// frame in the same message still come through, in their order.
TEST(ServerLinkDispatch, RecordsBehindAVersionRecordStillDispatch) {
    Fixture f;
    const Bytes frame = Frame(10, 1);
    f.Feed(Message({{40, Version(3, 0)}, {42, LoginAnswerPayload(1)}, {100, frame}}));
    EXPECT_EQ(f.notify.Events(), (Events{StatusEv(9), StatusEv(4), VideoEv(1, frame)}));
}

// Guards against an extra copy of each frame. The callback gets a pointer into the link's own
// memory, so the address must fall within the bytes of the CServerLink object. Moving the buffer
// to a separate allocation would fail this test even if the data stayed correct.
TEST(ServerLinkDispatch, FramesArriveInPlaceInsideTheBuffer) {
    struct InPlace : CServerNotify {
        const CServerLink* link = nullptr;
        bool inside = false;
        void OnStatus(int) override {}
        void OnDeviceInfo(DeviceInfo) override {}
        void OnStreamFormat(StreamFormatInfo) override {}
        void OnVideoData(int, const void* data, int, int, int, int) override {
            const char* p = static_cast<const char*>(data);
            const char* base = reinterpret_cast<const char*>(link);
            inside = p > base && p < base + sizeof(CServerLink);
        }
    } notify;
    auto link = std::make_unique<CServerLink>(&notify);
    // The notify object has to exist before the link can be built, so the back pointer is filled
    // in afterwards, and before the first receive.
    notify.link = link.get();
    const Bytes m = Message({{100, Frame(100, 3)}});
    link->OnReceive(reinterpret_cast<const char*>(m.data()), int(m.size()));
    EXPECT_TRUE(notify.inside);
}

// Covers splits inside the count, the sequence number, a record header and a payload. No record
// may be reported early, even if it is already complete: dispatch waits for the whole message.
TEST(ServerLinkReassembly, SplitAtEveryByteDispatchesOnceWhenTheLastByteArrives) {
    const Bytes fmt = StreamFormatPayload(352, 288, 25, 256000);
    const Bytes frame = Frame(57, 4);
    const Bytes m = Message({{42, LoginAnswerPayload(1)}, {200, fmt}, {100, frame}});
    const Events all{StatusEv(4), StatusEv(4), FormatEv(fmt), VideoEv(1, frame)};
    for (size_t k = 1; k < m.size(); ++k) {
        Fixture f;
        f.Feed(m, 0, k);
        EXPECT_TRUE(f.notify.Events().empty()) << "split at " << k;
        f.Feed(m, k, m.size() - k);
        EXPECT_EQ(f.notify.Events(), all) << "split at " << k;
    }
    // Three chunks: every pair of split points of a shorter message.
    const Bytes m2 = Message({{112, Frame(9, 8)}, {42, LoginAnswerPayload(0)}});
    for (size_t a = 1; a < m2.size(); ++a)
        for (size_t b = a; b < m2.size(); ++b) {
            Fixture f;
            f.Feed(m2, 0, a);
            f.Feed(m2, a, b - a);
            EXPECT_TRUE(f.notify.Events().empty());
            f.Feed(m2, b, m2.size() - b);
            EXPECT_EQ(f.notify.Events(), (Events{VideoEv(0, Frame(9, 8)), StatusEv(5)}))
                << a << "," << b;
        }
}

// One receive call must go on dispatching until no complete message remains, instead of stopping
// after the first.
TEST(ServerLinkReassembly, SeveralMessagesInOneChunkDispatchInOrder) {
    const Bytes dev = DeviceInfoPayload(8);
    const Bytes a = Frame(20, 1), b = Frame(21, 2);
    Fixture f;
    f.Feed(Concat({Message({{42, LoginAnswerPayload(1)}}), Message({{71, dev}}),
                   Message({{100, a}, {101, b}}), Message({{40, Version(3, 7)}})}));
    EXPECT_EQ(f.notify.Events(),
              (Events{StatusEv(4), DeviceEv(dev), VideoEv(1, a), VideoEv(0, b), StatusEv(9)}));
}

// A count below 5 leaves no room for a record behind the 4-byte sequence number. The message must
// still be stepped over by its full size: count 3 uses 4 + 3 = 7 bytes, and the frame that follows
// is then found at the right place.
TEST(ServerLinkReassembly, CountsBelowFiveUseUpCountPlusFourBytes) {
    const Bytes frame = Frame(12, 6);
    const Bytes next = Message({{100, frame}});
    for (unsigned n = 0; n <= 4; ++n) {
        Bytes stream(4 + n, 0xAB);
        WriteCount(stream.data(), n);
        stream.insert(stream.end(), next.begin(), next.end());
        Fixture f;
        f.Feed(stream);
        EXPECT_EQ(f.notify.Events(), (Events{VideoEv(1, frame)})) << "count " << n;
        // The read position has passed both messages, so nothing of the short one is left to be
        // parsed again.
        EXPECT_EQ(f.link->RecvPosOffset(), std::ptrdiff_t(stream.size())) << "count " << n;
    }
}

TEST(ServerLinkReassembly, LeftoverBytesAndOverlongRecordsSkipToTheNextMessage) {
    const Bytes a = Frame(15, 1), b = Frame(16, 2), c = Frame(17, 3);
    struct Case {
        const char* what;
        Bytes first;
        Events firstEvents;
    };
    // The forced count is 4 for the sequence number, 4 for the record header, 15 for the payload
    // and 1 for the stray byte, 24 in all. The stray byte itself is appended next.
    Bytes leftover1 = Message({{100, a}}, 4 + 4 + 15 + 1);
    leftover1.push_back(0x00);
    Bytes leftover3 = Message({{100, a}}, 4 + 4 + 15 + 3);
    // These bytes look like the start of another type 100 record, but a record header takes 4
    // bytes. Reading a fourth would take it from the following message.
    leftover3.insert(leftover3.end(), {0x64, 0x00, 0x01});
    const Case cases[] = {
        {"1 byte left over", leftover1, {VideoEv(1, a)}},
        {"3 bytes left over", leftover3, {VideoEv(1, a)}},
        {"record runs past its message",
         Message({{100, a}, {101, b, 200}, {104, c}}, 4 + 19 + 4 + 16 + 4 + 17),
         {VideoEv(1, a)}},
        {"first record runs past", Message({{100, a, 16}}), {}},
    };
    // Each case is followed by this intact message. Its event shows that parsing resumed at the
    // boundary given by the count, not at the end of the last good record.
    const Bytes tail = Message({{112, c}});
    for (const Case& cs : cases) {
        Fixture f;
        f.Feed(Concat({cs.first, tail}));
        Events expected = cs.firstEvents;
        expected.push_back(VideoEv(0, c));
        EXPECT_EQ(f.notify.Events(), expected) << cs.what;
    }
}

// Follows the two buffer offsets through a receive that no longer fits behind the data already
// held. The sizes depend on each other and on the 200000-byte buffer, so changing one means
// working out the rest again.
TEST(ServerLinkReassembly, CompactionMovesOnlyTheUndispatchedBytes) {
    Fixture f;
    // A dispatched message of 60000 bytes: both positions stand at 60000.
    const Bytes skipped = Message({{97, Bytes(59988, 0x11)}});
    ASSERT_EQ(skipped.size(), 60000u);
    f.Feed(skipped);
    EXPECT_EQ(f.link->RecvPosOffset(), 60000);
    EXPECT_EQ(f.link->RecvEndOffset(), 60000);

    // The first 135000 bytes of a 150000-byte message.
    std::vector<Record> records;
    // Fills 149992 bytes with three records of 40004 and one of 29980. A different total must not
    // leave a rest of 1 to 3 bytes, since body - 4 would wrap around in the unsigned type.
    size_t body = 150000 - 8;
    BYTE seed = 1;
    while (body > 0) {
        const size_t payload = std::min<size_t>(body - 4, 40000);
        records.push_back({112, Frame(payload, seed++)});
        body -= payload + 4;
    }
    const Bytes big = Message(records);
    ASSERT_EQ(big.size(), 150000u);
    f.Feed(big, 0, 135000);
    EXPECT_EQ(f.link->RecvPosOffset(), 60000);
    EXPECT_EQ(f.link->RecvEndOffset(), 195000);

    // 195000 + 10240 would pass the end of the buffer, so the 135000 waiting bytes move to the
    // front first. The end offset becomes 135000 + 10240 = 145240, and the 60000 dispatched bytes
    // are gone.
    f.Feed(big, 135000, 10240);
    EXPECT_EQ(f.link->RecvPosOffset(), 0);
    EXPECT_EQ(f.link->RecvEndOffset(), 145240);
    EXPECT_TRUE(f.notify.Events().empty());

    f.Feed(big, 145240, big.size() - 145240);
    Events expected;
    for (const Record& r : records)
        expected.push_back(VideoEv(0, r.payload));
    EXPECT_EQ(f.notify.Events(), expected);
}

// A message of count 199996 fills the buffer exactly; one byte more can
// never be held and is dropped as it arrives, whatever the chunking.
TEST(ServerLinkReassembly, MessagesAtAndOverTheBufferSize) {
    // Splits the space into records of at most 65535 payload bytes, the most a 16-bit length can
    // state. 199992 bytes become three records of 65539 and one of 3375.
    auto fill = [](size_t recordBytes) {
        std::vector<Record> records;
        BYTE seed = 7;
        while (recordBytes > 0) {
            const size_t payload = std::min<size_t>(recordBytes - 4, 65535);
            records.push_back({100, Frame(payload, seed++)});
            recordBytes -= payload + 4;
        }
        return records;
    };
    const std::vector<Record> fits = fill(199992);
    const Bytes largest = Message(fits);
    ASSERT_EQ(largest.size(), 200000u);
    // Holds the same valid records plus one byte, 200001 in total. None of its frames may be
    // reported, although each is complete in itself.
    Bytes tooLarge = Message(fits, 199997);
    tooLarge.push_back(0);
    Bytes huge = Message({{100, Frame(1000, 1)}}, 1000000);
    huge.resize(1000004, 0x00);
    Bytes maxCount = Message({}, 0xFFFFFFFFll);  // announces 4 GiB; only its start arrives

    const Bytes before = Message({{42, LoginAnswerPayload(1)}});
    const Bytes after = Message({{112, Frame(30, 5)}});
    Events largestEvents;
    for (const Record& r : fits)
        largestEvents.push_back(VideoEv(1, r.payload));

    struct Case {
        const char* what;
        const Bytes* message;
        bool dispatched;
    } cases[] = {{"count 199996", &largest, true},
                 {"count 199997", &tooLarge, false},
                 {"count 1000000", &huge, false}};
    for (const Case& c : cases) {
        // Chunk 0 stands for the whole stream in one call, which is larger than the buffer. Chunks
        // of 7 bytes split the headers at changing places.
        for (size_t chunk : {size_t(7), size_t(10240), size_t(65536), size_t(0)}) {
            Fixture f;
            const Bytes stream = Concat({before, *c.message, after});
            const size_t step = chunk == 0 ? stream.size() : chunk;
            for (size_t at = 0; at < stream.size(); at += step) {
                f.Feed(stream, at, std::min(step, stream.size() - at));
                ASSERT_LE(f.link->RecvEndOffset(), CServerLink::kRecvBufSize);
            }
            Events expected{StatusEv(4)};
            if (c.dispatched)
                expected.insert(expected.end(), largestEvents.begin(), largestEvents.end());
            // This frame arrives directly behind the large message. It is reported only if
            // dropping stopped exactly at that message's last byte.
            expected.push_back(VideoEv(0, Frame(30, 5)));
            EXPECT_EQ(f.notify.Events(), expected) << c.what << " chunk " << chunk;
        }
    }
    // A header that announces the largest count: the link keeps receiving
    // (dropping) and stays within its buffer.
    Fixture f;
    f.Feed(maxCount);
    f.Feed(Bytes(300000, 0));
    EXPECT_TRUE(f.notify.Events().empty());
    EXPECT_LE(f.link->RecvEndOffset(), CServerLink::kRecvBufSize);
}

// Compares the event list of a single receive with that of random chunk sizes. The generators have
// fixed seeds, so a failure can be repeated.
TEST(ServerLinkReassembly, RandomChunkingGivesTheReportsOfOneBigChunk) {
    std::mt19937 rng(12345);
    std::vector<Bytes> messages;
    messages.push_back(Message({{40, Version(5, 0)}, {42, LoginAnswerPayload(1)}}));
    messages.push_back(Message({{70, DeviceInfoPayload(4)}}));
    messages.push_back(Message({{200, StreamFormatPayload(352, 288, 25, 256000)}}));
    for (int i = 0; i < 400; ++i) {
        const size_t size = std::uniform_int_distribution<size_t>(50, 30000)(rng);
        // Each of the three types gives one video event in the V5 mode. The extra 97 and 202
        // records below give none, so 400 messages add exactly 400 events.
        const unsigned type = i % 25 == 0 ? 100 : (i % 7 == 0 ? 112 : 101);
        std::vector<Record> records{{type, Frame(size, BYTE(i))}};
        if (i % 11 == 0)
            records.insert(records.begin(), {97, Frame(5, 0)});
        if (i % 13 == 0)
            records.push_back({202, Frame(3, 0)});
        messages.push_back(Message(records, -1, DWORD(i)));
    }
    const Bytes stream = Concat(messages);

    Fixture whole;
    whole.Feed(stream);
    const Events reference = whole.notify.Events();
    // The version record of 5.0 in its own mode reports nothing.
    ASSERT_EQ(reference.size(), 1u + 1 + 2 + 400);

    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 r(seed);
        Fixture f;
        for (size_t at = 0; at < stream.size();) {
            const size_t n =
                std::min(stream.size() - at, std::uniform_int_distribution<size_t>(1, 20000)(r));
            f.Feed(stream, at, n);
            at += n;
        }
        EXPECT_EQ(f.notify.Events(), reference) << "seed " << seed;
    }
}

// Requests without a connection must return quietly, still log their line and still store the
// mode. The exact text comparison also proves that neither the user name nor the password reaches
// the debug output.
TEST(ServerLink, RequestsWithoutClientAndAfterDisconnect) {
    DebugCapture debug;
    Fixture f;
    EXPECT_FALSE(f.link->Connect(L"", 5000));
    f.link->Login(L"secretuser", L"secretpw", 3, LOGIN_MODE_V37);
    f.link->SendPtzCommand(0, PTZ_UP);
    f.link->SendChannelCommand(0, 1);
    EXPECT_EQ(f.link->Mode(), LOGIN_MODE_V37);
    EXPECT_EQ(debug.All(),
              "Login to server\nSend PTZ command to server\nSend channel command to server\n");
    f.link->Disconnect();
    f.Feed(Message({{42, LoginAnswerPayload(1)}, {100, Frame(5, 5)}}));
    // This covers the whole test: neither the failed Connect nor the requests raised an event, and
    // records received after Disconnect are ignored.
    EXPECT_TRUE(f.notify.Events().empty());
}

}  // namespace
