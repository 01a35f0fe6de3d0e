// Gives its object's rigid body one push at scene start, towards a random point near the
// middle of the field.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class BubbleGenerator : public Component {
public:
    void requirements(Requirements& r) const override; // a RigidBody on its object to push
    void onSceneStart() override;
};

} // namespace sf
