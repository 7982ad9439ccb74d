/*
 * Checks the configuration code against real files in temporary folders: language choice, text
 * look-up, writing back, and the sealed form of passwords. Most tests run on the ConfigTest
 * fixture, which redirects the configuration folder, the device locale and the device directory,
 * then compare raw file bytes or the values read back. The last test does without the fixture and
 * checks the shipped texts on a copy, so it sets and undoes the same overrides itself.
 */
#include "viewer/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/device_locale.h"
#include "platform/registry/data_protection.h"
#include "viewer/skin_dialog.h"

namespace {

const wchar_t kTitle0[] = L"Settings";
const wchar_t kTitle1[] = L"\u8bbe\u7f6e";  // Simplified Chinese, in code page 936
const wchar_t kTitle2[] = L"\u8a2d\u5b9a";  // Traditional Chinese, in code page 950

// Gives each test an empty folder of its own; config.txt does not exist until the test writes it.
// The overrides and the environment variable belong to the whole process, so TearDown has to undo
// them or they would reach the next test.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, which is why it gets a writable string;
        // tmpl then holds the real folder name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        m_file = m_dir / "config.txt";
        ::setenv("PLAT_DEVICE_DIR", (m_dir / "device").c_str(), 1);
        SetConfigFolderOverride(CString(m_dir.wstring() + L"/"));
        // Every test starts with language 0; one that needs another sets its locale before it
        // builds a dialog or loads texts.
        plat::SetDeviceLocaleOverride(0x0409);
    }
    void TearDown() override {
        SetConfigFolderOverride(CString());
        plat::SetDeviceLocaleOverride(std::nullopt);
        ::unsetenv("PLAT_DEVICE_DIR");
        ::chmod(m_file.c_str(), 0644);
        std::filesystem::remove_all(m_dir);
    }

    // Binary mode keeps the code page bytes as given. The temporary stream is closed at the end of
    // the statement, so the file is complete when Write returns.
    void Write(const std::string& bytes) const {
        std::ofstream(m_file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The whole file byte for byte; a missing file reads as an empty string.
    std::string Read() const {
        std::ifstream in(m_file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A file with the three text sections, each in its own code page.
    void WriteTexts() const {
        // The key only_lan0 stands in one section only, so a look-up that fell back to English
        // would be noticed.
        Write("; texts\n[lan0]\nset_title=" + plat::WideToCodePage(kTitle0, 1252) +
              "\nonly_lan0=x\n[lan1]\nset_title=" + plat::WideToCodePage(kTitle1, 936) +
              "\n[lan2]\nset_title=" + plat::WideToCodePage(kTitle2, 950) + "\n");
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_file;
};

// The fixture's folder override is in force here, and the result must still be the executable's
// folder. Both sides go through canonical so that links or a trailing slash make no difference.
TEST_F(ConfigTest, ModuleDirectoryIsTheProgramsFolder) {
    CString dir = GetModuleDirectory();
    ASSERT_FALSE(dir.IsEmpty());
    EXPECT_EQ(dir[dir.GetLength() - 1], L'/');
    EXPECT_EQ(std::filesystem::canonical(dir.str()),
              std::filesystem::canonical(std::filesystem::path(TEST_BIN_DIR)));
}

TEST_F(ConfigTest, EachLocalePicksItsSection) {
    WriteTexts();
    struct Case {
        LCID lcid;
        int language;
        const wchar_t* title;
    };
    // The whole locale number decides, not just its language part: 0x1004 shares the low bits 0x04
    // with 0x0804 but is expected to give language 0.
    const Case cases[] = {
        {0x0804, 1, kTitle1}, {0x0C04, 2, kTitle2}, {0x0404, 2, kTitle2},
        {0x1004, 0, kTitle0}, {0x0409, 0, kTitle0}, {0x0407, 0, kTitle0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        // The override has to come before the dialog, whose default constructor detects the
        // language.
        plat::SetDeviceLocaleOverride(c.lcid);
        CSkinDialog dialog;
        EXPECT_EQ(dialog.m_nLanguage, c.language);
        EXPECT_EQ(dialog.GetLangString(L"set_title"), CString(c.title));
        // No fallback to the English section.
        EXPECT_EQ(dialog.GetLangString(L"only_lan0"), CString(c.language == 0 ? L"x" : L""));
        EXPECT_EQ(dialog.GetLangString(L"missing"), CString());
    }
}

TEST_F(ConfigTest, SettingsDialogTextsComeFromTheirKeys) {
    const char* keys[] = {"set_title",    "set_history", "set_default", "set_port", "set_user",
                          "set_password", "set_server",  "set_ok",      "set_add",  "set_delete"};
    std::string file = "[lan1]\n";
    // Each value is its own key name plus one Chinese character. The name shows up two members
    // that were swapped, and the character shows whether the bytes were decoded in code page 936.
    for (const char* key : keys) {
        file += std::string(key) + "=" + key + plat::WideToCodePage(L"\u5b57", 936) + "\n";
    }
    Write(file);
    plat::SetDeviceLocaleOverride(0x0804);
    CSetDialogText texts;
    texts.LoadTexts();
    auto expect = [](const CString& text, const char* key) {
        EXPECT_EQ(text, CString(plat::Utf8ToWide(key) + L"\u5b57")) << key;
    };
    expect(texts.m_strTitleText, "set_title");
    expect(texts.m_strHistoryText, "set_history");
    expect(texts.m_strServerText, "set_server");
    expect(texts.m_strPortText, "set_port");
    expect(texts.m_strUserText, "set_user");
    expect(texts.m_strPasswordText, "set_password");
    expect(texts.m_strDefaultText, "set_default");
    expect(texts.m_strOKText, "set_ok");
    expect(texts.m_strAddText, "set_add");
    expect(texts.m_strDeleteText, "set_delete");

    // The dialog texts were read once; every other look-up reads the file.
    Write("[lan1]\nset_title=new\n");
    expect(texts.m_strTitleText, "set_title");
    CSkinDialog dialog;
    EXPECT_EQ(dialog.GetLangString(L"set_title"), CString(L"new"));
}

TEST_F(ConfigTest, WithoutConfigTxtEverythingIsEmptyAndAWriteCreatesIt) {
    EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_address"), CString());
    CSetDialogText texts;
    texts.LoadTexts();
    EXPECT_TRUE(texts.m_strTitleText.IsEmpty());
    EXPECT_TRUE(texts.m_strDeleteText.IsEmpty());

    const wchar_t* keys[] = {L"server_address", L"server_port", L"server_username",
                             L"server_password", L"server_channel"};
    const wchar_t* values[] = {L"cam.example", L"8000", L"admin", L"", L"2"};
    // The first write creates the file with its section, and the other four add their lines below
    // it in call order. The empty password still gets a line, with nothing after the equals sign.
    for (int i = 0; i < 5; ++i) {
        CSkinDialog::WriteConfigString(L"server", keys[i], values[i]);
    }
    EXPECT_EQ(Read(),
              "[server]\nserver_address=cam.example\nserver_port=8000\nserver_username=admin\n"
              "server_password=\nserver_channel=2\n");
    EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_port"), CString(L"8000"));
}

TEST_F(ConfigTest, WritesKeepTheTextsAndConvertToTheCodePage) {
    WriteTexts();
    // WriteConfigString is static and has no dialog to take a language from; with this locale the
    // value is expected in code page 936.
    plat::SetDeviceLocaleOverride(0x0804);
    const std::string before = Read();
    CSkinDialog::WriteConfigString(L"server", L"server_username", L"\u7528\u6237");
    // There is no server section yet, so it must be added at the end, with every earlier byte
    // unchanged, including the comment line and the texts in other code pages.
    EXPECT_EQ(Read(), before + "[server]\nserver_username=" +
                          plat::WideToCodePage(L"\u7528\u6237", 936) + "\n");
    EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_username"),
              CString(L"\u7528\u6237"));
    // A character the code page lacks becomes its default character.
    CSkinDialog::WriteConfigString(L"server", L"server_username", L"a\u0628b");
    EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_username"), CString(L"a?b"));
}

TEST_F(ConfigTest, AWriteProtectedConfigTxtStaysUntouchedAndReadsEmpty) {
    WriteTexts();
    const std::string before = Read();
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    CSkinDialog dialog;
    EXPECT_EQ(dialog.GetLangString(L"set_title"), CString());
    CSkinDialog::WriteConfigString(L"server", L"server_address", L"x");
    // The write before this one would add a section, this one would change an existing line;
    // neither may alter a byte.
    CSkinDialog::WriteConfigString(L"lan0", L"set_title", L"y");
    EXPECT_EQ(Read(), before);
    struct stat st {};
    ASSERT_EQ(::stat(m_file.c_str(), &st), 0);
    // The mask keeps all the permission bits, so this also catches a write that lifted the
    // protection and did not put it back.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Seals raw bytes as the platform would and gives their Base64 text.
CString SealedText(const std::vector<BYTE>& bytes) {
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), const_cast<BYTE*>(bytes.data())};
    DATA_BLOB out{};
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    std::string text = plat::Base64Encode(out.pbData, out.cbData);
    // The API allocated the output, and the caller releases it with LocalFree once the Base64 text
    // has been made.
    LocalFree(out.pbData);
    return CString(plat::Utf8ToWide(text));
}

TEST_F(ConfigTest, PasswordsAreStoredSealedAndReadBack) {
    // An empty password is not sealed; it stays empty in both directions.
    EXPECT_EQ(ProtectPassword(L""), CString());
    EXPECT_EQ(UnprotectPassword(L""), CString());
    // The last password has a character beyond 16 bits, which becomes the surrogate pair D83D
    // DE00. With the "p" that makes three units, or six bytes: 70 00 3D D8 00 DE.
    for (const wchar_t* password :
         {L"secret", L"0123456789abcdef", L"\u5bc6\u7801 !.!@.@", L"p\U0001F600"}) {
        SCOPED_TRACE(plat::WideToUtf8(password));
        CString stored = ProtectPassword(password);
        ASSERT_FALSE(stored.IsEmpty());
        EXPECT_NE(stored, CString(password));
        EXPECT_EQ(UnprotectPassword(stored), CString(password));
        // The stored text is Base64 of a blob that opens to the UTF-16LE units.
        std::vector<BYTE> blob;
        ASSERT_TRUE(plat::Base64Decode(plat::WideToUtf8(stored.str()), blob));
        DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
        DATA_BLOB out{};
        ASSERT_TRUE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                       CRYPTPROTECT_UI_FORBIDDEN, &out));
        std::u16string units = plat::WideToUtf16(password);
        std::vector<BYTE> expected;
        for (char16_t u : units) {
            expected.push_back(static_cast<BYTE>(u & 0xFF));
            expected.push_back(static_cast<BYTE>(u >> 8));
        }
        // The comparison covers the length too, so the blob must hold no terminating zero.
        EXPECT_EQ(std::vector<BYTE>(out.pbData, out.pbData + out.cbData), expected);
        LocalFree(out.pbData);
    }
}

// A text that cannot be opened as a sealed password must come back unchanged, as a password typed
// in clear. The cases fail at different stages: the Base64 form, the unsealing, and the length of
// the opened bytes.
TEST_F(ConfigTest, TextsNotInTheStoredFormAreClearPasswords) {
    CString stored = ProtectPassword(L"secret");
    CString changed = stored;
    // Swaps one character for another of the Base64 alphabet, so the text still decodes but the
    // blob is no longer the one that was sealed. The choice between A and B makes sure that it
    // really changes.
    changed.SetAt(10, stored[10] == L'A' ? L'B' : L'A');
    ::setenv("PLAT_DEVICE_DIR", (m_dir / "other-device").c_str(), 1);
    // Sealed while another device directory is set, so it is not expected to open once the first
    // one is back.
    CString foreign = ProtectPassword(L"secret");
    ::setenv("PLAT_DEVICE_DIR", (m_dir / "device").c_str(), 1);

    // "secret" has six characters, not a multiple of four, while "abcd" and "passw0rd" have four
    // and eight and do decode. "ab=c" has its padding in the wrong place. The last entry opens
    // correctly but gives three bytes, one and a half units.
    const CString clear[] = {
        L"secret",
        L"abcd",
        L"passw0rd",  // the last two are Base64 but no blob
        L"pass word",
        L"ab=c",
        L"Zm9v\n",
        L"====",
        changed,
        foreign,
        SealedText({'a', 0, 'b'}),  // not whole UTF-16 units
    };
    for (const CString& text : clear) {
        SCOPED_TRACE(plat::WideToUtf8(text.str()));
        EXPECT_EQ(UnprotectPassword(text), text);
    }
    // The untouched text still opens, so the failures above come from the changes and not from the
    // switch of directories. A sealed blob of no bytes counts as an empty password, not as clear
    // text.
    EXPECT_EQ(UnprotectPassword(stored), CString(L"secret"));
    EXPECT_EQ(UnprotectPassword(SealedText({})), CString());
}

// Follows a hand-written clear password through one load and save: it is read as it stands,
// written back sealed, and its clear form is gone from the file.
TEST_F(ConfigTest, AClearPasswordIsReadAsSuchAndWrittenBackSealed) {
    Write("[server]\nserver_password=hunter2\n");
    CString password =
        UnprotectPassword(CSkinDialog::ReadConfigString(L"server", L"server_password"));
    EXPECT_EQ(password, CString(L"hunter2"));
    CSkinDialog::WriteConfigString(L"server", L"server_password", ProtectPassword(password));
    CString stored = CSkinDialog::ReadConfigString(L"server", L"server_password");
    EXPECT_NE(stored, CString(L"hunter2"));
    EXPECT_EQ(Read().find("hunter2"), std::string::npos);
    EXPECT_EQ(UnprotectPassword(stored), CString(L"hunter2"));
}

TEST_F(ConfigTest, StoredPasswordLinesStayWithin510Bytes) {
    Write("[server]\n");
    for (int n = 0; n <= 16; ++n) {
        SCOPED_TRACE(n);
        CString password(std::wstring(static_cast<size_t>(n), L'p'));
        CString stored = ProtectPassword(password);
        // The key and its equals sign take 16 bytes, which leaves 494 for the value. Base64 is
        // plain ASCII, so characters and bytes count the same.
        EXPECT_LE(std::string("server_password=").size() + stored.str().size(), 510u);
        CSkinDialog::WriteConfigString(L"server", L"server_password", stored);
        EXPECT_EQ(UnprotectPassword(CSkinDialog::ReadConfigString(L"server", L"server_password")),
                  password);
    }
    // Far longer than any login sends: never stored, rather than stored in a
    // form that the next read would cut.
    EXPECT_EQ(ProtectPassword(CString(std::wstring(300, L'p'))), CString());
    // 160 characters are 320 bytes, or 428 in Base64 before sealing adds its own. The 300 refused
    // above are 600 bytes, and their 800 Base64 characters would not fit in any case.
    CString longest = ProtectPassword(CString(std::wstring(160, L'p')));
    EXPECT_FALSE(longest.IsEmpty());
    EXPECT_LE(longest.GetLength(), kMaxStoredPasswordLength);
}

// The config.txt that ships beside the program.
TEST(ShippedConfigTest, HoldsEveryTextInEachLanguage) {
    const char* keys[] = {"set_title",
                          "set_history",
                          "set_server",
                          "set_port",
                          "set_user",
                          "set_password",
                          "set_default",
                          "set_ok",
                          "set_add",
                          "set_delete",
                          "set_delete_no_select",
                          "set_invalid_address",
                          "set_invalid_port",
                          "set_record_exist",
                          "set_record_succeed",
                          "leave_alert",
                          "leave_text",
                          "capture_succeed",
                          "ptz_left",
                          "ptz_right",
                          "ptz_up",
                          "ptz_down",
                          "ptz_zoom_in",
                          "ptz_zoom_out",
                          "ptz_iris_add",
                          "ptz_iris_sub",
                          "ptz_focus_add",
                          "ptz_focus_sub",
                          "change_channel",
                          "connect_begin",
                          "connect_failed",
                          "login_server",
                          "login_succeed",
                          "login_fail",
                          "connect_break",
                          "connect_timeout"};
    // Ties the list to a fixed count: adding or dropping a key means changing this number as well.
    ASSERT_EQ(std::size(keys), 36u);
    // The copy beside the executables is the running program's own and may
    // have gained a "server" section; the texts are checked as they ship,
    // on a copy of their own.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(TEST_BIN_DIR) / "config.txt"));
    std::string tmpl = (std::filesystem::temp_directory_path() / "shipped-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path folder = tmpl;
    std::filesystem::path shipped = folder / "config.txt";
    std::filesystem::copy_file(std::filesystem::path(TEST_SOURCE_DIR) / "viewer" / "config.txt",
                               shipped);
    std::ifstream in(shipped, std::ios::binary);
    ASSERT_TRUE(in) << shipped;
    std::string line;
    while (std::getline(in, line)) {
        // getline has already taken off the newline, so the limit applies to the line's own bytes.
        EXPECT_LE(line.size(), 510u);
        EXPECT_NE(line, "[server]");
    }
    SetConfigFolderOverride(CString(folder.wstring() + L"/"));
    // One locale for each section: lan0, lan1 and lan2 in this order.
    for (LCID lcid : {0x0409u, 0x0804u, 0x0404u}) {
        plat::SetDeviceLocaleOverride(lcid);
        CSkinDialog dialog;
        for (const char* key : keys) {
            SCOPED_TRACE(testing::Message() << lcid << " " << key);
            CString text = dialog.GetLangString(CString(plat::Utf8ToWide(key)));
            EXPECT_FALSE(text.IsEmpty());
            bool chinese = false;
            for (wchar_t c : text.str()) {
                // The range is the block of CJK Unified Ideographs. One such character is enough,
                // since a text may also hold digits or Latin letters; the English texts need only
                // be non-empty.
                chinese = chinese || (c >= 0x4E00 && c <= 0x9FFF);
            }
            if (lcid != 0x0409) {
                EXPECT_TRUE(chinese);
                EXPECT_EQ(text.Find(L'?'), -1);  // every byte decoded in its code page
            }
        }
    }
    EXPECT_EQ(CSkinDialog::ReadConfigString(L"server", L"server_address"), CString());
    // Only EXPECT checks stand between setting the overrides and this point, so a failed check
    // does not skip the clean-up.
    plat::SetDeviceLocaleOverride(std::nullopt);
    SetConfigFolderOverride(CString());
    std::filesystem::remove_all(folder);
}

}  // namespace
