// The settings dialog's saved servers and value lists, driven as a person
// would (taps, typed text, picks, the answers of its message boxes), with
// the registry read back after the dialog has ended.
#include <string>
#include <vector>

#include "platform/controls/message_box.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "viewer/config.h"
#include "viewer/kalvon_ids.h"
#include "viewer/tests/set_dialog_fixture.h"

namespace {

using settings_test::Get;
using settings_test::History;
using settings_test::Items;
using settings_test::Pick;
using settings_test::Put;
using settings_test::Retype;
using settings_test::SetDialogTest;
using settings_test::Text;
using settings_test::TextOf;
using settings_test::U8;

// Seeds the registry with saved servers and value lists, runs CSetDialog under a queued
// ModalScript and reads the registry back once DoModal has returned. A record holds server, port,
// user, password and channel, each closed by "!.!"; the server, port and user lists hold items
// closed by "@.@". Records must be seeded before DoModal, as the dialog loads them on opening into
// m_records, where a record without any separator gets no item in the history list. Loops that
// check for absent values set PLAT_DEVICE_DIR to a new folder per case, so that cases do not see
// each other's values.
std::vector<CString> Texts(std::initializer_list<const wchar_t*> texts) {
    return std::vector<CString>(texts.begin(), texts.end());
}

// Copies the dialog's record list in order, including records that have no item in the history
// list, which Items would not show. An empty list has a null head position, so the loop then does
// nothing.
std::vector<CString> Records(const CSetDialog& dlg) {
    std::vector<CString> records;
    for (POSITION pos = dlg.m_records.GetHeadPosition(); pos != nullptr;) {
        records.push_back(dlg.m_records.GetNext(pos));
    }
    return records;
}

// Whether the value exists at all (an empty text stored counts).
bool Stored(const CString& name) {
    CString text;
    return ReadRegString(KALVON_SETTINGS_KEY, name, text) != FALSE;
}

// A value's whole text, also past the 2,047 characters that are read.
std::wstring RawValue(const wchar_t* name) {
    std::wstring text;
    HKEY key = nullptr;
    // A missing key gives the same empty text as an empty value; Stored is the helper that tells
    // an absent value from an empty one.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KALVON_SETTINGS_KEY, 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return text;
    }
    // Room for 8,192 two-byte characters, well above the longest list stored here, 2,053. A value
    // too big for the buffer would make the query fail and read as empty.
    std::vector<BYTE> data(16384);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &size) == ERROR_SUCCESS) {
        // Joins two bytes, low one first, into one character, because wchar_t may be wider than
        // the registry's 16-bit units: the bytes 41 00 give 'A'. The bound i + 1 < size leaves out
        // an odd last byte.
        for (DWORD i = 0; i + 1 < size; i += 2) {
            const auto ch = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
            if (ch == 0) {
                break;
            }
            text.push_back(ch);
        }
    }
    RegCloseKey(key);
    return text;
}

// Taps a button of the dialog and answers the box it opens.
void TapAndAnswer(plat::ModalScript& script, UINT id, const wchar_t* key) {
    // The box text is looked up while the script is built, so a key without a text fails there,
    // before the dialog opens.
    script.TapItem(static_cast<int>(id)).ExpectMessageBox(Text(key)).Answer(IDOK);
}

class SetDialogHistory : public SetDialogTest {};

