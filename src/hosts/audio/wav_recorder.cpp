#include "hosts/audio/wav_recorder.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "hosts/audio/wav_file.hpp"
#include "session/output_files.hpp"
#include "session/stop_signals.hpp"
#include "text/utf8.hpp"

namespace nb::host {

namespace {

// A RIFF file's sizes are 32-bit: the data stops short of 4 GiB (about 12 hours at 48000 Hz).
constexpr std::uint64_t MAX_DATA_BYTES = 0xFFFF'FFFFULL - 36 - 1;
constexpr std::size_t HEADER_BYTES = 44;

void put_u16(std::uint8_t*& at, std::uint16_t value) {
    *at++ = static_cast<std::uint8_t>(value & 0xFF);
    *at++ = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::uint8_t*& at, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<std::uint8_t>(value >> shift);
}

void put_tag(std::uint8_t*& at, const char (&tag)[5]) {
    std::memcpy(at, tag, 4);
    at += 4;
}

std::array<std::uint8_t, HEADER_BYTES> header_for(std::uint32_t data) {
    std::array<std::uint8_t, HEADER_BYTES> header{};
    std::uint8_t* at = header.data();
    put_tag(at, "RIFF");
    put_u32(at, 36 + data);  // the rest of the file
    put_tag(at, "WAVE");
    put_tag(at, "fmt ");
    put_u32(at, 16);                            // size of the format chunk
    put_u16(at, 1);                             // PCM
    put_u16(at, 1);                             // mono
    put_u32(at, WavRecorder::SAMPLE_RATE);      // samples per second
    put_u32(at, WavRecorder::SAMPLE_RATE * 2);  // bytes per second
    put_u16(at, 2);                             // bytes per sample frame
    put_u16(at, 16);                            // bits per sample
    put_tag(at, "data");
    put_u32(at, data);
    return header;
}

// Writes over the header of the recording open as `fd` the sizes of what has landed in the file
// (whole samples, at most `written` bytes of them): true whatever stopped the writing. Gives 0,
// or the error. Async-signal-safe.
int mend_header(int fd, std::uint64_t written) {
    std::uint64_t size = 0;
    if (const int e = wav_file::size_of(fd, size); e != 0) return e;
    const std::uint64_t landed = size > HEADER_BYTES ? size - HEADER_BYTES : 0;
    const auto data =
        static_cast<std::uint32_t>(std::min({landed, written, MAX_DATA_BYTES}) & ~1ULL);
    const std::array<std::uint8_t, HEADER_BYTES> header = header_for(data);
    return wav_file::write_at_start(fd, header.data(), header.size());
}

// The recording being written, for a handler where the process ends (a crash, a second request
// to end): -1 when none is.
std::atomic<int> recording_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void mend_in_handler() {
    const int fd = recording_fd.load();
    if (fd < 0) return;
    const int saved_errno = errno;
    // Everything that reached the file counts: what the program still held is lost with it.
    mend_header(fd, MAX_DATA_BYTES);
    errno = saved_errno;
}

}  // namespace

std::unique_ptr<WavRecorder> WavRecorder::open(const std::string& path, std::string& error) {
    const auto unfit = [&](const std::string& kind) {
        error = "cannot write " + printable(path) + ": " + kind + ", not a regular file";
        return nullptr;
    };
    if (const std::string kind = unfit_output_kind(path); !kind.empty()) return unfit(kind);
    std::string kind;
    std::FILE* file = wav_file::open_emptied(path, kind, error);
    if (!kind.empty()) return unfit(kind);
    if (file == nullptr) return nullptr;
    const int fd = wav_file::descriptor_of(file);
    std::unique_ptr<WavRecorder> recorder(new WavRecorder(file, path));
    // The header goes out at once: a file that takes nothing is found before the run.
    recorder->write(header_for(0).data(), HEADER_BYTES);
    recorder->flush();
    if (!recorder->error_.empty()) {
        error = recorder->error_;
        return nullptr;
    }
    recording_fd.store(fd);
    host::stop_signals::mend_files_with(mend_in_handler);
    return recorder;
}

WavRecorder::WavRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

WavRecorder::~WavRecorder() {
    if (!finished_) {
        render_to(wave_.last_position());
        write_header();
    }
    close();
}

void WavRecorder::start_at(std::uint64_t time_us) {
    if (started_) return;
    started_ = true;
    start_us_ = time_us;
}

std::uint64_t WavRecorder::position_of(std::uint64_t time_us) const {
    return samples_in_us(time_us - std::min(time_us, start_us_), SAMPLE_RATE);
}

void WavRecorder::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) {
    if (finished_) return;
    start_at(changes.empty() ? now_us : std::min(now_us, changes.front().time_us));
    for (const pc::SpeakerChange& change : changes)
        wave_.add(position_of(change.time_us), change.hz);
    // No later change can come before the last one: everything up to it is settled.
    render_to(wave_.last_position());
}

