/*
 * Runs the tool runner against a simulated handheld tool and follows the whole round: build a
 * command line, start the tool, turn its output into records. The fixture gives each test its own
 * state folder and names it in environment variables, which the started tool inherits. A test
 * takes the head from Line, appends one operation with its arguments, and passes the line to
 * RunProcess for the exit code or to RunAndCaptureOutput for the text. The handheld's state
 * outlives a single run, so the effect of an install or erase shows at the next Synchronize.
 */
#include "modmanager/tool_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "modmanager/command_line.h"
#include "modmanager/dir_output.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;

constexpr WORD kShow = 5;  // the show code Synchronize passes

std::vector<std::string> Names(const ModuleArray& modules) {
    std::vector<std::string> names;
    for (const auto& m : modules) {
        names.push_back(m.strName.str());
    }
    return names;
}

// Each test gets a fresh simulated handheld in a temporary folder.
class ToolRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep the folders of tests apart, even when several
        // test programs run at once.
        m_dir = fs::temp_directory_path() /
                ("toolrunner-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "state");
        ::setenv("JAVALOADER_SIM_DIR", (m_dir / "state").c_str(), 1);
        ::setenv("PLAT_DEVICE_DIR", (m_dir / "device").c_str(), 1);
        ::unsetenv("JAVALOADER_SIM_FAULT");
        // A null instance stands for the running program, so the tool is looked for beside the
        // test program. The folder already ends in '/'.
        m_tool = GetAppDirectory(nullptr) + "JavaLoader.exe";
    }
    void TearDown() override {
        ::unsetenv("JAVALOADER_SIM_DIR");
        ::unsetenv("PLAT_DEVICE_DIR");
        fs::remove_all(m_dir);
    }

    // The password option goes in directly behind the head, so the caller has to append the
    // operation after it.
    CString Line(const char* password = "") const {
        CString line = ToolCommandHead(m_tool);
        AppendPasswordOption(line, password);
        return line;
    }
    // Reads the handheld afresh. The parse replaces the records and the total, so a pointer from
    // FindModule must not be used after another call.
    void Synchronize() {
        CString line = Line();
        AppendDirOperation(line);
        ParseDirOutput(RunAndCaptureOutput(line, kShow), m_modules, m_total);
    }
    // The mode lies in the state folder, so it holds for each later run of the tool until another
    // call replaces it.
    void SetFault(const char* mode) { std::ofstream(m_dir / "state" / "fault") << mode << "\n"; }

    fs::path m_dir;
    CString m_tool;
    ModuleArray m_modules;
    DWORD m_total = 0;
};

TEST_F(ToolRunnerTest, ToolIsExpectedBesideTheProgram) {
    EXPECT_EQ(GetAppDirectory(nullptr).str(), std::string(TEST_BIN_DIR) + "/");
}

TEST_F(ToolRunnerTest, ListingBecomesRecords) {
    Synchronize();
    EXPECT_EQ(Names(m_modules),
              (std::vector<std::string>{"net_rim_bb_browser", "net_rim_bb_clock",
                                        "net_rim_bb_phone", "net_rim_os", "sudoku", "worldclock"}));
    // Index 3 is net_rim_os, by the name order checked above.
    EXPECT_EQ(m_modules[3].strVersion, "4.2.1.110");
    EXPECT_EQ(m_modules[3].dwSize, 1048576u);
    EXPECT_EQ(m_total, 1048576u + 262144u + 131072u + 16384u + 40960u + 81920u);
}

