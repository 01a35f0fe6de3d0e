#include "app/Content.h"

#include "app/Components.h"
#include "platform/SceneFile.h"
#include "platform/SceneFileBake.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "sawlevel/CuttedPieceManager.h"

namespace sf {

namespace {

// What the scene loader cannot know: the saw level's own contract for its piece fields.
void checkPieceFields(const FileBuild& build, std::vector<std::string>& errors) {
    for (int i = 0; i < build.sceneCount(); ++i) {
        World scratch{WorldSettings{}};
        build.buildScene(i, scratch);
        // The scene is built, not awakened: walk the built trees themselves.
        for (SceneObject* root : std::vector<SceneObject*>(scratch.roots()))
            World::visitTree(*root, [&](SceneObject& o) {
                if (o.getComponent<CuttedPieceManager>())
                    for (const std::string& problem : CuttedPieceManager::validate(o))
                        errors.push_back(build.sceneFile(i) + ": " + o.path() + ": " + problem);
            });
    }
}

} // namespace

std::shared_ptr<const Build> loadGameBuild(const std::string& buildFile, std::vector<std::string>& errors) {
    std::shared_ptr<const FileBuild> build = loadBuild(buildFile, gameRegistry(), errors);
    if (!build) return nullptr;
    checkPieceFields(*build, errors);
    if (!errors.empty()) return nullptr;
    return build;
}

std::vector<std::string> checkGameBuild(const std::string& buildFile, int& sceneCount) {
    CheckReport report = checkBuild(buildFile, gameRegistry());
    sceneCount = report.sceneCount;
    if (report.ok()) {
        std::vector<std::string> errors;
        if (auto build = loadBuild(buildFile, gameRegistry(), errors)) checkPieceFields(*build, errors);
        report.errors.insert(report.errors.end(), errors.begin(), errors.end());
    }
    return report.errors;
}

BakeResult bakeGameScene(const std::string& sceneFile, const std::string& buildFile) {
    return bakeScene(sceneFile, buildFile, gameRegistry());
}

} // namespace sf
