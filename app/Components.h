// Every component type the game's scene files may name.
#pragma once

#include "frame/SceneChecks.h"
#include "frame/ScenePlayer.h"
#include "platform/scene/Registry.h"

namespace sf {
const Registry& gameRegistry();
// The autoplayer's player of every scene kind.
const ScenePlayers& gamePlayers();
// Every game folder's checks of a built scene.
const SceneChecks& gameChecks();
} // namespace sf
