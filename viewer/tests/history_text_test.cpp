/*
 * Checks the text formats behind the viewer's connection history, then how those texts pass
 * through the registry. Records end each field with "!.!" and value lists end each item with
 * "@.@", so the table-driven tests compare what the builders write with what the splitters read
 * back. The fixture-based tests run against a temporary device folder and cover the sealing of the
 * password field, the exact bytes of a stored string and the length limit on reading. In those
 * tests a key must exist before anything can be written under it, and a read is what creates it.
 */
#include "viewer/history_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/registry/registry.h"
#include "viewer/config.h"
#include "viewer/reg_string.h"

namespace {

// Gives narrow text that can be joined with std::string and printed in failure messages.
std::string U8(const CString& s) {
    return plat::WideToUtf8(s.str());
}

TEST(HistoryTextTest, RecordsSplitIntoFieldsAndDisplayTexts) {
    struct Case {
        const wchar_t* record;
        std::vector<const wchar_t*> fields;
        const wchar_t* display;
    };
    // A field counts only once its closing "!.!" is there, so "srv!.!8000" yields just "srv" and
    // displays as "srv:" with no port. At most five fields are taken and whatever follows the
    // fifth separator is ignored. Without a single complete field the display text is empty,
    // whereas two empty fields still give ":".
    const Case cases[] = {
        {L"srv!.!8000!.!u1!.!!.!1!.!", {L"srv", L"8000", L"u1", L"", L"1"}, L"srv:8000"},
        {L"srv!.!8000", {L"srv"}, L"srv:"},
        {L"srv!.!8000!.!", {L"srv", L"8000"}, L"srv:8000"},
        {L"srv", {}, L""},
        {L"", {}, L""},
        {L"!.!!.!", {L"", L""}, L":"},
        {L"a!.!b!.!c!.!d!.!e!.!f!.!tail", {L"a", L"b", L"c", L"d", L"e"}, L"a:b"},
        {L"a!.b!.!c", {L"a!.b"}, L"a!.b:"},
        {L"SRV!.!80!.!", {L"SRV", L"80"}, L"SRV:80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.record));
        std::vector<CString> fields = HistoryFields(c.record);
        // Fatal on purpose: the loop below indexes both vectors by the same i.
        ASSERT_EQ(fields.size(), c.fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i], CString(c.fields[i])) << i;
        }
        EXPECT_EQ(HistoryDisplayText(c.record), CString(c.display));
    }
    // The last field gets a separator as well, otherwise the reader would drop it.
    EXPECT_EQ(MakeHistoryRecord(L"srv", L"8000", L"u1", L"", L"1"),
              CString(L"srv!.!8000!.!u1!.!!.!1!.!"));
    EXPECT_EQ(HistoryValueName(0), CString(L"history0"));
    EXPECT_EQ(HistoryValueName(99), CString(L"history99"));
}

TEST(HistoryTextTest, ValueListItemsAndMembership) {
    struct Case {
        const wchar_t* list;
        std::vector<const wchar_t*> items;
        const wchar_t* value;
        bool member;
        const wchar_t* added;
    };
    // Membership compares whole items and respects case, so "80" is not found in "8000@.@" and
    // "srv" is not "Srv". An unterminated tail is no item either: with "a@.@@.@b" the value "b" is
    // missing, and adding it appends "b@.@" straight to the tail, giving "bb@.@". A value that is
    // already an item leaves the list unchanged.
    const Case cases[] = {
        {L"8000@.@554@.@", {L"8000", L"554"}, L"554", true, L"8000@.@554@.@"},
        {L"8000@.@", {L"8000"}, L"80", false, L"8000@.@80@.@"},
        {L"8000@.@80@.@", {L"8000", L"80"}, L"80", true, L"8000@.@80@.@"},
        {L"a@.@@.@b", {L"a", L""}, L"", true, L"a@.@@.@b"},
        {L"a@.@@.@b", {L"a", L""}, L"b", false, L"a@.@@.@bb@.@"},
        {L"", {}, L"srv", false, L"srv@.@"},
        {L"Srv@.@", {L"Srv"}, L"srv", false, L"Srv@.@srv@.@"},
        {L"@.@@.@", {L"", L""}, L"x", false, L"@.@@.@x@.@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.list) + " / " + U8(c.value));
        std::vector<CString> items = ValueListItems(c.list);
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i], CString(c.items[i])) << i;
        }
        EXPECT_EQ(IsValueListItem(c.list, c.value), c.member);
        EXPECT_EQ(AddToValueList(c.list, c.value), CString(c.added));
    }
}

