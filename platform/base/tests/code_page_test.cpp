#include "platform/base/code_page.h"

#include <gtest/gtest.h>

#include "platform/base/device_locale.h"

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { plat::SetDeviceLocaleOverride(std::nullopt); }
};

struct AnsiCase {
    LCID lcid;
    UINT codePage;
    const wchar_t* wide;
    const char* bytes;
};

// Real GBK and Big5 bytes, and characters each code page lacks.
const AnsiCase kAnsiCases[] = {
    {0x0804, 936, L"\u89c6\u9891\u4e2d\u6587", "\xca\xd3\xc6\xb5\xd6\xd0\xce\xc4"},
    {0x0804, 936, L"ab\uD55Ccd", "ab?cd"},  // Hangul is not in GBK
    {0x0404, 950, L"\u8996\u8a0a\u4e2d\u6587", "\xb5\xf8\xb0\x54\xa4\xa4\xa4\xe5"},
    {0x0C04, 950, L"\u4e2d\uD55C", "\xa4\xa4?"},
    {0x0409, 1252, L"caf\u00e9 \u20ac", "caf\xe9 \x80"},
    {0x0409, 1252, L"\u4e2d\u6587!",
     "?"
     "?!"},
    {0x0407, 1252, L"", ""},
};

TEST_F(CodePageTest, AnsiCodePageFollowsLocale) {
    for (const auto& c : kAnsiCases) {
        plat::SetDeviceLocaleOverride(c.lcid);
        EXPECT_EQ(GetACP(), c.codePage) << std::hex << c.lcid;
        EXPECT_EQ(plat::WideToAnsi(c.wide), std::string(c.bytes)) << std::hex << c.lcid;
    }
}

TEST_F(CodePageTest, AnsiToWideReadsRealBytes) {
    plat::SetDeviceLocaleOverride(0x0804);
    EXPECT_EQ(plat::AnsiToWide("\xca\xd3\xc6\xb5"), L"\u89c6\u9891");
    // A lead byte with nothing behind it becomes the default character.
    EXPECT_EQ(plat::AnsiToWide("a\xca"), L"a?");
    plat::SetDeviceLocaleOverride(0x0404);
    EXPECT_EQ(plat::AnsiToWide("\xb5\xf8\xb0\x54"), L"\u8996\u8a0a");
    plat::SetDeviceLocaleOverride(0x0409);
    EXPECT_EQ(plat::AnsiToWide("\x80\xe9\x81"), L"\u20ac\u00e9\u0081");
}

// The five bytes CP1252 leaves unassigned read as the control characters
// of the same value and must write back as those bytes, so that a text read
// and written back is unchanged.
TEST_F(CodePageTest, Cp1252UnassignedBytesSurviveAReadAndAWrite) {
    plat::SetDeviceLocaleOverride(0x0409);
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string bytes(1, char(b));
        const std::wstring text = plat::AnsiToWide(bytes);
        EXPECT_EQ(text, std::wstring(1, wchar_t(b))) << int(b);
        bool usedDefault = true;
        EXPECT_EQ(plat::WideToCodePage(text, CP_ACP, &usedDefault), bytes) << int(b);
        EXPECT_FALSE(usedDefault);
    }
    // Other C1 controls are not in the code page.
    EXPECT_EQ(plat::WideToAnsi(L"\u0080\u0085\u009F"), "???");
}

// A character that no code page has becomes the default character; the
// conversion must never drop one without a trace.
TEST_F(CodePageTest, TagCharactersBecomeTheDefaultCharacter) {
    for (LCID lcid : {0x0409, 0x0804, 0x0404}) {
        plat::SetDeviceLocaleOverride(lcid);
        bool usedDefault = false;
        EXPECT_EQ(plat::WideToCodePage(L"a\U000E0001b\U000E0041\U000E007F", CP_ACP, &usedDefault),
                  "a?b??")
            << std::hex << lcid;
        EXPECT_TRUE(usedDefault);
    }
}

TEST_F(CodePageTest, WideCharToMultiByteCountsLikeTheDevice) {
    plat::SetDeviceLocaleOverride(0x0804);
    const wchar_t* text = L"\u4e2d\u6587x";
    // Size query with and without the terminating zero.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, nullptr, 0, nullptr, nullptr), 5);
    char buf[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, buf, sizeof buf, nullptr, nullptr), 6);
    EXPECT_STREQ(buf, "\xd6\xd0\xce\xc4x");
    // Too small a buffer fails as a whole.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, buf, 3, nullptr, nullptr), 0);
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\uD55C", 1, buf, sizeof buf, nullptr, &usedDefault),
              1);
    EXPECT_EQ(buf[0], '?');
    EXPECT_TRUE(usedDefault);

    wchar_t wbuf[8] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xd6\xd0\xce\xc4", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xd6\xd0\xce\xc4", -1, wbuf, 8), 3);
    EXPECT_EQ(std::wstring(wbuf), L"\u4e2d\u6587");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "", 0, wbuf, 8), 0);
}

TEST(Utf16Test, RoundTripsWithSurrogates) {
    std::wstring w = L"a\u00e9\u4e2d\U0001F600";
    std::u16string u = plat::WideToUtf16(w);
    ASSERT_EQ(u.size(), 5u);
    EXPECT_EQ(u[3], 0xD83D);
    EXPECT_EQ(u[4], 0xDE00);
    EXPECT_EQ(plat::Utf16ToWide(u), w);
    // A lone surrogate cannot become a wide character.
    EXPECT_EQ(plat::Utf16ToWide(std::u16string(1, u'\xD800')), L"\uFFFD");
}

TEST(Utf8Test, RoundTripsAndReplacesBrokenSequences) {
    std::wstring w = L"x\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(plat::Utf8ToWide(plat::WideToUtf8(w)), w);
    EXPECT_EQ(plat::WideToUtf8(L"\u4e2d"), "\xe4\xb8\xad");
    EXPECT_EQ(plat::Utf8ToWide("a\xe4\xb8"), L"a\uFFFD\uFFFD");
    EXPECT_EQ(plat::Utf8ToWide("\xff"), L"\uFFFD");
}

// Only the shortest form of a character, and only a character, decodes: an
// overlong "/" (C0 AF) in a file name must not turn into a separator, nor a
// surrogate half or a value past U+10FFFF into a wide character.
TEST(Utf8Test, IllFormedSequencesAreReplacedByteByByte) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"\xC0\xAF", L"\uFFFD\uFFFD"},
        {"\xC1\xBF", L"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x80\x80\xAF", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xBF\xBF", L"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF7\xBF\xBF\xBF", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // The edges of what is well formed.
        {"\xC2\x80", L"\u0080"},
        {"\xDF\xBF", L"\u07FF"},
        {"\xE0\xA0\x80", L"\u0800"},
        {"\xED\x9F\xBF", L"\uD7FF"},
        {"\xEE\x80\x80", L"\uE000"},
        {"\xEF\xBF\xBF", L"\uFFFF"},
        {"\xF0\x90\x80\x80", L"\U00010000"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::Utf8ToWide(c.utf8), c.wide) << testing::PrintToString(c.utf8);
    }
}

}  // namespace
