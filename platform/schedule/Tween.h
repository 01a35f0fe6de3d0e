// Tweens: timed interpolations of a transform (position, local position, scale, rotation,
// one-axis moves, jump) with Penner easings. The default easing is ease-out quadratic.
// A tween targets its transform through a handle and dies with it. The Scheduler makes
// them (capturing the start value at once) and advances them in the tween pass of the frame.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

#include <functional>

namespace sf {

class Transform;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// t in [0, 1] -> eased progress (Back and Elastic leave [0, 1] on the way).
float evaluateEase(Ease ease, float t);

class Tween {
public:
    enum class Kind { Position, LocalPosition, Scale, Rotation, MoveX, MoveY, MoveZ, Jump };

    Tween& setEase(Ease e) {
        ease = e;
        return *this;
    }
    // How many times it plays: 1 once, n > 1 n times, -1 forever; each loop restarts from
    // the start value.
    Tween& setLoops(int count) {
        loops = count;
        return *this;
    }
    // Runs once, after the last loop; never for a killed tween.
    Tween& onComplete(std::function<void()> fn) {
        completion = std::move(fn);
        return *this;
    }

    Kind kind = Kind::Position;
    Ref<Transform> target;
    Vec3 from{0}, to{0};
    Quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
    float jumpHeight = 0;
    int jumps = 1;
    float duration = 0;
    double elapsed = 0; // within the current loop; double so that long runs do not drift
    Ease ease = Ease::OutQuad;
    int loops = 1;
    int loopsDone = 0;
    bool killed = false; // ended, by a kill or by completing; dropped after the pass
    std::function<void()> completion;

    // Puts the target where the tween is at `fraction` (0..1) of one loop; 1 is the exact end.
    void apply(Transform& t, float fraction) const;
};

} // namespace sf
