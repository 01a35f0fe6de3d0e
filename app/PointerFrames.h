// A device's pointer events turned into one sample a frame. A press and its release that both
// come between two frames (a quick tap while a slow renderer draws) would otherwise be lost:
// the frame after them sees the press, the next one the release.
#pragma once

#include "app/Session.h"

namespace sf {

class PointerFrames {
public:
    void press(Vec2 at) {
        state_ = {true, at};
        pressSeen_ = false;
        releasePending_ = false;
    }
    void move(Vec2 at) {
        if (releasePending_)
            releaseAt_ = at;
        else
            state_.pixels = at;
    }
    void release(Vec2 at) {
        if (!state_.held) return;
        if (pressSeen_) {
            state_ = {false, at};
        } else {
            releasePending_ = true;
            releaseAt_ = at;
        }
    }
    // The sample for the frame about to run.
    PointerSample next() {
        const PointerSample s = state_;
        pressSeen_ = true;
        if (releasePending_) {
            state_ = {false, releaseAt_};
            releasePending_ = false;
        }
        return s;
    }

private:
    PointerSample state_;
    bool pressSeen_ = true;
    bool releasePending_ = false;
    Vec2 releaseAt_{0};
};

} // namespace sf