// The dialog is only opened and closed here: a plain close already rewrites the records without
// gaps.
TEST_F(SetDialogHistory, LoadingKeepsEveryRecordAndSavingClosesTheGaps) {
    const CString a = L"a!.!1!.!u!.!!.!1!.!";
    const CString b = L"b!.!2!.!v!.!!.!2!.!";
    const CString d = L"d!.!4!.!!.!!.!!.!";
    Put(HistoryValueName(0), a);
    Put(HistoryValueName(1), L"junk");        // no separator: no item
    Put(HistoryValueName(2), L"srv!.!8000");  // one separator: "srv:"
    Put(HistoryValueName(4), b);              // after the gap at 3
    // 2,040 letters plus the seven characters of "!.!1!.!" make 2,047; one letter more in the next
    // value makes 2,048.
    Put(HistoryValueName(5), CString(std::wstring(2040, L'L') + L"!.!1!.!"));  // 2,047: read
    Put(HistoryValueName(6), CString(std::wstring(2041, L'M') + L"!.!1!.!"));  // 2,048: not read
    Put(HistoryValueName(7), L"c!.!3!.!w!.!clearpw!.!3!.!");  // an older record in clear
    Put(HistoryValueName(99), d);

    CSetDialog dlg;
    plat::ModalScript script;
    script.Then("the loaded records and their items", [&] {
        const std::vector<CString> records = Records(dlg);
        // Values 0, 1, 2, 4, 5, 7 and 99 were read; 3 is absent and 6 is too long. Six of these
        // seven have an item, as "junk" has no separator to end a server field.
        ASSERT_EQ(records.size(), 7u);
        EXPECT_EQ(Items(dlg.m_pHistoryCombo),
                  Texts({L"a:1", L"srv:", L"b:2", (std::wstring(2040, L'L') + L":1").c_str(),
                         L"c:3", L"d:4"}));
        EXPECT_EQ(dlg.m_pHistoryCombo->GetCurSel(), CB_ERR);
        EXPECT_EQ(TextOf(dlg.m_pHistoryCombo), CString());
    });
    script.TapItem(IDC_CLOSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());

    // The order is kept while the gaps close: value 4 moves to 3, 5 to 4, 7 to 5 and 99 to 6.
    EXPECT_EQ(History(0), a);
    EXPECT_EQ(History(1), CString(L"junk"));
    EXPECT_EQ(History(2), CString(L"srv!.!8000"));
    EXPECT_EQ(History(3), b);
    EXPECT_EQ(History(4).GetLength(), 2047);
    // The clear password now stands in its protected form, every other
    // character as it was.
    const std::vector<CString> c = HistoryFields(History(5));
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NE(c[3], CString(L"clearpw"));
    EXPECT_EQ(UnprotectPassword(c[3]), CString(L"clearpw"));
    // Rebuilding the record from its five fields gives the stored text back, so the conversion
    // left no stray characters behind.
    EXPECT_EQ(MakeHistoryRecord(c[0], c[1], c[2], c[3], c[4]), History(5));
    EXPECT_EQ(History(6), d);
    // Every other value exists, empty: the 2,048-character one too.
    for (int i = 7; i < kHistoryRecordCount; ++i) {
        // Get returns an empty text for an absent value too, so Stored is needed to show that the
        // value was written.
        EXPECT_TRUE(Stored(HistoryValueName(i))) << i;
        EXPECT_EQ(History(i), CString()) << i;
    }
}

