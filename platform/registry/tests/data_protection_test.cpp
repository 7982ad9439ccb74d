/*
 * Tests sealing, key file handling and Base64 against real files in a temporary folder. The
 * fixture points PLAT_DEVICE_DIR at a subfolder per device name, so switching names switches keys
 * within one process. Protect and Unprotect wrap the C-style calls in vectors and release the
 * output blobs. The Base64 tests need no fixture, since they touch no key.
 */
#include "platform/registry/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "protect-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        UseDevice("one");
    }
    void TearDown() override {
        ::unsetenv("PLAT_DEVICE_DIR");
        std::filesystem::remove_all(m_dir);
    }
    // Takes effect on the next call because the key's path is worked out anew each time.
    void UseDevice(const char* name) { ::setenv("PLAT_DEVICE_DIR", (m_dir / name).c_str(), 1); }
    std::filesystem::path KeyFile(const char* device = "one") const {
        return m_dir / device / "protect.key";
    }

    std::filesystem::path m_dir;
};

// An empty result means failure; it cannot be mistaken for a blob, which has at least 41 bytes
// even for empty data.
std::vector<BYTE> Protect(const std::vector<BYTE>& clear, const DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(clear.size()), const_cast<BYTE*>(clear.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, const_cast<DATA_BLOB*>(entropy), nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return {};
    }
    std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return blob;
}

// Leaves *clear as it was when the blob is refused.
bool Unprotect(const std::vector<BYTE>& blob, std::vector<BYTE>* clear,
               const DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, const_cast<DATA_BLOB*>(entropy), nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return false;
    }
    clear->assign(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return true;
}

