#include "platform/schedule/Routine.h"

namespace sf {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Kept for the scheduler to report; the routine then stands at its final suspension.
void Routine::promise_type::unhandled_exception() {
    error = std::current_exception();
}

} // namespace sf
