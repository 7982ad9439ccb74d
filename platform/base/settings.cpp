/*
 * Reads settings from the process environment on each call, without caching; SettingEnabled builds
 * on Setting, so an unset or empty variable is false.
 */
#include "platform/base/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace plat {

std::optional<std::string> Setting(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return std::nullopt;
    }
    // Copied because a later change to the environment may invalidate getenv's pointer.
    return std::string(v);
}

bool SettingEnabled(const char* name) {
    auto v = Setting(name);
    if (!v) {
        return false;
    }
    std::string s = *v;
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Case is already folded; other words count as false.
    return s == "1" || s == "true" || s == "yes" || s == "on";
}

}  // namespace plat
