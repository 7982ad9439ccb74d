/*
 * Checks the records behind the module list: their order by name, how they come from a listing or
 * from the path of a .cod file, and the running total of installed sizes. The functions work on a
 * ModuleArray and a separate DWORD total that the test owns and passes together. ParseDirOutput
 * fills both, AddCodFile adds a record that is not installed yet, and MarkModuleInstalled and
 * RemoveModule carry sizes into and out of the total. The last tests cover which records are shown
 * and how their cells read.
 */
#include "modmanager/module_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modmanager/dir_output.h"

namespace {

namespace fs = std::filesystem;

// A record as a listing gives it: installed and without a folder.
ModuleInfo Listed(const char* name, DWORD size) {
    return ModuleInfo{name, "1.0", size, TRUE, ""};
}

std::vector<std::string> Names(const ModuleArray& modules) {
    std::vector<std::string> names;
    for (const auto& m : modules) {
        names.push_back(m.strName.str());
    }
    return names;
}

TEST(ModuleInfoTest, NamesSortByFoldedUnsignedBytes) {
    ModuleArray modules;
    for (const char* name : {"ABCE", "abcd", "abc_d", "b", "\xe9t\xe9", "", "Abc"}) {
        InsertListingModule(modules, Listed(name, 1));
    }
    // The place of abc_d shows that letters fold to lower case: '_' is 0x5F, below 'd' (0x64) but
    // above 'D' (0x44), so folding to upper case would put it behind abcd.
    EXPECT_EQ(Names(modules),
              (std::vector<std::string>{"", "Abc", "abc_d", "abcd", "ABCE", "b", "\xe9t\xe9"}));
    // Index 2 is abc_d and index 3 is abcd. Names that differ only in case are equal, so neither
    // is less, and the lower bound of ABCD is the equal record itself.
    EXPECT_TRUE(ModuleNameLess(modules[2], "abcd"));
    EXPECT_FALSE(ModuleNameLess(modules[3], "ABCD"));
    EXPECT_EQ(LowerBoundByName(modules.begin(), modules.end(), "ABCD") - modules.begin(), 3);
    // 0xE9 is above every ASCII letter as an unsigned byte.
    EXPECT_EQ(LowerBoundByName(modules.begin(), modules.end(), "zzz") - modules.begin(), 6);
}

TEST(ModuleInfoTest, EqualListingNamesPutTheLaterRowFirst) {
    ModuleArray modules;
    DWORD total = 0;
    ParseDirOutput("--------\nx 1.0 1\nX 2.0 2\n--------\n", modules, total);
    ASSERT_EQ(Names(modules), (std::vector<std::string>{"X", "x"}));
    // The first of several equal names is returned, here the X of the second row. Both rows came
    // from a listing and count as installed, so the search for an uninstalled one finds nothing.
    EXPECT_EQ(FindModule(modules, "x"), &modules[0]);
    EXPECT_EQ(FindUninstalledModule(modules, "x"), nullptr);
}

class AddCodFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs at the same time apart. Tests of one process share the folder
        // name, so leftovers are removed first.
        m_dir = fs::temp_directory_path() / ("addcod-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "mods");
        fs::create_directories(m_dir / "other");
        fs::create_directories(m_dir / "dir.cod");
        // The unnamed stream closes the file at the end of the statement, so all 1,234 bytes are
        // there when the size is read.
        std::ofstream(m_dir / "mods" / "App.COD") << std::string(1234, 'x');
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // An empty rel gives the folder with a '/' behind it, which the dir.cod case expects as its
    // folder.
    std::string Path(const std::string& rel) const { return (m_dir / rel).string(); }

    fs::path m_dir;
};

TEST_F(AddCodFileTest, TakesFolderNameAndSizeFromThePath) {
    const std::string mods = Path("mods") + "/";
    struct Case {
        std::string path;
        bool added;
        const char* name;
        std::string folder;
        DWORD size;
    };
    const Case cases[] = {
        {Path("mods/App.COD"), true, "App", mods, 1234},
        // app compares equal to App: passed over.
        {Path("other/app.cod"), false, "", "", 0},
        {"app2.cod", true, "app2", "", 0},  // no folder; a missing file counts 0
        {Path("mods/.cod"), true, "", mods, 0},
        {Path("mods/readme.txt"), false, "", "", 0},
        {Path("mods/noext"), false, "", "", 0},
        {Path("mods/x.codx"), false, "", "", 0},
        {Path("mods.cod/x"), false, "", "", 0},  // the last '.' lies in a folder name
        {Path("dir.cod"), true, "dir", Path(""), 0},
    };
    // One array collects the records of all cases, so their order counts: other/app.cod is turned
    // down only because App went in before it, and its different folder does not help.
    ModuleArray modules;
    for (const auto& c : cases) {
        size_t before = modules.size();
        EXPECT_EQ(AddCodFile(modules, c.path.c_str()), c.added) << c.path;
        if (!c.added) {
            EXPECT_EQ(modules.size(), before) << c.path;
            continue;
        }
        ModuleInfo* r = FindModule(modules, c.name);
        ASSERT_NE(r, nullptr) << c.path;
        EXPECT_EQ(r->strName, c.name);
        EXPECT_EQ(r->strFolder.str(), c.folder) << c.path;
        EXPECT_EQ(r->dwSize, c.size) << c.path;
        EXPECT_EQ(r->strVersion, "");
        EXPECT_FALSE(r->bInstalled);
    }
    // The empty name sorts first.
    EXPECT_EQ(Names(modules), (std::vector<std::string>{"", "App", "app2", "dir"}));
}

TEST(ModuleInfoTest, InstallAndRemoveKeepTheTotal) {
    ModuleArray modules;
    DWORD total = 0;
    ParseDirOutput("--------\na 1.0 100\nb 1.0 0x10\n--------\n", modules, total);
    ASSERT_TRUE(AddCodFile(modules, "/nowhere/c.cod"));
    // The file does not exist and so counted 0. It gets a size by hand, so that installing it
    // changes the total.
    modules[2].dwSize = 50;
    // 0x10 is read as hexadecimal: 100 + 16 = 116. The 50 of c is not in it, since c is not
    // installed.
    ASSERT_EQ(total, 116u);

    EXPECT_FALSE(MarkModuleInstalled(modules, total, "a"));  // all of a's records installed
    EXPECT_EQ(total, 116u);
    // The name is matched without regard to case, and 116 + 50 = 166. The version stays empty, as
    // marking a record does not supply one.
    EXPECT_TRUE(MarkModuleInstalled(modules, total, "C"));
    EXPECT_TRUE(modules[2].bInstalled);
    EXPECT_EQ(modules[2].strVersion, "");
    EXPECT_EQ(total, 166u);

    EXPECT_FALSE(RemoveModule(modules, total, "zz"));
    EXPECT_EQ(total, 166u);
    EXPECT_TRUE(RemoveModule(modules, total, "A"));
    EXPECT_EQ(Names(modules), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(total, 66u);

    // The total wraps modulo 2^32.
    DWORD small = 10;
    // 10 - 50 is -40, which as a DWORD is 2^32 - 40.
    EXPECT_TRUE(RemoveModule(modules, small, "c"));
    EXPECT_EQ(small, 0xFFFFFFFFu - 39u);
}

TEST(ModuleInfoTest, DisplayRuleAppliesTheThreeFilters) {
    struct Case {
        const char* name;
        BOOL installed;
        BOOL showInstalled, showUninstalled, showSystem;
        bool shown;
    };
    // A system module is told by the prefix net_rim_, compared with case, unlike the sort order:
    // NET_RIM_x passes the filter. The bare prefix is enough to count as one.
    const Case cases[] = {
        {"net_rim_x", TRUE, TRUE, TRUE, FALSE, false},
        {"net_rim_x", TRUE, TRUE, TRUE, TRUE, true},
        {"NET_RIM_x", TRUE, TRUE, TRUE, FALSE, true},
        {"net_rim", TRUE, TRUE, TRUE, FALSE, true},  // shorter than the prefix
        {"net_rim_", FALSE, TRUE, TRUE, FALSE, false},
        {"app", TRUE, FALSE, TRUE, TRUE, false},
        {"app", FALSE, FALSE, TRUE, TRUE, true},
        {"app", FALSE, TRUE, FALSE, TRUE, false},
        {"app", TRUE, TRUE, FALSE, FALSE, true},
    };
    for (const auto& c : cases) {
        ModuleInfo m{c.name, "", 0, c.installed, ""};
        EXPECT_EQ(IsModuleShown(m, c.showInstalled, c.showUninstalled, c.showSystem), c.shown)
            << c.name << " " << c.installed << c.showInstalled << c.showUninstalled << c.showSystem;
    }
}

TEST(ModuleInfoTest, CellAndSizeTexts) {
    // The cells come in the order name, version, size, installed.
    auto cells = ModuleCellTexts(ModuleInfo{"app", "2.1", 4096, TRUE, ""});
    EXPECT_EQ(cells[0], "app");
    EXPECT_EQ(cells[1], "2.1");
    EXPECT_EQ(cells[2], "4096");
    EXPECT_EQ(cells[3], "Yes");
    EXPECT_EQ(ModuleCellTexts(ModuleInfo{"w", "", 0, FALSE, "/x/"})[3], "No");
    // "%d" shows a size beyond 2^31 as the desktop did.
    EXPECT_EQ(ModuleCellTexts(ModuleInfo{"big", "", 3000000000u, TRUE, ""})[2], "-1294967296");

    // Kilobytes are rounded down and the size is divided as unsigned: 2047 / 1024 gives 1, and
    // 0xFFFFFFFF / 1024 gives 4194303.
    const std::pair<DWORD, const char*> sizes[] = {
        {0, "0 KB"}, {1023, "0 KB"}, {1024, "1 KB"}, {2047, "1 KB"}, {0xFFFFFFFFu, "4194303 KB"}};
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(InstalledSizeText(bytes), text) << bytes;
    }
}

}  // namespace