TEST_F(ToolRunnerTest, InstallEraseAndSaveChangeTheHandheld) {
    // The blank in the folder name checks that the path reaches the tool as one argument.
    fs::create_directories(m_dir / "my cods");
    std::ofstream(m_dir / "my cods" / "Alpha.COD") << std::string(3000, 'a');
    Synchronize();
    ASSERT_TRUE(AddCodFile(m_modules, (m_dir / "my cods" / "Alpha.COD").c_str()));

    CString load = Line();
    AppendLoadOperation(load);
    // The record is found without regard to case, and it must still be uninstalled here, since
    // MarkModuleInstalled comes only after the tool has succeeded.
    ASSERT_TRUE(AppendLoadPath(load, *FindUninstalledModule(m_modules, "alpha")));
    EXPECT_EQ(RunProcess(load), 0u);
    // This changes only the records in memory. The version checked below comes from the tool,
    // through the Synchronize that follows.
    EXPECT_TRUE(MarkModuleInstalled(m_modules, m_total, "Alpha"));
    Synchronize();
    ModuleInfo* alpha = FindModule(m_modules, "Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->strVersion, "1.0.0");
    EXPECT_EQ(alpha->dwSize, 3000u);

    CString erase = Line();
    AppendEraseOperation(erase);
    AppendModuleName(erase, "Alpha");
    AppendModuleName(erase, "sudoku");
    EXPECT_EQ(RunProcess(erase), 0u);
    Synchronize();
    EXPECT_EQ(FindModule(m_modules, "Alpha"), nullptr);
    EXPECT_EQ(FindModule(m_modules, "sudoku"), nullptr);
    // Six modules at the start, one installed and two erased leave five.
    EXPECT_EQ(m_modules.size(), 5u);

    // The line names one module that exists and one that does not.
    CString missing = Line();
    AppendEraseOperation(missing);
    AppendModuleName(missing, "worldclock");
    AppendModuleName(missing, "nosuchmodule");
    EXPECT_NE(RunProcess(missing), 0u);
    Synchronize();
    EXPECT_NE(FindModule(m_modules, "worldclock"), nullptr);  // all or nothing

    // The tool saves into the program's current directory.
    fs::create_directories(m_dir / "export");
    fs::path before = fs::current_path();
    // RunProcess names no directory for the tool, so the tool inherits this one. It is set back
    // before TearDown removes the folder.
    fs::current_path(m_dir / "export");
    CString save = Line();
    AppendSaveOperation(save);
    AppendModuleName(save, "worldclock");
    EXPECT_EQ(RunProcess(save), 0u);
    fs::current_path(before);
    EXPECT_EQ(fs::file_size(m_dir / "export" / "worldclock.cod"), 40960u);
}

// The tool lists a module whose name holds a blank as it is; the listing
// reads it as the name's first word, its second word as the version and the
// version's leading number as the size, and no erase or save can name it.
TEST_F(ToolRunnerTest, ModuleNameWithABlankIsListedWhole) {
    fs::create_directories(m_dir / "cods");
    std::ofstream(m_dir / "cods" / "My App.cod") << std::string(3000, 'a');
    ASSERT_TRUE(AddCodFile(m_modules, (m_dir / "cods" / "My App.cod").c_str()));
    CString load = Line();
    AppendLoadOperation(load);
    ASSERT_TRUE(AppendLoadPath(load, *FindUninstalledModule(m_modules, "My App")));
    ASSERT_EQ(RunProcess(load), 0u);

    CString dir = Line();
    AppendDirOperation(dir);
    // The second pass starts with the records of the first and must come to the same result.
    for (int run = 0; run < 2; ++run) {
        CString text = RunAndCaptureOutput(dir, kShow);
        std::string listing = text.str();
        // The line break in front ties the match to the start of a row.
        size_t at = listing.find("\nMy App ");
        ASSERT_NE(at, std::string::npos) << listing;
        // Takes the row without its line breaks. If no break follows, the count is still huge and
        // substr stops at the end of the text.
        std::string row = listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
        EXPECT_NE(row.find(" 1.0.0 "), std::string::npos) << row;
        EXPECT_NE(row.find(" 3000"), std::string::npos) << row;

        ParseDirOutput(text, m_modules, m_total);
        ModuleInfo* my = FindModule(m_modules, "My");
        ASSERT_NE(my, nullptr);
        // Split at blanks the row begins My, App, 1.0.0, so App lands in the version and the 1 of
        // 1.0.0 in the size.
        EXPECT_EQ(my->strVersion, "App");
        EXPECT_EQ(my->dwSize, 1u);
        CString erase = Line();
        AppendEraseOperation(erase);
        EXPECT_FALSE(AppendModuleName(erase, "My App"));
    }
}

TEST_F(ToolRunnerTest, PasswordReachesTheToolIntact) {
    // The password is "pass word" with one backslash at its end. The blank forces quotes around
    // it, and by the Windows splitting rules a backslash before the closing quote would escape
    // that quote unless it is doubled.
    std::ofstream(m_dir / "state" / "password") << "pass word\\\n";
    struct Case {
        const char* password;
        bool ok;
    };
    // No password: the tool asks on its standard input, which is empty, so
    // it gives up instead of waiting.
    const Case cases[] = {{"", false}, {"pass word", false}, {"pass word\\", true}};
    for (const auto& c : cases) {
        CString line = Line(c.password);
        AppendDirOperation(line);
        EXPECT_EQ(RunProcess(line) == 0, c.ok) << c.password;
        ParseDirOutput(RunAndCaptureOutput(line, kShow), m_modules, m_total);
        // A refused password yields output without a listing, which parses to no records.
        EXPECT_EQ(m_modules.size(), c.ok ? 6u : 0u) << c.password;
    }
}

TEST_F(ToolRunnerTest, ScreenshotIsWrittenWhereTheLineSays) {
    fs::create_directories(m_dir / "shots dir");
    CString line = Line();
    std::time_t now = std::time(nullptr);
    ASSERT_TRUE(AppendScreenshotOperation(line, (m_dir / "shots dir").string() + "/", now));
    EXPECT_EQ(RunProcess(line), 0u);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(m_dir / "shots dir")) {
        files.push_back(e.path());
    }
    // Stops the test here if there is no file, as files[0] is read next.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".bmp");
    EXPECT_EQ(files[0].stem().string().size(), 14u);
    std::ifstream bmp(files[0], std::ios::binary);
    char magic[2] = {};
    bmp.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    // 54 bytes of bitmap headers (14 + 40), then 320 by 240 pixels of 3 bytes. A row of 960 bytes
    // is a multiple of 4 and needs no padding, so the file has 230,454 bytes.
    EXPECT_EQ(fs::file_size(files[0]), 54u + 320u * 240u * 3u);
}

