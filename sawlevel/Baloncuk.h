// A bubble: when it drifts out of the play area (15 units from (0, 10, 0), the saw's own
// limit) it tells the level controller, which recounts the bubbles left, and goes.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class Baloncuk : public Component {
public:
    void onFrame() override;
};

} // namespace sf
