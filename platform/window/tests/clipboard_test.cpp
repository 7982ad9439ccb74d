// The clipboard: 8-bit text in a global block reaches the desktop's
// clipboard in UTF-8 (the headless presenter keeps it), under the rules of
// opening, emptying and handing over.
#include <cstring>
#include <string>

#include "platform/base/device_locale.h"
#include "platform/testing/headless_screen.h"
#include "platform/window/clipboard.h"

namespace {

using wtest::HeadlessScreen;

HGLOBAL Block(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, bytes.size());
    void* p = GlobalLock(block);
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A literal's bytes, zero bytes inside included, its closing one not.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

std::string Desktop() {
    return plat::Headless()->Clipboard();
}

class ClipboardTest : public HeadlessScreen {
protected:
    void TearDown() override {
        plat::SetDeviceLocaleOverride(std::nullopt);
        HeadlessScreen::TearDown();
    }
};

TEST_F(ClipboardTest, TextReachesTheDesktopInUtf8) {
    struct Case {
        const char* what;
        LCID locale;
        std::string block;
        std::string desktop;
    };
    const Case cases[] = {
        {"Western text with CR LF", 0x0409,
         Bytes("Module Name,Size\r\nna\xEF"
               "ve,1,024\0"),
         "Module Name,Size\r\nna\xC3\xAFve,1,024"},
        {"Simplified Chinese", 0x0804, Bytes("\xCA\xD3\xC6\xB5\0"), "\xE8\xA7\x86\xE9\xA2\x91"},
        {"the text ends at its first zero byte", 0x0409, Bytes("abc\0def\0"), "abc"},
        {"a block with no zero byte is read whole", 0x0409, "xyz", "xyz"},
        {"the heading line alone", 0x0409, Bytes("a,b\0"), "a,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::SetDeviceLocaleOverride(c.locale);
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        HGLOBAL block = Block(c.block);
        EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
        EXPECT_TRUE(CloseClipboard());
        EXPECT_EQ(Desktop(), c.desktop);
    }
}

TEST_F(ClipboardTest, OpeningEmptyingAndHandingOver) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL first = Block(Bytes("one\0"));
    ASSERT_EQ(SetClipboardData(CF_TEXT, first), first);
    // Open once at a time.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    // Closed, it takes nothing, and what it refuses stays the caller's.
    HGLOBAL refused = Block(Bytes("two\0"));
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(Desktop(), "one");
    EXPECT_EQ(GlobalSize(refused), 4u);

    ASSERT_TRUE(OpenClipboard(nullptr));
    // Only text, and only a block that exists.
    EXPECT_EQ(SetClipboardData(13, refused), nullptr);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    // A new block replaces the one taken before, which the clipboard frees.
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), refused);
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_EQ(Desktop(), "two");
    // Emptying frees it too and empties the desktop's.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(refused), 0u);
    EXPECT_EQ(Desktop(), "");
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
