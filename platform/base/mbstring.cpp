#include "platform/base/mbstring.h"

#include "platform/base/code_page.h"

namespace {

unsigned int FoldAscii(unsigned int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Reads the character at *p and moves p behind it. A lead byte that stands
// directly before the terminating zero ends the string, as in the run time.
// The code page is asked for once per call of the run-time functions here,
// not once per byte: a comparison may run a whole list of texts through.
unsigned int NextChar(const unsigned char*& p, UINT codePage) {
    unsigned int c = *p;
    if (c == 0) {
        return 0;
    }
    ++p;
    if (plat::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c))) {
        if (*p == 0) {
            return 0;
        }
        c = (c << 8) | *p++;
    }
    return c;
}

}  // namespace

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
    if (s == nullptr) {
        return nullptr;
    }
    const unsigned char* found = nullptr;
    const UINT codePage = GetACP();
    for (;;) {
        const unsigned char* at = s;
        unsigned int ch = NextChar(s, codePage);
        if (ch == c) {
            found = at;
        }
        if (ch == 0) {
            break;
        }
    }
    return const_cast<unsigned char*>(found);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b) {
    const UINT codePage = GetACP();
    for (;;) {
        unsigned int ca = FoldAscii(NextChar(a, codePage));
        unsigned int cb = FoldAscii(NextChar(b, codePage));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
    }
}

int _ismbcdigit(unsigned int c) {
    return (c >= '0' && c <= '9') ? 1 : 0;
}

int _stricmp(const char* a, const char* b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        unsigned int ca = FoldAscii(*pa);
        unsigned int cb = FoldAscii(*pb);
        if (ca != cb || ca == 0) {
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
    }
}
