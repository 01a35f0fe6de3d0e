#include "platform/visual/Renderers.h"

#include "platform/visual/MeshNames.h"

namespace sf {

void MeshRenderer::describe(Fields& f) {
    f.choice("mesh", mesh, meshNames());
    f.field("materials", materials);
}

void ParticleRenderer::describe(Fields& f) {
    f.field("material", material);
}

void TrailRenderer::describe(Fields& f) {
    f.field("time", time);
    f.field("width", width);
}

} // namespace sf
