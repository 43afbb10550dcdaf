#include "times/times_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/utf8.hpp"

namespace nb::times {

namespace {

// A file size limit (ulimit -f) makes the write fail with EFBIG, which is reported, instead of
// ending the process with SIGXFSZ.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        restore_ = ::sigaction(SIGXFSZ, &ignore, &saved_) == 0;
    }
    ~FileSizeSignalIgnored() {
        if (restore_) ::sigaction(SIGXFSZ, &saved_, nullptr);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction saved_ {};
    bool restore_ = false;
};

std::string cannot_write(const std::string& path, int error_number) {
    return "cannot write " + host::printable(path) + ": " + std::strerror(error_number);
}

}  // namespace

std::unique_ptr<TimesFile> TimesFile::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    std::unique_ptr<TimesFile> file(new TimesFile(fd, path));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file->error_ = cannot_write(path, errno);
    } else if (st.st_size == 0) {
        file->append(times_csv_header());
    }
    if (!file->error_.empty()) {
        error = file->error_;
        return nullptr;
    }
    return file;
}

TimesFile::~TimesFile() {
    ::close(fd_);
}

void TimesFile::write(const TimesRow& row) {
    append(times_csv_line(row));
}

void TimesFile::append(const std::string& text) {
    if (!error_.empty()) return;
    const FileSizeSignalIgnored no_signal;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = cannot_write(path_, n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace nb::times