TEST_F(SetDialogHistory, PickingARecordFillsTheFieldsItHas) {
    // A field counts only if its separator follows it. With "srv!.!8000" the port has none, so
    // 9000 stays; with "srv!.!8000!.!" it is taken. An empty field that is closed does count, and
    // so clears the user id in the fourth case.
    struct Case {
        const wchar_t* record;  // "%P" stands for the protected form of "pw"
        const wchar_t *server, *port, *user, *password, *channel;
        // Zero-based, so the text "7" gives 6. A closed channel field of 0, 40, x or nothing
        // clears the selection and gives -1; a record without that field leaves the 5 set below,
        // shown as "6".
        int outChannel;
    };
    // The in values are old/9000/olduser/oldpw and channel 6: what a record
    // does not set stays.
    const Case cases[] = {
        {L"srv!.!8000!.!u1!.!%P!.!7!.!", L"srv", L"8000", L"u1", L"pw", L"7", 6},
        {L"srv!.!8000", L"srv", L"9000", L"olduser", L"oldpw", L"6", 5},
        {L"srv!.!8000!.!", L"srv", L"8000", L"olduser", L"oldpw", L"6", 5},
        {L"srv!.!8000!.!!.!", L"srv", L"8000", L"", L"oldpw", L"6", 5},
        {L"srv!.!80!.!u!.!clear!.!", L"srv", L"80", L"u", L"clear", L"6", 5},
        {L"srv!.!80!.!u!.!!.!!.!", L"srv", L"80", L"u", L"", L"", -1},
        {L"srv!.!80!.!u!.!!.!0!.!", L"srv", L"80", L"u", L"", L"", -1},
        {L"srv!.!80!.!u!.!!.!40!.!", L"srv", L"80", L"u", L"", L"", -1},
        {L"srv!.!80!.!u!.!!.!x!.!", L"srv", L"80", L"u", L"", L"", -1},
        {L"srv!.!80!.!u!.!!.!32!.!tail", L"srv", L"80", L"u", L"", L"32", 31},
        {L"srv!.!80!.!u!.!!.! 3!.!", L"srv", L"80", L"u", L"", L"3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.record));
        CString record = c.record;
        // The protected form holds random bytes, so it cannot be written into the table.
        record.Replace(L"%P", ProtectPassword(L"pw"));
        // Overwrites value 0 from the case before. It stays the only record, which is why Pick can
        // take item 0 each time.
        Put(HistoryValueName(0), record);
        CSetDialog dlg;
        dlg.m_strAddress = L"old";
        dlg.m_strPortNo = L"9000";
        dlg.m_strUserId = L"olduser";
        dlg.m_strPwd = L"oldpw";
        dlg.m_nChannel = 5;
        plat::ModalScript script;
        // Passes the member itself, not a copy: the step reads the pointer when it runs, by which
        // time the dialog is open.
        Pick(script, dlg.m_pHistoryCombo, 0);
        script
            .Then("the fields",
                  [&] {
                      EXPECT_EQ(dlg.m_pHistoryCombo->GetCurSel(), 0);
                      EXPECT_EQ(TextOf(dlg.m_pServerCombo), CString(c.server));
                      EXPECT_EQ(TextOf(dlg.m_pPortCombo), CString(c.port));
                      EXPECT_EQ(TextOf(dlg.m_pUserCombo), CString(c.user));
                      EXPECT_EQ(TextOf(dlg.m_pPasswordEdit), CString(c.password));
                      EXPECT_EQ(TextOf(dlg.m_pChannelCombo), CString(c.channel));
                  })
            .TapItem(IDC_SET_OK);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strAddress, CString(c.server));
        EXPECT_EQ(dlg.m_strPortNo, CString(c.port));
        EXPECT_EQ(dlg.m_strUserId, CString(c.user));
        EXPECT_EQ(dlg.m_strPwd, CString(c.password));
        EXPECT_EQ(dlg.m_nChannel, c.outChannel);
    }
}

// Add and OK share one table, since a bad address or port must bring the same box from both.
TEST_F(SetDialogHistory, AddAndOkCheckTheAddressAndThePort) {
    struct Case {
        const wchar_t *address, *port;
        const wchar_t* problem;  // the box of a failed check, or null
    };
    // The limits are 1 and 65535. A leading blank and trailing letters do not matter to the check,
    // so " 80" and "8000x" pass, while "abc", with no number at its start, fails.
    const Case cases[] = {
        {L"", L"80", L"set_invalid_address"},
        {L"srv", L"", L"set_invalid_port"},
        {L"srv", L"0", L"set_invalid_port"},
        {L"srv", L"-1", L"set_invalid_port"},
        {L"srv", L"65536", L"set_invalid_port"},
        {L"srv", L"abc", L"set_invalid_port"},
        {L"srv", L"1", nullptr},
        {L"srv", L"65535", nullptr},
        {L"srv", L" 80", nullptr},
        {L"srv", L"8000x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << U8(c.address) << " port [" << U8(c.port) << "]");
        ::setenv("PLAT_DEVICE_DIR", (m_dir / ("device-" + U8(c.port))).c_str(), 1);
        CSetDialog dlg;
        dlg.m_strAddress = L"in";
        plat::ModalScript script;
        Retype(script, IDC_SET_SERVER, c.address);
        Retype(script, IDC_SET_PORT, c.port);
        TapAndAnswer(script, IDC_SET_ADD, c.problem != nullptr ? c.problem : L"set_record_succeed");
        if (c.problem != nullptr) {
            // The dialog stays open; only an address already taken for the
            // server list is written before the port is checked.
            TapAndAnswer(script, IDC_SET_OK, c.problem);
            script
                .Then("still open, the fields as typed",
                      [&] {
                          EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
                          EXPECT_EQ(TextOf(dlg.m_pPortCombo), CString(c.port));
                          EXPECT_EQ(dlg.m_pHistoryCombo->GetCount(), 0);
                          EXPECT_EQ(Get(L"server"), CString(*c.address != 0 ? L"srv@.@" : L""));
                          EXPECT_FALSE(Stored(L"port"));
                          EXPECT_FALSE(Stored(L"userid"));
                          EXPECT_FALSE(Stored(HistoryValueName(0)));
                      })
                .TapItem(IDC_CLOSE);
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            // Closing leaves the value given in, although the field was retyped.
            EXPECT_EQ(dlg.m_strAddress, CString(L"in"));
            EXPECT_EQ(History(0), CString());
            continue;
        }
        script.TapItem(IDC_SET_OK);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Kept as typed wherever it is stored.
        EXPECT_EQ(dlg.m_strPortNo, CString(c.port));
        // Nothing is trimmed: " 80" is stored as " 80@.@".
        EXPECT_EQ(Get(L"port"), CString(c.port) + L"@.@");
        const std::vector<CString> fields = HistoryFields(History(0));
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[1], CString(c.port));
    }
}

