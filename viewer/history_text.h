// The texts of the settings dialog's registry values: saved servers
// (HistoryRecord) and lists of values confirmed before (ValueList).
//
// A HistoryRecord is five fields, each closed by "!.!":
//   server!.!port!.!user!.!stored password!.!channel!.!
// A field exists only when its closing separator does; text behind the
// fifth separator is ignored. A ValueList is items each closed by "@.@";
// text behind the last separator belongs to no item.
#pragma once

#include <vector>

#include "platform/base/cstring.h"

// The registry key of the settings dialog, under HKEY_LOCAL_MACHINE.
#define KALVON_SETTINGS_KEY L"software\\kalvon\\settings"

constexpr int kHistoryRecordCount = 100;
constexpr int kHistoryFieldCount = 5;
constexpr int kHistoryPasswordField = 3;  // 0-based index of the stored password

// The registry value name of saved server index (0 to 99): "history" + index.
CString HistoryValueName(int index);

// The fields that exist in a record, in order (at most five).
std::vector<CString> HistoryFields(const CString& record);

// "server:port" for the history list; "server:" for a record with one
// separator; empty (no list item) for a record without any.
CString HistoryDisplayText(const CString& record);

// A record of the five fields; password is its stored form already. Empty
// when a field cannot be told from the separators around it (it holds
// "!.!" or ends in "!.", as a user id a!. does): that server cannot be
// saved, since its fields would read back shifted.
CString MakeHistoryRecord(const CString& server, const CString& port, const CString& user,
                          const CString& storedPassword, const CString& channel);

// A loaded record whose password field holds a clear password, rebuilt
// with the protected form in that field and every other character as it
// was. Records without a password field, with an empty one, or with one
// already protected come back unchanged.
CString ProtectHistoryPassword(const CString& record);

// The items of a list, empty and repeated ones included.
std::vector<CString> ValueListItems(const CString& list);

// True when value equals one whole item (case counts).
bool IsValueListItem(const CString& list, const CString& value);

// The list with value and "@.@" appended, unless value is an item already
// or cannot become one (it holds "@.@" or ends in "@.", and would never be
// found again).
CString AddToValueList(const CString& list, const CString& value);

// A number typed by the user (port, channel) as the C library's atoi reads
// it: leading white space, one optional sign, the decimal digits up to the
// first other character; no digits give 0. The text itself stays as typed
// wherever it is stored. A number beyond 32 bits gives the nearest 32-bit
// value.
int TextNumber(const CString& text);