void WavRecorder::finish(std::uint64_t now_us) {
    if (finished_) return;
    start_at(now_us);
    const std::uint64_t end = std::max(position_of(now_us), wave_.last_position());
    wave_.add(end, 0);
    render_to(end);
    write_header();
    finished_ = true;
    close();
}

void WavRecorder::render_to(std::uint64_t position) {
    std::array<std::int16_t, 4096> block{};
    std::array<std::uint8_t, 2 * block.size()> bytes{};
    while (wave_.position() < position && error_.empty()) {
        const std::uint64_t room = (MAX_DATA_BYTES - data_bytes_) / 2;
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>({position - wave_.position(), block.size(), room}));
        if (count == 0) return;  // full: the rest of the run goes unrecorded
        wave_.render(std::span(block).first(count));
        std::uint8_t* at = bytes.data();
        for (std::size_t i = 0; i < count; ++i) put_u16(at, static_cast<std::uint16_t>(block[i]));
        write(bytes.data(), 2 * count);
        data_bytes_ += 2 * count;
    }
    // The header is kept true as the recording grows, so that a run ended where nothing can
    // be done (SIGKILL, a power cut) leaves at most the last second unaccounted for.
    if (error_.empty() && data_bytes_ >= header_data_bytes_ + HEADER_EVERY_BYTES) write_header();
}

void WavRecorder::write(const void* data, std::size_t bytes) {
    if (file_ == nullptr || !error_.empty()) return;
    const FileSizeSignalIgnored no_signal;
    if (std::fwrite(data, 1, bytes, file_) != bytes) failed(errno);
}

void WavRecorder::flush() {
    if (file_ == nullptr || !error_.empty()) return;
    const FileSizeSignalIgnored no_signal;
    if (std::fflush(file_) != 0) failed(errno);
}

void WavRecorder::failed(int error_number) {
    error_ = cannot_write(path_, error_number);
    // The recording stops here (the disk is full, a file size limit): its header says what
    // landed.
    if (file_ != nullptr) mend_header(wav_file::descriptor_of(file_), data_bytes_);
}

void WavRecorder::write_header() {
    flush();
    if (file_ == nullptr || !error_.empty()) return;
    // Over the file's start, whatever the stream's place: what is buffered stays where it goes.
    if (const int e = mend_header(wav_file::descriptor_of(file_), data_bytes_); e != 0) {
        error_ = cannot_write(path_, e);
        return;
    }
    header_data_bytes_ = data_bytes_;
}

void WavRecorder::close() {
    if (file_ == nullptr) return;
    // No handler writes to the descriptor from here on: it may soon be another file's.
    if (recording_fd.load() == wav_file::descriptor_of(file_)) recording_fd.store(-1);
    const FileSizeSignalIgnored no_signal;
    if (std::fflush(file_) != 0 && error_.empty()) error_ = cannot_write(path_, errno);
    if (std::fclose(file_) != 0 && error_.empty()) error_ = cannot_write(path_, errno);
    file_ = nullptr;
}

}  // namespace nb::host
