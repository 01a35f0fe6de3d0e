// The builds the benchmarks play: the bundled one and the 10,000-piece level's, each loaded
// once per run; one that does not load throws its first error.
#pragma once

#include "app/Content.h"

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

} // namespace sf
