// The running program's own executable.
//
// Paths handed out here use the platform's separator '/'.
#pragma once

#include <filesystem>

#include "platform/base/win_types.h"

// Full path of the running executable, truncated to size - 1 units and
// always terminated. Returns the length copied, 0 on failure. The module
// argument is ignored: every program here is one module.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace plat {

std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableFolder();

}  // namespace plat