TEST_F(DataProtectionTest, SealedDataOpensAgainUnderTheUsersKey) {
    // Size 0 covers the empty secret, whose vector may pass a null pointer with size 0.
    for (size_t n : {0, 1, 32, 1000}) {
        SCOPED_TRACE(n);
        std::vector<BYTE> clear(n);
        for (size_t i = 0; i < n; ++i) {
            clear[i] = static_cast<BYTE>(i * 7 + 1);
        }
        std::vector<BYTE> blob = Protect(clear);
        ASSERT_EQ(blob.size(), n + 41);
        EXPECT_NE(Protect(clear), blob);  // a fresh nonce every time
        std::vector<BYTE> opened;
        ASSERT_TRUE(Unprotect(blob, &opened));
        EXPECT_EQ(opened, clear);
    }
    struct stat st {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(DataProtectionTest, RefusesChangedForeignOrOtherwiseBoundBlobs) {
    const std::vector<BYTE> clear = {'p', 0, 'w', 0};
    std::vector<BYTE> blob = Protect(clear);
    ASSERT_FALSE(blob.empty());
    std::vector<BYTE> opened;
    // The blob has 45 bytes: 0 is the version, 1 to 24 the nonce, 25 to 28 the ciphertext, 29 to
    // 44 the tag. Flipping the lowest and the highest bit of each gives 90 changed blobs.
    for (size_t i = 0; i < blob.size(); ++i) {
        for (BYTE flip : {0x01, 0x80}) {
            std::vector<BYTE> changed = blob;
            changed[i] ^= flip;
            EXPECT_FALSE(Unprotect(changed, &opened)) << "byte " << i;
        }
    }
    // 0, 1 and 40 fall short of the 41-byte minimum and fail the length check; 41 and 44 pass it
    // and are refused by the tag check.
    for (size_t keep : {0, 1, 40, 41, 44}) {
        EXPECT_FALSE(Unprotect(std::vector<BYTE>(blob.begin(), blob.begin() + keep), &opened))
            << keep;
    }
    std::vector<BYTE> longer = blob;
    longer.push_back(0);
    EXPECT_FALSE(Unprotect(longer, &opened));

    BYTE salt[] = {1, 2, 3};
    DATA_BLOB entropy{sizeof salt, salt};
    std::vector<BYTE> salted = Protect(clear, &entropy);
    EXPECT_TRUE(Unprotect(salted, &opened, &entropy));
    // Sealed with entropy, opened without: the additional data differs, so the tag does not match.
    EXPECT_FALSE(Unprotect(salted, &opened));

    // Another device, another key.
    UseDevice("two");
    // This call makes the key of device "two", so the refusal comes from a different key, not from
    // a missing one.
    EXPECT_FALSE(Unprotect(blob, &opened));
    std::vector<BYTE> there = Protect(clear);
    UseDevice("one");
    EXPECT_FALSE(Unprotect(there, &opened));
    // Back on the first device the old blob still opens, so its key was left alone in between.
    EXPECT_TRUE(Unprotect(blob, &opened));
}

TEST_F(DataProtectionTest, ADamagedKeyFileIsNeverReplaced) {
    // Creates the key file that the next step damages.
    ASSERT_FALSE(Protect({1, 2}).empty());
    { std::ofstream(KeyFile(), std::ios::binary | std::ios::trunc) << "short"; }
    // Five bytes instead of 32: ReadKey reports EINVAL, not ENOENT, so UserKey gives up without
    // creating a key.
    EXPECT_TRUE(Protect({1, 2}).empty());
    std::ifstream in(KeyFile(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "short");
}

// The parent seals nothing before the forks, so no key exists yet and the children compete to
// create it.
TEST_F(DataProtectionTest, ProcessesStartingTogetherShareOneKey) {
    constexpr int kProcesses = 4;
    int pipes[kProcesses][2];
    std::vector<pid_t> children;
    for (auto& p : pipes) {
        ASSERT_EQ(::pipe(p), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it does not run the parent's test clean-up, which
        // would delete the shared folder.
        if (child == 0) {
            std::vector<BYTE> blob = Protect({'x', 0});
            bool ok = !blob.empty() &&
                      ::write(p[1], blob.data(), blob.size()) == static_cast<ssize_t>(blob.size());
            ::_exit(ok ? 0 : 1);
        }
        ::close(p[1]);
        children.push_back(child);
    }
    for (int i = 0; i < kProcesses; ++i) {
        int status = 0;
        ::waitpid(children[static_cast<size_t>(i)], &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Larger than the 43 bytes expected (41 + 2), so an overlong blob would show in the count.
        // So short a message fits in the pipe's buffer, and the parent can wait for the child
        // before reading.
        std::vector<BYTE> blob(64);
        ssize_t n = ::read(pipes[i][0], blob.data(), blob.size());
        ::close(pipes[i][0]);
        ASSERT_EQ(n, 43);
        blob.resize(43);
        std::vector<BYTE> opened;
        // The parent opens all the blobs with the key now in the file, so a child that had sealed
        // under a key of its own would fail here.
        EXPECT_TRUE(Unprotect(blob, &opened)) << "process " << i;
    }
}

TEST(Base64Test, EncodesAndDecodesThePaddedStandardForm) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The texts cover both padding lengths and none. The last case reaches the two symbols: FB FF
    // BF splits into the digits 62, 63, 62, 63, which is "+/+/".
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::Base64Encode(c.bytes.data(), c.bytes.size()), c.text);
        std::vector<BYTE> bytes;
        ASSERT_TRUE(plat::Base64Decode(c.text, bytes)) << c.text;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    }
    // Long input stays on one line.
    std::string big(300, '\x5A');
    std::string text = plat::Base64Encode(big.data(), big.size());
    // 300 bytes are 100 groups of three, each giving 4 characters.
    EXPECT_EQ(text.size(), 400u);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    // These fail at different stages: "Zg=" by length, "Zm9-" by alphabet, "Zm=v" in the library's
    // padding check, and "Zg==Zg==" because decoding stops before the end.
    for (const char* bad : {"Zg=", "Zg", "Zm9", "Zm9v\n", "Zm9 ", " Zm9v", "Zm=v",
                            "Z===", "====", "Zm9-", "Zm9_", "Zg==Zg==", "Zm9v!.!="}) {
        // Starts with one byte, so the check for empty proves that a refusal clears old content.
        std::vector<BYTE> bytes{1};
        EXPECT_FALSE(plat::Base64Decode(bad, bytes)) << bad;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(Base64Test, NoByteOutsideTheAlphabetPassesForADigit) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // An int counter, since a char could not count to 256. It leaves 256 - 65 = 191 bytes to try,
    // zero included.
    for (int c = 0; c < 256; ++c) {
        if (c == '=' || alphabet.find(char(c)) != std::string::npos) {
            continue;
        }
        // Trying all 8 positions covers both groups of four. The length stays a multiple of 4, so
        // the refusal cannot come from the length check.
        for (size_t at = 0; at < 8; ++at) {
            std::string text = "Zm9vYmFy";
            text[at] = char(c);
            std::vector<BYTE> bytes;
            EXPECT_FALSE(plat::Base64Decode(text, bytes)) << "byte " << c << " at " << at;
        }
    }
}

}  // namespace
