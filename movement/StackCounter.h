// The runner's count of carried pieces: its object's Text shows, every frame, how many pieces
// the chain of the scene's MainPlatformManager holds, so that the player sees what a wall or a
// toll door will cost before reaching it.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

namespace sf {

class MainPlatformManager;

class StackCounter : public Component {
public:
    void describe(Fields& f) override {}
    void onSceneStart() override; // finds the chain
    void onFrame() override;

private:
    Ref<MainPlatformManager> chain_;
};

} // namespace sf
