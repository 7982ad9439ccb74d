/*
 * Works out the device's locale identifier. GetSystemDefaultLCID asks the override first, then
 * PLAT_LOCALE as a number or a name, then the POSIX variables, and ends at 0x0409. Names go
 * through a one-entry cache for each thread to a table search, and the override is an atomic
 * shared by all threads.
 */
#include "platform/base/device_locale.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/base/settings.h"

namespace plat {
namespace {

// Names are compared exactly after the input's case is normalized, so an entry needs a lower-case
// language and an upper-case territory to be found.
struct LocaleEntry {
    const char* name;  // language, or language_TERRITORY
    LCID lcid;
};

// Territory-specific names first; a bare language stands for its main
// territory.
constexpr LocaleEntry kLocales[] = {
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"zh", 0x0804},    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en", 0x0409},
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de", 0x0407},
    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
    {"fr", 0x040C},    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es", 0x0C0A},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"it", 0x0410},    {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"pt", 0x0816},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nl", 0x0413},    {"ja_JP", 0x0411},
    {"ja", 0x0411},    {"ko_KR", 0x0412}, {"ko", 0x0412},    {"ru_RU", 0x0419}, {"ru", 0x0419},
    {"pl_PL", 0x0415}, {"pl", 0x0415},    {"cs_CZ", 0x0405}, {"cs", 0x0405},    {"da_DK", 0x0406},
    {"da", 0x0406},    {"fi_FI", 0x040B}, {"fi", 0x040B},    {"sv_SE", 0x041D}, {"sv", 0x041D},
    {"nb_NO", 0x0414}, {"nb", 0x0414},    {"no", 0x0414},    {"el_GR", 0x0408}, {"el", 0x0408},
    {"hu_HU", 0x040E}, {"hu", 0x040E},    {"tr_TR", 0x041F}, {"tr", 0x041F},    {"he_IL", 0x040D},
    {"he", 0x040D},    {"ar_SA", 0x0401}, {"ar", 0x0401},    {"th_TH", 0x041E}, {"th", 0x041E},
    {"vi_VN", 0x042A}, {"vi", 0x042A},    {"uk_UA", 0x0422}, {"uk", 0x0422},
};

constexpr LCID kUnknown = 0x0409;

// -1: no override.
std::atomic<std::int64_t> g_override{-1};

std::optional<LCID> ParseNumber(const std::string& s) {
    // strtoul would also accept leading blanks and a sign, so the first character must be a digit.
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) {
        return std::nullopt;
    }
    char* end = nullptr;
    // Base 0 reads "0x0804" as hexadecimal and "2052" as the same value in decimal. A leading zero
    // alone means octal, so "0804" stops at the 8 and is rejected as a number.
    unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (end == nullptr || *end != '\0' || v > 0xFFFFFFFFul) {
        return std::nullopt;
    }
    return static_cast<LCID>(v);
}

}  // namespace

LCID LcidFromPosixLocale(std::string_view name) {
    // Cut the code set and the modifier: "zh_TW.Big5@x" -> "zh_TW".
    auto cut = name.find_first_of(".@");
    // Without a "." or "@", cut is npos and the whole name is kept. "zh-tw.Big5" becomes "zh_TW"
    // in the steps below and gives 0x0404.
    std::string base(name.substr(0, cut));
    std::replace(base.begin(), base.end(), '-', '_');
    auto sep = base.find('_');
    std::string lang = base.substr(0, sep);
    std::transform(lang.begin(), lang.end(), lang.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string territory = sep == std::string::npos ? "" : base.substr(sep + 1);
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string full = territory.empty() ? lang : lang + "_" + territory;
    for (const auto& e : kLocales) {
        if (full == e.name) {
            return e.lcid;
        }
    }
    // A territory that is not in the table falls back to its language: "de_LI" finds "de", 0x0407.
    // "C" and "POSIX" match nothing and give 0x0409.
    for (const auto& e : kLocales) {
        if (lang == e.name) {
            return e.lcid;
        }
    }
    return kUnknown;
}

void SetDeviceLocaleOverride(std::optional<LCID> lcid) {
    // The 64-bit store holds every 32-bit identifier as a non-negative number, so -1 stays free to
    // mean no override.
    g_override.store(lcid ? static_cast<std::int64_t>(*lcid) : -1);
}

}  // namespace plat

namespace {

// Every conversion of an 8-bit text asks for the locale: the name found
// last is looked up in the table once, not each time.
LCID CachedLcidFromPosixLocale(const std::string& name) {
    // Being thread_local, the cache needs no lock, and it cannot go stale because the result
    // depends on the name alone.
    thread_local std::string lastName;
    thread_local LCID lastLcid = plat::kUnknown;
    thread_local bool known = false;
    if (!known || name != lastName) {
        lastName = name;
        lastLcid = plat::LcidFromPosixLocale(name);
        known = true;
    }
    return lastLcid;
}

}  // namespace

LCID GetSystemDefaultLCID() {
    std::int64_t forced = plat::g_override.load();
    if (forced >= 0) {
        return static_cast<LCID>(forced);
    }
    if (auto v = plat::Setting("PLAT_LOCALE")) {
        if (auto n = plat::ParseNumber(*v)) {
            return *n;
        }
        return CachedLcidFromPosixLocale(*v);
    }
    // The first variable that is set decides, even if its name is unknown: LC_ALL=C gives 0x0409
    // although LANG names de_DE.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto v = plat::Setting(var)) {
            return CachedLcidFromPosixLocale(*v);
        }
    }
    return plat::kUnknown;
}

LCID GetUserDefaultLCID() {
    return GetSystemDefaultLCID();
}
