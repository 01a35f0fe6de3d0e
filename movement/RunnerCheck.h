// What `check` refuses in a runner scene beyond what the loader sees: the runner's own contract
// between its components (a swerve without its character controller, a piece that cannot hang
// in the chain). One problem per line, naming the object's path.
#pragma once

#include <string>
#include <vector>

namespace sf {

class SceneObject;

std::vector<std::string> validateRunnerObject(const SceneObject& object);

} // namespace sf
