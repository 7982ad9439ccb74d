// The device folder and the folder that stands for "\\my documents".
//
// The device folder holds the device's persistent files (the registry, the
// data-protection key). It is the setting PLAT_DEVICE_DIR, or else
// $XDG_DATA_HOME/kalvon-device (~/.local/share/kalvon-device). The folder
// that stands for "\\my documents" is PLAT_DOCUMENTS_DIR, or else the user's
// documents folder (XDG_DOCUMENTS_DIR, ~/Documents). Both are created on
// first use.
#pragma once

#include <filesystem>

namespace plat {

std::filesystem::path DeviceFolder();
std::filesystem::path DocumentsFolder();

}  // namespace plat
