#include "hosts/audio/device_opened_aside.hpp"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <system_error>
#include <utility>

namespace nb::host {

namespace {

// Every signal that can be blocked, except those a fault raises in the thread that made it.
sigset_t asynchronous_signals() {
    sigset_t set;
    sigfillset(&set);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
        sigdelset(&set, fault);
    return set;
}

}  // namespace

DeviceOpenedAside::~DeviceOpenedAside() {
    if (opener_.joinable()) opener_.join();
}

void DeviceOpenedAside::begin() {
    if (begun_ || finished_) return;
    begun_ = true;
    // The opener, and the threads the device starts from it, take no signals: they stay with
    // the game's thread, where the host's handlers expect them, and never interrupt the
    // device's own calls. A thread inherits the mask of the one that starts it.
    const sigset_t blocked = asynchronous_signals();
    sigset_t saved;
    const bool masked = ::pthread_sigmask(SIG_SETMASK, &blocked, &saved) == 0;
    try {
        opener_ = std::thread([this] { open_aside(); });
    } catch (const std::system_error& e) {
        why_not_ = std::string("cannot start a thread to open the device: ") + e.what();
        settled_.store(true, std::memory_order_release);
    }
    if (masked) ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void DeviceOpenedAside::open_aside() {
    std::unique_ptr<SpeakerOutput> device;
    std::string why_not;
    try {
        device = open_(why_not);
    } catch (const std::exception& e) {
        device.reset();
        why_not = e.what();
    } catch (...) {
        device.reset();
        why_not = "the device's opener failed";
    }
    if (!device && why_not.empty()) why_not = "the device did not open";
    device_ = std::move(device);
    why_not_ = std::move(why_not);
    settled_.store(true, std::memory_order_release);
}

void DeviceOpenedAside::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) {
    if (finished_ || changes.empty()) return;
    begin();
    if (!settled()) {
        // Still opening: kept, unless there are more than a run ever makes before a device
        // opens (the oldest go first).
        held_.insert(held_.end(), changes.begin(), changes.end());
        if (held_.size() > MOST_HELD) {
            held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(MOST_HELD));
        }
        return;
    }
    hand_on_held(now_us);
    if (device_) device_->changes(changes, now_us);
}

void DeviceOpenedAside::bell(std::uint64_t now_us) {
    if (finished_) return;
    begin();
    if (!settled()) {
        held_bell_us_ = now_us;
        return;
    }
    hand_on_held(now_us);
    if (device_) device_->bell(now_us);
}

void DeviceOpenedAside::hand_on_held(std::uint64_t now_us) {
    if (held_bell_us_ != 0) {
        if (device_ && held_bell_us_ + HELD_FOR_US >= now_us) device_->bell(now_us);
        held_bell_us_ = 0;
    }
    if (held_.empty()) return;
    // What came while the device opened is played now, late, but only as far back as
    // HELD_FOR_US: the beep of a report that ends the program at once is heard; the notes of a
    // device that took seconds to open are not.
    auto recent = held_.begin();
    while (recent != held_.end() && recent->time_us + HELD_FOR_US < now_us) ++recent;
    if (device_ && recent != held_.end()) {
        device_->changes(std::span(&*recent, static_cast<std::size_t>(held_.end() - recent)),
                         now_us);
    }
    held_.clear();
}

void DeviceOpenedAside::finish(std::uint64_t now_us) {
    if (finished_) return;
    finished_ = true;
    if (opener_.joinable()) opener_.join();
    hand_on_held(now_us);
    if (!device_) return;
    device_->finish(now_us);
    device_.reset();  // closed: the device's library stops here
}

}  // namespace nb::host
