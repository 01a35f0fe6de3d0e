// A tutorial hint that goes away once the player has done what it teaches: on the hint's
// object, which it hides at the first press outside the user interface ("Tap to throw"), or,
// with `dragPixels` above 0, once a press has been dragged that far ("Drag to move", "Swipe to
// steer"). It watches only while the hint is shown; whoever opens the hint again shows it
// again.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class HintUntilAction : public Component {
public:
    void describe(Fields& f) override; // dragPixels
    void onEnable() override;
    void onFrame() override;
    float dragPixels = 0; // 0: a tap is the action
private:
    bool pressed_ = false;
    Vec2 from_{0};
};

} // namespace sf
