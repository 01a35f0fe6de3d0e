// Builds, in code, the screen overlay that UIManager expects on its object: "LevelBar" with
// a label below it, the full-screen start button, the success and fail panels (hidden,
// each with its button on a child) and "TutorialUI" holding the hidden "TapTap" hint.
// Also a build of scenes made by functions, for the tests that load scenes.
#pragma once

#include "frame/UIManager.h"
#include "platform/scene/Build.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sf::test {

struct Overlay {
    SceneObject* root = nullptr;
    UIManager* manager = nullptr;
    Text* label = nullptr;
    Button* start = nullptr;
    SceneObject* success = nullptr;
    Button* next = nullptr;
    SceneObject* fail = nullptr;
    Button* retry = nullptr;
    SceneObject* tapTap = nullptr;
};

// `forScene` builds objects for a scene being loaded (their lifecycle starts with the load);
// otherwise they are live at once and the manager is created as it is added.
inline Overlay buildOverlay(World& world, bool forScene = false) {
    auto make = [&](std::string name, SceneObject* parent) -> SceneObject& {
        Transform* p = parent ? &parent->transform() : nullptr;
        return forScene ? world.createBuildObject(std::move(name), p)
                        : world.createObject(std::move(name), p);
    };
    Overlay o;
    o.root = &make("Canvas", nullptr);
    SceneObject& bar = make("LevelBar", o.root);
    o.label = make("Label", &bar).addComponent<Text>();
    SceneObject& start = make("FullscreenButton", o.root);
    o.start = start.addComponent<Button>();
    o.success = &make("FullscreenSuccess", o.root);
    o.next = make("ContinueButton", o.success).addComponent<Button>();
    o.success->setActive(false);
    o.fail = &make("FullscreenFail", o.root);
    o.retry = make("RetryButton", o.fail).addComponent<Button>();
    o.fail->setActive(false);
    SceneObject& tutorialUi = make("TutorialUI", o.root);
    o.tapTap = &make("TapTap", &tutorialUi);
    o.tapTap->setActive(false);
    o.manager = o.root->addComponent<UIManager>();
    return o;
}

// A click as the user interface delivers it: the button's listeners, scene ones first.
inline void click(Button* button) {
    button->onClick().invoke();
}

class CodeBuild : public Build {
public:
    using Scene = std::function<void(World&)>;
    explicit CodeBuild(std::vector<Scene> scenes) : scenes_(std::move(scenes)) {}
    int sceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::string sceneName(int index) const override { return "scene" + std::to_string(index); }
    void buildScene(int index, World& world) const override {
        scenes_[static_cast<std::size_t>(index)](world);
    }

private:
    std::vector<Scene> scenes_;
};

} // namespace sf::test
