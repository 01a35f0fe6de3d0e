/*
 * Moves the object from the position it had at scene start. Horizontal and Vertical are handed to
 * endless scheduler tweens and need no work per frame, while Shake is computed in onFrame from the
 * world's clock.
 */
#include "sawlevel/DiamondsTransform.h"

#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

#include <cmath>
#include <iterator>

namespace sf {

const char* DiamondsTransform::kindName(TransformType type) {
    // The order must follow the enum's numbers, since the value is used as the position in this
    // list.
    static const char* names[] = {"Horizontal", "Vertical", "Shake", "Constant"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? names[i] : "";
}

void DiamondsTransform::describe(Fields& f) {
    f.field("type", type,
            {{"Horizontal", TransformType::Horizontal},
             {"Vertical", TransformType::Vertical},
             {"Shake", TransformType::Shake},
             {"Constant", TransformType::Constant}});
    f.field("MovementRange", MovementRange);
    f.field("MotionSpeed", MotionSpeed);
}

void DiamondsTransform::onSceneStart() {
    pos = transform().position();
    Scheduler& s = world().scheduler();
    if (type == TransformType::Vertical)
        s.tweenMoveY(transform(), pos.y + MovementRange, MotionSpeed).setEase(Ease::Linear).setLoops(-1);
    else if (type == TransformType::Horizontal)
        s.tweenMoveX(transform(), pos.x + MovementRange, MotionSpeed).setEase(Ease::Linear).setLoops(-1);
}

void DiamondsTransform::onFrame() {
    if (type != TransformType::Shake) return;
    // The angle in radians: with MotionSpeed 5 it grows by 0.5 a second, so one turn takes about
    // 12.6 seconds.
    const double w = world().time() * MotionSpeed / 10.0;
    const Vec3 now = transform().position();
    transform().setPosition({pos.x + MovementRange * static_cast<float>(std::cos(w)),
                             pos.y + MovementRange * static_cast<float>(std::sin(w)), now.z});
}

} // namespace sf
