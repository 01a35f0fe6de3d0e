// The root of a screen overlay: every object at or below an object with a Canvas is a UI
// object, drawn and hit-tested in screen pixels by the UiSystem. A disabled canvas hides its
// subtree. A world-space canvas (a price tag over a zone on the ground) is laid out in world
// units, so it takes no part in the pointer's hit test.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class Canvas : public Component {
public:
    void describe(Fields& f) override; // worldSpace
    void onCreate() override;          // makes itself known to the UiSystem
    bool worldSpace = false;
};

} // namespace sf
