// The program's current directory, which the programs it starts begin in.
//
// Paths in the 8-bit (ANSI code page) or wide form, with the platform's
// separator '/'. Any thread; the directory is the whole process's.
#pragma once

#include "platform/base/win_types.h"

// FALSE, with the error in GetLastError, when the folder cannot be entered.
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
inline BOOL SetCurrentDirectory(LPCSTR p) {
    return SetCurrentDirectoryA(p);
}
inline BOOL SetCurrentDirectory(LPCWSTR p) {
    return SetCurrentDirectoryW(p);
}
// The length written (without the terminator); when nBufferLength is too
// small, the length the buffer needs (with it) and nothing written.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
