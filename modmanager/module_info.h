// Module records: the module manager's picture of the handheld.
//
// One record for every module of the last device listing and one for every
// .cod file the user added that waits to be installed. The array is kept
// in ascending name order under ModuleNameLess for the whole run, together
// with the total size of the installed modules (modulo 2^32). The dialog
// owns both (m_modules, m_dwInstalledSize) and hands them to the functions
// here; nothing in this file needs a window, a device or the tool.
//
// Paths use the platform's separator '/': the folder of a .cod record ends
// in it, and folder + name + ".cod" is the path handed to the install.
#pragma once

#include <array>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

struct ModuleInfo {
    CString strName;     // the key of the order and of every lookup
    CString strVersion;  // empty for a .cod record, also once it is installed
    DWORD dwSize;        // bytes; 0 when a .cod file cannot be examined
    BOOL bInstalled;     // true for listing records and installed .cod records
    CString strFolder;   // folder of the .cod file with its trailing '/'; empty for listings
};

using ModuleArray = std::vector<ModuleInfo>;

// Names that begin with this prefix (exactly, case-sensitive) are the
// handheld's system modules.
extern const char g_szSystemPrefix[];
extern const int g_nSystemPrefixLen;

// True when the record's name sorts below name: _stricmp in the "C" locale,
// so bytes compare unsigned after A-Z fold to a-z and '_' sorts before
// every letter.
bool ModuleNameLess(const ModuleInfo& record, const char* name);

// The first record of [first, last) whose name is not less than name.
ModuleArray::iterator LowerBoundByName(ModuleArray::iterator first, ModuleArray::iterator last,
                                       const char* name);

// The record of a name: the record at its lower bound when that one's name
// compares equal; null otherwise.
ModuleInfo* FindModule(ModuleArray& modules, const char* name);

// The first record of the run of equal names that is not installed; null
// when the run holds none.
ModuleInfo* FindUninstalledModule(ModuleArray& modules, const char* name);

// Inserts a record of a device listing at the lower bound of its name, in
// front of every record of an equal name.
void InsertListingModule(ModuleArray& modules, const ModuleInfo& record);

// Adds a waiting record for a .cod file path, or nothing: a path whose
// extension (from its last '.') is not ".cod" in any case, and a name that
// already has a record, installed or not, are passed over silently. The
// size is the file's size, 0 when it cannot be examined. Returns whether a
// record was added.
bool AddCodFile(ModuleArray& modules, const char* path);

// After a successful install: the uninstalled record of the name becomes
// installed and its size joins the total. Returns whether one was found.
bool MarkModuleInstalled(ModuleArray& modules, DWORD& installedSize, const char* name);

// After a successful uninstall: the record of the name is erased (the rest
// keep their order) and its size leaves the total. Returns whether one was
// found.
bool RemoveModule(ModuleArray& modules, DWORD& installedSize, const char* name);

// The display rule: whether the module list shows a record under the
// dialog's three filters.
bool IsModuleShown(const ModuleInfo& record, BOOL showInstalled, BOOL showUninstalled,
                   BOOL showSystem);

// The "Installed" cell of an installed and of a waiting record; the device
// operations pick their rows by exactly these texts.
inline constexpr char kInstalledText[] = "Yes";
inline constexpr char kWaitingText[] = "No";

// The four cell texts of a shown record: name, version, the size with
// "%d", and kInstalledText or kWaitingText.
std::array<CString, 4> ModuleCellTexts(const ModuleInfo& record);

// The installed-size label: whole kilobytes, truncated, as "%d KB".
CString InstalledSizeText(DWORD installedSize);
