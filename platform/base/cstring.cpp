/*
 * Formats printf-style text in both widths and passes conversions between them on to the ANSI code
 * page functions. The narrow formatter measures first and then fills; the wide one rewrites its
 * format for glibc and retries with larger buffers. An empty result stands for empty text and for
 * a failure alike.
 */
#include "platform/base/cstring.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/base/code_page.h"

namespace plat {
namespace {

// Rewrites a wide format from the device's conventions to glibc's: "%s"
// and "%c" name wide arguments there ("%ls", "%lc" here), "%hs" and "%hc"
// narrow ones ("%s", "%c" here).
std::wstring DeviceToGlibcFormat(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p != 0; ++p) {
        out.push_back(*p);
        if (*p != L'%') {
            continue;
        }
        ++p;
        if (*p == L'%') {
            out.push_back(*p);
            continue;
        }
        // flags, width, precision
        while (*p != 0 && std::wcschr(L"-+ #0123456789.*", *p) != nullptr) {
            out.push_back(*p++);
        }
        if (*p == 0) {
            break;
        }
        // The h is dropped, so "%-5hs" becomes "%-5s"; other length letters are copied, and "%ls"
        // and "%lu" come through unchanged.
        if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) {
            out.push_back(p[1]);
            ++p;
        } else if (*p == L's' || *p == L'c') {
            out.push_back(L'l');
            out.push_back(*p);
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

}  // namespace

std::string FormatV(const char* format, va_list ap) {
    va_list copy;
    // Measuring uses up its argument list, so it runs on a copy and leaves ap for the second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) {
        return std::string();
    }
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), format, ap);
    s.resize(static_cast<size_t>(n));
    return s;
}

std::wstring FormatV(const wchar_t* format, va_list ap) {
    std::wstring fmt = DeviceToGlibcFormat(format);
    std::vector<wchar_t> buf(256);
    // vswprintf answers a buffer that is too small with a negative value, not the size needed, so
    // the buffer grows fourfold from 256 up to 4194304 units, each try on a fresh copy of ap.
    for (;;) {
        va_list copy;
        va_copy(copy, ap);
        int n = std::vswprintf(buf.data(), buf.size(), fmt.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            return std::wstring(buf.data(), static_cast<size_t>(n));
        }
        if (buf.size() >= (1u << 22)) {
            return std::wstring();
        }
        buf.resize(buf.size() * 4);
    }
}

std::string ToAnsi(std::wstring_view w) {
    return WideToAnsi(w);
}
std::wstring ToWide(std::string_view a) {
    return AnsiToWide(a);
}

}  // namespace plat
