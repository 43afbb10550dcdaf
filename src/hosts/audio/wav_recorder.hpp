// A recording of the speaker: mono, 16-bit, 48000 Hz, rendered from the speaker's timeline, so
// the same run gives the same file on any machine, with or without a sound device. Its header
// is true to what the file holds whenever the writing stops: written again at the end, at a
// write that fails, each second as the recording grows, and in the handler of a signal after
// which the process cannot go on (stop_signals::mend_files_with).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "hosts/audio/square_wave.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

class WavRecorder final : public SpeakerOutput {
  public:
    static constexpr std::uint32_t SAMPLE_RATE = 48000;

    // Creates the file (replacing one that exists); nullptr with the reason in `error` when it
    // cannot be written, or is no place for a recording (see session/output_files.hpp). Never waits
    // for a reader, as a FIFO would have it.
    static std::unique_ptr<WavRecorder> open(const std::string& path, std::string& error);

    ~WavRecorder() override;
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    // The recording starts at the first call (or at its first change, if that is earlier) and
    // is written as it goes; finish completes the file.
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    void finish(std::uint64_t now_us) override;

    // Empty, or what went wrong writing the file (the recording stops there).
    const std::string& error() const { return error_; }

  private:
    WavRecorder(std::FILE* file, std::string path);
    void start_at(std::uint64_t time_us);
    std::uint64_t position_of(std::uint64_t time_us) const;
    void render_to(std::uint64_t position);
    void write(const void* data, std::size_t bytes);
    void flush();
    void failed(int error_number);
    // Writes the sizes of the data written so far (all of it flushed) into the header.
    void write_header();
    void close();

    std::FILE* file_;
    std::string path_;
    std::string error_;
    SquareWave wave_{SAMPLE_RATE};
    bool started_ = false;
    bool finished_ = false;
    std::uint64_t start_us_ = 0;
    std::uint64_t data_bytes_ = 0;
    // What the header last said; it is written again each second of the recording.
    std::uint64_t header_data_bytes_ = 0;
    static constexpr std::uint64_t HEADER_EVERY_BYTES = 2 * SAMPLE_RATE;
};

}  // namespace nb::host
