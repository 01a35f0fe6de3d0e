// The throw input of a saw-cutting level: a press of the pointer outside the user interface
// is mapped to the world point under it on the plane Z = 0, and the level controller is
// asked to throw the waiting saw there. The controller decides whether a throw is allowed.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class GManager;

class TouchControl : public Component {
public:
    void requirements(Requirements& r) const override; // a GManager in the scene
    void onSceneStart() override;                      // finds the level controller
    void onFrame() override;                           // a press this frame, not on the user interface
    // Throws towards the world point under the screen position `pos` (pixels).
    void CheckTouch(Vec2 pos);

    Ref<GManager> _GManager;

private:
    bool warnedNoCamera_ = false;
};

} // namespace sf
