/*
 * Builds command lines for the tool piece by piece and checks them both as exact text and as the
 * arguments the platform's splitter makes of them. A line starts with ToolCommandHead, may take a
 * password option, and then gets one operation with its names or paths. Text that cannot be
 * written as one argument is refused, and the line then has to stay as it was. Which bytes form
 * one character depends on the device locale, so tests of such bytes set the process-wide override
 * first and clear it at the end.
 */
#include "modmanager/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/device_locale.h"
#include "platform/process/process.h"

namespace {

using Args = std::vector<std::string>;

// Every line must reach the tool as the arguments the operation means; the
// platform's splitter is what the tool's run time does with it.
Args ToolArgs(const CString& line) {
    return plat::SplitCommandLine(line.GetString());
}

// The blank in the folder makes quotes necessary; without them the splitter would cut the path
// into two arguments.
const char kTool[] = "/opt/my tools/bin/JavaLoader.exe";

TEST(CommandLineTest, HeadQuotesAProgramFolderWithBlanks) {
    CString line = ToolCommandHead(kTool);
    // The head ends at its closing quote with no blank behind it; the pieces appended later bring
    // their own leading blank.
    EXPECT_EQ(line, "\"/opt/my tools/bin/JavaLoader.exe\"");
    AppendDirOperation(line);
    EXPECT_EQ(line, "\"/opt/my tools/bin/JavaLoader.exe\" -u dir");
    EXPECT_EQ(ToolArgs(line), (Args{kTool, "-u", "dir"}));
}

TEST(CommandLineTest, PasswordOptionHasThreeOutcomes) {
    // Fixes a locale without lead bytes, so that the backslash cases do not depend on the machine.
    plat::SetDeviceLocaleOverride(0x0409);
    struct Case {
        const char* password;
        PasswordOption outcome;
        const char* appended;
        Args args;  // what the tool receives behind its path, with " -u dir"
    };
    // Not given and refused both append nothing, so only the return value tells them apart. A
    // quote inside the password is refused because it would end the argument early. For pw and one
    // backslash the line gets two before the closing quote; the splitter halves them, and the tool
    // receives the password as it was typed.
    const Case cases[] = {
        {"", PASSWORD_NOT_GIVEN, "", {"-u", "dir"}},
        {"secret", PASSWORD_APPENDED, " -w\"secret\"", {"-wsecret", "-u", "dir"}},
        {"my pass\tword",
         PASSWORD_APPENDED,
         " -w\"my pass\tword\"",
         {"-wmy pass\tword", "-u", "dir"}},
        {"a\"b", PASSWORD_REFUSED, "", {"-u", "dir"}},
        {"\"", PASSWORD_REFUSED, "", {"-u", "dir"}},
        // Backslashes stay literal inside; at the end they are doubled so
        // the closing quote still closes.
        {"a\\b", PASSWORD_APPENDED, " -w\"a\\b\"", {"-wa\\b", "-u", "dir"}},
        {"pw\\", PASSWORD_APPENDED, " -w\"pw\\\\\"", {"-wpw\\", "-u", "dir"}},
        {"\\\\", PASSWORD_APPENDED, " -w\"\\\\\\\\\"", {"-w\\\\", "-u", "dir"}},
    };
    for (const auto& c : cases) {
        CString line = ToolCommandHead(kTool);
        EXPECT_EQ(AppendPasswordOption(line, c.password), c.outcome) << c.password;
        // Compares the line before the operation is added, so a refusal that left a stray blank or
        // half an option would show here.
        EXPECT_EQ(line, CString(ToolCommandHead(kTool) + c.appended)) << c.password;
        AppendDirOperation(line);
        Args expected = c.args;
        expected.insert(expected.begin(), kTool);
        EXPECT_EQ(ToolArgs(line), expected) << c.password;
    }
    plat::SetDeviceLocaleOverride(std::nullopt);
}

// In code page 936 the byte 95 leads and the backslash behind it is its second half, so it must
// not be doubled. A second backslash would stand alone before the closing quote and escape it, and
// -u dir would become part of the password.
TEST(CommandLineTest, DoubleByteTrailOfAPasswordIsNoBackslash) {
    plat::SetDeviceLocaleOverride(0x0804);
    CString line = ToolCommandHead(kTool);
    ASSERT_EQ(AppendPasswordOption(line, "pw\x95\\"), PASSWORD_APPENDED);
    EXPECT_EQ(line, CString(ToolCommandHead(kTool) + " -w\"pw\x95\\\""));
    AppendDirOperation(line);
    EXPECT_EQ(ToolArgs(line), (Args{kTool, "-wpw\x95\\", "-u", "dir"}));
    plat::SetDeviceLocaleOverride(std::nullopt);
}

TEST(CommandLineTest, ModuleListsOfTheOperations) {
    const ModuleInfo a{"a", "", 1, FALSE, "/cods/"};
    const ModuleInfo spaced{"My App", "", 1, FALSE, "/my cods/"};
    // Written as it stands, the quote in this name would close the path's quotes, and the rest
    // would reach the tool as an operation of its own. The next record carries the same kind of
    // text in its folder, since both parts go into the path.
    const ModuleInfo quoted{"x\" -u erase -f net_rim_os", "", 1, FALSE, "/cods/"};
    const ModuleInfo inFolder{"b", "", 1, FALSE, "/evil\" -u erase -f \"/"};

    CString load = ToolCommandHead(kTool);
    AppendLoadOperation(load);
    EXPECT_EQ(load, CString(ToolCommandHead(kTool) + " -u load "));
    EXPECT_TRUE(AppendLoadPath(load, a));
    EXPECT_TRUE(AppendLoadPath(load, spaced));
    EXPECT_FALSE(AppendLoadPath(load, quoted));
    EXPECT_FALSE(AppendLoadPath(load, inFolder));
    // The two refused paths leave nothing behind, not even a blank. Each accepted one is quoted
    // and followed by a blank, ready for the next.
    EXPECT_EQ(load, CString(ToolCommandHead(kTool) +
                            " -u load \"/cods/a.cod\" \"/my cods/My App.cod\" "));
    EXPECT_EQ(ToolArgs(load), (Args{kTool, "-u", "load", "/cods/a.cod", "/my cods/My App.cod"}));

    struct NameCase {
        void (*operation)(CString&);
        const char* words;
        const char* verb;
    };
    const NameCase operations[] = {
        {AppendEraseOperation, " -u erase -f ", "erase"},
        {AppendSaveOperation, " -u save ", "save"},
    };
    for (const auto& op : operations) {
        CString line = ToolCommandHead(kTool);
        op.operation(line);
        EXPECT_EQ(line,
                  CString(ToolCommandHead(kTool) + op.words));  // no module: the operation alone
        // Module names are written without quotes, so a blank, tab or quote inside one cannot be
        // expressed and the name is left out. Of the six, only a and b remain.
        for (const char* name : {"a", "My App", "tab\tname", "q\"uote", "", "b"}) {
            AppendModuleName(line, name);
        }
        EXPECT_EQ(line, CString(ToolCommandHead(kTool) + op.words + "a b "));
        Args expected{kTool, "-u", op.verb};
        if (op.operation == AppendEraseOperation) {
            expected.push_back("-f");
        }
        expected.insert(expected.end(), {"a", "b"});
        EXPECT_EQ(ToolArgs(line), expected);
    }
    EXPECT_TRUE(IsPlainModuleName("net_rim_os"));
    EXPECT_FALSE(IsPlainModuleName("My App"));
    EXPECT_FALSE(IsPlainModuleName(""));  // a file named ".cod" would give no argument
}

// In a double-byte code page the tool's run time takes a lead byte and the
// byte behind it as one character, whatever that byte is. A name or a
// password ending in a lead byte alone (the UTF-8 name "\xE4\xB8\xAD" read
// in CP936 does) would take the blank or the closing quote behind it.
TEST(CommandLineTest, TextEndingInALoneLeadByteIsNotWritten) {
    // Both locales have double-byte code pages. Bytes pair up from the left: in E4 B8 AD the first
    // two form a character and AD is left as a lead byte alone, while E4 B8 and A4 A4 x come out
    // even.
    for (LCID locale : {0x0804, 0x0404}) {
        SCOPED_TRACE(locale);
        plat::SetDeviceLocaleOverride(locale);
        EXPECT_FALSE(IsPlainModuleName("\xE4\xB8\xAD"));
        EXPECT_FALSE(IsPlainModuleName("ab\xA4"));
        EXPECT_TRUE(IsPlainModuleName("\xE4\xB8"));
        EXPECT_TRUE(IsPlainModuleName("\xA4\xA4x"));

        CString erase = ToolCommandHead(kTool);
        AppendEraseOperation(erase);
        for (const char* name : {"\xE4\xB8\xAD", "b", "\xA4\xA4"}) {
            AppendModuleName(erase, name);
        }
        // A complete pair at the very end is fine: A4 A4 uses up both of its bytes and leaves the
        // blank behind it as a separator.
        EXPECT_EQ(ToolArgs(erase), (Args{kTool, "-u", "erase", "-f", "b", "\xA4\xA4"}));

        CString line = ToolCommandHead(kTool);
        EXPECT_EQ(AppendPasswordOption(line, "pw\xAD"), PASSWORD_REFUSED);
        EXPECT_EQ(line, ToolCommandHead(kTool));
        // Here the byte 40 completes the character that AD begins, so the closing quote stands on
        // its own again.
        EXPECT_EQ(AppendPasswordOption(line, "pw\xAD\x40"), PASSWORD_APPENDED);
        AppendDirOperation(line);
        EXPECT_EQ(ToolArgs(line), (Args{kTool, "-wpw\xAD\x40", "-u", "dir"}));
    }
    // Where no byte leads, the same bytes are plain characters.
    plat::SetDeviceLocaleOverride(0x0409);
    EXPECT_TRUE(IsPlainModuleName("\xE4\xB8\xAD"));
    CString line = ToolCommandHead(kTool);
    EXPECT_EQ(AppendPasswordOption(line, "pw\xAD"), PASSWORD_APPENDED);
    plat::SetDeviceLocaleOverride(std::nullopt);
}

// The path is looked up on disk to get the extension's spelling. If both.cod and both.COD exist,
// the lower-case one wins; if no file is found, as for gone, .cod is appended and the call still
// succeeds.
TEST(CommandLineTest, InstallPathKeepsTheExtensionAsTheFileSpellsIt) {
    namespace fs = std::filesystem;
    // The process id keeps the folders of test runs going on at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("loadpath-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* file : {"Up.COD", "both.cod", "both.COD", "mixed.cOd"}) {
        std::ofstream(dir / file) << "x";
    }
    const std::string folder = dir.string() + "/";
    const std::pair<const char*, const char*> cases[] = {
        {"Up", "Up.COD"}, {"both", "both.cod"}, {"mixed", "mixed.cOd"}, {"gone", "gone.cod"}};
    for (const auto& [name, file] : cases) {
        CString line;
        ASSERT_TRUE(AppendLoadPath(line, ModuleInfo{name, "", 1, FALSE, folder.c_str()}));
        EXPECT_EQ(line.str(), "\"" + folder + file + "\" ") << name;
    }
    fs::remove_all(dir);
}

