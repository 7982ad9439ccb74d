/*
 * Accepts viewers on a loopback socket and plays a video server to each of them on a thread of its
 * own. DvrSimServer::Run takes the connections and hands each socket to a Session, which reads the
 * login, answers it, starts an encoder and then alternates between sending frames on a fixed beat
 * and answering requests. What the sessions share is the server object: its options, its log
 * behind a mutex and its atomic stop flag, which a session looks at between waits of at most 100
 * ms. Start must succeed before Run; the destructor joins the threads before it closes what they
 * use.
 */
#include "tools/dvrsim/dvr_sim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "serverlink/server_protocol.h"
#include "tools/h264enc/h264_encoder.h"

namespace dvrsim {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// A request is at most 88 bytes; anything far larger is not a viewer.
constexpr std::uint32_t kMaxRequestCount = 1024;
// A record's 16-bit length field bounds the payload, and a frame is the
// whole payload of one record.
constexpr size_t kMaxRecordPayload = 65535;
// The count of the oversize fault: more than the viewer's 200000-byte buffer.
constexpr std::uint32_t kOversizeCount = 250000;

// One message being assembled: header first, records appended.
class MessageBuilder {
public:
    // The first 8 bytes are room for the count and the sequence number, which Finish fills in once
    // the records are complete.
    MessageBuilder() : m_bytes(8, 0) {}
    // Appends a record: type and length as 16-bit little-endian fields, then the payload.
    // lengthField replaces the written length only, not the bytes copied, which is how a record
    // can claim more than it holds: 200 bytes with a field of 300 get the length bytes 2C 01 and
    // are still 200 bytes. A length above 65535 would lose its upper bits, so callers keep to
    // kMaxRecordPayload.
    MessageBuilder& Add(unsigned type, const void* payload, size_t length, int lengthField = -1) {
        const unsigned field = lengthField >= 0 ? unsigned(lengthField) : unsigned(length);
        const std::uint8_t h[4] = {std::uint8_t(type), std::uint8_t(type >> 8), std::uint8_t(field),
                                   std::uint8_t(field >> 8)};
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 4 + length);
        std::memcpy(m_bytes.data() + at, h, 4);
        if (length > 0)
            std::memcpy(m_bytes.data() + at + 4, payload, length);
        return *this;
    }
    // Fixes count and sequence number and hands the bytes out.
    Bytes Finish(std::uint32_t sequence, long long count = -1) {
        // The count leaves out its own 4 bytes but includes the sequence number, so a message of
        // one record with a 4-byte payload is 16 bytes long and counts 12. The buffer is moved out
        // below, so a builder serves for one message.
        WriteCount(m_bytes.data(),
                   count >= 0 ? std::uint32_t(count) : std::uint32_t(m_bytes.size() - 4));
        std::memcpy(m_bytes.data() + 4, &sequence, 4);
        return std::move(m_bytes);
    }

private:
    Bytes m_bytes;
};

