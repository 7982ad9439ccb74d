// Settings of the platform layer.
//
// Every setting is an environment variable read when first asked for; the
// README lists them. Tests set them (or call the override functions of the
// services that offer one) before the service is first used.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The value of a setting, or nothing when it is unset or empty.
std::optional<std::string> Setting(const char* name);

// A setting read as a boolean: "1", "true", "yes" and "on" are true.
bool SettingEnabled(const char* name);

}  // namespace plat
