/*
 * Checks the snapshot's file name, its bytes on disk and what happens when it cannot be written.
 * SaveSnapshot picks folder and name itself, so the fixture redirects the documents folder to a
 * temporary one and the tests look for the file there. WriteSnapshotFile takes a full path and
 * reports success, which suits the failure cases. The layout is verified twice: byte by byte
 * against computed offsets, and through ImageMagick's convert, which has to be installed for that
 * test to pass.
 */
#include "video/snapshot_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "documents_folder.h"
#include "platform/base/local_time.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;

uint32_t Get32(const Bytes& b, size_t at) {
    // The fields are little-endian. The top byte is widened to unsigned before the shift, so that
    // a value of 0x80 or more does not land in the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t Get16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The picture as ImageMagick reads the file: rows top-down, R, G, B.
Bytes ReadWithImageMagick(const fs::path& path) {
    const std::string command = "convert '" + path.string() + "' -depth 8 rgb:- 2>/dev/null";
    Bytes out;
    // A failed command yields no bytes, or too few, and its error text is discarded; the caller
    // notices through the size check.
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        BYTE buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.insert(out.end(), buffer, buffer + n);
        }
        pclose(pipe);
    }
    return out;
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // temporary folder.
        ASSERT_FALSE(m_docs.Path().empty());
        m_dir = m_docs.Path();
    }
    std::vector<fs::path> Files() const { return m_docs.Files(); }
    DocumentsFolder m_docs;
    fs::path m_dir;
};

TEST(SnapshotFileNameTest, FromTheLocalTime) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 9;
    t.wMinute = 30;
    t.wSecond = 5;
    EXPECT_EQ(SnapshotFileName(t), "image_20240305-093005.bmp");
}

