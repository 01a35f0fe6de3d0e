// Timed routines: C++20 coroutines that run in steps and wait between them.
//
//   Routine Blink(Ref<SceneObject> o, double seconds) {   // parameters by value
//       o->setActive(true);
//       co_await wait(seconds);                         // 0 = the next frame
//       if (o) o->setActive(false);
//   }
//   startRoutine(Blink(hint, 4.0));                       // the first step runs here
//
// A routine is owned by the object that started it and ends with it; the Scheduler resumes
// it in the routine pass of the frame. An exception that leaves a routine ends it and is
// reported to the log. g++ 12 rules: no coroutine lambdas; no temporary with a non-trivial
// destructor inside a co_await expression (bind it to a named local first); take parameters
// by value.
#pragma once

#include <coroutine>
#include <exception>

namespace sf {

class Routine {
public:
    struct promise_type {
        double waitSeconds = 0; // what the last co_await asked for
        bool waiting = false;
        std::exception_ptr error; // what ended the routine, if an exception did
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; } // eager: the first step runs at once
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool done() const { return !handle_ || handle_.done(); }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().waiting = true;
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) {
    return WaitSeconds{seconds};
}

} // namespace sf
