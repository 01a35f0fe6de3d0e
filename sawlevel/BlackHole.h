// Swallows the cut pieces that touch it, without pay.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class BlackHole : public Component {
public:
    void onCollisionStart(Collider& other) override;
};

} // namespace sf
