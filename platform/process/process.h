// The process component (platform/process): processes and pipes for the
// module manager's tool runner, and the program's current directory
// (current_directory.h). Stands on threads (a process handle is a
// waitable kernel object) and base (code pages).
//
// Processes and anonymous pipes: what the module manager's tool runner
// calls to start the handheld tool and read its output.
//
// A command line is one 8-bit text in the ANSI code page, split into the
// program and its arguments by the rules of the Windows C run time
// (SplitCommandLine). The program is started directly with posix_spawn,
// never through a shell, so no character of the line has any meaning
// beyond those rules. Arguments reach the program converted from the ANSI
// code page to the file system's UTF-8, as a path would be.
//
// The child's standard handles:
// - with STARTF_USESTDHANDLES and inherited handles, the three handles of
//   STARTUPINFOA; a null handle stands for /dev/null;
// - otherwise standard input is /dev/null (a program without a console has
//   none to give) and standard output and error are the caller's own.
// No other descriptor of the caller reaches the child.
//
// Process and thread handles are waitable (WaitForSingleObject) and are
// released with CloseHandle; closing them does not end the process, and a
// process whose handles are all closed is still reaped when it ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error_codes.h"
#include "platform/base/win_types.h"
#include "platform/threads/kernel_object.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using PHANDLE = HANDLE*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESTDHANDLES 0x00000100u

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;  // the tool shows no window here; kept for the caller's sake
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// The error of the last failed call on this thread (one of error_codes.h);
// never 0 after a failure of the functions below.
DWORD GetLastError();
void SetLastError(DWORD error);

// Starts the program that applicationName names, or, when it is null, the
// first element of the command line. Creation flags, an environment block
// and security attributes are not offered: the flags must be 0 and the
// environment null (the caller's own is passed on). currentDirectory null
// keeps the caller's. On failure returns FALSE with GetLastError set.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// The exit code of an ended process (0 to 255), 128 + the signal number for
// a process ended by a signal, STILL_ACTIVE while it runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// An anonymous pipe: what is written to the write end is read from the
// read end; reading ends once every copy of the write end is closed. The
// buffer size is the system's.
BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);

// Reads up to toRead bytes from a pipe's read end, blocking until some are
// there. At the end of the pipe returns FALSE with ERROR_BROKEN_PIPE and 0
// bytes read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);

// The program's own start-up data: a program without a console has no
// standard handles to pass on, so all are null.
void GetStartupInfoA(LPSTARTUPINFOA startupInfo);

namespace plat {

// The program and the arguments of a command line, split as the Windows C
// run time splits it. The program is the first element: up to the first
// blank or tab outside double quotes, quotes removed, backslashes taken
// literally. The arguments follow, separated by runs of blanks and tabs:
// double quotes group and are removed, 2n backslashes before a quote give
// n backslashes (the quote groups), 2n + 1 give n and a literal quote, a
// pair of quotes inside a quoted stretch gives one literal quote, other
// backslashes are literal. A double-byte character of the ANSI code page
// is copied whole.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace plat
