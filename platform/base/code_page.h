// Code pages: the device's ANSI code page and conversions between it and
// wide strings, UTF-16 and UTF-8.
//
// The ANSI code page follows the device's locale (locale.h): 0x0804 uses
// CP936, 0x0C04 and 0x0404 use CP950, every other locale CP1252. The two
// conversion functions behave like their namesakes called with CP_ACP and
// no flags: a character the code page lacks becomes the code page's default
// character "?", and bytes that are not valid in the code page become "?"
// too. CP1252's five unassigned bytes map to the control characters of the
// same value and back, as on the device; Unicode's tag characters, which no
// code page has, become "?" like every other missing character.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

#define CP_ACP 0u
#define CP_UTF8 65001u

// cchWideChar / cbMultiByte of -1 means "up to and including the
// terminating zero". A destination size of 0 asks for the size needed.
// Returns the number of units written (or needed), 0 on failure.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                        int cchWideChar);

// The ANSI code page number in force: 936, 950 or 1252.
UINT GetACP();

namespace plat {

// The iconv name of a code page number ("CP936", "CP950", "CP1252", "UTF-8").
const char* IconvName(UINT codePage);

// The ANSI code page that belongs to a locale identifier.
UINT AnsiCodePageForLcid(LCID lcid);

// Whole-string conversions. Ansi* use the ANSI code page in force.
std::string WideToAnsi(std::wstring_view wide);
std::wstring AnsiToWide(std::string_view ansi);
// usedDefault, when given, tells whether any character became "?".
std::string WideToCodePage(std::wstring_view wide, UINT codePage, bool* usedDefault = nullptr);
std::wstring CodePageToWide(std::string_view bytes, UINT codePage);

std::u16string WideToUtf16(std::wstring_view wide);
// Unpaired surrogates become U+FFFD.
std::wstring Utf16ToWide(std::u16string_view utf16);

std::string WideToUtf8(std::wstring_view wide);
// A byte that does not begin a well-formed sequence (the shortest form of
// a character) becomes U+FFFD, and decoding goes on behind it.
std::wstring Utf8ToWide(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// A path in the 8-bit (ANSI) form the programs see, and back.
std::string PathToAnsi(const std::filesystem::path& p);
std::filesystem::path AnsiToPath(std::string_view ansi);

// True when the byte starts a double-byte character in the ANSI code page,
// or in the code page given (for a walk over many bytes, which need not ask
// for the code page at each).
bool IsDBCSLeadByte(BYTE b);
bool IsDBCSLeadByteEx(UINT codePage, BYTE b);

}  // namespace plat
