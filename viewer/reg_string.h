// Texts in the registry: the settings dialog's saved servers and value
// lists are REG_SZ values (UTF-16 with the terminating zero) below
// HKEY_LOCAL_MACHINE.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

// The longest text that is read: 2,047 UTF-16 units, which fill the
// 4,096-byte buffer with their terminating zero.
constexpr int kMaxRegStringLength = 2047;

// Reads one text value; the key is created when it is missing. FALSE, and
// text empty, when the value is missing or longer than the limit. Data
// stored without its terminating zero reads the same as with it.
BOOL ReadRegString(const CString& subKey, const CString& valueName, CString& text);

// Stores one text value into an existing key; FALSE (nothing stored) when
// the key is missing or the write fails.
BOOL WriteRegString(const CString& subKey, const CString& valueName, const CString& text);
