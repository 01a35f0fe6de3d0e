#include "frame/SceneChecks.h"

#include "frame/UIBaseManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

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

} // namespace

void registerFrameChecks(SceneChecks& checks) {
    checks.add([](const std::string& sceneFile, World&, const SceneIndex& index, std::vector<std::string>&,
                  std::vector<std::string>& warnings) {
        for (const SceneObject* o : index.holding<UIBaseManager>())
            warnDoubleBindings(sceneFile, *o->getComponent<UIBaseManager>(), warnings);
    });
}

} // namespace sf
