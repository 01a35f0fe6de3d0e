#include "platform/visual/Renderers.h"

#include "platform/visual/MeshNames.h"

namespace sf {

void MeshRenderer::describe(Fields& f) {
    f.choice("mesh", mesh, meshNames());
    // Every visitor reads or writes the list inside the call, so a vector of the same values stands in.
    std::vector<const Material*> list = materials.toVector();
    f.field("materials", list);
    materials.assign(list.begin(), list.end());
}

void ParticleRenderer::describe(Fields& f) {
    f.field("material", material);
}

void TrailRenderer::describe(Fields& f) {
    f.field("time", time);
    f.field("width", width);
}

} // namespace sf