// A field filled to its full width has no terminator, so the scan stops at the width as well as at
// the first zero byte.
std::string FieldText(const std::uint8_t* p, size_t width) {
    size_t n = 0;
    while (n < width && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Compares without an early exit, so that timing tells nothing.
bool SameText(const std::string& a, const std::string& b) {
    // The loop covers only the shorter text, so a difference in length has to count from the
    // start: "adm" and "admin" differ in no compared character.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        diff |= unsigned(a[i] ^ b[i]);
    return diff == 0;
}

// One viewer's connection, used by the one thread that runs it, so its members need no lock. It
// owns the socket and closes it on destruction. The options are a reference into the server, which
// therefore has to outlive the session; the server joins its threads before it goes.
class Session {
public:
    Session(DvrSimServer* server, int fd) : m_server(server), m_opt(server->Options()), m_fd(fd) {}
    ~Session() { ::close(m_fd); }
    void Run();

private:
    bool ReadLogin();
    bool Answer();
    bool StartEncoder();
    bool SendFrame();
    bool SendFaultsOnce();
    bool HandleRequests(int timeoutMs);
    bool HandleMessage(std::uint32_t sequence, const std::uint8_t* body, size_t length);
    bool SendStreamFormat(unsigned type);
    bool SendMessage(const Bytes& m);
    // Reads exactly n bytes, giving up on stop, close or after timeoutMs.
    bool ReadExact(std::uint8_t* out, size_t n, int timeoutMs);

    DvrSimServer* m_server;
    const SimOptions& m_opt;
    int m_fd;
    // Numbers the messages sent, from 0; each takes the next number when it is finished.
    std::uint32_t m_sequence = 0;
    int m_mode = LOGIN_MODE_V5;
    int m_channel = 0;
    // Counts the frames taken from the queue, including those withheld or too large to send; the
    // close and stall faults compare against it.
    long long m_framesSent = 0;
    h264enc::H264Encoder m_encoder;
    // Encoded frames waiting to be sent, oldest first; SendFrame takes at most one per call.
    std::vector<h264enc::EncodedFrame> m_pending;
    Bytes m_in;  // bytes of requests not handled yet
};

bool Session::ReadExact(std::uint8_t* out, size_t n, int timeoutMs) {
    // The deadline covers all n bytes, so a peer that trickles single bytes gains no time. Waiting
    // in slices of 100 ms lets a stop request through long before the time-out; an interrupted or
    // empty poll just goes round again.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < n) {
        if (m_server->Stopping() || Clock::now() > deadline)
            return false;
        pollfd pfd{m_fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, 100);
        if (r < 0 && errno != EINTR)
            return false;
        if (r <= 0)
            continue;
        const ssize_t k = ::recv(m_fd, out + got, n - got, 0);
        if (k == 0)
            return false;
        if (k < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        got += size_t(k);
    }
    return true;
}

bool Session::SendMessage(const Bytes& m) {
    // A send may take only part of the buffer, so the rest is sent in a loop. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of SIGPIPE.
    if (!m_opt.splitWrites) {
        size_t sent = 0;
        while (sent < m.size()) {
            const ssize_t k = ::send(m_fd, m.data() + sent, m.size() - sent, MSG_NOSIGNAL);
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                return false;  // includes the send time-out of a reader that stalls
            sent += size_t(k);
        }
        return true;
    }
    // One send per byte lets headers and payloads reach the peer in pieces. A large frame takes
    // tens of thousands of sends, so the stop flag is checked before each one.
    for (size_t i = 0; i < m.size(); ++i) {
        if (m_server->Stopping())
            return false;
        ssize_t k;
        do {
            k = ::send(m_fd, m.data() + i, 1, MSG_NOSIGNAL);
        } while (k < 0 && errno == EINTR);
        if (k != 1)
            return false;
    }
    return true;
}

bool Session::ReadLogin() {
    std::uint8_t header[8];
    if (!ReadExact(header, 8, 10000))
        return false;
    const std::uint32_t n = ReadCount(header);
    // The count includes the 4 bytes of the sequence number already read, so a smaller one would
    // wrap n - 4 round to a huge size. A count of 4 is a message without records and ends as a bad
    // login.
    if (n < 4 || n > kMaxRequestCount) {
        m_server->Log("bad message count=" + std::to_string(n));
        return false;
    }
    Bytes body(n - 4);
    if (!body.empty() && !ReadExact(body.data(), body.size(), 10000))
        return false;

    // -1 stands for no version record, which neither login branch accepts.
    int versionMajor = -1;
    const std::uint8_t* login = nullptr;
    size_t loginLength = 0;
    // Walks the records by their 4-byte headers and stops at one that runs past the body; what was
    // found before it still counts. A repeated record replaces the earlier one.
    for (size_t at = 0; at + 4 <= body.size();) {
        const unsigned type = ReadLe16(&body[at]);
        const unsigned length = ReadLe16(&body[at + 2]);
        if (at + 4 + length > body.size())
            break;
        if (type == TLV_T_VERSION_ANSWER && length >= 2)
            versionMajor = ReadLe16(&body[at + 4]);
        if (type == TLV_T_LOGIN_REQUEST) {
            login = &body[at + 4];
            loginLength = length;
        }
        at += 4 + length;
    }
    // The two logins differ in their version record and in the payload's size.
    std::string user, password;
    // Size and version have to agree: a payload of the new size with a major version of 4 matches
    // neither branch, and the connection ends without an answer.
    if (login != nullptr && loginLength == sizeof(LoginInfo) && versionMajor >= 5) {
        LoginInfo info;
        std::memcpy(&info, login, sizeof info);
        m_mode = LOGIN_MODE_V5;
        user = FieldText(info.userName, sizeof info.userName);
        password = FieldText(info.password, sizeof info.password);
        m_channel = 0;
        // The lowest set bit names the channel: a mask of 12 (binary 1100) gives channel 2, an
        // empty mask channel 0.
        for (int bit = 0; bit < 32; ++bit)
            if (info.channelMask & (1u << bit)) {
                m_channel = bit;
                break;
            }
    } else if (login != nullptr && loginLength == sizeof(LoginInfoOld) && versionMajor >= 0 &&
               versionMajor < 5) {
        LoginInfoOld info;
        std::memcpy(&info, login, sizeof info);
        m_mode = LOGIN_MODE_V37;
        user = FieldText(info.userName, sizeof info.userName);
        password = FieldText(info.password, sizeof info.password);
        m_channel = info.channel;
    } else {
        m_server->Log("bad login");
        return false;
    }
    // A channel the server does not have falls back to 0 instead of failing the login.
    if (m_channel >= m_opt.channels)
        m_channel = 0;
    const bool accepted =
        !m_opt.refuseLogin && SameText(user, m_opt.user) && SameText(password, m_opt.password);
    std::fill(password.begin(), password.end(), '\0');
    // The log tells what the viewer asked for, never its credentials.
    const char* result = m_opt.silentLogin ? "unanswered" : accepted ? "accepted" : "refused";
    m_server->Log(std::string("login mode=") + (m_mode == LOGIN_MODE_V5 ? "v5" : "v37") +
                  " channel=" + std::to_string(m_channel) + " result=" + result +
                  " seq=" + std::to_string(ReadLe32(header + 4)));
    if (m_opt.silentLogin) {
        // Holds the connection, reading (and logging) what comes, until the
        // viewer closes it.
        while (!m_server->Stopping() && HandleRequests(100)) {
        }
        return false;
    }

    // A refused login gets its answer too, with a result of 0; the false returned below then ends
    // the session.
    const VersionInfo version{WORD(m_opt.versionMajor), WORD(m_opt.versionMinor)};
    const LoginAnswer answer{WORD(accepted ? 1 : 0), 0};
    MessageBuilder mb;
    mb.Add(TLV_T_VERSION_ANSWER, &version, sizeof version);
    mb.Add(TLV_T_LOGIN_ANSWER, &answer, sizeof answer);
    if (!SendMessage(mb.Finish(m_sequence++)))
        return false;
    return accepted;
}

bool Session::SendStreamFormat(unsigned type) {
    StreamFormatInfo info{};
    // The narrowing casts rely on the limits ParseArguments sets, such as 4096 for the sides and
    // 120 for fps; options filled in by hand have to stay within them.
    info.bitRate = DWORD(m_opt.bitrate);
    info.width = WORD(m_opt.width);
    info.height = WORD(m_opt.height);
    info.frameRate = BYTE(m_opt.fps);
    MessageBuilder mb;
    mb.Add(type, &info, sizeof info);
    return SendMessage(mb.Finish(m_sequence++));
}

bool Session::Answer() {
    DeviceInfo device{};
    device.channelCount = BYTE(m_opt.channels);
    MessageBuilder mb;
    // In the v5 mode the device information travels under the type named a request; the older mode
    // uses the answer type.
    mb.Add(m_mode == LOGIN_MODE_V5 ? TLV_T_DVS_INFO_REQUEST : TLV_T_DVS_INFO_ANSWER, &device,
           sizeof device);
    if (!SendMessage(mb.Finish(m_sequence++)))
        return false;
    return SendStreamFormat(TLV_T_STREAM_FORMAT_INFO);
}

// Runs once after the login and again on each valid channel switch, reopening the same encoder
// object. The frame limit matches the 16-bit record length, since a frame has to fit one record.
bool Session::StartEncoder() {
    h264enc::EncoderOptions eo;
    eo.width = m_opt.width;
    eo.height = m_opt.height;
    eo.fps = m_opt.fps;
    eo.bitrate = m_opt.bitrate;
    eo.gop = m_opt.gop;
    eo.bFrames = m_opt.bFrames;
    eo.maxFrameBytes = int(kMaxRecordPayload);
    return m_encoder.Open(eo);
}

bool Session::SendFaultsOnce() {
    if (m_opt.oversizeMessage) {
        // Real bytes behind the count, in records that would show as frames
        // if the viewer ever dispatched them.
        MessageBuilder mb;
        // The count includes the 4-byte sequence number, which leaves 249996 bytes for records.
        // Four full ones take 60004 each, 240016 together; the last gets the remaining 9980, that
        // is 9976 of payload behind its header. Other sizes must leave at least 4 bytes for the
        // last header.
        size_t left = kOversizeCount - 4;
        const Bytes filler(60000, 0x5A);
        while (left > 0) {
            const size_t payload = std::min(left - 4, filler.size());
            mb.Add(TLV_T_VIDEO_KEY_FRAME, filler.data(), payload);
            left -= payload + 4;
        }
        if (!SendMessage(mb.Finish(m_sequence++)))
            return false;
    }
    if (m_opt.truncatedRecord) {
        // A key-frame record whose length runs 100 bytes past its message.
        const Bytes part(200, 0x00);
        // The message count stays true: 4 for the sequence number, 4 for the record header and 200
        // of payload make 208. Only the record's own field says 300, so a reader that goes by the
        // count still finds the next message.
        MessageBuilder mb;
        mb.Add(TLV_T_VIDEO_KEY_FRAME, part.data(), part.size(), int(part.size() + 100));
        if (!SendMessage(mb.Finish(m_sequence++)))
            return false;
    }
    return true;
}

bool Session::SendFrame() {
    // The encoder runs only when the queue is empty. If one call yields two frames, the second
    // goes out on the next beat without encoding anything.
    if (m_pending.empty() && !m_encoder.EncodeNext(m_channel, &m_pending))
        return false;
    if (m_pending.empty())
        return true;  // B-frames: the encoder holds the picture back
    h264enc::EncodedFrame frame = std::move(m_pending.front());
    m_pending.erase(m_pending.begin());
    // Counted before the checks below, so a withheld key frame also moves the session towards its
    // close or stall: with a close after 10 frames and no key frames, a leading key frame leaves
    // at most 9 to be sent.
    ++m_framesSent;
    if (frame.key && m_opt.noKeyFrames)
        return true;
    // Key frames have one type for both modes; only the other frames differ by login mode.
    const unsigned type =
        frame.key ? TLV_T_VIDEO_KEY_FRAME
                  : (m_mode == LOGIN_MODE_V5 ? TLV_T_VIDEO_FRAME_INFO_EX : TLV_T_VIDEO_FRAME);
    MessageBuilder mb;
    // The extra records share the frame's message, three before it and an empty one behind it, so
    // a viewer has to step over them record by record to reach the picture.
    if (m_opt.insertSkipped) {
        const std::uint8_t junk[6] = {1, 2, 3, 4, 5, 6};
        mb.Add(97, junk, sizeof junk);
        mb.Add(202, junk, 3);
        // The frame type the other mode uses: only logged or ignored here.
        mb.Add(m_mode == LOGIN_MODE_V5 ? TLV_T_VIDEO_FRAME : TLV_T_VIDEO_FRAME_INFO_EX, junk, 4);
    }
    if (frame.data.size() > kMaxRecordPayload) {
        // The encoder's rate control keeps frames below the record's limit;
        // one that still passes it cannot travel. The pictures behind it
        // would be built on a missing one: the next starts afresh.
        const std::string line =
            "frame too large for a record size=" + std::to_string(frame.data.size()) +
            " frame=" + std::to_string(m_framesSent - 1) + " channel=" + std::to_string(m_channel) +
            " not sent";
        m_server->Log(line);
        std::fprintf(stderr, "dvrsim: %s\n", line.c_str());
        m_encoder.ForceKeyFrame();
        return true;
    }
    mb.Add(type, frame.data.data(), frame.data.size());
    if (m_opt.insertSkipped)
        mb.Add(TLV_T_PHONE_INFO_ANSWER, nullptr, 0);
    return SendMessage(mb.Finish(m_sequence++));
}

// Answers the records of one message in order. False ends the session and means that a send or the
// encoder failed. An unknown record is only logged; a truncated one is logged and drops the rest
// of its message. Records longer than their struct are accepted and the extra bytes ignored.
bool Session::HandleMessage(std::uint32_t sequence, const std::uint8_t* body, size_t length) {
    const std::string seq = " seq=" + std::to_string(sequence);
    for (size_t at = 0; at + 4 <= length;) {
        const unsigned type = ReadLe16(body + at);
        const unsigned len = ReadLe16(body + at + 2);
        if (at + 4 + len > length) {
            m_server->Log("truncated record type=" + std::to_string(type));
            return true;
        }
        const std::uint8_t* p = body + at + 4;
        if (type == TLV_T_CONTROL_REQUEST && len >= sizeof(ControlRequest)) {
            ControlRequest r;
            std::memcpy(&r, p, sizeof r);
            m_server->Log("ptz channel=" + std::to_string(r.channel) +
                          " command=" + std::to_string(r.command) + seq);
            const std::uint8_t ok[4] = {1, 0, 0, 0};
            MessageBuilder mb;
            mb.Add(TLV_T_CONTROL_ANSWER, ok, sizeof ok);
            if (!SendMessage(mb.Finish(m_sequence++)))
                return false;
        } else if (type == TLV_T_CHANNLE_REQUEST && len >= sizeof(ChannelRequest)) {
            ChannelRequest r;
            std::memcpy(&r, p, sizeof r);
            m_server->Log("channel channel=" + std::to_string(r.newChannel) +
                          " current=" + std::to_string(r.currentChannel) + seq);
            // An invalid channel is answered with 0 and the running stream goes on unchanged. A
            // valid one gets its answer first, then the stream format, and only then frames of the
            // new channel.
            const bool valid = r.newChannel < m_opt.channels;
            const std::uint8_t result[4] = {std::uint8_t(valid ? 1 : 0), 0, 0, 0};
            MessageBuilder mb;
            mb.Add(TLV_T_CHANNLE_ANSWER, result, sizeof result);
            if (!SendMessage(mb.Finish(m_sequence++)))
                return false;
            if (valid) {
                m_channel = r.newChannel;
                if (!SendStreamFormat(TLV_T_STREAM_FORMAT_INFO))
                    return false;
                // A fresh encoder: nothing of the old channel is held back
                // (B-frames), and the new channel starts with a key frame.
                m_pending.clear();
                if (!StartEncoder())
                    return false;
            }
        } else {
            m_server->Log("request type=" + std::to_string(type) +
                          " length=" + std::to_string(len) + seq);
        }
        at += 4 + len;
    }
    return true;
}

bool Session::HandleRequests(int timeoutMs) {
    pollfd pfd{m_fd, POLLIN, 0};
    // poll takes a negative time as waiting for ever, so it is raised to 0.
    const int r = ::poll(&pfd, 1, std::max(0, timeoutMs));
    if (r < 0)
        return errno == EINTR;
    if (r == 0)
        return true;
    std::uint8_t buf[2048];
    const ssize_t k = ::recv(m_fd, buf, sizeof buf, 0);
    if (k == 0)
        return false;
    if (k < 0)
        return errno == EINTR || errno == EAGAIN;
    // TCP keeps no message borders: one read may hold half a request or several. Bytes gather in
    // m_in until a whole message is there, and a remainder waits for the next call.
    const size_t had = m_in.size();
    m_in.resize(had + size_t(k));
    std::memcpy(m_in.data() + had, buf, size_t(k));
    for (;;) {
        if (m_in.size() < 8)
            return true;
        const std::uint32_t n = ReadCount(m_in.data());
        if (n < 4 || n > kMaxRequestCount) {
            m_server->Log("bad message count=" + std::to_string(n));
            return false;
        }
        // The count omits its own 4 bytes, so a request counting 12 is complete at 16.
        if (m_in.size() < size_t(n) + 4)
            return true;
        if (!HandleMessage(ReadLe32(m_in.data() + 4), m_in.data() + 8, n - 4))
            return false;
        // The body passed to HandleMessage points into m_in, so the message is erased only after
        // that call returns.
        m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(n + 4));
    }
}

void Session::Run() {
    // Without Nagle's delay small messages leave at once, and the single-byte writes of the split
    // fault are not gathered up while an acknowledgement is outstanding.
    const int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A viewer that stops reading must not hold this thread for ever.
    timeval tv{5, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    if (!ReadLogin())
        return;
    if (!Answer() || !StartEncoder() || !SendFaultsOnce())
        return;
    // 25 frames per second give 40000 microseconds. An fps of 0 would divide by zero;
    // ParseArguments admits 1 to 120.
    const auto interval = std::chrono::microseconds(1000000 / m_opt.fps);
    auto next = Clock::now();
    while (!m_server->Stopping()) {
        // A limit of 0 acts before the first frame, a negative one is off. A stalled session still
        // answers requests, but its frame count stands still, so a stall limit below the close
        // limit keeps the close from being reached.
        const bool stalled = m_opt.stallAfterFrames >= 0 && m_framesSent >= m_opt.stallAfterFrames;
        if (m_opt.closeAfterFrames >= 0 && m_framesSent >= m_opt.closeAfterFrames) {
            m_server->Log("closing after frames=" + std::to_string(m_framesSent));
            return;
        }
        const auto now = Clock::now();
        if (!stalled && now >= next) {
            if (!SendFrame())
                return;
            // Adding to the planned time rather than to now keeps the average rate steady: at 25
            // fps a frame sent 3 ms late is followed by the next 37 ms later.
            next += interval;
            if (next < now)
                next = now + interval;  // fell behind: do not burst
            continue;
        }
        // Requests are served in the gap before the next frame. The cap of 100 ms keeps the stop
        // flag in view when frames are far apart or stalled; a gap below 1 ms rounds down to 0 and
        // polls without blocking.
        int wait = 100;
        if (!stalled) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            wait = int(std::min<long long>(100, ms));
        }
        if (!HandleRequests(wait))
            return;
    }
}

}  // namespace

