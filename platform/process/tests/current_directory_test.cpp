// The program's current directory: entered by an 8-bit or wide path, read
// back, and left as it was when the folder cannot be entered.
#include "platform/process/current_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/device_locale.h"
#include "platform/process/process.h"

namespace fs = std::filesystem;

namespace {

class CurrentDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        before = fs::current_path();
        root = fs::temp_directory_path() / ("cwd-test-" + std::to_string(::getpid()));
        fs::create_directories(root / "out");
        fs::create_directories(root / "caf\xC3\xA9");  // UTF-8 on the disk
        std::ofstream(root / "file.txt") << "x";
        plat::SetDeviceLocaleOverride(0x0409);
    }
    void TearDown() override {
        fs::current_path(before);
        fs::remove_all(root);
        plat::SetDeviceLocaleOverride(std::nullopt);
    }
    fs::path before;
    fs::path root;
};

TEST_F(CurrentDirectoryTest, EnteredFoldersBecomeTheProcesssOwn) {
    struct Case {
        std::string path;  // 8-bit, in CP1252
        BOOL entered;
        DWORD error;
        fs::path now;  // relative to root; empty: as before
    };
    const std::string r = root.string();
    const Case cases[] = {
        {r + "/out/", TRUE, 0, "out"},
        {r + "/out", TRUE, 0, "out"},
        {r + "/caf\xE9", TRUE, 0, "caf\xC3\xA9"},
        {r + "/missing", FALSE, ERROR_FILE_NOT_FOUND, ""},
        {r + "/file.txt", FALSE, 267, ""},
        {"", FALSE, ERROR_PATH_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::current_path(root);
        EXPECT_EQ(SetCurrentDirectoryA(c.path.c_str()), c.entered);
        if (!c.entered) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(fs::current_path(), c.now.empty() ? root : root / c.now);
    }
}

TEST_F(CurrentDirectoryTest, ReadBackInBothForms) {
    ASSERT_TRUE(SetCurrentDirectoryW((root.wstring() + L"/caf\u00e9").c_str()));
    const std::string expected = root.string() + "/caf\xE9";
    char buffer[4096];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    // Too small: the size it needs, terminator included, and nothing written.
    char small[4] = {'x', 0, 0, 0};
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expected.size() + 1);
    EXPECT_EQ(small[0], 'x');
    wchar_t wide[4096];
    EXPECT_EQ(GetCurrentDirectoryW(4096, wide), expected.size());
    EXPECT_EQ(std::wstring(wide), root.wstring() + L"/caf\u00e9");
}

}  // namespace
