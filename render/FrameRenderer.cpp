#include "render/FrameRenderer.h"

#include "platform/scene/World.h"

#include "render/Gl.h"

#include <algorithm>
#include <cmath>

namespace sf {

Viewport Viewport::fit(int sw, int sh, int dw, int dh) {
    const double scale = std::min(double(dw) / sw, double(dh) / sh);
    Viewport v;
    v.width = std::max(1, int(std::lround(sw * scale)));
    v.height = std::max(1, int(std::lround(sh * scale)));
    v.x = (dw - v.width) / 2;
    v.y = (dh - v.height) / 2;
    return v;
}

Vec2 Viewport::toScreen(Vec2 p, int dh, int sw, int sh) const {
    const float fromBottom = float(dh) - p.y;
    return {(p.x - float(x)) * float(sw) / float(width), (fromBottom - float(y)) * float(sh) / float(height)};
}

SceneDrawStats FrameRenderer::draw(const World& world, int width, int height) {
    const Viewport v = Viewport::fit(world.screenWidth(), world.screenHeight(), width, height);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
    glEnable(GL_SCISSOR_TEST);
    // A deep slate behind everything: every palette colour, grey and white included, stands out.
    glClearColor(0.13f, 0.15f, 0.21f, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const SceneDrawStats stats = scene_.draw(world);
    overlay_.draw(world);
    glDisable(GL_SCISSOR_TEST);
    return stats;
}

} // namespace sf
