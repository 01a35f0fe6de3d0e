// The shapes behind the mesh names (platform/visual/MeshNames.h), built in code: triangle
// lists with normals, in the object's own units (a unit cube, a sphere of diameter 1, a saw
// blade sized for the saw template's blade scale, ...). Front faces wind counter-clockwise
// seen from outside in the left-handed world (drawing flips z to reach the GL view).
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sf {

struct MeshVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
};

struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The shape of a known mesh name; nothing for a name the catalogue does not know.
std::optional<MeshGeometry> buildMesh(std::string_view name);

} // namespace sf
