// The launch scene's way into the game: at scene start it opens the level scene that the
// progression would choose for the stored "Level" (chooseLevelScene), so a returning
// player lands on their level and a new one on level 1. For a new player (no level, or one
// below 1) it stores 1 first, as the progression does; otherwise it writes nothing.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class LaunchScene : public Component {
public:
    void onSceneStart() override;
};

} // namespace sf
