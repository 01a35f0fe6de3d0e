// Every component type the game's scene files may name.
#pragma once

#include "frame/ScenePlayer.h"
#include "platform/scene/Registry.h"

namespace sf {
const Registry& gameRegistry();
// The autoplayer's player of every scene kind.
const ScenePlayers& gamePlayers();
} // namespace sf
