// The identification rows: the two banner rows and the contact row.
#pragma once

#include "devices/text.hpp"

namespace nb {

inline const Text PROGRAM_NAME = "NUMBLITZ";
inline const Text PROGRAM_VERSION = "1.0";
inline const Text PROGRAM_DATE = "Tue 14-Apr-98";

void write_banner(const Text& name, const Text& version, const Text& date);
Text contact_line();

// The three identification rows as every use writes them: the banner, then the contact line
// and a line end.
void write_identification();

}  // namespace nb
