// Moves its object for the whole scene: back and forth along Y (Vertical) or X (Horizontal)
// by MovementRange over MotionSpeed seconds, jumping back to the start each pass; round a
// circle of radius MovementRange (Shake); or not at all (Constant).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class DiamondsTransform : public Component {
public:
    enum class TransformType { Horizontal = 0, Vertical = 1, Shake = 2, Constant = 3 };

    void describe(Fields& f) override; // type, MovementRange, MotionSpeed
    void onSceneStart() override;
    void onFrame() override;
    // The kind's name as scene files write it ("Shake").
    static const char* kindName(TransformType type);

    TransformType type = TransformType::Horizontal;
    float MovementRange = 20;
    float MotionSpeed = 5;
    Vec3 pos{0};
};

} // namespace sf
