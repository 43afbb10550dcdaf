// While this lives the process and the children it starts leave no core files behind: for the
// tests that crash a program on purpose. The limit found is put back at the end, however the
// test ends.
#pragma once

#include <sys/resource.h>

namespace nb::test {

class NoCoreFiles {
  public:
    NoCoreFiles() {
        getrlimit(RLIMIT_CORE, &found_);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &found_); }
    NoCoreFiles(const NoCoreFiles&) = delete;
    NoCoreFiles& operator=(const NoCoreFiles&) = delete;

  private:
    rlimit found_{};
};

}  // namespace nb::test
