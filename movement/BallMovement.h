// A carried ball's trail: every frame its x and z follow the stack point by a smooth-damp
// step whose smooth time grows with its place in the stack (3 physics steps per place), so
// each ball lags a little more than the one below it. Its height stays where it joined.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class BallMovement : public Component {
public:
    void describe(Fields& f) override; // index, followedCube (set by the shelf when a ball joins)
    void onFrame() override;

    int index = 0; // place in the stack, from 1
    Ref<Transform> followedCube;
    Vec3 velocity{0};
};

} // namespace sf
