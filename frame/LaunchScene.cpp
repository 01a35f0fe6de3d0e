#include "frame/LaunchScene.h"

#include "frame/Key.h"
#include "frame/LevelChoice.h"
#include "platform/scene/World.h"

namespace sf {

void LaunchScene::onSceneStart() {
    const std::optional<LevelChoice> choice = chooseLevelScene(world().store().getInt(Key::Level, 0), world().sceneCount());
    if (!choice) {
        world().log().warning(noLevelSceneMessage("LaunchScene", world().sceneCount()));
        return;
    }
    world().loadScene(choice->buildIndex);
}

} // namespace sf
