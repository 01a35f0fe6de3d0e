// Loads a build for the program: the scene loader with every game component registered.
#pragma once

#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileBake.h"
#include "platform/scene/Build.h"

#include <memory>
#include <string>
#include <vector>

namespace sf {

// The bundled build's build file ($SAWFIELD_CONTENT/build.json where that is set).
std::string bundledBuildFile();
// The game's own checks of a scene the loader's dry run has built (piece fields, what the
// components look up at run time); the loader runs it on every scene.
BuiltSceneCheck gameSceneCheck();
// Returns the build, or nullptr with one line per error in `errors`.
std::shared_ptr<const Build> loadGameBuild(const std::string& buildFile, std::vector<std::string>& errors);
// Loads every file of the build and dry-runs every scene and template; all errors, and the
// warnings (playable, but probably not meant) into `warnings` when given.
std::vector<std::string> checkGameBuild(const std::string& buildFile, int& sceneCount,
                                        std::vector<std::string>* warnings = nullptr);
// Runs the level-editor handlers on a scene of the build and writes the file back when
// something changed.
BakeResult bakeGameScene(const std::string& sceneFile, const std::string& buildFile);

} // namespace sf
