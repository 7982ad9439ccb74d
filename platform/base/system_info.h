// The program's own executable, local time and the device folder.
//
// Paths handed out here use the platform's separator '/'.
//
// The device folder holds the device's persistent files (the registry, the
// data-protection key). It is the setting PLAT_DEVICE_DIR, or else
// $XDG_DATA_HOME/kalvon-device (~/.local/share/kalvon-device). The folder
// that stands for "\my documents" is PLAT_DOCUMENTS_DIR, or else the user's
// documents folder (XDG_DOCUMENTS_DIR, ~/Documents). Both are created on
// first use.
#pragma once

#include <filesystem>

#include "platform/base/win_types.h"

// Full path of the running executable, truncated to size - 1 units and
// always terminated. Returns the length copied, 0 on failure. The module
// argument is ignored: every program here is one module.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

void GetLocalTime(SYSTEMTIME* time);

namespace plat {

std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableFolder();

std::filesystem::path DeviceFolder();
std::filesystem::path DocumentsFolder();

// The 8-bit (ANSI) form of a path, as the programs see it.
std::string PathToAnsi(const std::filesystem::path& p);
// A path from its 8-bit form.
std::filesystem::path AnsiToPath(std::string_view ansi);

}  // namespace plat
