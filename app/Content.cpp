/*
 * Joins the platform's scene loader to the game: its component registry, its scene checks and one
 * rule that spans scenes, the zone names. Loading and checking both pass a callback that checks a
 * built scene and collects its names; the collected names are judged once the loader is done.
 * Baking uses the registry alone.
 */
#include "app/Content.h"

#include "app/Components.h"
#include "economy/BuildZoneNames.h"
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

// The scenes' checks, and what the scenes of one build must agree on: the zones' names.
BuiltSceneCheck checkingBuild(BuildZoneNames& zoneNames) {
    // The callback holds `zoneNames` by reference, so the collector must outlive the load or check
    // that it is passed to.
    return [&zoneNames](const std::string& sceneFile, World& built, const SceneIndex& index,
                        std::vector<std::string>& errors, std::vector<std::string>& warnings) {
        checkGameScene(sceneFile, built, index, errors, warnings);
        zoneNames.add(sceneFile, index);
    };
}

} // namespace

std::string bundledBuildFile() {
    // The variable is read on each call and wins over the compiled-in directory.
    if (const char* dir = std::getenv("SAWFIELD_CONTENT")) return std::string(dir) + "/build.json";
    return std::string(SAWFIELD_CONTENT_DIR) + "/build.json";
}

BuiltSceneCheck gameSceneCheck() {
    return checkGameScene;
}

std::shared_ptr<const Build> loadGameBuild(const std::string& buildFile, std::vector<std::string>& errors) {
    BuildZoneNames zoneNames;
    std::shared_ptr<const Build> build =
        loadBuild(buildFile, gameRegistry(), errors, checkingBuild(zoneNames));
    // Asked only after loadBuild has returned, since the callback adds names scene by scene and a
    // disagreement shows only across them.
    const std::vector<std::string> shared = zoneNames.problems();
    errors.insert(errors.end(), shared.begin(), shared.end());
    // A build that loaded is still withheld when its scenes disagree on zone names, so a caller
    // never plays one that has such errors.
    return shared.empty() ? build : nullptr;
}

std::vector<std::string> checkGameBuild(const std::string& buildFile, int& sceneCount,
                                        std::vector<std::string>* warnings) {
    BuildZoneNames zoneNames;
    CheckReport report = checkBuild(buildFile, gameRegistry(), checkingBuild(zoneNames));
    const std::vector<std::string> shared = zoneNames.problems();
    report.errors.insert(report.errors.end(), shared.begin(), shared.end());
    // Set even when there are errors, so the count alone does not mean that the build is good.
    sceneCount = report.sceneCount;
    if (warnings) *warnings = std::move(report.warnings);
    return report.errors;
}

BakeResult bakeGameScene(const std::string& sceneFile, const std::string& buildFile) {
    return bakeScene(sceneFile, buildFile, gameRegistry());
}

} // namespace sf
