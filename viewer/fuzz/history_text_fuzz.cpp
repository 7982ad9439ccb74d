// Fuzz target: the texts of saved servers and value lists, as the registry
// gives them back and as the settings dialog makes them.
//
// The input, cut at zero bytes, gives five fields, a list and a value; the
// whole input is also read as a stored record. Checked:
// - a record made of five fields reads back as exactly those fields, and
//   only fields that the record cannot tell from its separator are refused;
// - any text splits into fields and items that rebuild its beginning;
// - protecting a clear password in a loaded record changes that field alone;
// - adding a value to a list adds it as one item that is found again, or
//   leaves the list as it was when the value is an item or cannot be one.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/fuzz-replay/fuzz_check.h"
#include "viewer/config.h"
#include "viewer/fuzz/fuzz_folder.h"
#include "viewer/fuzz/text_input.h"
#include "viewer/history_text.h"

namespace {

const CString kField = L"!.!";
const CString kItem = L"@.@";

// Whether text followed by its separator is read back as text: the first
// separator found is the one behind it.
bool ReadsBack(const CString& text, const CString& separator) {
    return (text + separator).Find(separator) == text.GetLength();
}

// The parts rebuilt with their separators; they must be where the text
// begins, and the text behind them must hold no further separator (or,
// with a limit reached, anything).
void CheckSplit(const CString& text, const std::vector<CString>& parts, const CString& separator,
                size_t limit) {
    CString rebuilt;
    for (const CString& part : parts) {
        FUZZ_CHECK(part.Find(separator) < 0);
        rebuilt += part + separator;
    }
    FUZZ_CHECK(parts.size() <= limit);
    FUZZ_CHECK(text.Left(rebuilt.GetLength()) == rebuilt);
    if (parts.size() < limit)
        FUZZ_CHECK(text.Mid(rebuilt.GetLength()).Find(separator) < 0);
}

void CheckRecordMade(const std::vector<CString>& f) {
    const CString record = MakeHistoryRecord(f[0], f[1], f[2], f[3], f[4]);
    bool holdable = true;
    for (const CString& field : f)
        holdable = holdable && ReadsBack(field, kField);
    if (!holdable) {
        FUZZ_CHECK(record.IsEmpty());
        return;
    }
    FUZZ_CHECK(HistoryFields(record) == f);
    FUZZ_CHECK(HistoryDisplayText(record) == f[0] + L":" + f[1]);
}

void CheckRecordRead(const CString& record) {
    const std::vector<CString> fields = HistoryFields(record);
    CheckSplit(record, fields, kField, kHistoryFieldCount);
    const CString display = HistoryDisplayText(record);
    if (fields.empty())
        FUZZ_CHECK(display.IsEmpty());
    else
        FUZZ_CHECK(display == fields[0] + L":" + (fields.size() > 1 ? fields[1] : CString()));

    const CString rebuilt = ProtectHistoryPassword(record);
    const bool clear =
        fields.size() >= 4 && !fields[3].IsEmpty() && UnprotectPassword(fields[3]) == fields[3];
    if (!clear) {
        FUZZ_CHECK(rebuilt == record);
        return;
    }
    const std::vector<CString> now = HistoryFields(rebuilt);
    FUZZ_CHECK(now.size() == fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i != size_t(kHistoryPasswordField))
            FUZZ_CHECK(now[i] == fields[i]);
    }
    // Empty only when the protection could not be had (a password far
    // longer than a login sends).
    const CString& stored = now[kHistoryPasswordField];
    FUZZ_CHECK(stored.IsEmpty() || UnprotectPassword(stored) == fields[3]);
    int start = 0;
    for (int i = 0; i < kHistoryPasswordField; ++i)
        start += fields[i].GetLength() + kField.GetLength();
    const int tail = record.GetLength() - start - fields[3].GetLength();
    FUZZ_CHECK(rebuilt.Left(start) == record.Left(start));
    FUZZ_CHECK(rebuilt.Right(tail) == record.Right(tail));
}

void CheckList(const CString& list, const CString& value) {
    const std::vector<CString> items = ValueListItems(list);
    CheckSplit(list, items, kItem, size_t(-1));
    bool member = false;
    for (const CString& item : items)
        member = member || item == value;
    FUZZ_CHECK(IsValueListItem(list, value) == member);

    const CString added = AddToValueList(list, value);
    if (member || !ReadsBack(value, kItem)) {
        FUZZ_CHECK(added == list);
        return;
    }
    FUZZ_CHECK(added == list + value + kItem);
    // Text behind the last item of a list belongs to no item and would
    // join the value; the program never writes such a list.
    CString rebuilt;
    for (const CString& item : items)
        rebuilt += item + kItem;
    if (rebuilt == list) {
        std::vector<CString> expected = items;
        expected.push_back(value);
        FUZZ_CHECK(ValueListItems(added) == expected);
        FUZZ_CHECK(IsValueListItem(added, value));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The key of the data protection lives in the device folder.
    ::setenv("PLAT_DEVICE_DIR", fuzzsupport::ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<CString> parts = fuzzsupport::ByteTexts(data, size);
    parts.resize(7);
    CheckRecordMade(std::vector<CString>(parts.begin(), parts.begin() + 5));
    CheckList(parts[5], parts[6]);
    CheckRecordRead(fuzzsupport::ByteText(data, size));
    return 0;
}