TEST_F(SetDialogHistory, ServersWhoseFieldsHoldASeparatorAreNotSaved) {
    struct Case {
        // For "srv!." the record would start "srv!.!.!80", where the first separator already
        // begins after "srv": the server would read back without its last two characters.
        const wchar_t *server, *port, *user;
        const wchar_t* box;  // null: no box
        // The value lists use "@.@" instead, so "a!.!b" is a valid list item, while "srv@.@x" is
        // kept out of the list and yet makes a good record.
        const wchar_t* serversAfter;
    };
    // Such a field would read back shifted, or not at all.
    const Case cases[] = {
        {L"a!.!b", L"80", L"u", L"set_invalid_address", L"a!.!b@.@"},
        {L"srv!.", L"80", L"u", L"set_invalid_address", L"srv!.@.@"},
        {L"srv", L"80!.!", L"u", L"set_invalid_port", L"srv@.@"},
        {L"srv", L"80", L"u!.!x", nullptr, L"srv@.@"},
        {L"srv@.@x", L"80", L"u", L"set_record_succeed", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.server) + " " + U8(c.port) + " " + U8(c.user));
        ::setenv("PLAT_DEVICE_DIR", (m_dir / ("sep-" + std::to_string(&c - cases))).c_str(), 1);
        CSetDialog dlg;
        plat::ModalScript script;
        Retype(script, IDC_SET_SERVER, c.server);
        Retype(script, IDC_SET_PORT, c.port);
        Retype(script, IDC_SET_USER, c.user);
        if (c.box != nullptr) {
            TapAndAnswer(script, IDC_SET_ADD, c.box);
        } else {
            // A user id holding the separator is refused without a box.
            script.TapItem(IDC_SET_ADD).ExpectNoMessageBox();
        }
        // The expected box decides the rest: among these cases, only the succeed text means that a
        // record was added.
        const bool saved = c.box != nullptr && std::wstring(c.box) == L"set_record_succeed";
        script
            .Then("saved only when it reads back",
                  [&] {
                      EXPECT_EQ(dlg.m_records.GetCount(), saved ? 1 : 0);
                      EXPECT_EQ(dlg.m_pHistoryCombo->GetCount(), saved ? 1 : 0);
                  })
            .TapItem(IDC_SET_OK);
        // OK takes the values all the same; a value that would not read
        // back as one item stays out of its list.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strAddress, CString(c.server));
        EXPECT_EQ(Get(L"server"), CString(c.serversAfter));
        // An empty value has no fields, hence 0 where nothing was saved.
        EXPECT_EQ(HistoryFields(History(0)).size(), saved ? 5u : 0u);
    }
}

