// The root of a screen overlay: every object at or below an object with a Canvas is a UI
// object, drawn and hit-tested in screen pixels by the UiSystem. A disabled canvas hides its
// subtree. A world-space canvas (a price tag over a zone on the ground) is laid out in world
// units, so it takes no part in the pointer's hit test.
//
// A screen canvas with a reference size is scaled to fit that size into the screen's safe
// area (RectTransform.h), so that an overlay laid out for 1080 x 1920 keeps its proportions on
// a screen of any size; without one it is drawn in the screen's own pixels.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class Canvas : public Component {
public:
    void describe(Fields& f) override; // worldSpace, referenceSize
    void onCreate() override;          // makes itself known to the UiSystem
    // Scales itself for a screen of `width` x `height` (a screen canvas with a reference size).
    void fitTo(int width, int height);
    bool worldSpace = false;
    Vec2 referenceSize{0, 0}; // pixels the overlay is laid out for; 0: the screen's own
};

} // namespace sf
