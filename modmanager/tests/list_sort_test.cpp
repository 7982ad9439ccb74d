/*
 * Checks how the module list is ordered and how its contents are joined into plain text. SortRows
 * stands in for the list: it gives the comparison callback row indices as item data and a
 * SortParam that holds the texts. Other cases call CompareListTexts directly for its exact
 * results, and BuildAllContentText for the joined text. Tests whose result hangs on character
 * handling set a device locale first and clear it at the end, so that it does not carry over into
 * the next test.
 */
#include "modmanager/list_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/device_locale.h"

namespace {

using Texts = std::vector<std::string>;

// Sorts rows the way the list does: by item data, through the callback,
// with texts taken before the sort.
Texts SortRows(const Texts& rows, BOOL ascending, BOOL numeric) {
    SortParam param{{}, 0, ascending, numeric};
    std::vector<LPARAM> order;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The item data is the row's index, so texts and item data are filled in step, and only
        // the item data is moved by the sort.
        param.rowTexts.push_back(CString(rows[i].c_str()));
        order.push_back(static_cast<LPARAM>(i));
    }
    std::stable_sort(order.begin(), order.end(), [&](LPARAM x, LPARAM y) {
        return CompareListItems(x, y, reinterpret_cast<LPARAM>(&param)) < 0;
    });
    Texts sorted;
    for (LPARAM i : order) {
        sorted.push_back(rows[static_cast<size_t>(i)]);
    }
    return sorted;
}

struct SortCase {
    const char* what;
    Texts rows;
    BOOL numeric;
    Texts ascending;
    Texts descending;
};

TEST(CompareListItemsTest, SortsColumnsAsTheListShowsThem) {
    plat::SetDeviceLocaleOverride(0x0409);
    // With numeric FALSE a leading number still counts: 2abc goes before 10abc, although '1' is
    // the lower character. 1.10 goes before 1.9, so versions are not compared part by part.
    const SortCase cases[] = {
        {"sizes", {"100", "9", "10"}, TRUE, {"9", "10", "100"}, {"100", "10", "9"}},
        {"sizes with commas",
         {"1,024", "999", "12,345,678"},
         TRUE,
         {"999", "1,024", "12,345,678"},
         {"12,345,678", "1,024", "999"}},
        {"sizes shown negative",
         {"5", "-1294967296", "0"},
         TRUE,
         {"-1294967296", "0", "5"},
         {"5", "0", "-1294967296"}},
        {"versions", {"1.9", "1.10", "0.5"}, FALSE, {"0.5", "1.10", "1.9"}, {"1.9", "1.10", "0.5"}},
        {"names led by numbers", {"10abc", "2abc"}, FALSE, {"2abc", "10abc"}, {"10abc", "2abc"}},
        {"names",
         {"ABD", "abc", "", "Zeta"},
         FALSE,
         {"", "abc", "ABD", "Zeta"},
         {"Zeta", "ABD", "abc", ""}},
        {"number and letter compare as texts",
         {"b", "9x", "a"},
         FALSE,
         {"9x", "a", "b"},
         {"b", "a", "9x"}},
        {"installed column",
         {"Yes", "No", "Yes"},
         FALSE,
         {"No", "Yes", "Yes"},
         {"Yes", "Yes", "No"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SortRows(c.rows, TRUE, c.numeric), c.ascending) << c.what;
        EXPECT_EQ(SortRows(c.rows, FALSE, c.numeric), c.descending) << c.what;
    }
    plat::SetDeviceLocaleOverride(std::nullopt);
}

TEST(CompareListItemsTest, ResultsAreSignsOnly) {
    struct Case {
        const char* a;
        const char* b;
        BOOL ascending;
        BOOL numeric;
        int result;
    };
    // The exact values are checked: "a" against "zzz" gives -1, not the distance of the letters.
    // Descending order turns -1 into 1, while equal texts stay 0.
    const Case cases[] = {
        {"9", "10", TRUE, TRUE, -1},      {"9", "10", FALSE, TRUE, 1},
        {"7", "7", FALSE, TRUE, 0},       {"ABC", "abc", TRUE, FALSE, 0},
        {"a", "zzz", TRUE, FALSE, -1},    {"a", "zzz", FALSE, FALSE, 1},
        {"1.10", "1.9", TRUE, FALSE, -1}, {"2a", "2A", FALSE, FALSE, 0},
        {" 5", "40", TRUE, TRUE, -1},     {"", "", TRUE, TRUE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareListTexts(c.a, c.b, c.ascending, c.numeric), c.result)
            << c.a << " " << c.b << " " << c.ascending << c.numeric;
    }
}

TEST(CompareListItemsTest, DoubleByteCharactersCompareWhole) {
    // In CP936 0xB0 0x41 is one character; its trail byte is no letter to
    // fold, and it sorts above every single-byte character.
    plat::SetDeviceLocaleOverride(0x0804);
    // The row with trail byte 0x61 goes in first. Were trail bytes folded as letters, the two
    // would tie and the stable sort would leave that order, so the swap shows that they differ.
    EXPECT_EQ(SortRows({"\xb0\x61", "z", "\xb0\x41"}, TRUE, FALSE),
              (Texts{"z", "\xb0\x41", "\xb0\x61"}));
    plat::SetDeviceLocaleOverride(std::nullopt);
}

TEST(AllContentTextTest, HeadingsThenOneLinePerRow) {
    const std::vector<CString> headings{"Module Name", "Version", "Size", "Installed"};
    struct Case {
        std::vector<std::vector<CString>> rows;
        const char* text;
    };
    const Case cases[] = {
        {{}, "Module Name,Version,Size,Installed"},
        {{{"app", "1.0", "100", "Yes"}, {"w", "", "5", "No"}},
         "Module Name,Version,Size,Installed\r\napp,1.0,100,Yes\r\nw,,5,No"},
        // No quoting: a comma in a cell stands as it is.
        {{{"a,b", "1,0", "1,024", "Yes"}},
         "Module Name,Version,Size,Installed\r\na,b,1,0,1,024,Yes"},
    };
    // The line break stands between lines only: without rows the text is the bare heading, and the
    // last row has no break behind it.
    for (const auto& c : cases) {
        EXPECT_EQ(BuildAllContentText(headings, c.rows), c.text);
    }
}

}  // namespace
