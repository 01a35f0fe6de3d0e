// A diagnostic probe: every physics step it casts a short ray along its object's up
// direction (one unit, layer "Default") and writes to the log whether it hit something.
// Headless runs draw no debug ray; `lastHit` keeps what the ray found. It has no effect on play.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class RayCast : public Component {
public:
    void onPhysicsStep() override;
    bool lastHit = false; // what the last ray found, for a debug view
};

} // namespace sf
