// Helpers of the server link's tests: messages as a server sends them, a
// listener that writes down what it is told, and a capture of the debug
// channel.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/debug_output.h"
#include "serverlink/server_notify.h"
#include "serverlink/server_protocol.h"

namespace linktest {

using Bytes = std::vector<BYTE>;

// Appends the low 16 bits of v, low byte first: 0x0102 becomes 02 01. Higher bits are dropped, so
// 70000 goes out as 4464.
inline void PutLe16(Bytes& b, unsigned v) {
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}

// One record: type, payload length as given (may lie), payload.
struct Record {
    unsigned type;
    Bytes payload;
    int lengthField = -1;  // -1: the payload's size
};

// A message of records with a count that fits them, or a count given.
inline Bytes Message(const std::vector<Record>& records, long long count = -1, DWORD seq = 0) {
    Bytes body;
    for (const Record& r : records) {
        PutLe16(body, r.type);
        PutLe16(body, r.lengthField >= 0 ? unsigned(r.lengthField) : unsigned(r.payload.size()));
        body.insert(body.end(), r.payload.begin(), r.payload.end());
    }
    // The default count covers the four bytes of seq and the records, but not its own four bytes:
    // one record with a 4-byte payload makes a body of 8, a count of 12 and a message of 16 bytes.
    const DWORD n = count >= 0 ? DWORD(count) : DWORD(body.size() + 4);
    Bytes m(8 + body.size());
    WriteCount(m.data(), n);
    std::memcpy(m.data() + 4, &seq, 4);
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!body.empty())
        std::memcpy(m.data() + 8, body.data(), body.size());
    return m;
}

inline Bytes Version(unsigned major, unsigned minor) {
    Bytes b;
    PutLe16(b, major);
    PutLe16(b, minor);
    return b;
}

// The result fills the first two bytes, low byte first, and the rest stays zero. A size below 2
// cuts the result itself short.
inline Bytes LoginAnswerPayload(unsigned result, size_t size = 4) {
    Bytes b(size, 0);
    if (size >= 1)
        b[0] = BYTE(result);
    if (size >= 2)
        b[1] = BYTE(result >> 8);
    return b;
}

// The filler steps by 7 modulo 256, so no value repeats within 256 bytes and a shifted copy is
// likely to change the checksum. The channel count replaces the filler at offset 68 only when the
// payload reaches that far.
inline Bytes DeviceInfoPayload(unsigned channels, size_t size = 72) {
    Bytes b(size, 0);
    for (size_t i = 0; i < size; ++i)
        b[i] = BYTE(i * 7 + 1);
    if (size > 68)
        b[68] = BYTE(channels);
    return b;
}

// Below 40 bytes the payload is filler only. From 40 on, offset 8 holds the bit rate in the host's
// byte order, 12 and 14 the width and height low byte first (176 gives B0 00), and 16 the low byte
// of fps.
inline Bytes StreamFormatPayload(unsigned width, unsigned height, unsigned fps, DWORD bitRate,
                                 size_t size = 40) {
    Bytes b(size, 0);
    for (size_t i = 0; i < size; ++i)
        b[i] = BYTE(i * 3 + 5);
    if (size >= 40) {
        std::memcpy(b.data() + 8, &bitRate, 4);
        b[12] = BYTE(width);
        b[13] = BYTE(width >> 8);
        b[14] = BYTE(height);
        b[15] = BYTE(height >> 8);
        b[16] = BYTE(fps);
    }
    return b;
}

inline Bytes Frame(size_t size, BYTE seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = BYTE(seed + i * 13);
    return b;
}

// Writes every report down as one line of text; thread-safe so that the
// loopback tests can read it from the test's thread.
class RecordingNotify : public CServerNotify {
public:
    void OnStatus(int code) override { Add("status " + std::to_string(code)); }
    void OnDeviceInfo(DeviceInfo info) override {
        std::string s = "device " + std::to_string(info.channelCount);
        s += " sum " + std::to_string(Sum(&info, sizeof info));
        Add(s);
        // Add locks the same non-recursive mutex, so it has to return before the lock is taken
        // here; calling it under the lock would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.push_back(info);
    }
    void OnStreamFormat(StreamFormatInfo info) override {
        Add("format " + std::to_string(info.width) + "x" + std::to_string(info.height) + "@" +
            std::to_string(info.frameRate) + " " + std::to_string(info.bitRate) + " sum " +
            std::to_string(Sum(&info, sizeof info)));
    }
    void OnVideoData(int r0, const void* data, int length, int r1, int r2, int key) override {
        std::string s = "video key " + std::to_string(key) + " len " + std::to_string(length) +
                        " sum " + std::to_string(Sum(data, size_t(length)));
        if (r0 != 0 || r1 != 0 || r2 != 0)
            s += " reserved!";
        Add(s);
        // The event is already listed at this point, so a reader may see it a moment before its
        // frame. Frame and key go in under one lock, which keeps their indexes in step.
        std::lock_guard<std::mutex> lock(m_mutex);
        const BYTE* p = static_cast<const BYTE*>(data);
        m_frames.emplace_back(p, p + length);
        m_keys.push_back(key);
    }

    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Bytes> Frames() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<int> Keys() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys;
    }
    std::vector<DeviceInfo> Devices() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_devices;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_frames.clear();
        m_keys.clear();
    }

    // Xor and multiply, modulo 2^64, make the result depend on the order of the bytes as well as
    // their values. The remainder keeps it between 0 and 1000002, short enough for an event line;
    // equal sums are therefore a strong hint, not proof, of equal data.
    static unsigned long long Sum(const void* data, size_t n) {
        const BYTE* p = static_cast<const BYTE*>(data);
        unsigned long long h = 1469598103934665603ull;
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
        return h % 1000003;
    }

private:
    void Add(std::string s) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(s));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<Bytes> m_frames;
    std::vector<int> m_keys;
    std::vector<DeviceInfo> m_devices;
};

// Captures the debug channel for the lifetime of the object.
class DebugCapture {
public:
    // Registers its own address with the debug channel, so the object must stay where it is until
    // the destructor takes the registration back.
    DebugCapture() {
        plat::SetDebugCapture(&DebugCapture::Take, this);
        plat::SetDebugOutputEnabled(true);
    }
    ~DebugCapture() {
        plat::SetDebugCapture(nullptr, nullptr);
        plat::SetDebugOutputEnabled(false);
    }
    std::vector<std::string> Texts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }
    std::string All() const {
        std::string s;
        for (const std::string& t : Texts())
            s += t;
        return s;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.clear();
    }

private:
    static void Take(std::string_view text, void* self) {
        auto* me = static_cast<DebugCapture*>(self);
        // The client's receive thread writes debug texts too, while the test's thread reads them
        // through Texts().
        std::lock_guard<std::mutex> lock(me->m_mutex);
        me->m_texts.emplace_back(text);
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

}  // namespace linktest
