#include "session/output_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace nb::host {

namespace {

bool is_dev_null(const struct stat& st) {
    struct stat null {};
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           st.st_rdev == null.st_rdev;
}

std::string unfit_kind(const struct stat& st) {
    if (S_ISREG(st.st_mode) || is_dev_null(st)) return {};
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

// The name with every link and "." or ".." of the part that is there resolved; the rest as
// written, made plain.
std::string resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(path, error).lexically_normal();
    const std::filesystem::path p = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.string() : p.string();
}

}  // namespace

std::string unfit_output_kind(const std::string& path) {
    struct stat st {};
    // A name not taken yet becomes a regular file; one that cannot be looked at is reported
    // when it is opened.
    if (::stat(path.c_str(), &st) != 0) return {};
    return unfit_kind(st);
}

std::string unfit_output_kind_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return unfit_kind(st);
}

bool same_output_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    const bool a_there = ::stat(a.c_str(), &sa) == 0;
    const bool b_there = ::stat(b.c_str(), &sb) == 0;
    if (a_there && b_there) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && !is_dev_null(sa);
    }
    if (a_there != b_there) return false;
    return resolved(a) == resolved(b);
}

}  // namespace nb::host
