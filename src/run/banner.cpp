/*
 * Writes the program's identification rows to the console, joining fixed maker texts with the
 * name, version and date that the caller supplies. The contact row is handed out as text without a
 * line end, so its caller writes that itself.
 */
#include "run/banner.hpp"

#include <string_view>

#include "devices/console.hpp"

namespace nb {

namespace {

constexpr std::string_view VERSION_PREFIX = ", (Ver. ";
constexpr std::string_view VERSION_SUFFIX = ") ";
constexpr std::string_view TITLE_SEPARATOR = ". ";

// The maker texts; their lengths are fixed so that every row fits 80 columns.
constexpr std::string_view OWNERSHIP_NOTICE = ", a quick reaction game";
constexpr std::string_view AUTHOR_NAME = "Team Blitz";
constexpr std::string_view AFFILIATION_LINE =
    "Team Blitz, makers of a small reaction-time game for Linux terminal screens";
constexpr std::string_view CONTACT_LINE =
    "Contact: please report bugs and ideas on the NUMBLITZ project's issue tracker";
// A text of another length stops the build here. With the program's own name, version and date the
// first row takes 8 + 23 + 2 + 10 + 8 + 3 + 2 + 13 = 69 columns.
static_assert(OWNERSHIP_NOTICE.size() == 23 && AUTHOR_NAME.size() == 10);
static_assert(AFFILIATION_LINE.size() == 75 && CONTACT_LINE.size() == 77);

}  // namespace

void write_banner(const Text& name, const Text& version, const Text& date) {
    write_text(name);
    write_text(Text(OWNERSHIP_NOTICE));
    write_text(Text(TITLE_SEPARATOR));
    write_text(Text(AUTHOR_NAME));
    write_text(Text(VERSION_PREFIX) + version + Text(VERSION_SUFFIX));
    write_text(date);
    write_line_end();
    write_text(Text(AFFILIATION_LINE));
    write_line_end();
}

Text contact_line() {
    return Text(CONTACT_LINE);
}

void write_identification() {
    write_banner(PROGRAM_NAME, PROGRAM_VERSION, PROGRAM_DATE);
    write_text(contact_line());
    write_line_end();
}

}  // namespace nb
