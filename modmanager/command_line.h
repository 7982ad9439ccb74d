// The command lines of the handheld tool, one per device operation.
//
// Every line is 8-bit text in the ANSI code page, built by appending, in
// this order: the head (the tool's path in double quotes), the password
// option when a password is given, then the operation's arguments:
//   Synchronize  " -u dir"
//   Install      " -u load " and per module "\"<folder><name>.cod\" "
//   Uninstall    " -u erase -f " and per module "<name> "
//   Export       " -u save " and per module "<name> "
//   Snapshot     " -u screenshot \"<folder><YYYYmmddHHMMSS>.bmp\""
// The tool splits the line by the Windows C run time's rules, so every
// name and path below is written to arrive as exactly one argument: module
// names go unquoted and so may hold no blank, tab or double quote and may
// not be empty, and quoted paths and the password may hold no double
// quote. In a double-byte code page no name, password or path may end in a
// lead byte alone, which would take the next byte of the line with it. A
// name or path that breaks this is never written; the append reports it,
// and the operation leaves that module out (or, for the snapshot, does not
// run the tool).
#pragma once

#include <ctime>

#include "modmanager/module_info.h"
#include "platform/base/cstring.h"

// The head of every line: the tool's path in double quotes. Empty for a
// path that the head cannot hold (a double quote in it, or a lead byte alone
// at its end): a line without a head starts nothing, and the runners report
// that as a tool that cannot be started.
CString ToolCommandHead(const CString& javaLoaderPath);

enum PasswordOption {
    PASSWORD_NOT_GIVEN,  // the password edit is empty: nothing appended
    PASSWORD_REFUSED,    // it cannot be delivered: nothing appended, the operation ends
    PASSWORD_APPENDED,   // " -w\"<password>\"" appended
};

// Appends the password option for the current text of the password edit.
// A password ending in backslashes has them doubled inside the quotes, so
// that the closing quote still closes and the tool receives the password
// exactly. One ending in a lead byte alone is refused like one holding a
// double quote.
PasswordOption AppendPasswordOption(CString& commandLine, const CString& password);

// True when a module name arrives as one argument written unquoted: it is
// not empty, holds no blank, tab or double quote, and does not end in a
// lead byte alone.
bool IsPlainModuleName(const char* name);

void AppendDirOperation(CString& commandLine);
void AppendLoadOperation(CString& commandLine);
void AppendEraseOperation(CString& commandLine);
void AppendSaveOperation(CString& commandLine);

// Appends "\"" + folder + name + ".cod\" " for an install; the extension is
// written in lower case unless only another spelling of it names a file
// (this file system tells App.COD from App.cod). Refused (false, nothing appended) when the
// path holds a double quote, which would end the quotes early and hand the
// rest of the path to the tool as arguments of its own.
bool AppendLoadPath(CString& commandLine, const ModuleInfo& record);

// Appends name + " " for an erase or a save; refused (false, nothing
// appended) for a name that is not plain.
bool AppendModuleName(CString& commandLine, const char* name);

// Appends " -u screenshot \"" + folder + the local time as
// "%Y%m%d%H%M%S.bmp" + "\"". The folder ends in '/'. Refused (false,
// nothing appended) when the folder holds a double quote.
bool AppendScreenshotOperation(CString& commandLine, const CString& folder, std::time_t now);
