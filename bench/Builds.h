// The builds the benchmarks play, the bundled one and the 10,000-piece level's, each loaded
// once per run (one that does not load throws its first error), and a level started from one.
#pragma once

#include "app/Content.h"
#include "platform/scene/World.h"
#include "platform/services/Log.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sf {

inline const std::string kBenchLevelBuild = std::string(SAWFIELD_SOURCE_DIR) + "/bench/levels/build.json";

inline std::shared_ptr<const Build> buildOnce(const std::string& file) {
    static std::map<std::string, std::shared_ptr<const Build>> loaded;
    std::shared_ptr<const Build>& build = loaded[file];
    if (!build) {
        std::vector<std::string> errors;
        build = loadGameBuild(file, errors);
        if (!build) throw std::runtime_error(errors.empty() ? file : errors.front());
    }
    return build;
}

inline std::shared_ptr<const Build> shippedBuild() {
    return buildOnce(bundledBuildFile());
}

// A world that keeps its log to itself, with the first scene of `build` loaded and started
// (its first frame run, of `frame` seconds).
inline std::unique_ptr<World> startFirstScene(std::shared_ptr<const Build> build, double frame) {
    auto world = std::make_unique<World>();
    world->setLog(std::make_unique<StdLog>(world->trace(), false));
    world->setBuild(std::move(build));
    world->loadScene(0);
    world->loadPending();
    world->frame(frame);
    return world;
}

} // namespace sf
