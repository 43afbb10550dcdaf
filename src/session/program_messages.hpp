// The program's own messages, and the libraries that write to standard error on their own.
//
// The libraries below the sound device (the ALSA library among them) write their complaints
// straight to descriptor 2, and not only while a device opens. While such a library runs,
// descriptor 2 goes to /dev/null; the program's messages go to a copy of the standard error it
// was started with, so they are never lost, and a std::terminate report gets the real standard
// error back before it is written. In a sanitizer build the sanitizers' reports go to that copy
// too.
#pragma once

#include <string>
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

// As LibraryOutputSilenced, but what the libraries write meanwhile is kept (in memory, in a file
// of its own) for the program's own line about a failure: a display's refusal, say. When
// another silence is already under way, descriptor 2 stays /dev/null and nothing is kept.
class LibraryOutputKept {
  public:
    LibraryOutputKept();
    ~LibraryOutputKept() { end(); }
    LibraryOutputKept(const LibraryOutputKept&) = delete;
    LibraryOutputKept& operator=(const LibraryOutputKept&) = delete;
    // Ends the silence (the first call) and gives what was written meanwhile, up to MOST_KEPT
    // bytes of it.
    std::string end();
    static constexpr std::size_t MOST_KEPT = 4096;

  private:
    bool active_ = true;
    int file_ = -1;
    bool kept_ = false;  // descriptor 2 went to file_
};

}  // namespace nb::host