TEST_F(ToolRunnerTest, MissingToolFailsToStart) {
    CString line = ToolCommandHead((m_dir / "nowhere" / "JavaLoader.exe").string()) + " -u dir";
    DWORD result = RunProcess(line);
    EXPECT_NE(result, 0u);
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    CString text = RunAndCaptureOutput(line, kShow);
    EXPECT_EQ(text, "Failed to Create Process!");
    // The old record shows that a text without a listing empties the array instead of leaving it
    // as it was.
    m_modules.push_back(ModuleInfo{"old", "1", 1, TRUE, ""});
    ParseDirOutput(text, m_modules, m_total);
    EXPECT_TRUE(m_modules.empty());
    EXPECT_EQ(m_total, 0u);
}

// A program folder holding a double quote cannot be written as the head:
// written all the same, the quote would end the program's path early and
// another program would start.
TEST_F(ToolRunnerTest, ProgramFolderHoldingADoubleQuoteStartsNothing) {
    const fs::path folder = m_dir / "a\" b";
    fs::create_directories(folder);
    fs::copy_file(m_tool.str(), folder / "JavaLoader.exe");
    // What the head would start if the quote ended the path.
    const fs::path other = m_dir / "a";
    const fs::path marker = m_dir / "other-started";
    std::ofstream(other) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    // The script must be executable, or a missing marker file would prove nothing.
    fs::permissions(other, fs::perms::owner_all);

    const CString head = ToolCommandHead((folder / "JavaLoader.exe").string());
    EXPECT_EQ(head, CString());
    // Goes on with the empty head, as a caller that does not check it would: both runners then
    // have to report a failed start.
    CString line = head;
    AppendDirOperation(line);
    EXPECT_NE(RunProcess(line), 0u);
    EXPECT_EQ(RunAndCaptureOutput(line, kShow), "Failed to Create Process!");
    EXPECT_FALSE(fs::exists(marker));
}

