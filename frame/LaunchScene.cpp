#include "frame/LaunchScene.h"

#include "frame/Key.h"
#include "frame/LevelChoice.h"
#include "platform/scene/World.h"

namespace sf {

void LaunchScene::onSceneStart() {
    SettingsStore& store = world().store();
    const int level = readStoredLevel(store, world().log());
    const std::optional<LevelChoice> choice = chooseLevelScene(level, world().sceneCount());
    if (!choice) {
        world().log().warning(noLevelSceneMessage("LaunchScene", world().sceneCount()));
        return;
    }
    // A new player is on level 1 from the start, as the progression stores it for a level
    // below 1: the first level's events carry 1, and the first continue leads to level 2.
    if (level < 1) store.setInt(Key::Level, 1);
    world().loadScene(choice->buildIndex);
}

} // namespace sf
