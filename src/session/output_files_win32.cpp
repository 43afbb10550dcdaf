// The files the player names, on Windows: by their UTF-16 names. NUL takes everything, as
// /dev/null does; a pipe or a character device (CON, COM1 ...) is no place for an output file.
#include <io.h>
#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <system_error>

#include "session/output_files.hpp"

namespace nb::host {

namespace {

// The name as Windows' calls take it (the session has no text layer below it).
std::wstring utf16(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int wide_size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wide_size);
    return wide;
}

bool names_null_device(const std::string& path) {
    std::wstring name = utf16(path);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name == L"NUL" || name == L"\\\\.\\NUL" || name.ends_with(L"\\NUL");
}

std::filesystem::path file_named(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::string unfit_output_kind(const std::string& path) {
    if (names_null_device(path)) return {};
    const DWORD attributes = GetFileAttributesW(utf16(path).c_str());
    // A name not taken yet becomes a regular file; one that cannot be looked at is reported
    // when it is opened.
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory";
    return {};
}

std::string unfit_output_kind_of(int fd) {
    switch (GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)))) {
        case FILE_TYPE_DISK:
            return {};
        case FILE_TYPE_PIPE:
            return "a pipe";
        case FILE_TYPE_CHAR: {
            // NUL is a character device as CON is: told apart by whether it takes input.
            DWORD mode = 0;
            if (!GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &mode)) return {};
            return "a device";
        }
        default:
            return "a device";
    }
}

bool same_output_file(const std::string& a, const std::string& b) {
    if (names_null_device(a) || names_null_device(b)) return false;
    std::error_code error;
    if (std::filesystem::equivalent(file_named(a), file_named(b), error)) return true;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(file_named(a), error);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(file_named(b), error);
    return !error && pa == pb;
}

}  // namespace nb::host
