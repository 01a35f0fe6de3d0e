#include "app/Content.h"

#include "app/Components.h"
#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileBake.h"
#include "platform/scene/World.h"

#include <cstdlib>

namespace sf {

namespace {

// Every game folder's checks of a built scene.
void checkGameScene(const std::string& sceneFile, World& built, const SceneIndex& index,
                    std::vector<std::string>& errors, std::vector<std::string>& warnings) {
    gameChecks().run(sceneFile, built, index, errors, warnings);
}

} // namespace

std::string bundledBuildFile() {
    if (const char* dir = std::getenv("SAWFIELD_CONTENT")) return std::string(dir) + "/build.json";
    return std::string(SAWFIELD_CONTENT_DIR) + "/build.json";
}

BuiltSceneCheck gameSceneCheck() {
    return checkGameScene;
}

std::shared_ptr<const Build> loadGameBuild(const std::string& buildFile, std::vector<std::string>& errors) {
    return loadBuild(buildFile, gameRegistry(), errors, checkGameScene);
}

std::vector<std::string> checkGameBuild(const std::string& buildFile, int& sceneCount,
                                        std::vector<std::string>* warnings) {
    CheckReport report = checkBuild(buildFile, gameRegistry(), checkGameScene);
    sceneCount = report.sceneCount;
    if (warnings) *warnings = std::move(report.warnings);
    return report.errors;
}

BakeResult bakeGameScene(const std::string& sceneFile, const std::string& buildFile) {
    return bakeScene(sceneFile, buildFile, gameRegistry());
}

} // namespace sf