TEST_F(SetDialogHistory, OkKeepsTheThreeValueLists) {
    const std::wstring item2044(2044, L'x');  // with its separator 2,047 characters
    const std::wstring list2048 = std::wstring(2045, L'y') + L"@.@";
    struct Case {
        std::wstring servers, ports, users;    // before
        const wchar_t *address, *port, *user;  // confirmed
        // The lists as they must stand after OK. Letter case counts in the comparison, so SRV
        // joins srv as a new item, while an item already there is not added twice.
        std::wstring serversAfter, portsAfter, usersAfter;
    };
    const Case cases[] = {
        {L"", L"", L"", L"srv", L"8000", L"u1", L"srv@.@", L"8000@.@", L"u1@.@"},
        // Only whole items count: 80 is no item of 8000@.@. An empty user
        // id is never added.
        {L"srv@.@", L"8000@.@", L"u1@.@", L"srv", L"80", L"", L"srv@.@", L"8000@.@80@.@", L"u1@.@"},
        {L"srv@.@", L"8000@.@80@.@", L"", L"SRV", L"80", L"u", L"srv@.@SRV@.@", L"8000@.@80@.@",
         L"u@.@"},
        // Empty and repeated items are items; text after the last separator
        // is none, and stays.
        {L"a@.@@.@a@.@tail", L"80@.@", L"@.@", L"a", L"80", L"", L"a@.@@.@a@.@tail", L"80@.@",
         L"@.@"},
        // 2,047 characters read whole; 2,048 read as an empty list, which
        // the confirmed value then replaces.
        {item2044 + L"@.@", L"80@.@", L"", L"srv", L"80", L"u", item2044 + L"@.@srv@.@", L"80@.@",
         L"u@.@"},
        {list2048, list2048, list2048, L"srv", L"80", L"", L"srv@.@", L"80@.@", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.address) + " " + U8(c.port) + " " + U8(c.user));
        ::setenv("PLAT_DEVICE_DIR", (m_dir / ("lists-" + std::to_string(&c - cases))).c_str(), 1);
        Put(L"server", c.servers.c_str());
        Put(L"port", c.ports.c_str());
        Put(L"userid", c.users.c_str());
        CSetDialog dlg;
        dlg.m_strAddress = c.address;
        dlg.m_strPortNo = c.port;
        dlg.m_strUserId = c.user;
        plat::ModalScript script;
        script
            .Then("the lists offered",
                  [&] {
                      const auto offered = [](const std::wstring& list) {
                          // A list over 2,047 characters is not read, so its drop-down is empty;
                          // the list of exactly 2,047 still offers its one item.
                          return list.size() > 2047 ? std::vector<CString>()
                                                    : ValueListItems(list.c_str());
                      };
                      EXPECT_EQ(Items(dlg.m_pServerCombo), offered(c.servers));
                      EXPECT_EQ(Items(dlg.m_pPortCombo), offered(c.ports));
                      EXPECT_EQ(Items(dlg.m_pUserCombo), offered(c.users));
                      // The fields show the in values, not an item.
                      EXPECT_EQ(TextOf(dlg.m_pServerCombo), CString(c.address));
                  })
            .TapItem(IDC_SET_OK);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strAddress, CString(c.address));
        EXPECT_EQ(dlg.m_strUserId, CString(c.user));
        // Read raw because a list may grow past the limit: 2,047 characters plus "srv@.@" are
        // 2,053, which Get would not return.
        EXPECT_EQ(RawValue(L"server"), c.serversAfter);
        EXPECT_EQ(RawValue(L"port"), c.portsAfter);
        // In the last case the overlong user list ends up empty, although no user id was given to
        // replace it.
        EXPECT_EQ(RawValue(L"userid"), c.usersAfter);
    }
}

