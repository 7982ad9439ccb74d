/*
 * Carries a text between a CString and a registry value as UTF-16 units, low byte first. Each call
 * opens and closes its own key. Reading creates a missing key but writing does not, so the first
 * write relies on an earlier read.
 */
#include "viewer/reg_string.h"

#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/registry/registry.h"

namespace {

constexpr DWORD kReadBufferSize = 4096;

}  // namespace

BOOL ReadRegString(const CString& subKey, const CString& valueName, CString& text) {
    text.Empty();
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_READ, nullptr, &key,
                        &disposition) != ERROR_SUCCESS) {
        return FALSE;
    }
    // The zero fill ends data stored without a terminator: 6 bytes of text leave byte 6 onward
    // zero, so the loop below stops after three units.
    std::vector<BYTE> buffer(kReadBufferSize, 0);
    DWORD size = kReadBufferSize;
    DWORD type = 0;
    LONG rc = RegQueryValueExW(key, valueName, nullptr, &type, buffer.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        return FALSE;
    }
    // The text ends at its first zero unit; a buffer without one was filled
    // by a text too long to take.
    std::u16string units;
    for (DWORD i = 0; i < kReadBufferSize; i += 2) {
        auto u = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (u == 0) {
            text = CString(plat::Utf16ToWide(units));
            return TRUE;
        }
        units.push_back(u);
    }
    return FALSE;
}

BOOL WriteRegString(const CString& subKey, const CString& valueName, const CString& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    std::u16string units = plat::WideToUtf16(text.str());
    // The terminator counts in the stored size: "80" is written as 6 bytes, an empty text as 2.
    units.push_back(0);
    std::vector<BYTE> data;
    data.reserve(units.size() * 2);
    for (char16_t u : units) {
        data.push_back(static_cast<BYTE>(u & 0xFF));
        data.push_back(static_cast<BYTE>(u >> 8));
    }
    LONG rc =
        RegSetValueExW(key, valueName, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}
