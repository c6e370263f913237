// One running copy of a program per user. The first copy holds an abstract
// UNIX socket named after the program's window class and the user id; a
// later copy connects to it, asks the first copy to raise its window and
// then ends.
//
// Abstract socket names carry no permissions, so both sides check the
// other's user id: a socket held by another user is ignored (the program
// runs as a first copy without the guard) and raise requests from other
// users are refused.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class InstanceRole {
    First,    // this copy holds the name
    Second,   // another copy of this user holds it and was asked to raise its window
    Unknown,  // the name could not be held or reached; run without the guard
};

class SingleInstance {
  public:
    // How long a later copy waits for the first copy's acknowledgement.
    static constexpr int kAnswerWaitMs = 2000;

    // `className` names the instance; the socket is "<className>.<uid>".
    explicit SingleInstance(std::string className);
    // Stops listening (see stop()) and releases the name.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the name, or when a copy of this user holds it, asks that copy
    // to raise its window (waiting at most kAnswerWaitMs for its answer).
    // Requests that arrive before listen() wait in the socket's queue.
    InstanceRole claim();

    // First copy: answers raise requests on a thread of its own, calling
    // `onRaise` there for each. Returns false when this copy does not hold
    // the name or already listens.
    bool listen(std::function<void()> onRaise);

    // Ends the listening thread; `onRaise` is not called after this returns.
    void stop();

    // The socket name (without the leading NUL of the abstract namespace).
    const std::string& socketName() const { return socketName_; }

  private:
    struct Listener;
    std::string socketName_;
    int socket_ = -1;
    std::unique_ptr<Listener> listener_;
};

}  // namespace platform
