// Where the handheld tool lives and the two ways of running it.
//
// The tool is expected beside the program's own executable and started
// once per device operation. Both runners block the calling (user
// interface) thread until the tool is done and have no time-out: a tool
// that never ends keeps the program waiting. They stand on the platform's
// process functions (platform/process/process.h), which split the line by the
// Windows C run time's rules and start the program without any shell.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

// The folder of the program's executable, ending in its separator '/';
// empty when the executable's path holds no separator.
CString GetAppDirectory(HINSTANCE instance);

// Runs the command line and waits for the tool to end. Returns its exit
// code, or the system's error code when it cannot be started (never 0 then).
// The tool's standard input is the null device; its output goes where the
// program's own goes.
DWORD RunProcess(const CString& commandLine);

// Runs the command line and returns what the tool wrote to its standard
// output and standard error together, in the order written, once the tool
// has closed them; the exit code is not read. Read in chunks of at most
// 4,095 bytes: a zero byte in the output drops the rest of its chunk, so
// the text never holds one. "Failed to Create Pipe!" or "Failed to Create
// Process!" come back in place of the output when those steps fail.
// showCode is handed to the tool's start-up data.
CString RunAndCaptureOutput(const CString& commandLine, WORD showCode);
