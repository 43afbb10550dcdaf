// Which characters the terminal gets, from the locale, as tmux decides it: UTF-8 when the
// locale's character set is UTF-8; otherwise ASCII and the terminal's line-drawing set, unless
// UTF-8 is asked for (`--utf8`: a UTF-8 terminal reached with LANG=C, as over ssh).
#pragma once

namespace nb::host {

// Takes the locale from the environment (LC_ALL, LC_CTYPE, LANG). With `force_utf8` and a
// locale that is not UTF-8, switches the character type to a UTF-8 locale (C.UTF-8, else the
// first of a few common ones the system has). Returns whether output is UTF-8 now.
bool choose_terminal_locale(bool force_utf8);

// Whether the current locale's character set is UTF-8.
bool locale_is_utf8();

}  // namespace nb::host
