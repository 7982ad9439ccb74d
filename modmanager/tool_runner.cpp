#include "modmanager/tool_runner.h"

#include <cstring>
#include <vector>

#include "platform/base/mbstring.h"
#include "platform/process/process.h"
#include "platform/base/module_path.h"

namespace {

// CreateProcessA may write into its command line, so it gets a copy.
std::vector<char> WritableLine(const CString& commandLine) {
    const char* s = commandLine;
    return std::vector<char>(s, s + std::strlen(s) + 1);
}

}  // namespace

CString GetAppDirectory(HINSTANCE instance) {
    char path[260] = {};
    GetModuleFileNameA(instance, path, sizeof path);
    auto* s = reinterpret_cast<unsigned char*>(path);
    unsigned char* last = _mbsrchr(s, '/');
    // Without any separator the folder is unknown; an empty one leaves the
    // tool to be found in the current directory.
    if (last != nullptr) {
        last[1] = '\0';
    } else {
        path[0] = '\0';
    }
    return CString(path);
}

DWORD RunProcess(const CString& commandLine) {
    std::vector<char> line = WritableLine(commandLine);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return GetLastError();
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(pi.hProcess, &exitCode)) {
        exitCode = GetLastError();
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return exitCode;
}

CString RunAndCaptureOutput(const CString& commandLine, WORD showCode) {
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = nullptr;
    sa.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) {
        return "Failed to Create Pipe!";
    }

    STARTUPINFOA si;
    GetStartupInfoA(&si);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.wShowWindow = showCode;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;

    std::vector<char> line = WritableLine(commandLine);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return "Failed to Create Process!";
    }
    // Only the tool's copy of the write end may stay open, or the reading
    // below would never see the end.
    CloseHandle(writeEnd);

    CString output;
    char buffer[4096] = {};
    DWORD bytesRead = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer - 1, &bytesRead, nullptr) && bytesRead != 0) {
        buffer[bytesRead] = '\0';
        output += buffer;
    }
    CloseHandle(readEnd);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return output;
}
