// While this lives the process may write files only up to `bytes` long (as under ulimit -f): for
// the tests of a write that fails part way. The limit found is put back at the end, however the
// test ends.
#pragma once

#include <sys/resource.h>

namespace nb::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &found_) != 0) return;
        rlimit limited = found_;
        limited.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (set_) setrlimit(RLIMIT_FSIZE, &found_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The limit is in force.
    bool set() const { return set_; }

  private:
    rlimit found_{};
    bool set_ = false;
};

}  // namespace nb::test
