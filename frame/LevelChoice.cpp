/*
 * Maps a stored level number to a build index and repairs a stored value that could not be read as
 * it was.
 */
#include "frame/LevelChoice.h"

#include "frame/Key.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

namespace sf {

std::optional<LevelChoice> chooseLevelScene(int storedLevel, int sceneCount) {
    const int k = sceneCount - 1;
    // Also keeps the modulo below from dividing by zero.
    if (k < 1) return std::nullopt;
    if (storedLevel >= 2 && storedLevel <= k) return LevelChoice{storedLevel, false};
    if (storedLevel <= k) return LevelChoice{1, true};
    const int r = storedLevel % k; // both positive here
    // With k = 5, level 12 leaves 2 and opens scene 2; level 10 leaves 0, which would be the
    // launch scene, so it opens scene 5.
    return LevelChoice{r != 0 ? r : k, false};
}

int readStoredLevel(SettingsStore& store, Log& log) {
    const StoredValue<int> level = store.readInt(Key::Level, 0);
    if (!level.problem.empty()) {
        log.warning(std::string("the setting \"") + Key::Level + "\" " + level.problem);
        store.setInt(Key::Level, level.value);
    }
    return level.value;
}

std::string noLevelSceneMessage(const char* who, int sceneCount) {
    return std::string(who) + ": the build holds " + std::to_string(sceneCount) +
           " scene(s); it needs the launch scene and at least one level scene";
}

} // namespace sf