TEST(CommandLineTest, SnapshotNamesTheFileAfterTheLocalTime) {
    // The time is built with mktime from local fields, so it turns back into the same digits in
    // any time zone. Years count from 1900 and months from 0, and an isdst of -1 lets the library
    // decide on summer time. One-digit fields are padded: 2026, 1, 2, 3, 4, 5 gives
    // 20260102030405.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    t.tm_isdst = -1;
    std::time_t now = std::mktime(&t);

    CString line = ToolCommandHead(kTool);
    ASSERT_TRUE(AppendScreenshotOperation(line, "/home/me/shots dir/", now));
    EXPECT_EQ(line, CString(ToolCommandHead(kTool) +
                            " -u screenshot \"/home/me/shots dir/20260102030405.bmp\""));
    EXPECT_EQ(ToolArgs(line),
              (Args{kTool, "-u", "screenshot", "/home/me/shots dir/20260102030405.bmp"}));

    // A quote in the folder refuses the whole operation; not even the word screenshot may be left
    // on the line.
    CString refused = ToolCommandHead(kTool);
    EXPECT_FALSE(AppendScreenshotOperation(refused, "/tmp/a\" -u erase -f x \"/", now));
    EXPECT_EQ(refused, ToolCommandHead(kTool));
}

}  // namespace
