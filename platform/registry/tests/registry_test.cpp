/*
 * Checks the registry calls against a real store in a temporary directory: creating and opening
 * keys, size queries, access rights, and writes from other processes. The fixture points
 * PLAT_DEVICE_DIR at a new directory before a test and deletes it afterwards, so tests share no
 * stored values. Create and Set shorten the common calls, while CounterText and ReadCounter form a
 * pair that writes and verifies one long patterned value. The last two tests fork children that
 * write to the same store, then judge the result from the parent once the children have ended.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kKey = L"software\\kalvon\\settings";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in the string it is given, so the template has to be a
        // writable std::string, and m_dir is taken from it only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        ::setenv("PLAT_DEVICE_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PLAT_DEVICE_DIR");
        std::filesystem::remove_all(m_dir);
    }

    // Opens the key, making it when it is missing, and hands the handle to the caller, who closes
    // it. The check is an EXPECT because an ASSERT can't be used in a function that returns a
    // value; on failure the test goes on with whatever key holds.
    static HKEY Create(REGSAM access = KEY_READ, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        DWORD d = 0;
        EXPECT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, access, nullptr, &key, &d),
            ERROR_SUCCESS);
        if (disposition != nullptr) {
            *disposition = d;
        }
        return key;
    }

    // Passes the bytes as they are, with no terminator added even for REG_SZ: "ab" is sent with
    // size 2. The result code is returned unchecked, since some tests expect a refusal.
    static LONG Set(HKEY key, const wchar_t* name, const std::string& bytes, DWORD type = REG_SZ) {
        return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
    }

    std::filesystem::path m_dir;
};

TEST_F(RegistryTest, CreateMakesTheKeyOnceAndOpenOnlyFindsExistingKeys) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    DWORD disposition = 0;
    key = Create(KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    key = Create(KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Ancestors were made with the key; paths and names ignore letter case.
    for (const wchar_t* path : {L"software", L"SOFTWARE\\Kalvon", L"Software\\KALVON\\Settings"}) {
        SCOPED_TRACE(std::wstring(path).size());
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The explicit length matters, because a std::string built from the literal alone would end at
    // the first zero byte. The 4 bytes are "8" and a terminator as 16-bit units.
    EXPECT_EQ(Set(key, L"Port", std::string("8\0\0\0", 4)), ERROR_SUCCESS);
    RegCloseKey(key);
    key = Create();
    DWORD size = 0;
    // With no data buffer the call only reports the size. The name differs in case from the one
    // written, and the handle is a new one.
    EXPECT_EQ(RegQueryValueExW(key, L"PORT", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(key);

    // A key below an open key.
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software", 0, KEY_READ, &software),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(software, L"kalvon\\settings", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(software, L"other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    RegCloseKey(software);
}

TEST_F(RegistryTest, QueryReportsSizesAndRefusesSmallBuffers) {
    HKEY key = Create(KEY_ALL_ACCESS);
    // Eight bytes: three 16-bit characters and a 16-bit terminator, again with the length given
    // because of the zero bytes inside.
    const std::string stored("a\0b\0c\0\0\0", 8);
    ASSERT_EQ(Set(key, L"v", stored), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, L"empty", std::string()), ERROR_SUCCESS);

    struct Case {
        const wchar_t* name;
        DWORD bufferSize;
        LONG result;
        DWORD sizeAfter;
        std::string data;  // what the buffer holds afterwards
    };
    // The filler shows how far a query wrote: after the 8 bytes of "v" the other 8 must still be
    // x, and a refused query must leave all 16.
    const std::string untouched(16, 'x');
    const Case cases[] = {
        {L"v", 16, ERROR_SUCCESS, 8, stored + std::string(8, 'x')},
        {L"v", 8, ERROR_SUCCESS, 8, stored + std::string(8, 'x')},
        {L"v", 7, ERROR_MORE_DATA, 8, untouched},  // no partial data
        {L"v", 0, ERROR_MORE_DATA, 8, untouched},
        {L"empty", 16, ERROR_SUCCESS, 0, untouched},
        {L"missing", 16, ERROR_FILE_NOT_FOUND, 16, untouched},
    };
    for (const Case& c : cases) {
        // The length of the name stands in for the wide text in the trace; 1, 5 and 7 tell the
        // three names apart.
        SCOPED_TRACE(testing::Message() << std::wstring(c.name).size() << " " << c.bufferSize);
        std::string buffer = untouched;
        DWORD size = c.bufferSize;
        // A start value other than REG_SZ, so the type check below passes only if the query filled
        // it in. For the missing value the type is not checked.
        DWORD type = 99;
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer.data()), &size),
                  c.result);
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(buffer, c.data);
        if (c.result != ERROR_FILE_NOT_FOUND) {
            EXPECT_EQ(type, REG_SZ);
        }
    }

    // A new value replaces the old one whole, type included.
    ASSERT_EQ(Set(key, L"v", "zz", REG_BINARY), ERROR_SUCCESS);
    char buffer[8] = {};
    // The old value filled 8 bytes and the new one has 2, so a size of 2 shows that no tail of the
    // old one is left.
    DWORD size = sizeof buffer;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"v", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), "zz");
    EXPECT_EQ(type, REG_BINARY);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesKeepTheirAccessAndClosedHandlesAreRefused) {
    HKEY reader = Create(KEY_READ);
    EXPECT_EQ(Set(reader, L"v", "ab"), ERROR_ACCESS_DENIED);
    DWORD size = 0;
    // The refused write must not have created the value either.
    EXPECT_EQ(RegQueryValueExW(reader, L"v", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(reader), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(reader, L"v", "ab"), ERROR_INVALID_HANDLE);
}

// Reads the value "counter" as the child below writes it: one iteration
// number repeated over a fixed length, so a torn write would show.
bool ReadCounter(long* iteration) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<BYTE> buffer(8192);
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG rc = RegQueryValueExW(key, L"counter", nullptr, nullptr, buffer.data(), &size);
    RegCloseKey(key);
    // The buffer is larger than the 6000 bytes expected, so a value that is too long is caught
    // here as well as one that is too short.
    if (rc != ERROR_SUCCESS || size != 6000) {
        return false;
    }
    // strtol stops at the first semicolon, so the first unit gives the number that the rest is
    // compared with. Only whole units are compared; a cut one at the end is passed over.
    std::string text(reinterpret_cast<char*>(buffer.data()), size);
    *iteration = std::strtol(text.c_str(), nullptr, 10);
    std::string unit = std::to_string(*iteration) + ";";
    for (size_t i = 0; i + unit.size() <= text.size(); i += unit.size()) {
        if (text.compare(i, unit.size(), unit) != 0) {
            return false;
        }
    }
    return true;
}

// Gives every iteration the same length, so only the content tells two values apart. For 12 the
// unit "12;" fits 2000 times; for 100000 the unit has 7 characters, 858 of them make 6006, and the
// last 6 are cut off.
std::string CounterText(long iteration) {
    std::string unit = std::to_string(iteration) + ";";
    std::string text;
    while (text.size() < 6000) {
        text += unit;
    }
    text.resize(6000);
    return text;
}

TEST_F(RegistryTest, WritesSurviveAWriterKilledMidway) {
    // The key is made before the fork, because the child only opens it.
    RegCloseKey(Create());
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path. Returning from the test body would run TearDown
    // in the child too and delete the directory the parent still uses.
    if (child == 0) {
        ::close(report[0]);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
            ::_exit(2);
        }
        // Bounds the child's life if the kill never comes. Ending this way gives a normal exit,
        // which the WIFSIGNALED check reports as a failure.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (long i = 1; std::chrono::steady_clock::now() < deadline; ++i) {
            // The number goes into the pipe only after Set has succeeded, so whatever the parent
            // reads there was already accepted by the store.
            if (Set(key, L"counter", CounterText(i)) != ERROR_SUCCESS ||
                ::write(report[1], &i, sizeof i) != sizeof i) {
                ::_exit(3);
            }
        }
        ::_exit(0);
    }
    ::close(report[1]);
    // Let the writer commit a few values, then kill it while it writes.
    long confirmed = 0;
    // The loop also ends at end of file if the child dies early, which works only because the
    // parent has closed its own write end.
    while (confirmed < 20 && ::read(report[0], &confirmed, sizeof confirmed) == sizeof confirmed) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    long last = confirmed;
    long next = 0;
    // Reports may have queued up between the twentieth and the kill. The child has been waited
    // for, so this drains the pipe to its end and leaves the highest reported number in last.
    while (::read(report[0], &next, sizeof next) == sizeof next) {
        last = next;
    }
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << status;
    ASSERT_GE(confirmed, 20);

    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file is an error here and not a new empty
    // database that would pass the check.
    ASSERT_EQ(
        sqlite3_open_v2(plat::RegistryDatabasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);

    // The value is whole, and it is the last one confirmed or the one the
    // writer was in the middle of.
    long iteration = 0;
    ASSERT_TRUE(ReadCounter(&iteration));
    // If the last report was 57, the value may be 57 or 58, since the kill can fall between
    // storing 58 and reporting it. 59 is impossible, as 58 would have been reported first.
    EXPECT_GE(iteration, last);
    EXPECT_LE(iteration, last + 1);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The dead writer must not have left the store blocked for others.
    EXPECT_EQ(Set(key, L"after", "ok"), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TwoProcessesWriteAtOnce) {
    RegCloseKey(Create());
    constexpr int kWrites = 40;
    std::vector<pid_t> children;
    for (const wchar_t* prefix : {L"a", L"b"}) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < kWrites; ++i) {
                // Each write on a handle of its own, as the viewer does.
                HKEY key = nullptr;
                // The children write separate names, a0 to a39 and b0 to b39, so neither
                // overwrites the other and a lost write shows up as a missing value.
                std::wstring name = prefix + std::to_wstring(i);
                if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key) !=
                        ERROR_SUCCESS ||
                    Set(key, name.c_str(), std::string(100, 'x')) != ERROR_SUCCESS) {
                    ::_exit(1);
                }
                RegCloseKey(key);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    // Both children must be finished before the values are read back.
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    HKEY key = Create();
    for (const wchar_t* prefix : {L"a", L"b"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::wstring name = prefix + std::to_wstring(i);
            DWORD size = 0;
            EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(size, 100u);
        }
    }
    RegCloseKey(key);
}

}  // namespace
