/*
 * Feeds listings of the tool to ParseDirOutput and checks the records and the total size it
 * returns. A table covers single forms of input: line ends, dash lines, short rows, odd numbers
 * and failure texts. A second test compares a long generated listing with records inserted one at
 * a time, so that the parser's order and InsertListingModule's stay the same.
 */
#include "modmanager/dir_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    std::string name;
    std::string version;
    DWORD size;
};

// The field what names the case in failure messages, since the cases share one loop.
struct ParseCase {
    const char* what;
    const char* text;
    std::vector<Row> rows;  // in record order
    DWORD total;
};

TEST(ParseDirOutputTest, ReadsListingsAsTheToolWritesThem) {
    // Rows count only between a line of eight or more hyphens and the next such line or the end;
    // row c behind the closing line is ignored. Text beginning with Failed yields nothing, even
    // with rows below. In the number case 010 is octal 8, abc is 0, and both 4294967296 and -1
    // give 0xFFFFFFFF. The total wraps at 32 bits: 67 plus twice 0xFFFFFFFF is 65.
    const ParseCase cases[] = {
        {"header, two rows, closing line",
         "JavaLoader stand-in\nName Version Size\n----------------\na 1.0 100\nb 2.0 0x10\n"
         "----------------\nc 3.0 7\n",
         {{"a", "1.0", 100}, {"b", "2.0", 16}},
         116},
        {"CR LF and tabs",
         "--------\r\n\tx\t1.0\t5\r\ny  2.0 6\r\n--------\r\n",
         {{"x", "1.0", 5}, {"y", "2.0", 6}},
         11},
        {"size last on a line ended by LF alone",
         "--------\nx 1 5\ny 1 6",
         {{"x", "1", 5}, {"y", "1", 6}},
         11},
        {"dash line of hyphens alone", "--------\nfirst 1 1\n--------", {{"first", "1", 1}}, 1},
        {"row with two fields passed over",
         "--------\nhalf 1.0\nfull 1.0 3\n--------\n",
         {{"full", "1.0", 3}},
         3},
        {"seven hyphens are no dash line",
         "--------\n------- ------- -------\nz 1 2\n--------\n",
         {{"-------", "-------", 0}, {"z", "1", 2}},
         2},
        {"further fields and blank lines",
         "\n--------\n\n  \nm 1.0 9 extra fields\n--------\n",
         {{"m", "1.0", 9}},
         9},
        {"one dash line reads to the end",
         "--------\na 1 1\nb 1 2\n\nc 1 3\n",
         {{"a", "1", 1}, {"b", "1", 2}, {"c", "1", 3}},
         6},
        {"sizes by strtoul base 0",
         "--------\na 1 010\nb 1 0x10\nc 1 12abc\nd 1 abc\ne 1 0X1f\nf 1 4294967296\ng 1 -1\n",
         {{"a", "1", 8},
          {"b", "1", 16},
          {"c", "1", 12},
          {"d", "1", 0},
          {"e", "1", 31},
          {"f", "1", 0xFFFFFFFFu},
          {"g", "1", 0xFFFFFFFFu}},
         8 + 16 + 12 + 31 + 0xFFFFFFFFu + 0xFFFFFFFFu},
        {"two rows of one name, the later first",
         "--------\ndup 1 1\ndup 2 2\n",
         {{"dup", "2", 2}, {"dup", "1", 1}},
         3},
        {"Failed", "Failed to Create Process!\n--------\na 1 1\n", {}, 0},
        {"Failed without more", "Failed", {}, 0},
        {"failed in lower case", "failed\n--------\na 1 1\n", {{"a", "1", 1}}, 1},
        {"no dash line", "a 1 1\nb 1 2\n", {}, 0},
        {"empty", "", {}, 0},
        {"only rows' header", "Name Version Size\n", {}, 0},
    };
    for (const auto& c : cases) {
        // A stale record and a made-up total go in, so every case, the empty text too, shows that
        // both are replaced and not added to.
        ModuleArray modules{ModuleInfo{"stale", "0", 99, FALSE, "/old/"}};
        DWORD total = 12345;
        ParseDirOutput(c.text, modules, total);
        EXPECT_EQ(total, c.total) << c.what;
        // Stops here on a wrong count, because the loop below indexes both lists.
        ASSERT_EQ(modules.size(), c.rows.size()) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(modules[i].strName.str(), c.rows[i].name) << c.what;
            EXPECT_EQ(modules[i].strVersion.str(), c.rows[i].version) << c.what;
            EXPECT_EQ(modules[i].dwSize, c.rows[i].size) << c.what;
            EXPECT_TRUE(modules[i].bInstalled) << c.what;
            EXPECT_TRUE(modules[i].strFolder.IsEmpty()) << c.what;
        }
    }
}

// A long listing with names repeated in either case, against the records
// that inserting its rows one by one at their names' lower bounds gives.
TEST(ParseDirOutputTest, RecordsStandAsRowByRowInsertionPutsThem) {
    const char* names[] = {"Abc",       "abc",       "ABC", "a_b", "ab",
                           "net_rim_x", "NET_RIM_X", "z",   "",    "b"};
    std::string text = "--------\n";
    ModuleArray expected;
    // A fixed start value gives the same 2000 rows on every run; unsigned overflow simply wraps.
    unsigned x = 7;
    for (int i = 0; i < 2000; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the upper bits, because the low bits of such a generator repeat in short cycles.
        const char* name = names[(x >> 16) % 10];
        // An empty name would leave a row of two fields, which the parser passes over while the
        // direct insertion would keep it.
        if (*name == '\0') {
            name = "e";
        }
        // The row number serves as the version, so rows of one name can be told apart and their
        // order checked.
        const std::string version = std::to_string(i);
        text += std::string(name) + " " + version + " " + std::to_string(i % 97) + "\n";
        InsertListingModule(expected, ModuleInfo{name, version.c_str(), DWORD(i % 97), TRUE, ""});
    }
    ModuleArray modules;
    DWORD total = 0;
    ParseDirOutput(text.c_str(), modules, total);
    ASSERT_EQ(modules.size(), expected.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(modules[i].strName, expected[i].strName) << i;
        EXPECT_EQ(modules[i].strVersion, expected[i].strVersion) << i;
    }
}

}  // namespace
