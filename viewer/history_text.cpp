#include "viewer/history_text.h"

#include <climits>

#include "viewer/config.h"

namespace {

const wchar_t kFieldSeparator[] = L"!.!";
const wchar_t kItemSeparator[] = L"@.@";
constexpr int kSeparatorLength = 3;

// The texts ahead of each separator, from the start, at most limit of them.
std::vector<CString> Split(const CString& text, const wchar_t* separator, size_t limit) {
    std::vector<CString> parts;
    int pos = 0;
    while (parts.size() < limit) {
        int end = text.Find(separator, pos);
        if (end < 0) {
            break;
        }
        parts.push_back(text.Mid(pos, end - pos));
        pos = end + kSeparatorLength;
    }
    return parts;
}

// Whether text closed by its separator reads back as text: the first
// separator found from its start must be its own. It is not when the text
// holds one, or ends in the separator's beginning ("a!." before "!.!").
bool ReadsBack(const CString& text, const wchar_t* separator) {
    return (text + separator).Find(separator) == text.GetLength();
}

}  // namespace

CString HistoryValueName(int index) {
    CString name;
    name.Format(L"%s%d", L"history", index);
    return name;
}

std::vector<CString> HistoryFields(const CString& record) {
    return Split(record, kFieldSeparator, kHistoryFieldCount);
}

CString HistoryDisplayText(const CString& record) {
    std::vector<CString> fields = HistoryFields(record);
    if (fields.empty()) {
        return CString();
    }
    return fields[0] + L":" + (fields.size() > 1 ? fields[1] : CString());
}

CString MakeHistoryRecord(const CString& server, const CString& port, const CString& user,
                          const CString& storedPassword, const CString& channel) {
    CString record;
    for (const CString* field : {&server, &port, &user, &storedPassword, &channel}) {
        if (!ReadsBack(*field, kFieldSeparator)) {
            return CString();
        }
        record += *field;
        record += kFieldSeparator;
    }
    return record;
}

CString ProtectHistoryPassword(const CString& record) {
    // Find where the password field starts and ends.
    int start = 0;
    for (int i = 0; i < kHistoryPasswordField; ++i) {
        int end = record.Find(kFieldSeparator, start);
        if (end < 0) {
            return record;
        }
        start = end + kSeparatorLength;
    }
    int end = record.Find(kFieldSeparator, start);
    if (end < 0) {
        return record;
    }
    CString field = record.Mid(start, end - start);
    if (field.IsEmpty() || UnprotectPassword(field) != field) {
        return record;
    }
    return record.Left(start) + ProtectPassword(field) + record.Mid(end);
}

std::vector<CString> ValueListItems(const CString& list) {
    return Split(list, kItemSeparator, static_cast<size_t>(-1));
}

bool IsValueListItem(const CString& list, const CString& value) {
    for (const CString& item : ValueListItems(list)) {
        if (item == value) {
            return true;
        }
    }
    return false;
}

CString AddToValueList(const CString& list, const CString& value) {
    if (IsValueListItem(list, value) || !ReadsBack(value, kItemSeparator)) {
        return list;
    }
    return list + value + kItemSeparator;
}

int TextNumber(const CString& text) {
    const std::wstring& s = text.str();
    size_t i = 0;
    // The C library's white space: blank, tab, line feed, vertical tab,
    // form feed, carriage return.
    while (i < s.size() && (s[i] == L' ' || (s[i] >= L'\t' && s[i] <= L'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) {
        negative = s[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        value = value * 10 + (s[i] - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturated; later digits change nothing
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}
