// Fuzz target: stored passwords, as config.txt and the saved servers hold
// them, through UnprotectPassword.
//
// The first byte picks the case. Even: the rest is a stored text as found;
// a text that is not in the stored form is the clear password itself.
// Odd: the rest (UTF-8) is a clear password that is protected and must be
// given back exactly; the stored text is then changed at the places the
// last bytes name, and a changed text must read as itself, unless the
// change left the decoded bytes as they were.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/registry/data_protection.h"
#include "tools/fuzz-replay/fuzz_check.h"
#include "viewer/config.h"
#include "viewer/fuzz/fuzz_folder.h"
#include "viewer/fuzz/text_input.h"

namespace {

bool IsBase64Digit(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
           c == L'+' || c == L'/';
}

// The padded shape of RFC 4648: whole groups of four, the alphabet, and one
// or two "=" only at the very end.
bool LooksStored(const std::wstring& s) {
    if (s.empty() || s.size() % 4 != 0)
        return false;
    size_t digits = s.size();
    while (digits > s.size() - 2 && s[digits - 1] == L'=')
        --digits;
    for (size_t i = 0; i < digits; ++i) {
        if (!IsBase64Digit(s[i]))
            return false;
    }
    return true;
}

std::vector<BYTE> Decoded(const CString& text) {
    std::vector<BYTE> bytes;
    plat::Base64Decode(std::string(text.str().begin(), text.str().end()), bytes);
    return bytes;
}

// A password the user interface can hold: whole characters, none of them a
// surrogate half or a zero.
bool IsTypedText(const std::wstring& s) {
    for (wchar_t c : s) {
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || static_cast<unsigned>(c) > 0x10FFFF)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("PLAT_DEVICE_DIR", fuzzsupport::ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0) {
        const CString stored = fuzzsupport::ByteText(data + 1, size - 1);
        const CString clear = UnprotectPassword(stored);
        if (!LooksStored(stored.str()))
            FUZZ_CHECK(clear == stored);
        return 0;
    }

    // The last bytes, in pairs, name the changes: a position and a character.
    const size_t changes = (data[0] >> 1) & 7;
    if (size - 1 < changes * 2)
        return 0;
    const size_t textSize = size - 1 - changes * 2;
    const uint8_t* edits = data + 1 + textSize;
    const std::wstring typed =
        plat::Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), textSize));
    if (!IsTypedText(typed) || plat::WideToUtf16(typed).size() > 164)
        return 0;
    const CString password(typed);
    const CString stored = ProtectPassword(password);
    FUZZ_CHECK(stored.IsEmpty() == password.IsEmpty());
    FUZZ_CHECK(UnprotectPassword(stored) == password);
    if (stored.IsEmpty())
        return 0;

    CString changed = stored;
    for (size_t i = 0; i < changes; ++i) {
        const int at = edits[2 * i] % changed.GetLength();
        const wchar_t c = edits[2 * i + 1];
        changed = changed.Left(at) + CString(c, 1) + changed.Mid(at + 1);
    }
    const CString clear = UnprotectPassword(changed);
    if (changed != stored)
        FUZZ_CHECK(clear == changed || (Decoded(changed) == Decoded(stored) && clear == password));
    return 0;
}
