// `sawfield check`'s look at an idle hub: the scene holds a zone, the character, its joystick
// control or the ball shelf. It then needs the object named "Player" carrying IdleCharacter,
// JoystickControl and a child "MoneyStackPoint", an object tagged "FloatingJoystick" with a
// FloatingJoystick, and zones laid out as the zones expect (see economy/Zone.h), with names
// unique among the scene's zones and not empty, since the names are part of the store keys.
#pragma once

#include <string>
#include <vector>

namespace sf {

class SceneIndex;
class World;

// Appends one line per problem: "file: object path: what was expected".
void checkHubScene(const std::string& sceneFile, World& built, std::vector<std::string>& errors);
// The same on a scene already indexed, as the build's checks have it.
void checkHubScene(const std::string& sceneFile, const SceneIndex& index, std::vector<std::string>& errors);

} // namespace sf
