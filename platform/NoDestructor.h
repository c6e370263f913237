// A process-wide object that is built on first use and never destroyed.
//
// The machine's facilities (clock, process launcher, network interfaces, the
// registry store...) are reached from worker threads that may still run while
// the process exits: a reporter identifying the machine, a download worker.
// A plain function-local static is destroyed by exit() while such a thread
// can still call it; this one stays valid until the process is gone.
#pragma once

#include <new>
#include <utility>

namespace platform {

template <typename T>
class NoDestructor {
  public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args) {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

  private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace platform