TEST_F(SetDialogHistory, EachItemActsOnItsOwnRecordAlsoWithOneDisplayText) {
    const CString alice = L"srv!.!80!.!alice!.!!.!1!.!";
    const CString bob = L"srv!.!80!.!bob!.!!.!2!.!";
    for (int removed : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "deleting item " << removed);
        ::setenv("PLAT_DEVICE_DIR", (m_dir / ("same-" + std::to_string(removed))).c_str(), 1);
        Put(HistoryValueName(0), alice);
        // Has no item but takes a place in the record list: item 1 is bob, whose record index is
        // 2. Using the item index on the records directly would hit this one instead.
        Put(HistoryValueName(1), L"no separators");
        Put(HistoryValueName(2), bob);
        CSetDialog dlg;
        // Index 7 differs from both records' channels and from the 0 expected after the deletion.
        dlg.m_nChannel = 7;
        plat::ModalScript script;
        script.Then("two items of one text", [&] {
            EXPECT_EQ(Items(dlg.m_pHistoryCombo), Texts({L"srv:80", L"srv:80"}));
        });
        Pick(script, dlg.m_pHistoryCombo, 1);
        script.Then("bob's fields", [&] {
            EXPECT_EQ(TextOf(dlg.m_pUserCombo), CString(L"bob"));
            EXPECT_EQ(TextOf(dlg.m_pChannelCombo), CString(L"2"));
        });
        Pick(script, dlg.m_pHistoryCombo, removed);
        script.TapItem(IDC_SET_DELETE).Then("gone, the fields emptied", [&] {
            // Only the picked record goes; the one without an item stays in both rounds.
            EXPECT_EQ(Records(dlg), removed == 0 ? Texts({L"no separators", bob.GetString()})
                                                 : Texts({alice.GetString(), L"no separators"}));
            EXPECT_EQ(Items(dlg.m_pHistoryCombo), Texts({L"srv:80"}));
            EXPECT_EQ(dlg.m_pHistoryCombo->GetCurSel(), CB_ERR);
            EXPECT_EQ(TextOf(dlg.m_pHistoryCombo), CString());
            for (const CWnd* field : {static_cast<const CWnd*>(dlg.m_pServerCombo),
                                      static_cast<const CWnd*>(dlg.m_pPortCombo),
                                      static_cast<const CWnd*>(dlg.m_pUserCombo),
                                      static_cast<const CWnd*>(dlg.m_pPasswordEdit)}) {
                EXPECT_EQ(TextOf(field), CString());
            }
            // The channel goes back to its first item, whereas the history list above is left with
            // no selection.
            EXPECT_EQ(dlg.m_pChannelCombo->GetCurSel(), 0);
        });
        Pick(script, dlg.m_pHistoryCombo, 0);
        script.Then("the one left", [&] {
            EXPECT_EQ(TextOf(dlg.m_pUserCombo), CString(removed == 0 ? L"bob" : L"alice"));
        });
        // The same server and port once more: refused, whatever the user.
        Retype(script, IDC_SET_USER, L"carol");
        TapAndAnswer(script, IDC_SET_ADD, L"set_record_exist");
        script.Then("nothing added",
                    [&] { EXPECT_EQ(Items(dlg.m_pHistoryCombo), Texts({L"srv:80"})); });
        script.TapItem(IDC_CLOSE);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The two records left have moved up to values 0 and 1, so value 2, where bob's record was
        // seeded, is now empty.
        EXPECT_EQ(History(0), removed == 0 ? CString(L"no separators") : alice);
        EXPECT_EQ(History(1), removed == 0 ? bob : CString(L"no separators"));
        EXPECT_EQ(History(2), CString());
    }
}

