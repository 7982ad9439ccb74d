// Fuzz target: the bytes of a server, in any chunking.
//
// The input is one header byte (bit 0: the old login mode; bits 1 to 6: how
// many times the rest repeats, so that a short input still fills the
// reassembly buffer and forces compaction), four bytes of chunking seed, and
// the stream itself. The stream is fed to a fresh link in one piece, in
// random chunks, in the receive thread's 10240-byte chunks and, when short,
// byte by byte. Each feeding must give exactly the reports and debug texts
// that the record table gives for the stream read message by message, and
// leave the same bytes pending.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/debug_output.h"
#include "serverlink/server_link.h"
#include "tools/fuzz-replay/fuzz_check.h"

namespace {

using Events = std::vector<std::string>;

std::string Hash(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return std::to_string(h);
}

std::string StatusEvent(int code) {
    return "status " + std::to_string(code);
}
std::string DeviceEvent(const void* p) {
    return "device " + Hash(p, 72);
}
std::string FormatEvent(const void* p) {
    return "format " + Hash(p, 40);
}
std::string VideoEvent(int key, const void* p, size_t n) {
    return "video " + std::to_string(key) + " " + std::to_string(n) + " " + Hash(p, n);
}
std::string DebugEvent(std::string_view text) {
    return "debug " + std::string(text);
}

// Writes every report and every debug text down, in the order they come.
class Recorder : public CServerNotify {
public:
    Recorder() {
        plat::SetDebugCapture(&Recorder::TakeDebug, this);
        plat::SetDebugOutputEnabled(true);
    }
    ~Recorder() {
        plat::SetDebugCapture(nullptr, nullptr);
        plat::SetDebugOutputEnabled(false);
    }
    void OnStatus(int code) override { events.push_back(StatusEvent(code)); }
    void OnDeviceInfo(DeviceInfo info) override { events.push_back(DeviceEvent(&info)); }
    void OnStreamFormat(StreamFormatInfo info) override { events.push_back(FormatEvent(&info)); }
    void OnVideoData(int r0, const void* data, int length, int r1, int r2, int key) override {
        FUZZ_CHECK(r0 == 0 && r1 == 0 && r2 == 0 && length >= 0);
        events.push_back(VideoEvent(key, data, size_t(length)));
    }
    Events events;

private:
    static void TakeDebug(std::string_view text, void* self) {
        static_cast<Recorder*>(self)->events.push_back(DebugEvent(text));
    }
};

unsigned Le16(const uint8_t* p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// The record table, read straight from the wire.
void ExpectRecord(unsigned type, const uint8_t* p, size_t len, bool oldMode, Events& out) {
    auto debug = [&](const std::string& text) { out.push_back(DebugEvent(text)); };
    switch (type) {
        case 39:
        case 40:
            if (len >= 2) {
                const unsigned major = Le16(p);
                if (major < 5 && !oldMode)
                    out.push_back(StatusEvent(9));
                if (major >= 5 && oldMode)
                    out.push_back(StatusEvent(10));
            }
            return;
        case 42:
            debug("TLV_T_LOGIN_ANSWER\n");
            if (len >= 4) {
                const bool accepted = Le16(p) == 1;
                debug(accepted ? "Login succeed\n" : "Login failed\n");
                out.push_back(StatusEvent(accepted ? 4 : 5));
            }
            return;
        case 70:
        case 71:
            if (type == 70)
                debug("TLV_T_DVS_INFO_REQUEST\n");
            if (len >= 72)
                out.push_back(DeviceEvent(p));
            return;
        case 199:
        case 200:
        case 201:
        case 203:
            debug("TLV_T_STREAM_FORMAT_INFO:" + std::to_string(type) + "\n");
            if (len >= 40) {
                out.push_back(StatusEvent(4));
                out.push_back(FormatEvent(p));
            }
            return;
        case 100:
        case 104:
            out.push_back(VideoEvent(1, p, len));
            return;
        case 112:
            out.push_back(VideoEvent(0, p, len));
            return;
        case 101:
            if (oldMode)
                debug("TLV_T_VIDEO_FRAME_INFO_EX\n");
            else
                out.push_back(VideoEvent(0, p, len));
            return;
        case 102:
            if (oldMode)
                out.push_back(VideoEvent(0, p, len));
            return;
        case 52:
            debug("TLV_T_CONTROL_ANSWER\n");
            return;
        case 65:
            debug("TLV_T_CHANNLE_ANSWER\n");
            return;
        case 73:
            debug("TLV_T_PHONE_INFO_ANSWER\n");
            return;
        case 97:
        case 98:
        case 99:
            return;
        default:
            debug("Unknow command:" + std::to_string(type) + "\n");
            return;
    }
}

// Reads the stream message by message; returns the bytes left pending.
size_t ExpectStream(const std::vector<uint8_t>& s, bool oldMode, Events& out) {
    constexpr uint64_t kLargest = 200000 - 4;
    uint64_t pos = 0;
    while (pos + 8 <= s.size()) {
        const uint8_t* m = s.data() + pos;
        const uint64_t n = uint64_t(m[0]) << 24 | uint64_t(m[1]) << 16 | uint64_t(m[2]) << 8 | m[3];
        if (n >= 4 && n <= kLargest) {
            if (pos + n + 4 > s.size())
                break;
            const uint8_t* r = m + 8;
            uint64_t left = n - 4;
            while (left >= 4) {
                const unsigned type = Le16(r), len = Le16(r + 2);
                if (4 + uint64_t(len) > left)
                    break;
                ExpectRecord(type, r + 4, len, oldMode, out);
                r += 4 + len;
                left -= 4 + uint64_t(len);
            }
        }
        // A message too large for the buffer is passed over, however far it
        // reaches; so is one whose count holds no sequence number.
        pos += n + 4;
    }
    return pos < s.size() ? size_t(s.size() - pos) : 0;
}

uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

enum class Chunking { kWhole, kRandom, kReceive, kBytes };

Events Feed(const std::vector<uint8_t>& s, bool oldMode, Chunking how, uint32_t seed,
            size_t& pending) {
    Recorder recorder;
    auto link = std::make_unique<CServerLink>(&recorder);
    if (oldMode)
        link->Login(L"u", L"p", 0, LOGIN_MODE_V37);
    recorder.events.clear();
    uint32_t state = seed | 1;
    size_t at = 0;
    while (at < s.size()) {
        size_t n = s.size() - at;
        if (how == Chunking::kRandom) {
            // Mostly small pieces, now and then one larger than a message.
            const uint32_t r = Next(state);
            n = std::min<size_t>(n, (r & 0x100) ? 1 + r % 20000 : 1 + r % 17);
        } else if (how == Chunking::kReceive) {
            n = std::min<size_t>(n, 10240);
        } else if (how == Chunking::kBytes) {
            n = 1;
        }
        link->OnReceive(reinterpret_cast<const char*>(s.data() + at), int(n));
        at += n;
        FUZZ_CHECK(link->RecvPosOffset() >= 0 && link->RecvPosOffset() <= link->RecvEndOffset() &&
                   link->RecvEndOffset() <= CServerLink::kRecvBufSize);
    }
    pending = size_t(link->RecvEndOffset() - link->RecvPosOffset());
    link->Disconnect();
    return recorder.events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const bool oldMode = (data[0] & 1) != 0;
    const int repeats = 1 + ((data[0] >> 1) & 63);
    uint32_t seed;
    std::memcpy(&seed, data + 1, 4);
    std::vector<uint8_t> stream;
    stream.reserve((size - 5) * size_t(repeats));
    for (int i = 0; i < repeats; ++i)
        stream.insert(stream.end(), data + 5, data + size);

    Events expected;
    const size_t expectedPending = ExpectStream(stream, oldMode, expected);
    for (Chunking how :
         {Chunking::kWhole, Chunking::kRandom, Chunking::kReceive, Chunking::kBytes}) {
        if (how == Chunking::kBytes && stream.size() > 8192)
            continue;
        size_t pending = 0;
        const Events got = Feed(stream, oldMode, how, seed, pending);
        FUZZ_CHECK(got == expected);
        FUZZ_CHECK(pending == expectedPending);
    }
    return 0;
}
