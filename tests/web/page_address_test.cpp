// The page's address as the program's command line.
#include <gtest/gtest.h>

#include <ostream>

#include <string_view>
#include <vector>

#include "hosts/web_parts/page_address.hpp"

namespace {

// One row of the table: a query and the arguments it must give. The views point at string
// literals, so they outlive the tests that read them.
struct AddressCase {
    // Doubles as the generated test's name, so it must be unique in the table and hold only ASCII
    // letters, digits and underscores.
    const char* name;
    std::string_view search;  // location.search
    // Empty stands for no arguments, whether the query, the args field or just its value is
    // missing.
    std::vector<nb::Text> arguments;
};
// A failing case is named in the report.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const AddressCase ADDRESS_CASES[] = {
    {"no_query",              "",                          {}},
    {"no_args_field",         "?x=1",                      {}},
    {"help",                  "?args=%2F%3F",              {"/?"}},
    {"help_unescaped",        "?args=/?",                  {"/?"}},
    {"without_question_mark", "args=/h",                   {"/h"}},
    {"plus_separates",        "?args=/x+/h",               {"/x", "/h"}},
    {"escaped_blank_separates", "?args=/x%20/h",           {"/x", "/h"}},
    {"escaped_plus_is_a_plus", "?args=a%2Bb",              {"a+b"}},
    {"empty_pieces_dropped",  "?args=++/x+%20+",           {"/x"}},
    {"first_args_field",      "?a=1&args=/x&args=/h",      {"/x"}},
    {"field_name_exact",      "?xargs=/x&args=/h",         {"/h"}},
    {"ends_at_ampersand",     "?args=/x&b=2",              {"/x"}},
    {"empty_value",           "?args=",                    {}},
    {"utf8_to_cp437",         "?args=%C3%A9",              {"\x82"}},  // é
    {"cp437_lacks_it",        "?args=%E2%82%AC",           {"\xFE"}},  // €: the stand-in
    {"no_utf8_stand_in",      "?args=%FF",                 {"\xFE"}},
    {"bad_escape_kept",       "?args=%zz%4",               {"%zz%4"}},
    {"lower_case_hex",        "?args=%2f%3f",              {"/?"}},
    // Markup in the address is only text for the program.
    {"markup_is_text",        "?args=%3Cb%3E",             {"<b>"}},
};
// clang-format on

class PageAddress : public testing::TestWithParam<AddressCase> {};

// Runs once per row. The vectors are compared whole, so number, order and bytes all count. A plain
// + and an escaped blank both separate, but an escaped plus does not: "/x+/h" gives two arguments,
// "a%2Bb" the single "a+b". Decoding everything first and splitting afterwards would therefore
// fail.
TEST_P(PageAddress, ArgumentsFromQuery) {
    EXPECT_EQ(nb::web::arguments_from_query(GetParam().search), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Queries, PageAddress, testing::ValuesIn(ADDRESS_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