void CaptureWithoutDescriptors(const char* tool) {
    // The limit is one above the highest descriptor allowed, so only 0 to 2 remain, which the
    // standard streams normally hold, and no pipe can be opened.
    rlimit lim{3, 3};
    ::setrlimit(RLIMIT_NOFILE, &lim);
    CString text = RunAndCaptureOutput(ToolCommandHead(tool) + " -u dir", kShow);
    // Reports through the exit code and leaves at once, without exit handlers or destructors of
    // static objects.
    std::_Exit(text == "Failed to Create Pipe!" ? 0 : 1);
}

TEST_F(ToolRunnerTest, PipeFailureComesBackAsText) {
    // The function runs in a child process, so the lowered limit and the exit do not touch the
    // test program.
    EXPECT_EXIT(CaptureWithoutDescriptors(m_tool), ::testing::ExitedWithCode(0), "");
}

TEST_F(ToolRunnerTest, FaultyOutputs) {
    struct Case {
        const char* fault;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"garbage", {}},
        {"no-dash", {}},
        // The listing is read, whatever the exit code.
        {"exit-code",
         {"net_rim_bb_browser", "net_rim_bb_clock", "net_rim_bb_phone", "net_rim_os", "sudoku",
          "worldclock"}},
        // The zero byte behind the first row costs the rest of that chunk
        // only; the rows of the next chunk are read.
        {"zero-byte",
         {"net_rim_bb_browser", "net_rim_bb_clock", "net_rim_bb_phone", "net_rim_os", "sudoku",
          "worldclock"}},
    };
    // Each case parses into the same records, so the names also show that nothing is left from the
    // case before.
    for (const auto& c : cases) {
        SetFault(c.fault);
        CString line = Line();
        AppendDirOperation(line);
        CString text = RunAndCaptureOutput(line, kShow);
        EXPECT_FALSE(text.IsEmpty()) << c.fault;
        EXPECT_EQ(text.str().find("lost_behind_zero"), std::string::npos) << c.fault;
        EXPECT_EQ(text.str().find('\0'), std::string::npos) << c.fault;
        ParseDirOutput(text, m_modules, m_total);
        EXPECT_EQ(Names(m_modules), c.names) << c.fault;
    }

    SetFault("exit-code");
    CString erase = Line();
    AppendEraseOperation(erase);
    AppendModuleName(erase, "sudoku");
    // The tool's own exit code, 3, comes back unchanged. The module is still listed afterwards, so
    // the erase did not take place.
    EXPECT_EQ(RunProcess(erase), 3u);
    SetFault("none");
    Synchronize();
    EXPECT_NE(FindModule(m_modules, "sudoku"), nullptr);
}

// Kills the hanging tool once it has said where it is.
void KillWhenHanging(const fs::path& pidFile) {
    // Looks up to 6,000 times, 10 ms apart, which is at least a minute.
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(pidFile);
        pid_t pid = 0;
        // A file that is missing or still empty fails to read and is tried again. The id must be
        // above 0, because kill with 0 would signal the whole process group of the test.
        if (in >> pid && pid > 0) {
            ::kill(pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(ToolRunnerTest, HangingToolKeepsTheCallerUntilKilled) {
    SetFault("hang");
    const fs::path pidFile = m_dir / "state" / "pid";
    CString line = Line();
    AppendDirOperation(line);

    // The killer has to run before the call below, which blocks this thread until the tool has
    // ended.
    std::thread killer(KillWhenHanging, pidFile);
    CString text = RunAndCaptureOutput(line, kShow);
    killer.join();
    // What the tool wrote before it was killed is still returned.
    EXPECT_EQ(text, "Connecting to simulated handheld...\n");

    // The old file must go before the second killer starts, or it would read the id of the dead
    // tool and return without ending the new one.
    fs::remove(pidFile);
    std::thread killer2(KillWhenHanging, pidFile);
    // A tool ended by a signal reports 128 plus the signal's number, here 128 + 9 = 137.
    EXPECT_EQ(RunProcess(line), 128u + SIGKILL);
    killer2.join();
}

}  // namespace
