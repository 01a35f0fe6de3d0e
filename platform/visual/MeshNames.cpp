#include "platform/visual/MeshNames.h"

#include <algorithm>

namespace sf {

const std::vector<std::string>& meshNames() {
    // Saw parts come in four tiers, each with more teeth and a heavier rim.
    static const std::vector<std::string> names = {
        "cube",        "sphere",      "cylinder",    "capsule",    "disc",       "plane",      "quad",
        "cone",        "coin",        "diamond",     "star",       "trophy",     "grinder",    "saw-blade-1",
        "saw-blade-2", "saw-blade-3", "saw-blade-4", "saw-body-1", "saw-body-2", "saw-body-3", "saw-body-4",
        "saw-rim-1",   "saw-rim-2",   "saw-rim-3",   "saw-rim-4",
    };
    return names;
}

bool isMeshName(std::string_view name) {
    const auto& names = meshNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace sf
