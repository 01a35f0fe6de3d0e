#pragma once

namespace sf {
class Registry;
void registerMovement(Registry& registry);
class SceneChecks;
// A hub's zones, character and joystick; a track's pieces and steering.
void registerMovementChecks(SceneChecks& checks);
} // namespace sf