TEST_F(SnapshotTest, FileLayoutAndPixels) {
    struct Case {
        int width;
        int height;
        uint32_t fileSize;
        int padding;
    };
    // Rows are padded to a multiple of 4 bytes. A width of 350 gives 1050 bytes plus 2 of padding,
    // so the file is 54 + 1052 * 240 = 252534 bytes.
    const Case cases[] = {
        {176, 144, 76086, 0}, {350, 240, 252534, 2}, {320, 240, 230454, 0}, {2, 2, 70, 2}};
    // The fixed seed gives the same pictures on every run.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Emptied for each case so that exactly one file is expected, and made again under the
        // same path because the redirection still points there.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Bytes picture(static_cast<size_t>(c.width) * c.height * 3);
        for (BYTE& b : picture) {
            b = static_cast<BYTE>(rng());
        }
        // The clock is read on both sides of the save, since the second may change in between;
        // either name is then accepted.
        SYSTEMTIME before;
        GetLocalTime(&before);
        SaveSnapshot(c.width, c.height, picture.data());
        SYSTEMTIME after;
        GetLocalTime(&after);

        const std::vector<fs::path> files = Files();
        ASSERT_EQ(files.size(), 1u);
        const std::string name = files[0].filename().string();
        EXPECT_TRUE(name == SnapshotFileName(before) || name == SnapshotFileName(after)) << name;

        const Bytes file = ReadAll(files[0]);
        ASSERT_EQ(file.size(), c.fileSize);
        const uint32_t stride = static_cast<uint32_t>(c.width) * 3 + c.padding;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Get32(file, 2), c.fileSize);
        EXPECT_EQ(Get32(file, 6), 0u);
        EXPECT_EQ(Get32(file, 10), 54u);
        EXPECT_EQ(Get32(file, 14), 40u);
        EXPECT_EQ(Get32(file, 18), static_cast<uint32_t>(c.width));
        // A positive height marks the rows as stored bottom-up, which the ImageMagick comparison
        // below relies on.
        EXPECT_EQ(Get32(file, 22), static_cast<uint32_t>(c.height));
        EXPECT_EQ(Get16(file, 26), 1u);
        EXPECT_EQ(Get16(file, 28), 24u);
        EXPECT_EQ(Get32(file, 30), 0u);
        EXPECT_EQ(Get32(file, 34), stride * c.height);
        for (size_t at = 38; at < 54; at += 4) {
            EXPECT_EQ(Get32(file, at), 0u) << at;
        }
        // The rows in the buffer's order (its first is the picture's bottom
        // row), each followed by zero bytes.
        int wrong = 0;
        for (int r = 0; r < c.height; ++r) {
            // Pixel data starts after the 54 header bytes, and rows are a full stride apart: at
            // width 350, row 1 starts at 54 + 1052 = 1106.
            const size_t row = 54 + static_cast<size_t>(r) * stride;
            for (int i = 0; i < c.width * 3; ++i) {
                wrong += file[row + i] != picture[static_cast<size_t>(r) * c.width * 3 + i];
            }
            for (int i = c.width * 3; i < static_cast<int>(stride); ++i) {
                wrong += file[row + i] != 0;
            }
        }
        EXPECT_EQ(wrong, 0);

        // An independent reader sees the picture top-down: its top row is
        // the buffer's last.
        const Bytes rgb = ReadWithImageMagick(files[0]);
        ASSERT_EQ(rgb.size(), picture.size());
        int differ = 0;
        for (int y = 0; y < c.height; ++y) {
            const BYTE* src = &picture[static_cast<size_t>(c.height - 1 - y) * c.width * 3];
            const BYTE* seen = &rgb[static_cast<size_t>(y) * c.width * 3];
            for (int x = 0; x < c.width; ++x) {
                // The buffer holds blue, green, red while the reader delivers red, green, blue, so
                // the outer two bytes are compared crosswise.
                differ += seen[x * 3] != src[x * 3 + 2] || seen[x * 3 + 1] != src[x * 3 + 1] ||
                          seen[x * 3 + 2] != src[x * 3];
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// Two snapshots within one second: one file, holding the second picture.
TEST_F(SnapshotTest, SameSecondReplacesTheFile) {
    // The first picture is much larger than the second: if the file were overwritten without being
    // cut, it would stay at 76086 bytes instead of 70.
    const Bytes big(176 * 144 * 3, 0x11);
    const Bytes small(2 * 2 * 3, 0x22);
    for (int attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SYSTEMTIME before;
        GetLocalTime(&before);
        SaveSnapshot(176, 144, big.data());
        SaveSnapshot(2, 2, small.data());
        SYSTEMTIME after;
        GetLocalTime(&after);
        // Equal names before and after mean that both saves fell into the same second; otherwise
        // there may rightly be two files.
        if (SnapshotFileName(before) != SnapshotFileName(after)) {
            continue;  // the second ticked over in between: try again
        }
        const std::vector<fs::path> files = Files();
        ASSERT_EQ(files.size(), 1u);
        const Bytes file = ReadAll(files[0]);
        ASSERT_EQ(file.size(), 70u);
        EXPECT_EQ(file[54], 0x22);
        return;
    }
    FAIL() << "no two snapshots fell into one second";
}

// A missing parent folder is not created, and a width of 0 is refused without leaving an empty
// file. The last call succeeds on the same path, which shows that the size alone caused the
// refusal.
TEST_F(SnapshotTest, FolderThatCannotTakeTheFileWritesNothing) {
    const Bytes picture(12, 0);
    const fs::path missing = m_dir / "missing" / "x.bmp";
    EXPECT_FALSE(WriteSnapshotFile(missing.c_str(), 2, 2, picture.data()));
    EXPECT_FALSE(fs::exists(missing));
    const fs::path path = m_dir / "x.bmp";
    EXPECT_FALSE(WriteSnapshotFile(path.c_str(), 0, 2, picture.data()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(WriteSnapshotFile(path.c_str(), 2, 2, picture.data()));
}

}  // namespace
