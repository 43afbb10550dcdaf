// The program's own messages, and the libraries that write to standard error on their own.
//
// The libraries below the sound device (the ALSA library among them) write their complaints
// straight to descriptor 2, and not only while a device opens. While such a library runs,
// descriptor 2 goes to /dev/null; the program's messages go to a copy of the standard error it
// was started with, so they are never lost, and a std::terminate report gets the real standard
// error back before it is written. In a sanitizer build the sanitizers' reports go to that copy
// too.
#pragma once

#include <string_view>

namespace nb::host {

// One line on the program's standard error: "numblitz: " and the text.
void program_message(std::string_view text);

// Descriptor 2 goes to /dev/null for as long as this lives (or until release() hands the
// silence on to someone who ends it with end_silence()).
class LibraryOutputSilenced {
  public:
    LibraryOutputSilenced();
    ~LibraryOutputSilenced();
    LibraryOutputSilenced(const LibraryOutputSilenced&) = delete;
    LibraryOutputSilenced& operator=(const LibraryOutputSilenced&) = delete;
    // The silence goes on after this object; a later end_silence() ends it.
    void release() { active_ = false; }
    static void end_silence();

  private:
    bool active_;
};

}  // namespace nb::host
