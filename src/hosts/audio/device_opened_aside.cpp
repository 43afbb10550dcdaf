#include "hosts/audio/device_opened_aside.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "session/stop_signals.hpp"

namespace nb::host {

struct DeviceOpenedAside::Opening {
    Opener open;
    std::mutex lock;
    std::condition_variable came_back;
    bool back = false;  // the opener has come back; under the lock
    bool left = false;  // nobody waits for it any more; under the lock
    // Written by the opener before `settled`; read by the caller only once settled.
    std::unique_ptr<SpeakerOutput> device;
    std::string why_not;
    std::atomic<bool> settled{false};  // `back`, for a look without the lock
};

namespace {

// The opener's thread. It shares nothing with the caller but `opening`, which it keeps alive.
void open_aside(const std::shared_ptr<DeviceOpenedAside::Opening>& opening) {
    std::unique_ptr<SpeakerOutput> device;
    std::string why_not;
    try {
        device = opening->open(why_not);
    } catch (const std::exception& e) {
        device.reset();
        why_not = e.what();
    } catch (...) {
        device.reset();
        why_not = "the device's opener failed";
    }
    if (!device && why_not.empty()) why_not = "the device did not open";
    std::unique_lock<std::mutex> held(opening->lock);
    opening->back = true;
    if (opening->left) {
        // Too late for the run: closed here, where nobody waits for it.
        held.unlock();
        device.reset();
        return;
    }
    opening->device = std::move(device);
    opening->why_not = std::move(why_not);
    opening->settled.store(true, std::memory_order_release);
    opening->came_back.notify_all();
}

}  // namespace

DeviceOpenedAside::DeviceOpenedAside(Opener open) : open_(std::move(open)) {}

DeviceOpenedAside::~DeviceOpenedAside() {
    if (opener_.joinable()) settle_or_leave(FINISH_WAIT);
}

void DeviceOpenedAside::begin() {
    if (begun_ || finished_) return;
    begun_ = true;
    opening_ = std::make_shared<Opening>();
    opening_->open = std::move(open_);
    // The opener, and the threads the device starts from it, take no signals: they stay with
    // the game's thread, where the host's handlers expect them, and never interrupt the
    // device's own calls. A thread inherits the mask of the one that starts it.
    const AsynchronousSignalsBlocked blocked;
    try {
        opener_ = std::thread([opening = opening_] { open_aside(opening); });
    } catch (const std::system_error& e) {
        why_not_ = std::string("cannot start a thread to open the device: ") + e.what();
        taken_ = true;
    }
}

bool DeviceOpenedAside::settled() const {
    return taken_ || (opening_ && opening_->settled.load(std::memory_order_acquire));
}

std::string DeviceOpenedAside::why_not() const {
    if (left_) return STILL_OPENING;
    if (taken_) return why_not_;
    // Settled but not yet taken: the opener has written its reason for good.
    return settled() ? opening_->why_not : std::string();
}

bool DeviceOpenedAside::take_outcome() {
    if (taken_) return true;
    if (!opening_ || !opening_->settled.load(std::memory_order_acquire)) return false;
    device_ = std::move(opening_->device);
    why_not_ = std::move(opening_->why_not);
    taken_ = true;
    // The opener is done: its thread ends at once.
    if (opener_.joinable()) opener_.join();
    return true;
}

void DeviceOpenedAside::settle_or_leave(std::chrono::milliseconds wait) {
    if (!opening_ || taken_ || left_) return;
    {
        std::unique_lock<std::mutex> held(opening_->lock);
        if (!opening_->came_back.wait_for(held, wait, [this] { return opening_->back; })) {
            // Still inside the device's library: it closes what it opens, if it ever comes back.
            opening_->left = true;
            left_ = true;
        }
    }
    if (!left_) {
        take_outcome();
        return;
    }
    opener_left_.store(true, std::memory_order_release);
    opener_.detach();
}

void DeviceOpenedAside::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) {
    if (finished_ || changes.empty()) return;
    begin();
    if (!take_outcome()) {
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
    if (!take_outcome()) {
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
    // A signal that ends the session ends it at once, whatever the opener does.
    settle_or_leave(stop_signals::ending() ? std::chrono::milliseconds(0) : FINISH_WAIT);
    hand_on_held(now_us);
    if (!device_) return;
    device_->finish(now_us);
    device_.reset();  // closed: the device's library stops here
}

}  // namespace nb::host
