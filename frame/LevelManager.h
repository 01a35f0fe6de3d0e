// The level progression: on continue it advances the stored "Level", on retry it keeps
// it, and in both cases it chooses the level scene at once (chooseLevelScene) and loads it
// one second later. It sits in the launch scene, survives every load and subscribes when
// created, so the launch scene must be loaded only once per run. A load routine runs on
// this surviving object, so it completes although the scene that asked for it goes. The
// level number stops at the largest int instead of wrapping round to a negative one.
#pragma once

#include "platform/scene/Component.h"
#include "platform/schedule/Routine.h"

namespace sf {

class LevelManager : public Component {
public:
    void describe(Fields& f) override; // level (read-only in practice: set by the routine)
    void onCreate() override;          // survives loads, subscribes, reports main menu loaded

    int level = 0; // build index that the running load will open

private:
    void LoadNextLevel(); // OnLoadNextLevel
    void LoadSameLevel(); // OnRetry
    Routine LoadLevel();
    bool warnedAtLast_ = false; // the level number has reached the largest int
};

} // namespace sf
