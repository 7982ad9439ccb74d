// The C run time's number readers as the module manager's tool and list
// expect them: 32-bit long and unsigned long, whatever this machine's long
// is, so a listing size or a column text reads here exactly as it would on
// the desktop the program was written for.
#pragma once

#include "platform/base/win_types.h"

// strtol with a 32-bit long: leading white space, one optional sign, digits
// of the base up to the first other byte, none giving 0; values outside
// the 32-bit range give its nearest end. end, when given, receives the
// position behind the number (the start of text when no digits were read).
LONG StrToL32(const char* text, char** end, int base);

// strtoul with a 32-bit unsigned long: base 0 reads a 0x or 0X prefix as
// hexadecimal, a leading 0 as octal and anything else as decimal; a minus
// sign negates modulo 2^32; a magnitude beyond 32 bits gives 0xFFFFFFFF.
DWORD StrToUL32(const char* text, char** end, int base);
