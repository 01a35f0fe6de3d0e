// What `check` refuses in a runner scene beyond what the loader sees: the runner's own contract
// between its components (a swerve without its character controller, a piece that cannot hang
// in the chain). One problem per line, naming the object's path.
#pragma once

#include <string>
#include <vector>

namespace sf {

class SceneIndex;
class SceneObject;

std::vector<std::string> validateRunnerObject(const SceneObject& object);

// Warnings of a runner scene: an obstacle, toll door, saw or trap (a TriggerBinding that calls a
// PlatformManager method) that the chain can never touch. The character starts where its
// SwerveInput stands and runs along the track (world z, or the carrier's path) to the finish (the
// nearest binding that calls Finish); sideways it keeps within clampingBoundaryInX, its pieces
// half a piece wider. A binding whose trigger lies wholly beside that lane, behind the start or
// beyond the finish is named.
void warnUnreachableRunnerBindings(const std::string& sceneFile, const SceneIndex& index,
                                   std::vector<std::string>& warnings);

} // namespace sf
