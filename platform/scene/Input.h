// The primary pointer (touch or mouse), sampled once at the top of every frame.
// Positions are screen pixels with the origin at the bottom left.
#pragma once

#include "platform/core/Math.h"

#include <functional>

namespace sf {

class Input {
public:
    // What the device says now; the frame turns it into pressed / released edges.
    void feed(bool held, Vec2 positionPixels) {
        nextHeld_ = held;
        nextPosition_ = positionPixels;
    }
    void sample() {
        down_ = nextHeld_ && !held_;
        up_ = !nextHeld_ && held_;
        held_ = nextHeld_;
        position_ = nextPosition_;
    }

    bool pointerDown() const { return down_; }
    bool pointerHeld() const { return held_; }
    bool pointerUp() const { return up_; }
    Vec2 pointerPosition() const { return position_; }
    // Set by the user interface after sampling: the pointer is over a raycast target. In a
    // frame without a press or release the interface leaves it to `probe`, run at the first
    // ask: hit-testing the whole overlay every frame costs more than anything else in a quiet
    // frame, and few frames ask.
    bool pointerOverUi() const {
        if (!overUiKnown_ && overUiProbe_) {
            overUi_ = overUiProbe_();
            overUiKnown_ = true;
        }
        return overUi_;
    }
    void setPointerOverUi(bool over) {
        overUi_ = over;
        overUiKnown_ = true;
    }
    void askPointerOverUiLater(std::function<bool()> probe) {
        overUiProbe_ = std::move(probe);
        overUiKnown_ = false;
    }

private:
    bool nextHeld_ = false, held_ = false, down_ = false, up_ = false;
    mutable bool overUi_ = false, overUiKnown_ = true;
    std::function<bool()> overUiProbe_;
    Vec2 nextPosition_{0}, position_{0};
};

} // namespace sf
