#include "platform/SingleInstance.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/UniqueFd.h"

namespace platform {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kRequestWaitMs = 1000;

// The abstract-namespace address of `name` and its length.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);  // sun_path[0] stays NUL
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The name this process holds. A library that forks a helper (GTK's
// accessibility bridge starts the bus launcher this way) gives the child a
// copy of every descriptor until it executes; a child that lingers would
// keep the name after this copy ended, and the next start would take it
// for a running first copy. Forked children drop it at once.
std::atomic<int> heldSocket{-1};

void dropNameInForkedChild() {
    const int fd = heldSocket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void watchForks() {
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, dropNameInForkedChild); });
}

bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Waits up to `ms` for `fd` to be readable.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Reads until `expected` has arrived whole or the wait runs out.
bool receive(int fd, const char* expected, int ms) {
    std::string got;
    const size_t wanted = std::strlen(expected);
    char buffer[16];
    while (got.size() < wanted && readable(fd, ms)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got.compare(0, wanted, expected) == 0;
}

bool sendAll(int fd, const char* text) {
    const size_t length = std::strlen(text);
    return ::send(fd, text, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

}  // namespace

struct SingleInstance::Listener {
    UniqueFd wake;
    std::thread thread;
};

SingleInstance::SingleInstance(std::string className)
    : socketName_(std::move(className) + "." + std::to_string(::geteuid())) {}

SingleInstance::~SingleInstance() {
    stop();
    if (socket_ >= 0) {
        int held = socket_;
        heldSocket.compare_exchange_strong(held, -1);
        ::close(socket_);
    }
}

InstanceRole SingleInstance::claim() {
    if (socket_ >= 0)
        return InstanceRole::First;
    sockaddr_un address;
    const socklen_t length = abstractAddress(socketName_, address);

    UniqueFd holder(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!holder)
        return InstanceRole::Unknown;
    if (::bind(holder.get(), reinterpret_cast<sockaddr*>(&address), length) == 0) {
        if (::listen(holder.get(), 8) != 0)
            return InstanceRole::Unknown;
        watchForks();
        socket_ = holder.release();
        heldSocket.store(socket_);
        return InstanceRole::First;
    }
    if (errno != EADDRINUSE)
        return InstanceRole::Unknown;

    UniqueFd caller(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!caller ||
        ::connect(caller.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        !peerIsThisUser(caller.get()))
        return InstanceRole::Unknown;
    if (sendAll(caller.get(), kRaiseRequest))
        receive(caller.get(), kAnswer, kAnswerWaitMs);  // the request counts even unanswered
    return InstanceRole::Second;
}

bool SingleInstance::listen(std::function<void()> onRaise) {
    if (socket_ < 0 || listener_)
        return false;
    auto listener = std::make_unique<Listener>();
    listener->wake.reset(::eventfd(0, EFD_CLOEXEC));
    if (!listener->wake)
        return false;
    const int server = socket_;
    const int wake = listener->wake.get();
    listener->thread = std::thread([server, wake, onRaise = std::move(onRaise)] {
        for (;;) {
            pollfd fds[2] = {{server, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            UniqueFd peer(::accept4(server, nullptr, nullptr, SOCK_CLOEXEC));
            if (!peer || !peerIsThisUser(peer.get()))
                continue;
            if (receive(peer.get(), kRaiseRequest, kRequestWaitMs)) {
                onRaise();
                sendAll(peer.get(), kAnswer);
            }
        }
    });
    listener_ = std::move(listener);
    return true;
}

void SingleInstance::stop() {
    if (!listener_)
        return;
    const uint64_t one = 1;
    if (::write(listener_->wake.get(), &one, sizeof one) < 0) {
        // An eventfd write only fails when its counter is full: the thread is woken anyway.
    }
    listener_->thread.join();
    listener_.reset();
}

}  // namespace platform
