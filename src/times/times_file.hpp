// The file --times=FILE names: opened for appending once, at the start; each row's line written
// whole at the hit, straight to the file, so a run that is killed loses none of them.
#pragma once

#include <memory>
#include <string>

#include "times/times_csv.hpp"

namespace nb::times {

class TimesFile {
  public:
    // Opens (or creates) the file for appending and, when it is empty, writes the header line
    // (once, whatever starts on it together); nullptr with the reason in `error` when that
    // fails, or when the name is no place for the times (a FIFO, a directory, a device; see
    // session/output_files.hpp). Never waits for a reader, as a FIFO would have it.
    static std::unique_ptr<TimesFile> open(const std::string& path, std::string& error);
    ~TimesFile();
    TimesFile(const TimesFile&) = delete;
    TimesFile& operator=(const TimesFile&) = delete;

    // Appends the row's line. After a failure nothing more is written.
    void write(const TimesRow& row);
    // Empty, or what went wrong writing the file.
    const std::string& error() const { return error_; }

  private:
    TimesFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void append(const std::string& text);

    int fd_;
    std::string path_;
    std::string error_;
};

}  // namespace nb::times
