// The viewer's configuration: config.txt in the program's own folder, the
// interface texts of the device's language, the ten texts of the settings
// dialog and the stored form of passwords. The language number and the
// operations on config.txt are members of the dialog base (skin_dialog.h),
// defined here.
//
// config.txt is 8-bit text in the device's ANSI code page; everything here
// speaks wide strings and converts at the file. Nothing is cached: every
// read parses the file anew and every write rewrites it (CIniFile). All of
// it runs on the user-interface thread.
#pragma once

#include "platform/base/cstring.h"

// The folder of the program's executable, ending in the path separator.
CString GetModuleDirectory();

// The language number of a locale identifier.
int LanguageForLocale(LCID lcid);

// The ten texts of the settings dialog, read once when the main dialog
// starts.
class CSetDialogText {
public:
    CString m_strTitleText;
    CString m_strHistoryText;
    CString m_strServerText;
    CString m_strPortText;
    CString m_strUserText;
    CString m_strPasswordText;
    CString m_strDefaultText;
    CString m_strOKText;
    CString m_strAddText;
    CString m_strDeleteText;

    // Fills the ten texts in the language of the device.
    void LoadTexts();
};

// The stored form of a clear password: the empty text for an empty
// password, else the Base64 text of the password's UTF-16LE units sealed
// by the platform's data protection. A password whose stored form would
// not fit the config.txt line (more than 494 characters, far beyond what a
// login sends) and a failed protection both give the empty text: a
// password is never stored in clear.
CString ProtectPassword(const CString& password);

// The clear password of a stored text. A text that is not in the stored
// form (not Base64, not sealed under this user's key, changed, or not
// whole UTF-16 units) is itself the clear password, as older files and
// records hold them.
CString UnprotectPassword(const CString& stored);

// The longest stored form that config.txt holds in one line:
// "server_password=" and the text within 510 bytes.
constexpr int kMaxStoredPasswordLength = 494;

// For tests: the folder in which config.txt is looked for instead of the
// program's own folder (ending in the separator); empty returns to that.
void SetConfigFolderOverride(const CString& folder);
