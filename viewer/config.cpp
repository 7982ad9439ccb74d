/*
 * Serves the dialogs with texts from config.txt and turns passwords into their stored form and
 * back. A read or write builds the path anew with ConfigPath, so a changed override folder takes
 * effect at the next call, and gives it to a CIniFile of its own. Interface texts go the same way,
 * with the language number choosing the section. The two password functions touch no file; they
 * must agree on byte order and encoding.
 */
#include "viewer/config.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/device_locale.h"
#include "platform/base/module_path.h"
#include "platform/registry/data_protection.h"
#include "viewer/ini_file.h"
#include "viewer/skin_dialog.h"

namespace {

// Set only by tests, on the user-interface thread.
CString g_configFolderOverride;

std::string ToAnsi(const CString& s) {
    return plat::WideToAnsi(s.str());
}

std::string ConfigPath() {
    CString folder =
        g_configFolderOverride.IsEmpty() ? GetModuleDirectory() : g_configFolderOverride;
    return ToAnsi(folder + L"config.txt");
}

// Only ENOENT counts as missing: a file that stat cannot reach for another reason, such as a
// denied folder, counts as present.
bool FileMissing(const std::string& ansiPath) {
    struct stat st {};
    return ::stat(plat::AnsiToPath(ansiPath).c_str(), &st) != 0 && errno == ENOENT;
}

bool IsBase64Char(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
           c == L'+' || c == L'/';
}

// The padded Base64 shape: a multiple of 4, the alphabet, and at most two
// "=" at the very end.
bool HasBase64Form(const std::wstring& s) {
    if (s.empty() || s.size() % 4 != 0) {
        return false;
    }
    // For "QUI=" padding is 1 and the three characters before it are checked; for "====" the count
    // stops at 2 and the first "=" then fails the alphabet.
    size_t padding = 0;
    while (padding < 2 && s[s.size() - 1 - padding] == L'=') {
        ++padding;
    }
    for (size_t i = 0; i + padding < s.size(); ++i) {
        if (!IsBase64Char(s[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

CString GetModuleDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString full(path);
    // For "/opt/app/viewer" the last slash is at 8, so Left(9) keeps "/opt/app/"; without a slash
    // ReverseFind gives -1 and the result is empty.
    return full.Left(full.ReverseFind(L'/') + 1);
}

// Whole identifiers are compared, not just their language part, so an unlisted regional variant of
// a listed language gets 0.
int LanguageForLocale(LCID lcid) {
    switch (lcid) {
        case 0x0804:
            return 1;
        case 0x0C04:
        case 0x0404:
            return 2;
        default:
            return 0;
    }
}

void CSkinDialog::DetectLanguage() {
    m_nLanguage = LanguageForLocale(GetSystemDefaultLCID());
}

CString CSkinDialog::GetLangString(const CString& key) const {
    CString section;
    section.Format(L"%s%d", L"lan", m_nLanguage);
    return ReadConfigString(section, key);
}

CString CSkinDialog::ReadConfigString(const CString& section, const CString& key) {
    CIniFile file(ConfigPath());
    file.Load();
    return CString(plat::AnsiToWide(file.GetValue(ToAnsi(section), ToAnsi(key))));
}

void CSkinDialog::WriteConfigString(const CString& section, const CString& key,
                                    const CString& value) {
    std::string path = ConfigPath();
    CIniFile file(path);
    // A file that exists but cannot be read is someone else's to mend: it
    // is not overwritten.
    if (file.Load() || FileMissing(path)) {
        // A missing file gets here too, although its load failed, so that a first value can be
        // stored.
        file.SetValue(ToAnsi(section), ToAnsi(key), ToAnsi(value));
    }
}

void CSetDialogText::LoadTexts() {
    CSkinDialog dialog;
    m_strTitleText = dialog.GetLangString(L"set_title");
    m_strHistoryText = dialog.GetLangString(L"set_history");
    m_strServerText = dialog.GetLangString(L"set_server");
    m_strPortText = dialog.GetLangString(L"set_port");
    m_strUserText = dialog.GetLangString(L"set_user");
    m_strPasswordText = dialog.GetLangString(L"set_password");
    m_strDefaultText = dialog.GetLangString(L"set_default");
    m_strOKText = dialog.GetLangString(L"set_ok");
    m_strAddText = dialog.GetLangString(L"set_add");
    m_strDeleteText = dialog.GetLangString(L"set_delete");
}

CString ProtectPassword(const CString& password) {
    if (password.IsEmpty()) {
        return CString();
    }
    std::u16string units = plat::WideToUtf16(password.str());
    std::vector<BYTE> bytes;
    bytes.reserve(units.size() * 2);
    // Low byte first on any machine: U+20AC becomes AC 20, and UnprotectPassword joins the pair in
    // the same order.
    for (char16_t u : units) {
        bytes.push_back(static_cast<BYTE>(u & 0xFF));
        bytes.push_back(static_cast<BYTE>(u >> 8));
    }
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        return CString();
    }
    std::string text = plat::Base64Encode(out.pbData, out.cbData);
    LocalFree(out.pbData);
    // Base64 grows in steps of 4, so the longest text that passes has 492 characters, from 369
    // sealed bytes; 370 bytes give 496 and are refused.
    if (text.size() > static_cast<size_t>(kMaxStoredPasswordLength)) {
        return CString();
    }
    return CString(std::wstring(text.begin(), text.end()));
}

CString UnprotectPassword(const CString& stored) {
    if (stored.IsEmpty() || !HasBase64Form(stored.str())) {
        return stored;
    }
    std::vector<BYTE> blob;
    // The form check has left only ASCII, so narrowing loses nothing. A clear password may have
    // that form too: "password" decodes to 6 bytes, fails to unseal below and is returned as it
    // stands.
    if (!plat::Base64Decode(std::string(stored.str().begin(), stored.str().end()), blob)) {
        return stored;
    }
    DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return stored;
    }
    CString clear = stored;
    // The loop reads bytes in pairs, so an odd count would take it past the end of the buffer.
    if (out.cbData % 2 == 0) {
        std::u16string units;
        for (DWORD i = 0; i < out.cbData; i += 2) {
            units.push_back(static_cast<char16_t>(out.pbData[i] | (out.pbData[i + 1] << 8)));
        }
        clear = CString(plat::Utf16ToWide(units));
    }
    LocalFree(out.pbData);
    return clear;
}

void SetConfigFolderOverride(const CString& folder) {
    g_configFolderOverride = folder;
}
