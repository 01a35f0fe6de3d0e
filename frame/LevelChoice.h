// Which level scene the progression opens for a stored level number. Build index 0 is the
// launch scene and is never chosen; the level scenes are 1..K with K = sceneCount - 1, and
// once the level number passes K they repeat in order: ((level - 1) mod K) + 1. A level
// below 1 opens scene 1 and is to be stored back as 1. A pure function, shared by the
// progression and by the launch scene, with the read of the stored level they share.
#pragma once

#include <optional>
#include <string>

namespace sf {

class Log;
class SettingsStore;

struct LevelChoice {
    int buildIndex = 1;
    bool storeLevelOne = false; // the stored level was below 2 and becomes 1
};

// No choice when the build holds no level scene (sceneCount < 2).
std::optional<LevelChoice> chooseLevelScene(int storedLevel, int sceneCount);
// The stored "Level" (0 when absent). A value stored beyond the int range or as a float is
// kept as far as it can be (clamped, or its whole part), reported in the log and written
// back as that int, so that it is reported once and the next read is clean.
int readStoredLevel(SettingsStore& store, Log& log);
// The log line for a build without a level scene, naming the component that needed one.
std::string noLevelSceneMessage(const char* who, int sceneCount);

} // namespace sf
