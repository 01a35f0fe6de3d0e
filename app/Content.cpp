#include "app/Content.h"

#include "app/Components.h"
#include "movement/HubCheck.h"
#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileBake.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "sawlevel/CuttedPieceManager.h"

namespace sf {

namespace {

// What the scene loader cannot know: the saw level's own contract for its piece fields.
void checkPieceFields(const std::string& sceneFile, World& built, std::vector<std::string>& errors) {
    for (SceneObject* root : std::vector<SceneObject*>(built.roots()))
        World::visitTree(*root, [&](SceneObject& o) {
            if (o.getComponent<CuttedPieceManager>())
                for (const std::string& problem : CuttedPieceManager::validate(o))
                    errors.push_back(sceneFile + ": " + o.path() + ": " + problem);
        });
}

void checkScene(const std::string& sceneFile, World& built, std::vector<std::string>& errors) {
    checkPieceFields(sceneFile, built, errors);
    checkHubScene(sceneFile, built, errors);
}

} // namespace

std::shared_ptr<const Build> loadGameBuild(const std::string& buildFile, std::vector<std::string>& errors) {
    return loadBuild(buildFile, gameRegistry(), errors, checkScene);
}

std::vector<std::string> checkGameBuild(const std::string& buildFile, int& sceneCount) {
    CheckReport report = checkBuild(buildFile, gameRegistry(), checkScene);
    sceneCount = report.sceneCount;
    return report.errors;
}

BakeResult bakeGameScene(const std::string& sceneFile, const std::string& buildFile) {
    return bakeScene(sceneFile, buildFile, gameRegistry());
}

} // namespace sf
