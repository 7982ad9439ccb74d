#include "platform/base/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/device_locale.h"

namespace plat {
namespace {

// iconv descriptors are costly to open and not thread-safe to share, so
// each thread keeps its own, one per direction and code page.
class IconvCache {
public:
    ~IconvCache() {
        for (auto& [key, cd] : m_open) {
            iconv_close(cd);
        }
    }
    iconv_t Get(const char* to, const char* from) {
        std::string key = std::string(to) + "<" + from;
        auto it = m_open.find(key);
        if (it != m_open.end()) {
            // Back to the initial shift state before every conversion.
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);
            return it->second;
        }
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return cd;
        }
        m_open.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::string, iconv_t> m_open;
};

iconv_t Descriptor(const char* to, const char* from) {
    thread_local IconvCache cache;
    return cache.Get(to, from);
}

bool Failed(iconv_t cd) {
    return cd == reinterpret_cast<iconv_t>(-1);
}

}  // namespace

const char* IconvName(UINT codePage) {
    switch (codePage) {
        case 936:
            return "CP936";
        case 950:
            return "CP950";
        case CP_UTF8:
            return "UTF-8";
        case 1252:
        default:
            return "CP1252";
    }
}

UINT AnsiCodePageForLcid(LCID lcid) {
    switch (lcid) {
        case 0x0804:
            return 936;
        case 0x0C04:
        case 0x0404:
            return 950;
        default:
            return 1252;
    }
}

namespace {

// CP1252's unassigned bytes, which read as the control characters of the
// same value (as on the device) and so must write back as those bytes.
bool IsCp1252Unassigned(unsigned int c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Unicode's tag characters, which iconv drops without a word: no code page
// has them, so they are missing characters like any other.
bool IsTagCharacter(wchar_t c) {
    return static_cast<unsigned int>(c) >> 7 == 0xE0000u >> 7;
}

// Converts a run that holds neither of the above.
void AppendConverted(iconv_t cd, std::wstring_view wide, std::string& out, bool& usedDefault) {
    char buf[256];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(wide.data()));
    size_t inLeft = wide.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof(buf);
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // A character the code page lacks (or an invalid one): the
            // code page's default character stands in for it.
            out.push_back('?');
            usedDefault = true;
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace

std::string WideToCodePage(std::wstring_view wide, UINT codePage, bool* usedDefault) {
    std::string out;
    if (usedDefault != nullptr) {
        *usedDefault = false;
    }
    if (wide.empty()) {
        return out;
    }
    if (codePage == CP_ACP) {
        codePage = GetACP();
    }
    iconv_t cd = Descriptor(IconvName(codePage), "WCHAR_T");
    if (Failed(cd)) {
        return out;
    }
    out.reserve(wide.size() * 2);
    bool used = false;
    // iconv takes the runs between the characters handled here.
    size_t run = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        const bool tag = IsTagCharacter(c);
        if (!tag && !(codePage == 1252 && IsCp1252Unassigned(c))) {
            continue;
        }
        AppendConverted(cd, wide.substr(run, i - run), out, used);
        out.push_back(tag ? '?' : static_cast<char>(c));
        used = used || tag;
        run = i + 1;
    }
    AppendConverted(cd, wide.substr(run), out, used);
    if (usedDefault != nullptr) {
        *usedDefault = used;
    }
    return out;
}

std::wstring CodePageToWide(std::string_view bytes, UINT codePage) {
    std::wstring out;
    if (bytes.empty()) {
        return out;
    }
    if (codePage == CP_ACP) {
        codePage = GetACP();
    }
    iconv_t cd = Descriptor("WCHAR_T", IconvName(codePage));
    if (Failed(cd)) {
        return out;
    }
    out.reserve(bytes.size());
    wchar_t buf[128];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* dst = reinterpret_cast<char*>(buf);
        size_t dstLeft = sizeof(buf);
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - reinterpret_cast<char*>(buf)) / sizeof(wchar_t));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (a lead byte at the end): one byte is taken
            // as a replacement character and decoding goes on behind it.
            unsigned char b = static_cast<unsigned char>(*in);
            if (codePage == 1252 && IsCp1252Unassigned(b)) {
                out.push_back(static_cast<wchar_t>(b));
            } else {
                out.push_back(L'?');
            }
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::string WideToAnsi(std::wstring_view wide) {
    return WideToCodePage(wide, CP_ACP);
}

