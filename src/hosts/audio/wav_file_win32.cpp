// A recording's file on Windows, by its UTF-16 name. A pipe or a device (CON, COM1 ...) takes
// no header written again over its start; NUL takes everything, as /dev/null does.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cwctype>

#include "hosts/audio/wav_file.hpp"
#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace nb::host::wav_file {

namespace {

bool names_null_device(const std::wstring& path) {
    std::wstring name = path;
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name == L"NUL" || name == L"\\\\.\\NUL";
}

std::string kind_of_opened(HANDLE handle, const std::wstring& path) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            return {};
        case FILE_TYPE_PIPE:
            return "a pipe";
        case FILE_TYPE_CHAR:
            if (names_null_device(path)) return {};
            return "a device";
        default:
            return "a device";
    }
}

}  // namespace

std::string unfit_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(utf8_to_utf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory";
    return {};
}

std::FILE* open_emptied(const std::string& path, std::string& kind, std::string& error) {
    const std::wstring wide = utf8_to_utf16(path);
    // Opened without emptying first: a pipe or a device is found before anything is written.
    const int fd = ::_wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    kind = kind_of_opened(handle, wide);
    if (!kind.empty()) {
        ::_close(fd);
        return nullptr;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        const errno_t failed = ::_chsize_s(fd, 0);
        if (failed != 0) {
            error = cannot_write(path, failed);
            ::_close(fd);
            return nullptr;
        }
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) {
        error = cannot_write(path, errno);
        ::_close(fd);
    }
    return file;
}

}  // namespace nb::host::wav_file