TEST_F(SetDialogHistory, AddingARecordKeepsTheFieldsAndStoresNothingYet) {
    // The protected form is Base64 of random bytes, which holds any two
    // letters now and then; '#' is outside its alphabet, so the typed
    // password shows up in a stored record only when it is stored in clear.
    const wchar_t* const password = L"p#w";
    CSetDialog dlg;
    dlg.m_nChannel = -1;  // no channel item selected
    plat::ModalScript script;
    Retype(script, IDC_SET_SERVER, L"cam.local");
    Retype(script, IDC_SET_PORT, L"554");
    Retype(script, IDC_SET_USER, L"me");
    script.TapItem(IDC_SET_PASSWORD).Type(password);
    // The box is examined while it is open, because caption, type and owner are checked here
    // besides the text; the Answer step then closes it.
    script.TapItem(IDC_SET_ADD).Then("the box", [&] {
        plat::MessageBoxInfo info;
        ASSERT_TRUE(plat::ActiveMessageBox(&info));
        EXPECT_EQ(info.text, Text(L"set_record_succeed"));
        EXPECT_EQ(info.caption, Text(L"leave_alert"));
        EXPECT_EQ(info.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(info.owner, dlg.GetSafeHwnd());
        // Nothing reaches the registry before the dialog ends.
        EXPECT_FALSE(Stored(HistoryValueName(0)));
    });
    script.Answer(IDOK);
    // Item 2 is the text "3". The first record was added before this pick, so its channel field is
    // expected to be empty.
    Pick(script, dlg.m_pChannelCombo, 2);
    // A server and port differing only in letter case are another server.
    Retype(script, IDC_SET_SERVER, L"CAM.local");
    TapAndAnswer(script, IDC_SET_ADD, L"set_record_succeed");
    TapAndAnswer(script, IDC_SET_ADD, L"set_record_exist");
    script.Then("the items, no selection, the fields as typed", [&] {
        EXPECT_EQ(Items(dlg.m_pHistoryCombo), Texts({L"cam.local:554", L"CAM.local:554"}));
        // Adding selects no item and, unlike deleting, leaves the fields alone.
        EXPECT_EQ(dlg.m_pHistoryCombo->GetCurSel(), CB_ERR);
        EXPECT_EQ(TextOf(dlg.m_pServerCombo), CString(L"CAM.local"));
        EXPECT_EQ(TextOf(dlg.m_pPasswordEdit), CString(password));
        EXPECT_EQ(TextOf(dlg.m_pChannelCombo), CString(L"3"));
    });
    script.TapItem(IDC_CLOSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    struct Expected {
        const wchar_t *server, *channel;
    };
    const Expected expected[] = {{L"cam.local", L""}, {L"CAM.local", L"3"}};
    for (int i = 0; i < 2; ++i) {
        const std::vector<CString> fields = HistoryFields(History(i));
        ASSERT_EQ(fields.size(), 5u) << i;
        EXPECT_EQ(fields[0], CString(expected[i].server));
        EXPECT_EQ(fields[1], CString(L"554"));
        EXPECT_EQ(fields[2], CString(L"me"));
        // The password in its protected form only.
        EXPECT_EQ(History(i).Find(password), -1) << U8(History(i));
        EXPECT_EQ(UnprotectPassword(fields[3]), CString(password));
        EXPECT_EQ(fields[4], CString(expected[i].channel));
    }
    // Closing stores the records but not the server list, which OK writes.
    EXPECT_FALSE(Stored(L"server"));
}

TEST_F(SetDialogHistory, DeleteWithoutASelectionChangesNothing) {
    const CString a = L"a!.!1!.!u!.!!.!1!.!";
    Put(HistoryValueName(0), a);
    CSetDialog dlg;
    dlg.m_strAddress = L"in";
    dlg.m_nChannel = 4;
    plat::ModalScript script;
    // Nothing is selected after loading even though there is an item, so the button has no record
    // to act on.
    TapAndAnswer(script, IDC_SET_DELETE, L"set_delete_no_select");
    script
        .Then("as before",
              [&] {
                  EXPECT_EQ(Items(dlg.m_pHistoryCombo), Texts({L"a:1"}));
                  EXPECT_EQ(TextOf(dlg.m_pServerCombo), CString(L"in"));
                  EXPECT_EQ(TextOf(dlg.m_pChannelCombo), CString(L"5"));
              })
        .TapItem(IDC_CLOSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(History(0), a);
    EXPECT_EQ(History(1), CString());
}

TEST_F(SetDialogHistory, EndingsStoreWhatTheirWayOfEndingStores) {
    const CString a = L"srv!.!8000!.!u!.!!.!3!.!";
    struct Case {
        const char* how;
        int result;
        // What each ending leaves behind: new values in the dialog's members, changed records,
        // changed value lists, and hidden bars. Closing keeps the edits to the records but neither
        // the values nor the lists; OK keeps all three; Enter and Escape keep none, although Enter
        // also returns IDOK.
        bool newValues, historyStored, listsStored, barsHidden;
    };
    const Case cases[] = {
        {"Enter", IDOK, false, false, false, false},
        {"Escape", IDCANCEL, false, false, false, false},
        {"close", IDCANCEL, false, true, false, true},
        {"OK", IDOK, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ::setenv("PLAT_DEVICE_DIR", (m_dir / c.how).c_str(), 1);
        Put(HistoryValueName(0), a);
        HWND menuBar = plat::MenuBarWindow();
        HWND sipButton = FindWindowW(L"MS_SIPBUTTON", nullptr);
        ASSERT_NE(sipButton, nullptr);
        ::ShowWindow(menuBar, SW_SHOW);
        ::ShowWindow(sipButton, SW_SHOW);
        CSetDialog dlg;
        dlg.m_strAddress = L"srv";
        dlg.m_strPortNo = L"8000";
        dlg.m_strUserId = L"u";
        dlg.m_strPwd = L"pw";
        dlg.m_nChannel = 2;
        plat::ModalScript script;
        // Add a record, delete the old one, change the server.
        Retype(script, IDC_SET_SERVER, L"new");
        TapAndAnswer(script, IDC_SET_ADD, L"set_record_succeed");
        Pick(script, dlg.m_pHistoryCombo, 0);
        script.TapItem(IDC_SET_DELETE);
        Retype(script, IDC_SET_SERVER, L"other");
        Retype(script, IDC_SET_PORT, L"81");
        // A std::string, so that == compares the characters and not two pointers.
        const std::string how = c.how;
        if (how == "Enter") {
            script.Press(VK_RETURN);
        } else if (how == "Escape") {
            script.Press(VK_ESCAPE);
        } else {
            script.TapItem(how == "OK" ? IDC_SET_OK : IDC_CLOSE);
        }
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(dlg.m_strAddress, CString(c.newValues ? L"other" : L"srv"));
        EXPECT_EQ(dlg.m_strPortNo, CString(c.newValues ? L"81" : L"8000"));
        EXPECT_EQ(dlg.m_strUserId, CString(c.newValues ? L"" : L"u"));
        EXPECT_EQ(dlg.m_strPwd, CString(c.newValues ? L"" : L"pw"));
        EXPECT_EQ(dlg.m_nChannel, c.newValues ? 0 : 2);
        if (c.historyStored) {
            EXPECT_EQ(HistoryDisplayText(History(0)), CString(L"new:8000"));
            EXPECT_EQ(History(1), CString());
        } else {
            EXPECT_EQ(History(0), a);
            EXPECT_FALSE(Stored(HistoryValueName(1)));
        }
        EXPECT_EQ(Get(L"server"), CString(c.listsStored ? L"other@.@" : L""));
        EXPECT_EQ(Stored(L"port"), c.listsStored);
        // After OK this value exists although the user id was empty and added no item; after the
        // other endings it is absent.
        EXPECT_EQ(Stored(L"userid"), c.listsStored);
        EXPECT_EQ(::IsWindowVisible(menuBar) == FALSE, c.barsHidden);
        EXPECT_EQ(::IsWindowVisible(sipButton) == FALSE, c.barsHidden);
    }
}

TEST_F(SetDialogHistory, OnlyAHundredRecordsAreStored) {
    for (bool deleteFirst : {false, true}) {
        SCOPED_TRACE(deleteFirst ? "after a deletion" : "101 records");
        ::setenv("PLAT_DEVICE_DIR", (m_dir / (deleteFirst ? "del" : "all")).c_str(), 1);
        // Server and port both carry the number, so record 0 shows as "s0:1" and record 99 as
        // "s99:100", and a shift by one place is seen at once.
        const auto record = [](int i) {
            CString r;
            r.Format(L"s%d!.!%d!.!!.!!.!1!.!", i, i + 1);
            return r;
        };
        for (int i = 0; i < kHistoryRecordCount; ++i) {
            Put(HistoryValueName(i), record(i));
        }
        CSetDialog dlg;
        plat::ModalScript script;
        Retype(script, IDC_SET_SERVER, L"new");
        Retype(script, IDC_SET_PORT, L"1");
        TapAndAnswer(script, IDC_SET_ADD, L"set_record_succeed");
        // The open dialog may hold more records than are stored; the limit applies on saving.
        script.Then("101 records", [&] { EXPECT_EQ(dlg.m_records.GetCount(), 101); });
        if (deleteFirst) {
            Pick(script, dlg.m_pHistoryCombo, 0);
            script.TapItem(IDC_SET_DELETE);
        }
        script.TapItem(IDC_CLOSE);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(History(0), record(deleteFirst ? 1 : 0));
        EXPECT_EQ(History(98), record(deleteFirst ? 99 : 98));
        // Without a deletion the new record is the 101st and is dropped. With it, s1 moves to
        // value 0 and "new:1" takes the last place, value 99.
        EXPECT_EQ(HistoryDisplayText(History(99)), CString(deleteFirst ? L"new:1" : L"s99:100"));
    }
}

}  // namespace
