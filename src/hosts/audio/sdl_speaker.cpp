#include "hosts/audio/sdl_speaker.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "sdl/sdl_library.hpp"
#include "session/program_messages.hpp"
#include "session/real_clock.hpp"

namespace nb::host {

namespace {

constexpr std::uint32_t WANTED_RATE = 48000;
// 5 ms at 48000 Hz: small enough that a note starts about 20 ms after the program's call.
constexpr std::uint16_t WANTED_BUFFER_SAMPLES = 240;
// SDL 2.26's dummy driver (a machine with no sound at all) rounds the buffer up to a power of
// two but makes the one it hands the callback for the size asked for: 240 samples there overran
// it by 16 and the process aborted at the device's close. It is asked for a power of two.
constexpr std::uint16_t DUMMY_BUFFER_SAMPLES = 256;
// Beyond one device buffer, how late the host may hand on a change without it being late.
constexpr std::uint64_t MARGIN_US = 10'000;
// How long finish waits, beyond the sound still to come, for a device that has stalled.
constexpr std::uint64_t FINISH_GRACE_US = 250'000;

void SDLCALL fill_callback(void* speaker, Uint8* stream, int bytes) {
    // The device was opened for signed 16-bit mono in the machine's byte order.
    static_cast<SdlSpeaker*>(speaker)->fill(
        std::span(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2));
}

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open(std::string& error) {
    // From just before the audio subsystem starts until after it has stopped: SDL's ALSA driver
    // has a thread that looks at the devices again and again for as long as it lives.
    LibraryOutputSilenced quiet;
    const SdlLibrary* sdl = sdl_library(error);
    if (sdl == nullptr) return nullptr;
    if (!start_sdl_subsystem(*sdl, SDL_INIT_AUDIO, error)) return nullptr;

    // The callback needs its speaker from the first call on; the device opens paused, so the
    // speaker is tuned to what the device obtained before it starts.
    std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker(0, WANTED_RATE, WANTED_BUFFER_SAMPLES));
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(WANTED_RATE);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = audio_driver_is(*sdl, "dummy") ? DUMMY_BUFFER_SAMPLES : WANTED_BUFFER_SAMPLES;
    wanted.callback = fill_callback;
    wanted.userdata = speaker.get();
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device =
        sdl->OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0 || obtained.freq <= 0) {
        error = sdl->GetError();
        if (device != 0) sdl->CloseAudioDevice(device);
        stop_sdl_subsystem(*sdl, SDL_INIT_AUDIO);
        return nullptr;
    }
    const auto rate = static_cast<std::uint32_t>(obtained.freq);
    const std::uint32_t buffer = obtained.samples > 0 ? obtained.samples : WANTED_BUFFER_SAMPLES;
    speaker->sdl_ = sdl;
    speaker->device_ = device;
    speaker->buffer_samples_ = buffer;
    speaker->wave_ = SquareWave(rate);
    speaker->bell_ = SquareWave(rate);
    speaker->timeline_ =
        DeviceTimeline(rate, buffer + samples_in_us(MARGIN_US, rate), monotonic_us());
    sdl->PauseAudioDevice(device, 0);
    quiet.release();  // silent until the speaker closes
    speaker->silenced_ = true;
    return speaker;
}

SdlSpeaker::SdlSpeaker(std::uint32_t device, std::uint32_t sample_rate,
                       std::uint32_t buffer_samples)
    : device_(device),
      buffer_samples_(buffer_samples),
      wave_(sample_rate),
      timeline_(sample_rate, buffer_samples, 0),
      bell_(sample_rate) {}

SdlSpeaker::~SdlSpeaker() {
    if (device_ == 0) return;  // never opened
    const SdlLibrary* sdl = sdl_;
    sdl->CloseAudioDevice(device_);
    stop_sdl_subsystem(*sdl, SDL_INIT_AUDIO);
    if (silenced_) LibraryOutputSilenced::end_silence();
}

void SdlSpeaker::fill(std::span<std::int16_t> out) {
    timeline_.device_at(wave_.position(), monotonic_us());
    wave_.render(out);
    // The bell's samples for the same positions, a piece at a time, added: the two square waves
    // at SPEAKER_LEVEL sum to well within the samples' range.
    std::array<std::int16_t, 256> bell{};
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t n = std::min(bell.size(), out.size() - done);
        bell_.render(std::span(bell.data(), n));
        for (std::size_t i = 0; i < n; ++i) {
            out[done + i] = static_cast<std::int16_t>(out[done + i] + bell[i]);
        }
        done += n;
    }
}

void SdlSpeaker::bell(std::uint64_t now_us) {
    if (finished_) return;
    const SdlLibrary* sdl = sdl_;
    sdl->LockAudioDevice(device_);
    // On the speaker's timeline, so that it comes after what the program played before it (the
    // hit tune's last note, still on its way to the device). A tone still sounding goes on (the
    // start moves up to its end) until BELL_US from then.
    const bool quiet = !wave_.pending() && wave_.queued_hz() == 0;
    const std::uint64_t from = timeline_.place(now_us, wave_.position(), quiet);
    bell_.add(from, BELL_HZ);
    bell_.add(from + samples_in_us(BELL_US, bell_.sample_rate()), 0);
    sdl->UnlockAudioDevice(device_);
}

void SdlSpeaker::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t) {
    if (finished_ || changes.empty()) return;
    const SdlLibrary* sdl = sdl_;
    sdl->LockAudioDevice(device_);
    for (const pc::SpeakerChange& change : changes) {
        const bool quiet = !wave_.pending() && wave_.queued_hz() == 0;
        wave_.add(timeline_.place(change.time_us, wave_.position(), quiet), change.hz);
    }
    sdl->UnlockAudioDevice(device_);
}

void SdlSpeaker::finish(std::uint64_t now_us) {
    if (finished_) return;
    finished_ = true;
    const SdlLibrary* sdl = sdl_;
    sdl->LockAudioDevice(device_);
    if (wave_.queued_hz() != 0) wave_.add(timeline_.place(now_us, wave_.position(), false), 0);
    const std::uint64_t end = std::max(wave_.last_position(), bell_.last_position());
    const std::uint64_t to_come = end - std::min(end, wave_.position());
    sdl->UnlockAudioDevice(device_);

    const std::uint64_t give_up =
        monotonic_us() + FINISH_GRACE_US + to_come * 1'000'000 / wave_.sample_rate();
    for (;;) {
        sdl->LockAudioDevice(device_);
        const bool played = wave_.position() >= end;
        sdl->UnlockAudioDevice(device_);
        if (played || monotonic_us() >= give_up) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace nb::host