TEST(HistoryTextTest, TypedNumbersReadAsTheCLibraryReadsThem) {
    struct Case {
        const wchar_t* text;
        int number;
    };
    // Leading white space and one sign are accepted, reading stops at the first non-digit, and
    // text without digits gives 0. Values outside the int range clamp to its ends. The minimum is
    // written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {L"8000", 8000},
        {L" 80", 80},
        {L"\t\n\v\f\r7", 7},
        {L"8000x", 8000},
        {L"+12", 12},
        {L"-1", -1},
        {L"", 0},
        {L"abc", 0},
        {L"- 5", 0},
        {L"+-5", 0},
        {L"x80", 0},
        {L"65536", 65536},
        {L"0040", 40},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"99999999999999999999", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"-99999999999999999999", -2147483647 - 1},
        // A full-width digit is no decimal digit.
        {L"\uFF18", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextNumber(c.text), c.number) << U8(c.text);
    }
}

// A text that ends in the start of its separator ("a!." before "!.!") or
// holds one would be split early on reading, shifting the fields or items
// behind it: such a record is not made and such a value is not added.
TEST(HistoryTextTest, TextsThatWouldSplitEarlyAreNotStored) {
    // These come close to the separator but still split correctly. "a!" is stored as "a!!.!",
    // where the first full "!.!" begins at the second "!", so the field reads back as "a!".
    const std::vector<const wchar_t*> heldFields = {L"a!", L".!b", L"a!.b", L"!", L".", L"!!"};
    for (const wchar_t* field : heldFields) {
        SCOPED_TRACE(U8(field));
        const CString record = MakeHistoryRecord(L"srv", L"80", field, L"pw", field);
        EXPECT_EQ(HistoryFields(record),
                  (std::vector<CString>{L"srv", L"80", field, L"pw", field}));
    }
    // By contrast "a!." would be stored as "a!.!.!", where the separator already matches after
    // "a". One such field in any of the tried positions makes the whole record come back empty.
    for (const wchar_t* field : {L"a!.", L"!.", L"x!.!y", L"!.!"}) {
        SCOPED_TRACE(U8(field));
        EXPECT_EQ(MakeHistoryRecord(field, L"80", L"u", L"", L"1"), CString());
        EXPECT_EQ(MakeHistoryRecord(L"srv", L"80", field, L"", L"1"), CString());
        EXPECT_EQ(MakeHistoryRecord(L"srv", L"80", L"u", L"", field), CString());
    }

    for (const wchar_t* value : {L"a@", L".@x", L"@", L"a@.b"}) {
        SCOPED_TRACE(U8(value));
        const CString list = AddToValueList(L"8000@.@", value);
        EXPECT_EQ(list, CString(L"8000@.@") + value + L"@.@");
        EXPECT_EQ(ValueListItems(list), (std::vector<CString>{L"8000", value}));
        // Adding the value again changes nothing, which shows that it is recognised as the item
        // just stored.
        EXPECT_EQ(AddToValueList(list, value), list);
    }
    // Refusal hands back the list as it was, not an empty one, so the earlier items survive.
    for (const wchar_t* value : {L"a@.", L"@.", L"a@.@b", L"@.@"}) {
        SCOPED_TRACE(U8(value));
        EXPECT_EQ(AddToValueList(L"8000@.@", value), CString(L"8000@.@"));
    }
}

// Gives each test its own empty device folder, so no registry key is left over from another test.
class HistoryRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "history-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the path may be copied to m_dir only
        // afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        ::setenv("PLAT_DEVICE_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PLAT_DEVICE_DIR");
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
};

TEST_F(HistoryRegistryTest, LoadedClearPasswordsAreRebuiltSealed) {
    const CString clear = L"srv!.!8000!.!u1!.!pw!.!1!.!tail";
    CString rebuilt = ProtectHistoryPassword(clear);
    std::vector<CString> fields = HistoryFields(rebuilt);
    // Five fields also prove that the sealed password contains nothing that splits the record.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_NE(fields[3], CString(L"pw"));
    EXPECT_EQ(UnprotectPassword(fields[3]), CString(L"pw"));
    // The 15 characters before the password and the 11 from its separator onwards stay the same,
    // including the tail behind the fifth field.
    EXPECT_EQ(rebuilt.Left(15), CString(L"srv!.!8000!.!u1"));
    EXPECT_EQ(rebuilt.Right(11), CString(L"!.!1!.!tail"));
    // Already sealed, empty, or without a password field: as read.
    const CString unchanged[] = {rebuilt, L"srv!.!8000!.!u1!.!!.!1!.!", L"srv!.!8000!.!u1!.!pw",
                                 L"srv!.!8000", L"srv"};
    // Passing the rebuilt record through again must not seal it twice. In the record ending in
    // "pw" the password has no closing separator, so it is not a field and stays as it is.
    for (const CString& record : unchanged) {
        EXPECT_EQ(ProtectHistoryPassword(record), record) << U8(record);
    }
    // The fifth field may be missing; the record is rebuilt all the same.
    CString four = ProtectHistoryPassword(L"s!.!p!.!u!.!pw!.!");
    EXPECT_EQ(HistoryFields(four).size(), 4u);
    EXPECT_EQ(UnprotectPassword(HistoryFields(four)[3]), CString(L"pw"));
}

