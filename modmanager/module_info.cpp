/*
 * Keeps the module records sorted by case-folded name and the installed total in step with them.
 * Lookups and insertions share one binary search, so the array must already be in that order on
 * entry. Listing records may repeat a name, added .cod files may not. Installing and uninstalling
 * change a record and the total together.
 */
#include "modmanager/module_info.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/base/code_page.h"
#include "platform/base/mbstring.h"

const char g_szSystemPrefix[] = "net_rim_";
const int g_nSystemPrefixLen = static_cast<int>(std::strlen(g_szSystemPrefix));

namespace {

// The platform's path separator, where the desktop used a backslash.
constexpr unsigned int kSeparator = '/';

// The size as _stat reports it; 0 when the path cannot be examined. A
// folder counts 0, as it does on the desktop.
DWORD FileSize(const char* path) {
    struct stat st {};
    // stat gives a directory a size of its own, so it takes a separate test to make it count 0.
    if (::stat(plat::AnsiToPath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return 0;
    }
    return static_cast<DWORD>(st.st_size);
}

int FindLast(const CString& text, unsigned int c) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.GetString());
    const unsigned char* at = _mbsrchr(s, c);
    return at != nullptr ? static_cast<int>(at - s) : -1;
}

}  // namespace

bool ModuleNameLess(const ModuleInfo& record, const char* name) {
    return _stricmp(record.strName, name) < 0;
}

ModuleArray::iterator LowerBoundByName(ModuleArray::iterator first, ModuleArray::iterator last,
                                       const char* name) {
    auto count = last - first;
    while (count > 0) {
        auto half = count / 2;
        auto mid = first + half;
        // Records before first sort below name and those from first + count on do not; each turn
        // shrinks count until first is the answer, which may be the end.
        if (ModuleNameLess(*mid, name)) {
            first = mid + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

ModuleInfo* FindModule(ModuleArray& modules, const char* name) {
    auto at = LowerBoundByName(modules.begin(), modules.end(), name);
    if (at != modules.end() && _stricmp(at->strName, name) == 0) {
        return &*at;
    }
    return nullptr;
}

ModuleInfo* FindUninstalledModule(ModuleArray& modules, const char* name) {
    // An installed record can stand in front of a waiting one with an equal name, so the whole run
    // is walked.
    for (auto at = LowerBoundByName(modules.begin(), modules.end(), name);
         at != modules.end() && _stricmp(at->strName, name) == 0; ++at) {
        if (!at->bInstalled) {
            return &*at;
        }
    }
    return nullptr;
}

void InsertListingModule(ModuleArray& modules, const ModuleInfo& record) {
    modules.insert(LowerBoundByName(modules.begin(), modules.end(), record.strName), record);
}

bool AddCodFile(ModuleArray& modules, const char* path) {
    CString strPath(path);
    int dot = FindLast(strPath, '.');
    if (dot < 0) {
        return false;
    }
    CString ext = strPath.Mid(dot);
    ext.MakeLower();
    if (ext != ".cod") {
        return false;
    }
    int slash = FindLast(strPath, kSeparator);

    ModuleInfo record;
    // For "mods/one.cod" slash is 4 and dot 8, giving folder "mods/" and name "one". Without a
    // separator slash is -1, so the folder is empty and the name starts at 0.
    record.strFolder = strPath.Left(slash + 1);
    record.strName = strPath.Mid(slash + 1, dot - slash - 1);
    record.dwSize = FileSize(path);
    record.bInstalled = FALSE;

    auto at = LowerBoundByName(modules.begin(), modules.end(), record.strName);
    if (at != modules.end() && _stricmp(at->strName, record.strName) == 0) {
        return false;
    }
    // The position found for the duplicate test is also the lower bound, so inserting here keeps
    // the order without a second search.
    modules.insert(at, record);
    return true;
}

bool MarkModuleInstalled(ModuleArray& modules, DWORD& installedSize, const char* name) {
    ModuleInfo* record = FindUninstalledModule(modules, name);
    if (record == nullptr) {
        return false;
    }
    // The name, and with it the sort key, is untouched, so the record can stay where it is.
    record->bInstalled = TRUE;
    installedSize += record->dwSize;
    return true;
}

bool RemoveModule(ModuleArray& modules, DWORD& installedSize, const char* name) {
    ModuleInfo* record = FindModule(modules, name);
    if (record == nullptr) {
        return false;
    }
    // Has to come before the erase, which moves the later records down over the one this pointer
    // names.
    installedSize -= record->dwSize;
    modules.erase(modules.begin() + (record - modules.data()));
    return true;
}

bool IsModuleShown(const ModuleInfo& record, BOOL showInstalled, BOOL showUninstalled,
                   BOOL showSystem) {
    if (!showSystem && std::strncmp(record.strName, g_szSystemPrefix,
                                    static_cast<size_t>(g_nSystemPrefixLen)) == 0) {
        return false;
    }
    if (record.bInstalled ? !showInstalled : !showUninstalled) {
        return false;
    }
    return true;
}

std::array<CString, 4> ModuleCellTexts(const ModuleInfo& record) {
    CString size;
    size.Format("%d", static_cast<int>(record.dwSize));
    return {record.strName, record.strVersion, size,
            record.bInstalled ? kInstalledText : kWaitingText};
}

CString InstalledSizeText(DWORD installedSize) {
    CString text;
    // After the shift the value is at most 4194303, which fits an int; 10048 bytes give 9.
    text.Format("%d KB", static_cast<int>(installedSize >> 10));
    return text;
}
