// Data protection: sealing small secrets (the stored server passwords) so
// that only this device's user can open them again, and the Base64 text
// form they are stored in.
//
// CryptProtectData seals the bytes with authenticated encryption under the
// user's key, a random 32-byte key in the device folder ("protect.key",
// mode 0600, made on first use; two processes making it at once end up
// with the same key). CryptUnprotectData refuses a blob that was changed
// in any byte, that was sealed under another key, or whose optional
// entropy differs. A blob is 41 bytes longer than the data it seals.
//
// Both return FALSE on failure; an output blob is released with LocalFree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;

struct CRYPTPROTECT_PROMPTSTRUCT;
using HLOCAL = void*;
using PVOID = void*;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u

// The description and the prompt are not used: no prompt is ever shown.
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* optionalEntropy,
                      PVOID reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                      DATA_BLOB* dataOut);

// *description, when asked for, is set to null: none is kept.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* optionalEntropy,
                        PVOID reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                        DATA_BLOB* dataOut);

// Releases memory handed out by this layer (the output blobs); null is
// passed over. Returns null.
HLOCAL LocalFree(HLOCAL memory);

namespace plat {

// Base64 of RFC 4648 section 4: standard alphabet, padded, one line.
std::string Base64Encode(const void* data, size_t size);

// Decodes padded standard Base64. False for anything else (a wrong
// length, a character outside the alphabet, misplaced padding, trailing
// text); bytes is then empty.
bool Base64Decode(std::string_view text, std::vector<BYTE>& bytes);

}  // namespace plat
