#include "times/times_file.hpp"

#include <cerrno>
#include <cstring>

#include "session/output_files.hpp"
#include "session/stop_signals.hpp"
#include "text/utf8.hpp"
#include "times/file_calls.hpp"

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
    const int fd = file_calls::open_for_appending(path);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    std::unique_ptr<TimesFile> file(new TimesFile(fd, path));
    if (const std::string kind = host::unfit_output_kind_of(fd); !kind.empty()) return unfit(kind);
    if (!file_calls::wait_as_usual(fd)) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    // The header goes into an empty file once, however many games start on it together: the
    // look at its size and the header's write are one step under the file's lock. (Where the
    // file system has no locks, the header is written as if none other were starting.)
    const bool locked = file_calls::lock(fd);
    const std::int64_t size = file_calls::size_of(fd);
    if (size < 0) {
        file->error_ = cannot_write(path, errno);
    } else if (size == 0) {
        file->append(times_csv_header());
    }
    if (locked) file_calls::unlock(fd);
    if (!file->error_.empty()) {
        error = file->error_;
        return nullptr;
    }
    return file;
}

TimesFile::~TimesFile() {
    file_calls::close(fd_);
}

void TimesFile::write(const TimesRow& row) {
    append(times_csv_line(row));
}

void TimesFile::append(const std::string& text) {
    if (!error_.empty()) return;
    const FileSizeSignalIgnored no_signal;
    std::size_t done = 0;
    while (done < text.size()) {
        const std::int64_t n = file_calls::write_some(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = cannot_write(path_, n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace nb::times
