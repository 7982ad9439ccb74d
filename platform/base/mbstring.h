// The C run time's byte-string functions that the module manager leans on,
// with the semantics of a program that never calls setlocale: the "C"
// locale for case folding, and the ANSI code page (code_page.h) for what
// counts as one character. In a double-byte code page a lead byte and the
// byte behind it are one character, so a trail byte is never mistaken for
// '\\', '.' or a letter.
#pragma once

// The last occurrence of the character c (a single byte, or lead << 8 |
// trail) in s, or null. c == 0 finds the terminating zero.
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);

// Case-insensitive comparison, character by character: ASCII letters are
// folded to lower case, a double-byte character compares as the value
// lead << 8 | trail (above every single byte). Negative, 0 or positive.
int _mbsicmp(const unsigned char* a, const unsigned char* b);

// Non-zero for the digits '0' to '9'.
int _ismbcdigit(unsigned int c);

// Case-insensitive comparison in the "C" locale: bytes compared as unsigned
// values after A-Z are folded to a-z. Negative, 0 or positive.
int _stricmp(const char* a, const char* b);
