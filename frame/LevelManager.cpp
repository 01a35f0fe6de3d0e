#include "frame/LevelManager.h"

#include "frame/Key.h"
#include "frame/LevelChoice.h"
#include "frame/UIManager.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <limits>
#include <string>

namespace sf {

void LevelManager::describe(Fields& f) {
    f.field("level", level);
}

void LevelManager::onCreate() {
    world().dontDestroyOnLoad(object());
    UIManager::OnLoadNextLevel.subscribe(GameStatus(this, &LevelManager::LoadNextLevel));
    UIManager::OnRetry.subscribe(GameStatus(this, &LevelManager::LoadSameLevel));
    world().analytics().mainMenuLoaded();
}

void LevelManager::LoadNextLevel() {
    SettingsStore& store = world().store();
    const int level = readStoredLevel(store, world().log());
    if (level < std::numeric_limits<int>::max())
        store.setInt(Key::Level, level + 1);
    else if (!warnedAtLast_) {
        // Counting on would wrap to a negative level and start the player over.
        warnedAtLast_ = true;
        world().log().warning("LevelManager: the level number cannot grow beyond " + std::to_string(level) +
                              "; it stays there");
    }
    startRoutine(LoadLevel());
}

void LevelManager::LoadSameLevel() {
    startRoutine(LoadLevel());
}

Routine LevelManager::LoadLevel() {
    // Decided at the click; the load follows a second later.
    SettingsStore& store = world().store();
    const std::optional<LevelChoice> choice =
        chooseLevelScene(readStoredLevel(store, world().log()), world().sceneCount());
    if (!choice) {
        world().log().warning(noLevelSceneMessage("LevelManager", world().sceneCount()));
        co_return;
    }
    if (choice->storeLevelOne) store.setInt(Key::Level, 1);
    level = choice->buildIndex;
    // Each routine loads its own choice, even if a later one has changed `level` meanwhile.
    const int chosen = choice->buildIndex;
    co_await wait(1.0);
    world().loadScene(chosen);
}

} // namespace sf
