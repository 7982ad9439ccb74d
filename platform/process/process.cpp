/*
 * Provides Win32-style process, pipe and last-error calls on top of POSIX. CreateProcessA splits
 * the command line, turns the standard handles into spawn file actions and returns two
 * ProcessObjects sharing one ProcessState, through which waits and exit-code reads collect the
 * child. CreatePipe makes the PipeEnds that ReadFile reads and that a child can be given. A
 * handle's kind is found by dynamic_cast. A reader sees the end only when every copy of the write
 * end is closed, so a caller must close its own after starting the child.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/code_page.h"

// POSIX leaves this declaration to the program; the child is started with this environment.
extern char** environ;

namespace plat {
namespace {

// One value per thread, so a failure on one thread does not replace the error another is about to
// read.
thread_local DWORD t_lastError = 0;

DWORD ErrorFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// One end of an anonymous pipe. Owns its descriptor.
class PipeEnd final : public KernelObject {
public:
    explicit PipeEnd(int fd) : m_fd(fd) {}
    // Closing the last write end is what lets a reader see the end of the data.
    ~PipeEnd() override { ::close(m_fd); }
    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

// What a process handle and its thread handle share. Whichever of them is
// closed last hands a still running child to a reaper, so no zombie stays.
struct ProcessState {
    explicit ProcessState(pid_t p) : pid(p) {}
    ~ProcessState() {
        if (!ended) {
            // The detached thread outlives this object, so it takes a copy of the pid and not the
            // state.
            pid_t child = pid;
            // Starting a thread can throw, and an exception leaving a destructor would end the
            // program.
            try {
                std::thread([child] {
                    int status = 0;
                    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
                    }
                }).detach();
            } catch (const std::system_error&) {
                // No thread to spare: the child stays a zombie until we end.
            }
        }
    }

    // Collects the child's end; blocks when block is set. Caller holds lock.
    bool Reap(bool block) {
        // Once collected, the pid may be given to another process, so waitpid must not be called
        // for it again.
        if (ended) {
            return true;
        }
        int status = 0;
        pid_t r;
        // A signal may interrupt the call, which is then repeated. With WNOHANG a result of 0
        // means the child still runs; neither branch below applies and ended stays false.
        do {
            r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid) {
            ended = true;
            if (WIFEXITED(status)) {
                exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            } else if (WIFSIGNALED(status)) {
                // The shell's convention: a child killed by signal 9 reports 137.
                exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
            } else {
                exitCode = ERROR_GEN_FAILURE;
            }
        } else if (r < 0) {
            // Nothing left to wait for: count it as ended rather than hang.
            ended = true;
            exitCode = ERROR_GEN_FAILURE;
        }
        return ended;
    }

    const pid_t pid;
    std::mutex lock;
    bool ended = false;
    // What ExitCode returns as long as the child has not been collected.
    DWORD exitCode = STILL_ACTIVE;
};

class ProcessObject final : public KernelObject {
public:
    explicit ProcessObject(std::shared_ptr<ProcessState> state) : m_state(std::move(state)) {}

    DWORD Wait(DWORD timeoutMs) override {
        // Never blocks while holding the lock: a wait without time-out on one
        // thread must not hold up a timed wait or an exit-code read on another.
        std::unique_lock<std::mutex> guard(m_state->lock);
        // Without a time-out the deadline is never looked at; the 0 just keeps INFINITE out of the
        // sum.
        const bool forever = timeoutMs == INFINITE;
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
        // The child is checked before the clock, so a time-out of 0 is a plain poll that still
        // collects a child that has ended.
        while (!m_state->Reap(false)) {
            if (!forever && std::chrono::steady_clock::now() >= deadline) {
                return WAIT_TIMEOUT;
            }
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            guard.lock();
        }
        return WAIT_OBJECT_0;
    }

    // Does not wait, but tries to collect the child first, so a caller may poll the exit code
    // without ever calling Wait.
    DWORD ExitCode() {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->Reap(false);
        return m_state->exitCode;
    }

private:
    std::shared_ptr<ProcessState> m_state;
};

// Holds the spawn's file actions and releases them on every path.
class FileActions {
public:
    FileActions() { m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0; }
    // Only a list that was initialised may be destroyed.
    ~FileActions() {
        if (m_ok) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    bool Ok() const { return m_ok; }
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_ok = false;
};

// Sets descriptor target of the child from a handle of STARTUPINFOA.
int ActStdHandle(FileActions& fa, HANDLE handle, int target, int nullMode) {
    // A missing handle becomes /dev/null, so the child does not fall back on this process's own
    // stream.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return ::posix_spawn_file_actions_addopen(fa.Get(), target, "/dev/null", nullMode, 0);
    }
    auto* end = dynamic_cast<PipeEnd*>(handle);
    // Any other kind of object is refused; CreateProcessA turns EBADF into ERROR_INVALID_HANDLE.
    if (end == nullptr) {
        return EBADF;
    }
    // The duplicate does not carry close-on-exec, so it stays open in the child although the
    // pipe's own descriptors are closed there.
    return ::posix_spawn_file_actions_adddup2(fa.Get(), end->Fd(), target);
}

std::string AnsiToSystem(const std::string& ansi) {
    return WideToUtf8(AnsiToWide(ansi));
}

}  // namespace

// The first word follows simpler rules than the rest: quotes only group, and backslashes are plain
// characters. The result has at least one entry, an empty one for an empty line, so callers may
// read entry 0.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    // The code page is asked for once, not at every byte of the line.
    const UINT codePage = GetACP();
    // Copies a double-byte character whole, as its second byte can have the value of a backslash
    // and must not be read as an escape. A lead byte at the very end is copied alone. Needs i < n.
    auto copyChar = [&](std::string& out) {
        if (plat::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(line[i])) && i + 1 < n) {
            out += line[i++];
        }
        out += line[i++];
    };

    std::string program;
    bool inQuote = false;
    while (i < n) {
        if (line[i] == '"') {
            // Quotes may open and close inside the word: "C:\a b"\c gives C:\a b\c.
            inQuote = !inQuote;
            ++i;
        } else if (!inQuote && IsBlank(line[i])) {
            break;
        } else {
            copyChar(program);
        }
    }
    args.push_back(program);

    // Blanks are skipped before the end is tested, so trailing blanks add no empty argument.
    for (;;) {
        while (i < n && IsBlank(line[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        std::string arg;
        inQuote = false;
        while (i < n) {
            // Backslashes are counted first, because their meaning depends on whether a quote
            // follows.
            size_t backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                // Before a quote each pair stands for one backslash, and an odd one left over
                // makes the quote literal: three backslashes and a quote give one backslash and a
                // quote.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (inQuote && i + 1 < n && line[i + 1] == '"') {
                    // A doubled quote inside quotes is one literal quote and the quoting goes on:
                    // "a""b" gives a"b.
                    arg += '"';
                    i += 2;
                } else {
                    // A quote that only switches the mode adds nothing, so "" alone yields an
                    // empty argument.
                    inQuote = !inQuote;
                    ++i;
                }
                continue;
            }
            arg.append(backslashes, '\\');
            if (i >= n || (!inQuote && IsBlank(line[i]))) {
                break;
            }
            copyChar(arg);
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace plat

DWORD GetLastError() {
    return plat::t_lastError;
}

void SetLastError(DWORD error) {
    plat::t_lastError = error;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
    // Creation flags and an environment of the caller's own are refused, not ignored.
    if (creationFlags != 0 || environment != nullptr || startupInfo == nullptr ||
        processInformation == nullptr || (applicationName == nullptr && commandLine == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args =
        plat::SplitCommandLine(commandLine != nullptr ? commandLine : applicationName);
    // The application name decides which file is run, while the child's argument 0 still comes
    // from the command line.
    std::string program = applicationName != nullptr ? applicationName : args[0];
    if (program.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }

    plat::FileActions fa;
    if (!fa.Ok()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    int err = 0;
    // Handles are passed on only when both the argument and the flag ask for it. Otherwise just
    // the input is replaced, by /dev/null, and the child writes to this process's own output and
    // error.
    if (inheritHandles && (startupInfo->dwFlags & STARTF_USESTDHANDLES) != 0) {
        err = plat::ActStdHandle(fa, startupInfo->hStdInput, 0, O_RDONLY);
        if (err == 0) {
            err = plat::ActStdHandle(fa, startupInfo->hStdOutput, 1, O_WRONLY);
        }
        if (err == 0) {
            err = plat::ActStdHandle(fa, startupInfo->hStdError, 2, O_WRONLY);
        }
    } else {
        err = ::posix_spawn_file_actions_addopen(fa.Get(), 0, "/dev/null", O_RDONLY, 0);
    }
    // The folder is changed in the child before the program is started, so a relative program path
    // is looked up from there.
    if (err == 0 && currentDirectory != nullptr) {
        err = ::posix_spawn_file_actions_addchdir_np(fa.Get(),
                                                     plat::AnsiToSystem(currentDirectory).c_str());
    }
    // Has to be added last: the actions run in order, and the pipe descriptors must be duplicated
    // before they are closed.
    if (err == 0) {
        // Only the three standard descriptors reach the tool.
        err = ::posix_spawn_file_actions_addclosefrom_np(fa.Get(), 3);
    }
    if (err != 0) {
        // ErrorFromErrno has no case for EBADF and would report a general failure.
        SetLastError(err == EBADF ? ERROR_INVALID_HANDLE : plat::ErrorFromErrno(err));
        return FALSE;
    }

    std::string path = plat::AnsiToSystem(program);
    std::vector<std::string> systemArgs;
    systemArgs.reserve(args.size());
    for (const auto& a : args) {
        systemArgs.push_back(plat::AnsiToSystem(a));
    }
    std::vector<char*> argv;
    // These pointers lead into systemArgs, which must stay unchanged until the spawn has returned.
    for (auto& a : systemArgs) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH: a bare name is taken relative to the
    // current folder.
    err = ::posix_spawn(&pid, path.c_str(), fa.Get(), nullptr, argv.data(), environ);
    if (err != 0) {
        SetLastError(plat::ErrorFromErrno(err));
        return FALSE;
    }
    // Two separate objects, so that the caller can close either handle and go on using the other.
    auto state = std::make_shared<plat::ProcessState>(pid);
    processInformation->hProcess = new plat::ProcessObject(state);
    processInformation->hThread = new plat::ProcessObject(state);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    // A null handle or one of another kind gives null here. The thread handle is a ProcessObject
    // too and works as well.
    auto* p = dynamic_cast<plat::ProcessObject*>(process);
    if (p == nullptr || exitCode == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = p->ExitCode();
    return TRUE;
}

BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES, DWORD) {
    if (readPipe == nullptr || writePipe == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int fds[2];
    // Close-on-exec, so that a tool started meanwhile by another thread
    // never holds a copy of the write end and keeps the reader waiting.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        SetLastError(plat::ErrorFromErrno(errno));
        return FALSE;
    }
    *readPipe = new plat::PipeEnd(fds[0]);
    *writePipe = new plat::PipeEnd(fds[1]);
    return TRUE;
}

// Blocks until some data is there and may return fewer bytes than asked for, so callers read in a
// loop.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
    if (read != nullptr) {
        *read = 0;
    }
    auto* end = dynamic_cast<plat::PipeEnd*>(file);
    if (end == nullptr || buffer == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ssize_t n;
    do {
        n = ::read(end->Fd(), buffer, toRead);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetLastError(plat::ErrorFromErrno(errno));
        return FALSE;
    }
    // Zero bytes from a non-empty request mean that no write end is open any more. This is the
    // normal end of a child's output, reported as a failure with ERROR_BROKEN_PIPE.
    if (n == 0 && toRead > 0) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    if (read != nullptr) {
        *read = static_cast<DWORD>(n);
    }
    return TRUE;
}

void GetStartupInfoA(LPSTARTUPINFOA startupInfo) {
    if (startupInfo == nullptr) {
        return;
    }
    *startupInfo = STARTUPINFOA{};
    startupInfo->cb = sizeof(STARTUPINFOA);
}
