/*
 * Plays the speaker's square wave through waveOut. open prepares a ring of buffers and starts a
 * thread in feed, which renders the wave into each buffer the device has given back. changes and
 * finish put frequency changes on the same wave, under the lock that feed takes to render. feed
 * publishes how much has been played, which finish waits on; the destructor ends the thread before
 * the device goes.
 */
#include "hosts/audio/wave_out_speaker.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "session/real_clock.hpp"

namespace nb::host {

namespace {

// Beyond the buffers queued on the device (the feeder fills every free one at once, so the
// samples it renders lie that far ahead), how late the host may hand on a change without it
// being late.
constexpr std::uint64_t MARGIN_US = 10'000;
// How long finish waits, beyond the sound still to come, for a device that has stalled.
constexpr std::uint64_t FINISH_GRACE_US = 250'000;

// Characters beyond ASCII become '?', and a code waveOut has no text for is given as its number.
std::string wave_out_error(MMRESULT result) {
    std::array<wchar_t, MAXERRORLENGTH> text{};
    if (waveOutGetErrorTextW(result, text.data(), static_cast<UINT>(text.size())) !=
        MMSYSERR_NOERROR) {
        return "waveOut error " + std::to_string(result);
    }
    std::string out;
    for (const wchar_t c : std::wstring_view(text.data())) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

// The headers point into samples, so a Device has to stay where it was made while the handle is
// open.
struct WaveOutSpeaker::Device {
    HWAVEOUT handle = nullptr;
    HANDLE done = nullptr;  // set by the device as each buffer is played
    std::array<WAVEHDR, BUFFERS> headers{};
    std::array<std::array<std::int16_t, BUFFER_SAMPLES>, BUFFERS> samples{};

    ~Device() {
        if (handle != nullptr) {
            // The reset takes back buffers still queued; without it they could be neither
            // unprepared nor the device closed.
            waveOutReset(handle);
            for (WAVEHDR& h : headers) {
                if ((h.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(handle, &h, sizeof h);
            }
            waveOutClose(handle);
        }
        if (done != nullptr) CloseHandle(done);
    }
};

std::unique_ptr<WaveOutSpeaker> WaveOutSpeaker::open(std::string& error) {
    auto device = std::make_unique<Device>();
    device->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (device->done == nullptr) {
        error = "cannot make an event for the sound device";
        return nullptr;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = SAMPLE_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = SAMPLE_RATE * 2;
    const MMRESULT opened =
        waveOutOpen(&device->handle, WAVE_MAPPER, &format,
                    reinterpret_cast<DWORD_PTR>(device->done), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        // Keeps ~Device, which runs on this return, from closing a handle that never opened.
        device->handle = nullptr;
        error = wave_out_error(opened);
        return nullptr;
    }
    for (std::size_t i = 0; i < BUFFERS; ++i) {
        WAVEHDR& h = device->headers[i];
        h.lpData = reinterpret_cast<LPSTR>(device->samples[i].data());
        h.dwBufferLength = BUFFER_SAMPLES * 2;
        const MMRESULT prepared = waveOutPrepareHeader(device->handle, &h, sizeof h);
        if (prepared != MMSYSERR_NOERROR) {
            error = wave_out_error(prepared);
            return nullptr;
        }
        // feed fills only buffers with this flag, and preparing does not set it.
        h.dwFlags |= WHDR_DONE;  // free to fill
    }
    std::unique_ptr<WaveOutSpeaker> speaker(new WaveOutSpeaker(std::move(device)));
    speaker->feeder_ = std::thread([s = speaker.get()] { s->feed(); });
    return speaker;
}

// The timeline's lead is 4 * 480 queued samples plus 480 for the 10 ms margin: 2400, or 50 ms.
WaveOutSpeaker::WaveOutSpeaker(std::unique_ptr<Device> device)
    : device_(std::move(device)),
      timeline_(SAMPLE_RATE, BUFFERS * BUFFER_SAMPLES + samples_in_us(MARGIN_US, SAMPLE_RATE),
                monotonic_us()) {}

// The event wakes feed from its wait at once, and the join comes before the members that feed uses
// are destroyed.
WaveOutSpeaker::~WaveOutSpeaker() {
    stopping_ = true;
    SetEvent(device_->done);
    if (feeder_.joinable()) feeder_.join();
}

void WaveOutSpeaker::feed() {
    std::uint64_t queued = 0;  // samples handed to the device
    while (!stopping_) {
        std::size_t in_flight = 0;
        for (WAVEHDR& h : device_->headers) {
            if ((h.dwFlags & WHDR_DONE) == 0) {
                ++in_flight;
                continue;
            }
            auto& samples =
                device_->samples[static_cast<std::size_t>(&h - device_->headers.data())];
            {
                // Held for the rendering alone, so changes is not kept waiting by the device.
                const std::lock_guard held(lock_);
                timeline_.device_at(wave_.position(), monotonic_us());
                wave_.render(samples);
            }
            // Cleared before the write, since the device may set it again as soon as it has the
            // buffer.
            h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            if (waveOutWrite(device_->handle, &h, sizeof h) != MMSYSERR_NOERROR) {
                h.dwFlags |= WHDR_DONE;
                continue;
            }
            queued += BUFFER_SAMPLES;
            ++in_flight;
        }
        // With 5 buffers written (2400 samples) and 4 in flight (1920), 480 have been played.
        played_ = queued - std::min<std::uint64_t>(queued, in_flight * BUFFER_SAMPLES);
        // Buffers finished close together may set the event just once, so each pass looks at every
        // header.
        WaitForSingleObject(device_->done, 100);
    }
}

void WaveOutSpeaker::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t) {
    if (finished_ || changes.empty()) return;
    const std::lock_guard held(lock_);
    for (const pc::SpeakerChange& change : changes) {
        // Asked again for each change, as the one added before may have altered the answer.
        const bool quiet = !wave_.pending() && wave_.queued_hz() == 0;
        wave_.add(timeline_.place(change.time_us, wave_.position(), quiet), change.hz);
    }
}

void WaveOutSpeaker::finish(std::uint64_t now_us) {
    if (finished_) return;
    finished_ = true;
    std::uint64_t end = 0;
    std::uint64_t to_come = 0;
    {
        const std::lock_guard held(lock_);
        if (wave_.queued_hz() != 0) wave_.add(timeline_.place(now_us, wave_.position(), false), 0);
        end = wave_.last_position();
        to_come = end - std::min(end, wave_.position());
    }
    // With nothing to come this is 250 ms plus 40 ms for four full buffers. The wait is outside
    // the lock, which feed needs to render the rest.
    const std::uint64_t give_up = monotonic_us() + FINISH_GRACE_US +
                                  (to_come + BUFFERS * BUFFER_SAMPLES) * 1'000'000 / SAMPLE_RATE;
    // Every sample up to the end rendered, then played out of the device's buffers.
    while (played_ < end && monotonic_us() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace nb::host
