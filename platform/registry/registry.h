// The registry component (platform/registry): the registry (this header)
// and data protection (data_protection.h), both kept in the device folder.
// Stands on base and threads; underneath, SQLite and libsodium.
//
// The registry: keys holding named values, kept in an SQLite database in
// the device folder ("registry.db").
//
// Keys are paths below a predefined root (only HKEY_LOCAL_MACHINE here);
// key paths and value names compare without regard to ASCII letter case,
// as on the device. RegCreateKeyExW creates a missing key together with
// its missing ancestors; RegOpenKeyExW only opens what exists. A handle
// opened without KEY_SET_VALUE cannot write.
//
// Every write is one SQLite transaction in write-ahead-log mode with full
// synchronisation: a process killed in the middle of a write leaves either
// the old value or the new one, and several processes may use the
// registry at once (a writer waits up to 10 s for another one's
// transaction instead of failing). Each handle has its own database
// connection, so a handle belongs to one thread at a time.
#pragma once

#include <filesystem>

#include "platform/base/error_codes.h"
#include "platform/base/win_types.h"
#include "platform/threads/kernel_object.h"

namespace plat {
class RegistryKey;
}  // namespace plat

using HKEY = plat::RegistryKey*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

// Opens the key subKey below key, creating it (and its missing ancestors)
// when it is missing. The class, options and security are not used; the
// disposition, when asked for, tells whether the key was new.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);

// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);

// Reads one value. With data null only the size (and type) is reported.
// When *dataSize is smaller than the value's data the result is
// ERROR_MORE_DATA, *dataSize the size needed and nothing is copied. A
// missing value is ERROR_FILE_NOT_FOUND. A null or empty name is the
// key's default value.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);

// Stores one value exactly as given: type and dataSize bytes of data (for
// REG_SZ the caller's UTF-16LE units, with or without the terminating
// zero).
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);

LONG RegCloseKey(HKEY key);

namespace plat {

// The database file that holds the registry (in the device folder).
std::filesystem::path RegistryDatabasePath();

}  // namespace plat
