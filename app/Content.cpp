#include "app/Content.h"

#include "app/Components.h"
#include "frame/UIBaseManager.h"
#include "movement/HubCheck.h"
#include "movement/RunnerCheck.h"
#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileBake.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "sawlevel/CuttedPieceManager.h"

namespace sf {

namespace {

// A button the overlay listens to itself, and the handler it calls on it. A scene that binds
// the same handler on that button runs it twice per tap (two OnStart, two level-ups).
void warnDoubleBindings(const std::string& sceneFile, const UIBaseManager& overlay,
                        std::vector<std::string>& warnings) {
    auto childOf = [&](const char* name) -> SceneObject* {
        Transform* t = overlay.transform().find(name);
        return t ? &t->object() : nullptr;
    };
    auto below = [](SceneObject* o) { return o ? o->getComponentInChildren<Button>() : nullptr; };
    SceneObject* start = childOf("FullscreenButton");
    const std::pair<Button*, const char*> listened[] = {
        {start ? start->getComponent<Button>() : nullptr, "TapToStart"},
        {below(childOf("FullscreenFail")), "TapToRetry"},
        {below(childOf("FullscreenSuccess")), "TapToContinue"},
    };
    for (auto [button, handler] : listened) {
        if (!button) continue;
        for (const SceneCall& call : button->onClick().sceneListeners())
            if (call.target.get() == &overlay && call.method == handler)
                warnings.push_back(
                    sceneFile + ": " + button->object().path() + ": warning: the scene binds " +
                    overlay.typeName() + "." + handler +
                    " on this button, and the overlay already calls it on every click: one click "
                    "runs it twice (drop the binding)");
    }
}

// What the scene loader cannot know: the saw level's own contract for its piece fields, and
// the overlay's own listeners.
void checkGameScene(const std::string& sceneFile, World& built, std::vector<std::string>& errors,
                    std::vector<std::string>& warnings) {
    for (SceneObject* root : std::vector<SceneObject*>(built.roots()))
        World::visitTree(*root, [&](SceneObject& o) {
            if (o.getComponent<CuttedPieceManager>())
                for (const std::string& problem : CuttedPieceManager::validate(o))
                    errors.push_back(sceneFile + ": " + o.path() + ": " + problem);
            if (const UIBaseManager* overlay = o.getComponent<UIBaseManager>())
                warnDoubleBindings(sceneFile, *overlay, warnings);
            for (const std::string& problem : validateRunnerObject(o))
                errors.push_back(sceneFile + ": " + problem);
        });
    checkHubScene(sceneFile, built, errors);
}

} // namespace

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
