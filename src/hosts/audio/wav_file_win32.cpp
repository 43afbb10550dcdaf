// A recording's file on Windows, by its UTF-16 name, through the C run-time library's
// descriptors (binary, not inherited by children).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "hosts/audio/wav_file.hpp"
#include "session/output_files.hpp"
#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace nb::host::wav_file {

std::FILE* open_emptied(const std::string& path, std::string& kind, std::string& error) {
    // Opened without emptying first: a pipe or a device is found before anything is written.
    const int fd = ::_wopen(utf8_to_utf16(path).c_str(),
                            _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    kind = unfit_output_kind_of(fd);
    if (!kind.empty()) {
        ::_close(fd);
        return nullptr;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        if (const errno_t failed = ::_chsize_s(fd, 0); failed != 0) {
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

int descriptor_of(std::FILE* file) {
    return ::_fileno(file);
}

int size_of(int fd, std::uint64_t& size) {
    LARGE_INTEGER bytes{};
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &bytes)) return EIO;
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return 0;
}

int write_at_start(int fd, const void* data, std::size_t size) {
    // At offset 0; a write at an offset moves the file's place, which is put back after it.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    LARGE_INTEGER place{};
    if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &place, FILE_CURRENT)) return EIO;
    OVERLAPPED at{};
    DWORD written = 0;
    const bool wrote = WriteFile(handle, data, static_cast<DWORD>(size), &written, &at);
    if (!SetFilePointerEx(handle, place, nullptr, FILE_BEGIN)) return EIO;
    return wrote && written == size ? 0 : EIO;
}

}  // namespace nb::host::wav_file
