/*
 * Sends debug texts as UTF-8 to standard error or to a capture function. The output functions test
 * the on/off state before they format or convert anything, then hand the converted text to Write.
 * Write and SetDebugCapture share one channel under its lock, while the on/off state is a separate
 * atomic.
 */
#include "platform/base/debug_output.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/cstring.h"
#include "platform/base/settings.h"

namespace plat {
namespace {

struct Channel {
    std::mutex lock;
    DebugCapture capture = nullptr;
    void* context = nullptr;
};

Channel& TheChannel() {
    // Built on first use, so a text sent while other static objects are still being constructed
    // finds a ready channel.
    static Channel channel;
    return channel;
}

std::atomic<int>& EnabledState() {
    // -1: not decided yet, read from the setting on first use.
    static std::atomic<int> state{-1};
    return state;
}

void Write(std::string_view utf8) {
    Channel& ch = TheChannel();
    // The lock is held through the capture call and the whole write loop, so texts from two
    // threads do not mix and a replaced capture is no longer running once SetDebugCapture returns.
    // A capture must not send debug text itself: the mutex is not recursive.
    std::lock_guard<std::mutex> guard(ch.lock);
    if (ch.capture != nullptr) {
        ch.capture(utf8, ch.context);
        return;
    }
    const char* p = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) {
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

bool DebugOutputEnabled() {
    int s = EnabledState().load(std::memory_order_relaxed);
    // A call to SetDebugOutputEnabled before this point has already stored 0 or 1, and the setting
    // is then not read.
    if (s < 0) {
        s = SettingEnabled("PLAT_DEBUG") ? 1 : 0;
        EnabledState().store(s, std::memory_order_relaxed);
    }
    return s == 1;
}

void SetDebugOutputEnabled(bool enabled) {
    EnabledState().store(enabled ? 1 : 0, std::memory_order_relaxed);
}

void SetDebugCapture(DebugCapture capture, void* context) {
    Channel& ch = TheChannel();
    std::lock_guard<std::mutex> guard(ch.lock);
    ch.capture = capture;
    ch.context = context;
}

void DebugPrintfW(const wchar_t* format, ...) {
    if (!DebugOutputEnabled()) {
        return;
    }
    va_list ap;
    va_start(ap, format);
    std::wstring text = FormatV(format, ap);
    va_end(ap);
    Write(WideToUtf8(text));
}

void DebugPrintfA(const char* format, ...) {
    if (!DebugOutputEnabled()) {
        return;
    }
    va_list ap;
    va_start(ap, format);
    std::string text = FormatV(format, ap);
    va_end(ap);
    Write(AnsiToUtf8(text));
}

}  // namespace plat
void OutputDebugStringW(LPCWSTR text) {
    if (text == nullptr || !plat::DebugOutputEnabled()) {
        return;
    }
    plat::Write(plat::WideToUtf8(text));
}

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr || !plat::DebugOutputEnabled()) {
        return;
    }
    plat::Write(plat::AnsiToUtf8(text));
}
