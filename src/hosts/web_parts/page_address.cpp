/*
 * Turns the query's args value into the program's arguments: field() finds the raw value, which is
 * split at '+', percent-decoded and split again at blanks. Decoding comes after the first split,
 * so an escaped plus survives as a character. For example, "?args=/x+a%20b" gives the pieces "/x"
 * and "a%20b", then the arguments "/x", "a" and "b".
 */
#include "hosts/web_parts/page_address.hpp"

#include <optional>
#include <string>

#include "text/cp437.hpp"

namespace nb::web {

namespace {

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

std::string percent_decoded(std::string_view piece) {
    std::string bytes;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] == '%' && i + 2 < piece.size()) {
            const auto high = hex_digit(piece[i + 1]);
            const auto low = hex_digit(piece[i + 2]);
            if (high && low) {
                // "%2F" gives 2 * 16 + 15 = 47, which is '/'. A character beyond ASCII arrives as
                // several such bytes and is put together only by the conversion to code page 437.
                bytes.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(piece[i]);
    }
    return bytes;
}

// The raw value of the first name=... among the &-separated fields of the query.
std::optional<std::string_view> field(std::string_view query, std::string_view name) {
    if (query.starts_with('?')) query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view f = query.substr(0, end);
        // The '=' must follow directly, so "argsx=1" and a bare "args" do not match; "args=" does,
        // with an empty value.
        if (f.size() > name.size() && f.starts_with(name) && f[name.size()] == '=') {
            return f.substr(name.size() + 1);
        }
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

std::vector<Text> arguments_from_query(std::string_view search) {
    std::vector<Text> arguments;
    const std::optional<std::string_view> value = field(search, "args");
    if (!value) return arguments;
    // '+' stands for a blank in a query; an escaped blank (%20) separates arguments too, an
    // escaped plus (%2B) is a plus.
    const auto split = [](std::string_view text, char at, auto&& each) {
        while (!text.empty()) {
            const std::size_t end = text.find(at);
            if (end != 0) each(text.substr(0, end));
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    };
    split(*value, '+', [&](std::string_view piece) {
        const std::string decoded = percent_decoded(piece);
        split(decoded, ' ', [&](std::string_view argument) {
            arguments.push_back(host::utf8_to_cp437(argument));
        });
    });
    return arguments;
}

}  // namespace nb::web
