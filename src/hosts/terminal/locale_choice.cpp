/*
 * Takes the process locale from the environment and judges it by its codeset, trying fixed UTF-8
 * names only when asked to.
 */
#include "hosts/terminal/locale_choice.hpp"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstring>

namespace nb::host {

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool choose_terminal_locale(bool force_utf8) {
    std::setlocale(LC_ALL, "");
    if (locale_is_utf8() || !force_utf8) return locale_is_utf8();
    constexpr std::array<const char*, 3> NAMES = {"C.UTF-8", "C.utf8", "en_US.UTF-8"};
    for (const char* name : NAMES) {
        // Null means the system lacks that locale. Only LC_CTYPE changes, so the other categories
        // stay as the environment set them.
        if (std::setlocale(LC_CTYPE, name) != nullptr && locale_is_utf8()) return true;
    }
    return false;
}

}  // namespace nb::host
