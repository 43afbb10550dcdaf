#include "times/times_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "session/output_files.hpp"
#include "session/stop_signals.hpp"
#include "text/utf8.hpp"

namespace nb::times {

using host::cannot_write;
using host::FileSizeSignalIgnored;
using host::printable;

std::unique_ptr<TimesFile> TimesFile::open(const std::string& path, std::string& error) {
    const auto unfit = [&](const std::string& kind) {
        error = "cannot write " + printable(path) + ": " + kind + ", not a regular file";
        return nullptr;
    };
    if (const std::string kind = host::unfit_output_kind(path); !kind.empty()) return unfit(kind);
    // Not blocking: what the name stands for may have changed since it was looked at (a FIFO
    // would wait here for a reader). What was opened is looked at again.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    std::unique_ptr<TimesFile> file(new TimesFile(fd, path));
    if (const std::string kind = host::unfit_output_kind_of(fd); !kind.empty()) return unfit(kind);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    // The header goes into an empty file once, however many games start on it together: the
    // look at its size and the header's write are one step under the file's lock. (Where the
    // file system has no locks, the header is written as if none other were starting.)
    const bool locked = ::flock(fd, LOCK_EX) == 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file->error_ = cannot_write(path, errno);
    } else if (st.st_size == 0) {
        file->append(times_csv_header());
    }
    if (locked) ::flock(fd, LOCK_UN);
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
