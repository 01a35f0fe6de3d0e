// What the scene loader cannot know of the game's scenes: each game folder adds the checks of
// its own contracts between objects (a piece field's groups, a hub's zones, a track's pieces),
// run on every built scene by `check` and by every load, beside its components and its scene
// players. The app collects them and never names the kinds.
#pragma once

#include "platform/files/SceneFile.h"
#include "platform/scene/SceneIndex.h"

#include <string>
#include <vector>

namespace sf {

class SceneChecks {
public:
    void add(BuiltSceneCheck check) { checks_.push_back(std::move(check)); }
    // Every check in the order added.
    void run(const std::string& sceneFile, World& built, const SceneIndex& index,
             std::vector<std::string>& errors, std::vector<std::string>& warnings) const {
        for (const BuiltSceneCheck& check : checks_)
            check(sceneFile, built, index, errors, warnings);
    }

private:
    std::vector<BuiltSceneCheck> checks_;
};

// The overlay's own: a scene binding a handler on a button the overlay already listens to.
void registerFrameChecks(SceneChecks& checks);

} // namespace sf
