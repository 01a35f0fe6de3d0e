// A diagnostic probe: every physics step it casts a short ray along its object's up
// direction (one unit, layer "Default") and writes to the log whether it hit something.
// Headless runs draw no debug ray; `lastHit` keeps what the ray found. It has no effect on play.
// A shipped scene sets logChangesOnly: a line only when the answer changes, not fifty a second.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class RayCast : public Component {
public:
    void describe(Fields& f) override; // logChangesOnly
    void onPhysicsStep() override;
    bool lastHit = false; // what the last ray found, for a debug view
    bool logChangesOnly = false;

private:
    bool logged_ = false; // a first answer has been written
};

} // namespace sf
