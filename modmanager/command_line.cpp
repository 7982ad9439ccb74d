#include "modmanager/command_line.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/code_page.h"

namespace {

// In a double-byte code page the tool's run time takes a lead byte and the
// byte behind it as one character, whatever that byte is: a text ending in
// a lead byte alone would take the blank or quote behind it.
bool EndsInLoneLeadByte(const char* text) {
    const UINT codePage = GetACP();
    for (; *text != '\0'; ++text) {
        if (plat::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*text)) && *++text == '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace

CString ToolCommandHead(const CString& javaLoaderPath) {
    // A program's path in the head has no escape for a quote: one would end
    // the path early and leave the rest of it to name another program.
    if (javaLoaderPath.Find('"') >= 0 || EndsInLoneLeadByte(javaLoaderPath)) {
        return CString();
    }
    return "\"" + javaLoaderPath + "\"";
}

PasswordOption AppendPasswordOption(CString& commandLine, const CString& password) {
    if (password.IsEmpty()) {
        return PASSWORD_NOT_GIVEN;
    }
    // A double quote would end the option early; a lead byte alone at the
    // end would take the closing quote.
    if (password.Find('"') >= 0 || EndsInLoneLeadByte(password)) {
        return PASSWORD_REFUSED;
    }
    // Backslashes count only where they stand before a quote; the closing
    // quote is the one place here. Doubling them there keeps them literal.
    // A trail byte of a double-byte character is no backslash.
    const UINT codePage = GetACP();
    int trailing = 0;
    for (int i = 0; i < password.GetLength(); ++i) {
        if (plat::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(password[i]))) {
            ++i;
            trailing = 0;
        } else {
            trailing = password[i] == '\\' ? trailing + 1 : 0;
        }
    }
    commandLine += " -w\"";
    commandLine += password;
    commandLine += CString('\\', trailing);
    commandLine += "\"";
    return PASSWORD_APPENDED;
}

bool IsPlainModuleName(const char* name) {
    return *name != '\0' && std::strpbrk(name, " \t\"") == nullptr && !EndsInLoneLeadByte(name);
}

void AppendDirOperation(CString& commandLine) {
    commandLine += " -u dir";
}

void AppendLoadOperation(CString& commandLine) {
    commandLine += " -u load ";
}

void AppendEraseOperation(CString& commandLine) {
    commandLine += " -u erase -f ";
}

void AppendSaveOperation(CString& commandLine) {
    commandLine += " -u save ";
}

namespace {

// The install path: folder + name + ".cod". The desktop's file system
// ignored case, so the lower-case extension found any .COD file; this one
// does not, so when the lower-case spelling names no file, the spelling the
// file has on disk is taken instead.
CString InstallPath(const ModuleInfo& record) {
    const CString stem = record.strFolder + record.strName;
    for (const char* ext : {".cod", ".COD", ".Cod", ".cOD", ".CoD", ".cOd", ".coD", ".COd"}) {
        std::error_code ec;
        if (std::filesystem::exists(plat::AnsiToPath((stem + ext).GetString()), ec)) {
            return stem + ext;
        }
    }
    return stem + ".cod";
}

}  // namespace

bool AppendLoadPath(CString& commandLine, const ModuleInfo& record) {
    CString path = InstallPath(record);
    if (path.Find('"') >= 0) {
        return false;
    }
    commandLine += "\"" + path + "\" ";
    return true;
}

bool AppendModuleName(CString& commandLine, const char* name) {
    if (!IsPlainModuleName(name)) {
        return false;
    }
    commandLine += name;
    commandLine += " ";
    return true;
}

bool AppendScreenshotOperation(CString& commandLine, const CString& folder, std::time_t now) {
    if (folder.Find('"') >= 0) {
        return false;
    }
    char name[128];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "%Y%m%d%H%M%S.bmp", &local);
    commandLine += " -u screenshot \"";
    commandLine += folder;
    commandLine += name;
    commandLine += "\"";
    return true;
}
