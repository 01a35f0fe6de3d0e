#include "frame/SceneChecks.h"

#include "frame/ItemPointer.h"
#include "frame/UIBaseManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

#include <algorithm>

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

// An item pointer shows nothing until it has a target: from its `target`, its `targets` or a
// button bound to SetItemTransformForTutorials on it. Without any of them it never shows.
void warnAimlessPointers(const std::string& sceneFile, const SceneIndex& index,
                         std::vector<std::string>& warnings) {
    const std::vector<SceneObject*> pointers = index.holding<ItemPointer>();
    if (pointers.empty()) return;
    std::vector<const Component*> called;
    for (const SceneObject* o : index.holding<Button>())
        for (const SceneCall& call : o->getComponent<Button>()->onClick().sceneListeners())
            if (call.method == "SetItemTransformForTutorials") called.push_back(call.target.get());
    for (const SceneObject* o : pointers) {
        const ItemPointer* p = o->getComponent<ItemPointer>();
        const bool listed =
            std::any_of(p->targets.begin(), p->targets.end(), [](auto& t) { return bool(t); });
        if (p->target || listed || std::find(called.begin(), called.end(), p) != called.end()) continue;
        warnings.push_back(sceneFile + ": " + o->path() +
                           ": warning: the item pointer has no target (no \"target\", no \"targets\" and "
                           "no button that calls SetItemTransformForTutorials on it): it never shows");
    }
}

} // namespace

void registerFrameChecks(SceneChecks& checks) {
    checks.add([](const std::string& sceneFile, World&, const SceneIndex& index, std::vector<std::string>&,
                  std::vector<std::string>& warnings) {
        for (const SceneObject* o : index.holding<UIBaseManager>())
            warnDoubleBindings(sceneFile, *o->getComponent<UIBaseManager>(), warnings);
        warnAimlessPointers(sceneFile, index, warnings);
    });
}

} // namespace sf
