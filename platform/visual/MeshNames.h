// The names of the meshes a MeshRenderer may show. The shapes are built in code by the
// window front-end's render library; the headless build only needs their names, so that
// loading and `check` reject a mesh nobody can draw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sf {

const std::vector<std::string>& meshNames();
bool isMeshName(std::string_view name);

} // namespace sf
