// The device's default locale identifier.
//
// Taken from the setting PLAT_LOCALE when it is set (a locale identifier
// such as "0x0804", or a POSIX locale name such as "zh_TW"), otherwise from
// the POSIX locale of the environment (LC_ALL, then LC_MESSAGES, then LANG).
// The programs themselves stay in the "C" locale; only the identifier is
// derived from the user's locale.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/win_types.h"

LCID GetSystemDefaultLCID();
LCID GetUserDefaultLCID();

namespace plat {

// The locale identifier of a POSIX locale name ("zh_CN.UTF-8",
// "de_AT@euro", "fr"), 0x0409 when the name is unknown.
LCID LcidFromPosixLocale(std::string_view name);

// For tests: fixes the identifier the device reports; nullopt returns to the
// settings and the environment.
void SetDeviceLocaleOverride(std::optional<LCID> lcid);

}  // namespace plat
