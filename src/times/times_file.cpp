#include "times/times_file.hpp"

#include <cerrno>
#include <cstring>

#include "session/stop_signals.hpp"
#include "text/utf8.hpp"
#include "times/file_calls.hpp"

namespace nb::times {

using host::cannot_write;
using host::FileSizeSignalIgnored;

std::unique_ptr<TimesFile> TimesFile::open(const std::string& path, std::string& error) {
    const int fd = file_calls::open_for_appending(path);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    std::unique_ptr<TimesFile> file(new TimesFile(fd, path));
    const std::int64_t size = file_calls::size_of(fd);
    if (size < 0) {
        file->error_ = cannot_write(path, errno);
    } else if (size == 0) {
        file->append(times_csv_header());
    }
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
