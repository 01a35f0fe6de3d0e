// The overlay's sign of the saw to come: on an Image, it takes every frame the colour of the
// level controller's current saw (the colour part "renk" of its shown tier), so that the player
// sees which pieces the next throw cuts even where the saw hangs over pieces of its own colour.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

namespace sf {

class GManager;

class SawColourSwatch : public Component {
public:
    void describe(Fields& f) override {}
    void onSceneStart() override; // finds the level controller
    void onFrame() override;

private:
    Ref<GManager> controller_;
};

} // namespace sf
