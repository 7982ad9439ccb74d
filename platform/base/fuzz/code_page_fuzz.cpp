// Fuzz target: the code-page conversions, on text from files, tools,
// servers and the user.
//
// The first byte picks the ANSI code page (1252, 936 or 950) and what the
// rest is. Bytes: a text read in the code page and written back must read
// the same, and the conversion functions' size queries must tell the sizes
// they then fill. Characters (three bytes each): a text the code page holds
// whole must come back whole, one it does not hold loses each missing
// character to exactly one "?", and UTF-16 and UTF-8 carry every character.
// UTF-8 bytes: what decodes without a replacement character encodes back
// to the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "tools/fuzz-replay/fuzz_check.h"

namespace {

constexpr UINT kCodePages[] = {1252, 936, 950};

bool IsScalar(wchar_t c) {
    const auto v = static_cast<uint32_t>(c);
    return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

void CheckBytes(UINT cp, const std::string& bytes) {
    const std::wstring text = plat::CodePageToWide(bytes, cp);
    for (wchar_t c : text)
        FUZZ_CHECK(IsScalar(c));
    const std::string written = plat::WideToCodePage(text, cp);
    FUZZ_CHECK(plat::CodePageToWide(written, cp) == text);

    if (bytes.empty())
        return;
    const int n = int(bytes.size());
    const int needed = MultiByteToWideChar(cp, 0, bytes.data(), n, nullptr, 0);
    FUZZ_CHECK(needed == int(text.size()));
    std::vector<wchar_t> out(size_t(needed) + 1, L'#');
    FUZZ_CHECK(MultiByteToWideChar(cp, 0, bytes.data(), n, out.data(), needed) == needed);
    FUZZ_CHECK(std::wstring(out.data(), size_t(needed)) == text && out[size_t(needed)] == L'#');
    if (needed > 1)
        FUZZ_CHECK(MultiByteToWideChar(cp, 0, bytes.data(), n, out.data(), needed - 1) == 0);
}

void CheckText(UINT cp, const std::wstring& text) {
    bool usedDefault = false;
    const std::string bytes = plat::WideToCodePage(text, cp, &usedDefault);
    std::string each;
    bool anyDefault = false;
    for (wchar_t c : text) {
        bool used = false;
        const std::string one = plat::WideToCodePage(std::wstring(1, c), cp, &used);
        FUZZ_CHECK(!one.empty());
        FUZZ_CHECK(!used || one == "?");
        anyDefault = anyDefault || used;
        each += one;
    }
    FUZZ_CHECK(bytes == each);
    FUZZ_CHECK(usedDefault == anyDefault);
    if (!usedDefault)
        FUZZ_CHECK(plat::CodePageToWide(bytes, cp) == text);

    if (!text.empty()) {
        const int n = int(text.size());
        const int needed = WideCharToMultiByte(cp, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
        FUZZ_CHECK(needed == int(bytes.size()));
        std::string out(size_t(needed), '#');
        FUZZ_CHECK(WideCharToMultiByte(cp, 0, text.data(), n, out.data(), needed, nullptr,
                                       nullptr) == needed);
        FUZZ_CHECK(out == bytes);
    }

    bool scalars = true;
    for (wchar_t c : text)
        scalars = scalars && IsScalar(c);
    if (scalars) {
        FUZZ_CHECK(plat::Utf16ToWide(plat::WideToUtf16(text)) == text);
        FUZZ_CHECK(plat::Utf8ToWide(plat::WideToUtf8(text)) == text);
    }
}

void CheckUtf8(const std::string& bytes) {
    const std::wstring text = plat::Utf8ToWide(bytes);
    bool replaced = false;
    for (wchar_t c : text) {
        FUZZ_CHECK(IsScalar(c));
        replaced = replaced || c == L'\xFFFD';
    }
    if (!replaced)
        FUZZ_CHECK(plat::WideToUtf8(text) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const UINT cp = kCodePages[data[0] % 3];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch ((data[0] / 3) % 3) {
        case 0:
            CheckBytes(cp, rest);
            break;
        case 1: {
            // Three bytes a character: anything up to the last plane and a
            // little beyond, so that values no character has come too.
            std::wstring text;
            for (size_t i = 0; i + 3 <= rest.size(); i += 3) {
                const uint32_t v = uint32_t(uint8_t(rest[i])) << 16 |
                                   uint32_t(uint8_t(rest[i + 1])) << 8 | uint8_t(rest[i + 2]);
                text.push_back(static_cast<wchar_t>(v % 0x120000));
            }
            CheckText(cp, text);
            break;
        }
        default:
            CheckUtf8(rest);
            break;
    }
    return 0;
}
