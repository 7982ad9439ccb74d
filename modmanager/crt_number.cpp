/*
 * Both readers parse at 64-bit width through the C library and then narrow to 32 bits by their own
 * range checks.
 */
#include "modmanager/crt_number.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

LONG StrToL32(const char* text, char** end, int base) {
    errno = 0;
    long long v = std::strtoll(text, end, base);
    // An input beyond even 64 bits comes back as the nearest long long limit, so these two
    // comparisons catch it without consulting errno.
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<LONG>(v);
}

DWORD StrToUL32(const char* text, char** end, int base) {
    const char* p = text;
    while (IsCSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only one sign and no white space behind it, as the run time reads.
    if (*p < '0' || *p > '9') {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        return 0;
    }
    char* stop = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(p, &stop, base);
    if (end != nullptr) {
        *end = stop;
    }
    if (errno == ERANGE || v > 0xFFFFFFFFull) {
        return 0xFFFFFFFFu;
    }
    DWORD d = static_cast<DWORD>(v);
    // Negation comes after the range check: "-1" gives 0xFFFFFFFF by wrapping, while "-4294967296"
    // has already returned 0xFFFFFFFF above.
    return negative ? static_cast<DWORD>(0u - d) : d;
}
