/*
 * Compares two rows of the module list by a column's texts and joins headings and cells into the
 * copied text. The callback turns item data into texts through the SortParam; the text comparison
 * then goes by number, by leading number with the rest as tie-break, or by the whole text. Each
 * way applies the direction itself.
 */
#include "modmanager/list_sort.h"

#include "modmanager/crt_number.h"
#include "platform/base/mbstring.h"

namespace {

int Sign(long long v) {
    return (v > 0) - (v < 0);
}

int Directed(int result, BOOL ascending) {
    return ascending ? result : -result;
}

int CompareNumbers(LONG a, LONG b, BOOL ascending) {
    if (a == b) {
        return 0;
    }
    return Directed(a < b ? -1 : 1, ascending);
}

int CompareTexts(const char* a, const char* b, BOOL ascending) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    // Descending swaps the operands instead of negating; Sign then cuts whatever _mbsicmp returns
    // down to -1, 0 or 1.
    return Sign(ascending ? _mbsicmp(ua, ub) : _mbsicmp(ub, ua));
}

}  // namespace

int CompareListTexts(const char* a, const char* b, BOOL ascending, BOOL numeric) {
    if (numeric) {
        CString plainA(a), plainB(b);
        plainA.Replace(",", "");
        plainB.Replace(",", "");
        // Without its comma "1,200" reads as 1200; with it the reading would stop at 1.
        return CompareNumbers(StrToL32(plainA, nullptr, 10), StrToL32(plainB, nullptr, 10),
                              ascending);
    }
    if (_ismbcdigit(static_cast<unsigned char>(a[0])) &&
        _ismbcdigit(static_cast<unsigned char>(b[0]))) {
        char* restA = nullptr;
        char* restB = nullptr;
        LONG na = StrToL32(a, &restA, 10);
        LONG nb = StrToL32(b, &restB, 10);
        if (na != nb) {
            return CompareNumbers(na, nb, ascending);
        }
        // "9b" and "10a" are settled by number; "2b" and "2a" tie at 2, so the rests "b" and "a"
        // decide.
        return CompareTexts(restA, restB, ascending);
    }
    return CompareTexts(a, b, ascending);
}

int CompareListItems(LPARAM first, LPARAM second, LPARAM sortParam) {
    const auto* param = reinterpret_cast<const SortParam*>(sortParam);
    auto text = [param](LPARAM row) -> const char* {
        if (row < 0 || static_cast<size_t>(row) >= param->rowTexts.size()) {
            // A row outside rowTexts compares as an empty text instead of indexing past the
            // vector.
            return "";
        }
        return param->rowTexts[static_cast<size_t>(row)];
    };
    return CompareListTexts(text(first), text(second), param->bAscending, param->bNumeric);
}

CString BuildAllContentText(const std::vector<CString>& headings,
                            const std::vector<std::vector<CString>>& rows) {
    CString text;
    for (size_t c = 0; c < headings.size(); ++c) {
        if (c > 0) {
            text += ",";
        }
        text += headings[c];
    }
    for (const auto& row : rows) {
        text += "\r\n";
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                text += ",";
            }
            text += row[c];
        }
    }
    return text;
}
