// Destroys its own object `DestroyTime` seconds after scene start.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class Destroy : public Component {
public:
    void describe(Fields& f) override; // DestroyTime
    void onSceneStart() override;
    float DestroyTime = 1;
};

} // namespace sf
