// A sound server that takes every connection and never says a word, as a hung sound daemon or a
// stale PULSE_SERVER does: the client's connect succeeds, and its first request waits for an
// answer that never comes. For the end-to-end tests (PULSE_SERVER=address()). It counts the
// connections it took, so that a test knows the sound library did come to it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace nb::test {

class HungSoundServer {
  public:
    explicit HungSoundServer(std::string path) : path_(std::move(path)) {
        ::unlink(path_.c_str());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof address.sun_path) return;
        path_.copy(address.sun_path, path_.size());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0) {
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~HungSoundServer() {
        if (thread_.joinable()) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t n = ::write(stop_[1], &byte, 1);
            thread_.join();
        }
        for (const int fd : accepted_) ::close(fd);
        for (const int fd : {listener_, stop_[0], stop_[1]}) {
            if (fd >= 0) ::close(fd);
        }
        ::unlink(path_.c_str());
    }
    HungSoundServer(const HungSoundServer&) = delete;
    HungSoundServer& operator=(const HungSoundServer&) = delete;

    bool started() const { return thread_.joinable(); }
    // For PULSE_SERVER.
    std::string address() const { return "unix:" + path_; }
    int connections() const { return connections_.load(); }

  private:
    void serve() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            // Kept open and never read: the client's requests wait in the socket.
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            accepted_.push_back(connection);
            ++connections_;
        }
    }

    std::string path_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::vector<int> accepted_;  // the server's thread's own until it has ended
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace nb::test
