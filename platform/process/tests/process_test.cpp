/*
 * Exercises command-line splitting, child processes, anonymous pipes and the multibyte string
 * functions against real children, most of them Python one-liners. Captured runs join the child's
 * output and error on one pipe, drain it and then collect the exit code; plain starts hand the
 * process handles back to the test, which waits, kills and closes by itself. The code page is
 * state shared by the whole program, so tests that depend on it set it through a scope object.
 * Tests that need files work in a folder of their own, named by tag and process id.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/device_locale.h"
#include "platform/base/mbstring.h"

namespace {

namespace fs = std::filesystem;

const char kPython[] = "/usr/bin/python3";

// Restores the device's locale when a test changed it.
struct LocaleScope {
    // The locale picks the ANSI code page: the tests use 0x0409 for single-byte text and 0x0804
    // for CP936 with its double-byte characters.
    explicit LocaleScope(LCID lcid) { plat::SetDeviceLocaleOverride(lcid); }
    // Clears the override rather than putting back an earlier one, so scopes must not be nested.
    ~LocaleScope() { plat::SetDeviceLocaleOverride(std::nullopt); }
};

fs::path TempFolder(const std::string& tag) {
    fs::path p =
        fs::temp_directory_path() / ("process-test-" + tag + "-" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process id would bring stale files into the
    // test.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

using Args = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Args expected;
};

TEST(SplitCommandLineTest, FollowsTheRunTimeRules) {
    LocaleScope locale(0x0409);
    // Worked example: in p a\\\"b three backslashes stand before the quote, 2n + 1 with n = 1, so
    // the argument is a\"b with one backslash and a literal quote. In p "a""b" c the pair gives a
    // quote and leaves the stretch open; the last quote then closes it, which is why c is an
    // argument of its own.
    const SplitCase cases[] = {
        {"prog", {"prog"}},
        {"\"/a b/prog\" -u dir", {"/a b/prog", "-u", "dir"}},
        // The program name takes backslashes literally, even before a quote.
        {"\"C:\\x\\\" y", {"C:\\x\\", "y"}},
        {"\"a\"b c", {"ab", "c"}},
        {"p  \t a\t\tb ", {"p", "a", "b"}},
        {"p -w\"my pass\" -u dir", {"p", "-wmy pass", "-u", "dir"}},
        {"p \"\"", {"p", ""}},
        {"p a\\b \\\\x", {"p", "a\\b", "\\\\x"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},
        {"p \"unclosed arg", {"p", "unclosed arg"}},
        {"p \"trailing\\\\\"", {"p", "trailing\\"}},
        {"p ; rm -rf * $HOME `x` |", {"p", ";", "rm", "-rf", "*", "$HOME", "`x`", "|"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::SplitCommandLine(c.line), c.expected) << c.line;
    }
}

TEST(SplitCommandLineTest, DoubleByteTrailIsNoBackslash) {
    // 0x95 0x5C is one character in CP936; its trail byte must not escape
    // the quote behind it.
    const char line[] = "p \"\x95\\\" next";
    {
        LocaleScope locale(0x0804);
        EXPECT_EQ(plat::SplitCommandLine(line), (Args{"p", "\x95\\", "next"}));
    }
    {
        LocaleScope locale(0x0409);
        // Here 0x95 is a character by itself, so the backslash escapes the quote. The stretch
        // opened before it runs on to the end of the line and takes the blank and next into the
        // same argument.
        EXPECT_EQ(plat::SplitCommandLine(line), (Args{"p", "\x95\" next"}));
    }
}

// Two digits for each byte, so blanks, tabs, quotes and bytes above 0x7F survive a text file split
// into lines and words. The loop variable is unsigned because a negative char would give a
// negative index; 0xE9 becomes e9.
std::string Hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses Hex pair by pair. An empty text gives an empty string, and std::stoi throws on a pair
// that does not start with a hex digit.
std::string Unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) {
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    }
    return out;
}

// Python's subprocess.list2cmdline quotes arguments for the same run-time
// rules; what it builds must split back into the same arguments.
TEST(SplitCommandLineTest, RoundTripsPythonsQuoting) {
    // The lists contain the byte 0xE9, which in CP936 is a lead byte and could take a following
    // backslash with it; here it has to be a single character.
    LocaleScope locale(0x0409);
    std::vector<Args> lists = {
        {},
        {""},
        {"a b", "c"},
        {"\"", "\\", "\\\\"},
        {"a\\", "a b\\", "a\\\\\"b"},
        {"-wmy \"pass\"", "\t", " "},
        {"tail\\\\", "\"quoted\"", "x\"\"y"},
    };
    // The fixed seed makes the same lists on every run, so a failure can be repeated. Each list
    // has 0 to 5 arguments of 0 to 8 characters.
    std::mt19937 rng(20261227);
    // The backslash is in here twice, so it is drawn in 2 of 9 cases; runs of backslashes before
    // quotes are where the rules are hardest.
    const std::string alphabet = "ab \t\"\\\\x\xe9";
    for (int n = 0; n < 400; ++n) {
        Args args(rng() % 6);
        for (auto& a : args) {
            size_t len = rng() % 9;
            for (size_t k = 0; k < len; ++k) {
                a += alphabet[rng() % alphabet.size()];
            }
        }
        lists.push_back(args);
    }

    fs::path dir = TempFolder("python");
    {
        std::ofstream in(dir / "lists.txt", std::ios::binary);
        // The x before each argument keeps an empty one visible: {"a b", "c"} is written as
        // x612062 x63, {""} as x, and the empty list as an empty line.
        for (const auto& args : lists) {
            for (size_t k = 0; k < args.size(); ++k) {
                in << (k ? " " : "") << 'x' << Hex(args[k]);
            }
            in << '\n';
        }
    }
    // Latin-1 maps each byte to the code point of the same value and back, so list2cmdline can
    // work on text while no byte changes. The result is written as hex again, one line for each
    // list.
    const std::string script =
        "import subprocess, sys\n"
        "out = open(sys.argv[2], 'w')\n"
        "for line in open(sys.argv[1]):\n"
        "    line = line.rstrip('\\n')\n"
        "    args = [bytes.fromhex(t[1:]).decode('latin-1') for t in line.split(' ')] if line else "
        "[]\n"
        "    out.write(subprocess.list2cmdline(args).encode('latin-1').hex() + '\\n')\n";
    {
        std::ofstream s(dir / "quote.py");
        s << script;
    }
    std::string cmd = std::string(kPython) + " " + (dir / "quote.py").string() + " " +
                      (dir / "lists.txt").string() + " " + (dir / "lines.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::ifstream out(dir / "lines.txt");
    std::string hexLine;
    size_t i = 0;
    for (; std::getline(out, hexLine) && i < lists.size(); ++i) {
        // The program goes in front because the first element follows other quoting rules than the
        // arguments list2cmdline writes. For an empty list only the program and a trailing blank
        // remain, which must not yield an empty argument.
        std::string line = "\"/usr/bin/JavaLoader.exe\" " + Unhex(hexLine);
        Args expected = lists[i];
        expected.insert(expected.begin(), "/usr/bin/JavaLoader.exe");
        EXPECT_EQ(plat::SplitCommandLine(line), expected) << line;
    }
    // Without this count, an output file that is too short would pass with the remaining lists
    // never compared.
    EXPECT_EQ(i, lists.size());
    fs::remove_all(dir);
}

// Runs a command line with standard output and error on one pipe, the way
// the module manager captures its tool; returns what was read.
std::string RunCaptured(const std::string& commandLine, DWORD* exitCode,
                        LPCSTR currentDirectory = nullptr) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 0));
    STARTUPINFOA si;
    // Fills the whole structure, so it must come before the handles are set. The input handle
    // stays null, which gives the child /dev/null.
    GetStartupInfoA(&si);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable, null-terminated line, so the text is copied.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  currentDirectory, &si, &pi);
    // The read end reports its end only when every copy of the write end is closed. If this one
    // stayed open, the loop below would block forever after the child had ended.
    CloseHandle(writeEnd);
    std::string text;
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        // The pipe is emptied before the wait: a child that writes more than the pipe holds would
        // block, and waiting for it first would never return.
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            text.append(buffer, n);
        }
        // The end of the output is not yet the end of the process; without the wait the exit code
        // could still be STILL_ACTIVE.
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        *exitCode = GetLastError();
    }
    CloseHandle(readEnd);
    return text;
}

// The code stands inside double quotes on the command line, so it must not contain any itself; the
// snippets use Python's single quotes. Line breaks in it pass through, as only blanks and tabs
// separate arguments.
std::string Py(const std::string& code) {
    return std::string("\"") + kPython + "\" -c \"" + code + "\"";
}

// Starts a command line with plain start-up data and no inherited handles,
// as RunProcess does.
bool StartPlain(const std::string& commandLine, PROCESS_INFORMATION* pi) {
    // On success the caller owns both handles in pi and must close them.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          pi) != FALSE;
}

TEST(ProcessTest, OutputAndErrorShareOnePipeInWriteOrder) {
    DWORD code = 0;
    // Python buffers output that goes to a pipe, so each write is flushed; otherwise the o and e
    // parts would not arrive in turn.
    std::string text = RunCaptured(
        Py("import sys\nfor i in range(3):\n sys.stdout.write('o%d ' % i); sys.stdout.flush(); "
           "sys.stderr.write('e%d ' % i); sys.stderr.flush()\nsys.exit(7)"),
        &code);
    EXPECT_EQ(text, "o0 e0 o1 e1 o2 e2 ");
    EXPECT_EQ(code, 7u);
}

TEST(ProcessTest, ArgumentsArriveUntouchedByAnyShell) {
    DWORD code = 1;
    std::string text = RunCaptured(Py("import sys; print('|'.join(sys.argv[1:]))") +
                                       " \"a b\" ; $HOME `id` '*' \"q\\\"uote\" -w\"pass word\"",
                                   &code);
    // Single quotes are ordinary characters to the splitting rules, so they arrive with the star,
    // while the double quotes around pass word are removed. With -c, Python's argv[0] is the
    // option itself, so the list starts at index 1.
    EXPECT_EQ(text, "a b|;|$HOME|`id`|'*'|q\"uote|-wpass word\n");
    EXPECT_EQ(code, 0u);
}

TEST(ProcessTest, OnlyTheStandardDescriptorsReachTheChild) {
    int leaked = ::open("/dev/null", O_RDONLY);  // not close-on-exec on purpose
    ASSERT_GE(leaked, 0);
    DWORD code = 1;
    // listdir holds one descriptor of its own while it reads.
    std::string text = RunCaptured(Py("import os; print(len(os.listdir('/proc/self/fd')))"), &code);
    ::close(leaked);
    // Three standard descriptors and the one listdir holds make 4; the descriptor opened above or
    // an extra pipe end would raise the count.
    EXPECT_EQ(text, "4\n");
}

TEST(ProcessTest, StandardInputIsTheNullDevice) {
    // Without standard handles of its own (RunProcess's way) and with the
    // start-up data's null input handle (the capture's way).
    const std::string check =
        Py("import os, sys; sys.exit(0 if os.path.samestat(os.fstat(0), os.stat('/dev/null')) "
           "else 3)");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartPlain(check, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    // Set to a failing value again, so that a zero left from the first run cannot pass for the
    // second.
    code = 1;
    RunCaptured(check, &code);
    EXPECT_EQ(code, 0u);
}

TEST(ProcessTest, RunsInTheGivenCurrentDirectory) {
    fs::path dir = TempFolder("cwd");
    DWORD code = 1;
    std::string text = RunCaptured(Py("import os; print(os.getcwd())"), &code, dir.c_str());
    // getcwd returns the path with symbolic links resolved, so the match relies on a temporary
    // folder reached without any.
    EXPECT_EQ(text, dir.string() + "\n");
    fs::remove_all(dir);
}

std::string Quoted(const fs::path& p) {
    std::string q = "\"";
    q.append(p.string());
    q.push_back('"');
    return q;
}

TEST(ProcessTest, FailedStartsReportAnErrorCode) {
    fs::path dir = TempFolder("start");
    {
        // Each temporary stream closes at the end of its statement, so the files are complete and
        // no longer open for writing when a start is tried.
        std::ofstream(dir / "plain.txt") << "echo hi\n";
        std::ofstream(dir / "script") << "echo hi > " << (dir / "ran").string() << "\n";
    }
    // The script must be executable, or the start would fail on the missing permission before its
    // format matters.
    fs::permissions(dir / "script", fs::perms::owner_all);
    struct StartCase {
        std::string line;
        DWORD error;
    };
    const StartCase cases[] = {
        {Quoted(dir / "missing.exe") + " -u dir", ERROR_FILE_NOT_FOUND},
        {Quoted(dir / "plain.txt" / "x"), ERROR_PATH_NOT_FOUND},
        // A script without an interpreter line is not handed to a shell.
        {Quoted(dir / "script"), ERROR_BAD_EXE_FORMAT},
        {"\"\" -u dir", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        std::vector<char> line(c.line.begin(), c.line.end());
        line.push_back('\0');
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // Two cases expect the same error, so the value is cleared to keep one left by an earlier
        // case from counting.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &si, &pi))
            << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
    }
    // The script's echo would have created this file, so its absence shows that no shell ran the
    // script.
    EXPECT_FALSE(fs::exists(dir / "ran"));
    fs::remove_all(dir);
}

TEST(ProcessTest, WaitTimesOutOnARunningChildAndSeesItsKill) {
    std::string cmd = Py("import time; time.sleep(600)");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartPlain(cmd, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    ::kill(static_cast<pid_t>(pi.dwProcessId), SIGKILL);
    // The thread handle is signalled by the end of the process too. The limit of 60000 ms keeps a
    // missed end from hanging the test.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    // SIGKILL is 9 on Linux, so the code is 137.
    EXPECT_EQ(code, 128u + SIGKILL);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// A wait without time-out on one thread holds up neither a timed wait nor
// an exit-code read on another while the child runs.
TEST(ProcessTest, WaitWithoutTimeOutLeavesOtherThreadsFree) {
    std::string cmd = Py("import time; time.sleep(600)");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartPlain(cmd, &pi));
    const pid_t child = static_cast<pid_t>(pi.dwProcessId);

    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        WaitForSingleObject(pi.hProcess, INFINITE);
    });
    // Should the other thread's calls block, the child is ended after a
    // while, so that the test fails instead of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        // Returns false only when 20 seconds pass with done still false. The kill then frees any
        // blocked call, and the checks for a running child fail.
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            ::kill(child, SIGKILL);
        }
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    Sleep(200);  // let the waiter settle into its wait

    // Uses the other handle of the same child, so the two waits must not block each other across
    // handles either.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    {
        // done changes under the mutex, so the watchdog cannot check it, miss the notification and
        // then sleep on.
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    // Joined before the kill below, so the watchdog can no longer signal a process id that may
    // have been given to another process once the child is reaped.
    watchdog.join();
    ::kill(child, SIGKILL);
    // The waiter reads pi by reference, so it must finish before the handles are closed. Its
    // return also means that the child has ended and the exit code is final.
    waiter.join();
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 128u + SIGKILL);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Lowers the descriptor limit so that no pipe can be made, then tries.
void CreatePipeWithoutDescriptors() {
    // The limit is one above the highest descriptor allowed, so with 0, 1 and 2 in use none is
    // left for a pipe.
    rlimit lim{3, 3};
    ::setrlimit(RLIMIT_NOFILE, &lim);
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    BOOL ok = CreatePipe(&r, &w, nullptr, 0);
    // The exit status carries the verdict to the parent test, and _Exit skips the exit handlers
    // and destructors copied from it.
    std::_Exit(!ok && GetLastError() == ERROR_TOO_MANY_OPEN_FILES ? 0 : 1);
}

TEST(ProcessTest, ChildWhoseHandlesAreClosedIsStillReaped) {
    std::string cmd = Py("import time; time.sleep(0.2)");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartPlain(cmd, &pi));
    const fs::path proc = "/proc/" + std::to_string(pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // A zombie keeps its /proc entry until someone waits for it.
    bool gone = false;
    // Polls for about 30 seconds at most, 3000 rounds of 10 ms, since no handle is left to wait
    // on.
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = !fs::exists(proc);
        if (!gone) {
            Sleep(10);
        }
    }
    EXPECT_TRUE(gone);
}

TEST(ProcessTest, PipeCreationFailureIsReported) {
    // In a child of its own, so that the lowered limit touches nothing else.
    EXPECT_EXIT(CreatePipeWithoutDescriptors(), ::testing::ExitedWithCode(0), "");
}

struct MbsCase {
    LCID lcid;
    const char* a;
    const char* b;
    int sign;
};

// Reduces a result to -1, 0 or 1, because only the sign of a comparison is compared, not its size.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(MbStringTest, CaseInsensitiveComparisons) {
    // Case folding goes to lower case: '_' is 0x5F and 'e' 0x65, so abc_d sorts first, while
    // folding to 'E' (0x45) would turn the sign. Digits compare as characters, so .10 comes before
    // .9.
    const MbsCase cases[] = {
        {0x0409, "abc", "ABD", -1},
        {0x0409, "ABC", "abc", 0},
        {0x0409, ".10", ".9", -1},
        {0x0409, "", "a", -1},
        {0x0409, "abc_d", "ABCE", -1},  // '_' (0x5F) is below the folded 'e'
        {0x0409, "\xe9", "\xc9", 1},    // only ASCII letters fold
        // In CP936 the pair 0xB0 0x41 is one character, above every single
        // byte, and its trail byte 'A' is not folded.
        {0x0804, "\xb0\x41", "\xb0\x61", -1},
        {0x0804, "\xb0\x41", "z", 1},
        {0x0409, "\xb0\x41", "\xb0\x61", 0},
    };
    for (const auto& c : cases) {
        LocaleScope locale(c.lcid);
        EXPECT_EQ(Sign(_mbsicmp(reinterpret_cast<const unsigned char*>(c.a),
                                reinterpret_cast<const unsigned char*>(c.b))),
                  c.sign)
            << c.a << " vs " << c.b;
    }
    EXPECT_LT(_stricmp("abc_d", "ABCE"), 0);
    EXPECT_LT(_stricmp("abc_d", "abcd"), 0);
    EXPECT_EQ(_stricmp("App", "aPP"), 0);
    // As a signed char 0xE9 would be negative and sort below 'z' (0x7A).
    EXPECT_GT(_stricmp("x\xe9", "xz"), 0);  // unsigned bytes
}

TEST(MbStringTest, LastCharacterSkipsTrailBytes) {
    // The offsets are a 0, backslash 1, b 2, 0x95 3, 0x5C 4, c 5 and the terminator 6.
    const auto* s = reinterpret_cast<const unsigned char*>("a\\b\x95\\c");
    {
        LocaleScope locale(0x0804);
        EXPECT_EQ(_mbsrchr(s, '\\'), s + 1);
        // A double-byte character is searched as lead byte times 256 plus trail byte, and the
        // result points to its lead byte.
        EXPECT_EQ(_mbsrchr(s, 0x955C), s + 3);
        EXPECT_EQ(_mbsrchr(s, '/'), nullptr);
        // Searching for 0 finds the terminator instead of returning null.
        EXPECT_EQ(_mbsrchr(s, 0), s + 6);
    }
    {
        LocaleScope locale(0x0409);
        // With single bytes the 0x5C at offset 4 is a real backslash, and so the last one.
        EXPECT_EQ(_mbsrchr(s, '\\'), s + 4);
    }
    EXPECT_TRUE(_ismbcdigit('0') && _ismbcdigit('9'));
    EXPECT_FALSE(_ismbcdigit('a') || _ismbcdigit(0xB2) || _ismbcdigit(' '));
}

}  // namespace
