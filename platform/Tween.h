// Tweens: timed interpolations of a transform (position, local position, scale, rotation,
// one-axis moves, jump) with Penner easings. The default easing is ease-out quadratic.
// A tween targets its transform through a handle and dies with it.
#pragma once

#include "platform/Handle.h"
#include "platform/Math.h"

#include <functional>

namespace sf {

class Transform;

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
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
    // -1 loops forever; each loop restarts from the start value.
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
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    int loopsDone = 0;
    bool killed = false;
    std::function<void()> completion;
};

} // namespace sf