// Stores raw bytes as a value, past WriteRegString's rules.
void SetRaw(const std::u16string& units, bool withZero) {
    HKEY key = nullptr;
    // Opening does not create the key, so callers need to have made it first, for instance by a
    // read.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, KALVON_SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    std::u16string data = units;
    if (withZero) {
        data.push_back(0);
    }
    // The size is in bytes, two for each UTF-16 unit, and includes the zero only if one was added.
    ASSERT_EQ(RegSetValueExW(key, L"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size() * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(HistoryRegistryTest, ReadsCreateTheKeyAndWritesNeedIt) {
    // Starts non-empty so that the failed read below is seen to clear it.
    CString text = L"left over";
    EXPECT_FALSE(WriteRegString(KALVON_SETTINGS_KEY, L"server", L"a@.@"));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, KALVON_SETTINGS_KEY, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // This read fails for want of a value but creates the key, which is why the same write that
    // failed above now succeeds.
    EXPECT_FALSE(ReadRegString(KALVON_SETTINGS_KEY, L"server", text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(WriteRegString(KALVON_SETTINGS_KEY, L"server", L"a@.@"));
    EXPECT_TRUE(ReadRegString(KALVON_SETTINGS_KEY, L"server", text));
    EXPECT_EQ(text, CString(L"a@.@"));

    // REG_SZ with its terminating zero; the empty text is the zero alone.
    struct Case {
        const wchar_t* text;
        std::string bytes;
    };
    // The byte strings carry explicit lengths because they contain zeros. Units are stored low
    // byte first, and a character beyond 16 bits takes two: U+1F600 becomes D83D DE00, hence 3D D8
    // 00 DE.
    for (const Case& c :
         {Case{L"ab", std::string("a\0b\0\0\0", 6)}, Case{L"", std::string("\0\0", 2)},
          Case{L"\U0001F600", std::string("\x3D\xD8\x00\xDE\0\0", 6)}}) {
        ASSERT_TRUE(WriteRegString(KALVON_SETTINGS_KEY, L"v", c.text));
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, KALVON_SETTINGS_KEY, 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        char buffer[16] = {};
        // Holds the buffer's capacity going in and the stored byte count coming out, so it is set
        // afresh for each case.
        DWORD size = sizeof buffer;
        DWORD type = 0;
        ASSERT_EQ(
            RegQueryValueExW(key, L"v", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(std::string(buffer, size), c.bytes);
        EXPECT_TRUE(ReadRegString(KALVON_SETTINGS_KEY, L"v", text));
        EXPECT_EQ(text, CString(c.text));
    }
}

TEST_F(HistoryRegistryTest, TextsReadUpTo2047Characters) {
    CString text;
    ReadRegString(KALVON_SETTINGS_KEY, L"server", text);  // makes the key
    struct Case {
        size_t length;
        bool withZero;
        bool read;
    };
    // The limit counts characters, not bytes: 2047 with a zero and 2048 without one both occupy
    // 4096 bytes, yet only the first is read. A value of no bytes at all reads successfully as
    // empty text.
    const Case cases[] = {
        {2047, true, true},   {2048, true, false}, {2047, false, true},
        {2048, false, false}, {3, false, true},    {0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.withZero ? " with zero" : " without"));
        std::u16string units(c.length, u'x');
        SetRaw(units, c.withZero);
        text = L"stale";
        EXPECT_EQ(ReadRegString(KALVON_SETTINGS_KEY, L"raw", text), c.read ? TRUE : FALSE);
        EXPECT_EQ(text.str().size(), c.read ? c.length : 0u);
    }
    // Through WriteRegString: 2,047 characters come back whole, 2,048 empty.
    for (size_t length : {2047u, 2048u}) {
        ASSERT_TRUE(
            WriteRegString(KALVON_SETTINGS_KEY, L"long", CString(std::wstring(length, L'y'))));
        EXPECT_EQ(ReadRegString(KALVON_SETTINGS_KEY, L"long", text), length == 2047 ? TRUE : FALSE);
        EXPECT_EQ(text.str().size(), length == 2047 ? 2047u : 0u);
    }
    // Text stops at the first zero unit.
    SetRaw(std::u16string(u"ab\0cd", 5), true);
    EXPECT_TRUE(ReadRegString(KALVON_SETTINGS_KEY, L"raw", text));
    EXPECT_EQ(text, CString(L"ab"));
}

}  // namespace
