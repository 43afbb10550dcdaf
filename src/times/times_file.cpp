/*
 * Appends rows to a file that may already hold earlier ones, with the header going through the
 * same append path as the rows. The first failure is stored in error_ and blocks later writes;
 * open turns a failure during setup into nullptr.
 */
#include "times/times_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "session/stop_signals.hpp"
#include "text/utf8.hpp"

namespace nb::times {

using host::cannot_write;
using host::FileSizeSignalIgnored;

std::unique_ptr<TimesFile> TimesFile::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    // From here the object owns the descriptor, so the early return below closes it.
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
        // A write may take only part of the text; the loop resumes at done.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so EIO stands in as the reason.
            error_ = cannot_write(path_, n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace nb::times