DvrSimServer::DvrSimServer(const SimOptions& options) : m_options(options) {}

// The threads end first, because sessions write to the log and read the options until then. The -1
// and null defaults let this also clean up after a Start that failed halfway.
DvrSimServer::~DvrSimServer() {
    RequestStop();
    Reap(true);
    if (m_listen >= 0)
        ::close(m_listen);
    for (int fd : m_wakePipe)
        if (fd >= 0)
            ::close(fd);
    if (m_log != nullptr)
        std::fclose(m_log);
}

bool DvrSimServer::Start() {
    if (!m_options.logFile.empty()) {
        m_log = std::fopen(m_options.logFile.c_str(), "a");
        if (m_log == nullptr)
            return false;
    }
    // Non-blocking, so that a write from a signal handler cannot hang on a full pipe.
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    const int one = 1;
    // Lets a restarted server take the same port while old connections linger in TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(m_options.port));
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    if (listen(m_listen, 16) != 0)
        return false;
    // With port 0 the kernel picks one, and getsockname tells which.
    socklen_t len = sizeof addr;
    if (getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    m_port = ntohs(addr.sin_port);
    return true;
}

// Sets the flag first, then wakes the poll in Run. The byte is not read back, so the pipe stays
// readable; should the write fail, that poll still ends within 200 ms.
void DvrSimServer::RequestStop() {
    m_stop.store(true);
    if (m_wakePipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t r = ::write(m_wakePipe[1], &c, 1);
    }
}

// The pointer is set in Start, before a session thread exists, and closed after the last one is
// joined, so it is tested without the lock. Flushing puts each line into the file at once.
void DvrSimServer::Log(const std::string& line) {
    if (m_log == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_logMutex);
    std::fprintf(m_log, "%s\n", line.c_str());
    std::fflush(m_log);
}

// Joins the threads that are done or, with all, the running ones too. The stop flag has to be set
// before such a full reap, or a session could keep it waiting.
void DvrSimServer::Reap(bool all) {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (all || (*it)->done.load()) {
            (*it)->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void DvrSimServer::Run() {
    while (!m_stop.load()) {
        pollfd pfd[2] = {{m_listen, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        const int r = ::poll(pfd, 2, 200);
        // Reaping before accepting frees the places of ended connections before the limit is
        // checked.
        Reap(false);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0 || !(pfd[0].revents & POLLIN))
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (int(m_connections.size()) >= m_options.maxConnections) {
            Log("refused connection: too many");
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        // The thread keeps a plain pointer because c is moved into the list; the Connection itself
        // stays where it is on the heap.
        Connection* raw = c.get();
        c->thread = std::thread([this, fd, raw] {
            {
                // The inner scope closes the socket before done is set, so a place counts as free
                // only once its connection is closed.
                Session s(this, fd);
                s.Run();
            }
            raw->done.store(true);
        });
        m_connections.push_back(std::move(c));
    }
    // Also reached when poll fails without a stop request: the sessions need the flag to end
    // before they can be joined.
    m_stop.store(true);
    Reap(true);
}

}  // namespace dvrsim