std::wstring AnsiToWide(std::string_view ansi) {
    return CodePageToWide(ansi, CP_ACP);
}

std::u16string WideToUtf16(std::wstring_view wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        auto c = static_cast<char32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c > 0x10FFFF) {
            out.push_back(u'\xFFFD');
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                         (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            out.push_back(static_cast<wchar_t>(c));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(L'\xFFFD');
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        auto c = static_cast<char32_t>(wc);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        size_t extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
        char32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra > 0 && i + extra < utf8.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto t = static_cast<unsigned char>(utf8[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // Only the shortest form of a character counts: a longer one (an
        // overlong "/" in a file name) would pass checks made on the bytes.
        // Surrogate halves and values past U+10FFFF are no characters.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        ok = ok && c >= kSmallest[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!ok) {
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += extra + 1;
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    return WideToUtf8(AnsiToWide(ansi));
}

bool IsDBCSLeadByte(BYTE b) {
    return IsDBCSLeadByteEx(GetACP(), b);
}

bool IsDBCSLeadByteEx(UINT codePage, BYTE b) {
    switch (codePage) {
        case 936:
            return b >= 0x81 && b <= 0xFE;
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
    }
}

// File names on Linux are bytes, shown to the user as UTF-8; the programs
// see them in the ANSI code page.
std::string PathToAnsi(const std::filesystem::path& p) {
    return WideToAnsi(Utf8ToWide(p.string()));
}

std::filesystem::path AnsiToPath(std::string_view ansi) {
    return std::filesystem::path(WideToUtf8(AnsiToWide(ansi)));
}

}  // namespace plat

UINT GetACP() {
    return plat::AnsiCodePageForLcid(GetSystemDefaultLCID());
}

namespace {

// Shared by both conversion functions: the source as a view, honouring the
// "-1 means up to and including the zero" convention.
template <typename Ch>
std::basic_string_view<Ch> SourceView(const Ch* src, int count, bool& withZero) {
    withZero = false;
    if (count < 0) {
        withZero = true;
        return std::basic_string_view<Ch>(src);
    }
    return std::basic_string_view<Ch>(src, static_cast<size_t>(count));
}

template <typename Out>
int CopyOut(const Out& converted, bool withZero, typename Out::value_type* dst, int dstSize) {
    size_t needed = converted.size() + (withZero ? 1 : 0);
    if (dstSize == 0) {
        return static_cast<int>(needed);
    }
    if (dst == nullptr || dstSize < 0 || needed > static_cast<size_t>(dstSize)) {
        return 0;  // the destination is too small: nothing counts as written
    }
    std::memcpy(dst, converted.data(), converted.size() * sizeof(typename Out::value_type));
    if (withZero) {
        dst[converted.size()] = 0;
    }
    return static_cast<int>(needed);
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wide, int cchWideChar,
                        LPSTR multiByte, int cbMultiByte, LPCSTR /*defaultChar*/,
                        LPBOOL usedDefaultChar) {
    if (wide == nullptr || cchWideChar == 0) {
        return 0;
    }
    bool withZero = false;
    auto src = SourceView(wide, cchWideChar, withZero);
    bool usedDefault = false;
    std::string converted = plat::WideToCodePage(src, codePage, &usedDefault);
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    }
    return CopyOut(converted, withZero, multiByte, cbMultiByte);
}

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR multiByte, int cbMultiByte,
                        LPWSTR wide, int cchWideChar) {
    if (multiByte == nullptr || cbMultiByte == 0) {
        return 0;
    }
    bool withZero = false;
    auto src = SourceView(multiByte, cbMultiByte, withZero);
    std::wstring converted = plat::CodePageToWide(src, codePage);
    return CopyOut(converted, withZero, wide, cchWideChar);
}
