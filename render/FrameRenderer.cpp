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

namespace {
// The sound switch: a disc at the middle of the window's top edge, sized to the window's shorter
// side, in the gap the overlay leaves between the level bar and the wallet (the corners are
// theirs, and the bottom is the upgrade buttons').
struct ToggleDisc {
    Vec2 centreFromTopLeft;
    float radius;
};
ToggleDisc toggleDisc(int w, int h) {
    const float r = std::clamp(float(std::min(w, h)) * 0.035f, 12.0f, 48.0f);
    return {Vec2(float(w) * 0.5f, r * 1.4f), r};
}
} // namespace

bool FrameRenderer::onSoundToggle(Vec2 p, int w, int h) {
    const ToggleDisc d = toggleDisc(w, h);
    return glm::distance(p, d.centreFromTopLeft) <= d.radius * 1.2f;
}

Rect FrameRenderer::soundToggleRect(int w, int h) {
    const ToggleDisc d = toggleDisc(w, h);
    const Vec2 c(d.centreFromTopLeft.x, float(h) - d.centreFromTopLeft.y);
    return {c - d.radius * 1.2f, c + d.radius * 1.2f};
}

SceneDrawStats FrameRenderer::draw(const World& world, int width, int height) {
    const int sw = world.screenWidth(), sh = world.screenHeight();
    const Viewport v = Viewport::fit(sw, sh, width, height);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // A deep slate behind everything: every palette colour, grey and white included, stands out.
    glClearColor(0.13f, 0.15f, 0.21f, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effects_.update(world);
    const Vec2 widen(float(width) / float(v.width), float(height) / float(v.height));
    const SceneDrawStats stats = scene_.draw(world, widen, effects_.shakeOffset());
    effects_.draw(world, {float(v.width) / float(sw), float(v.height) / float(sh), float(v.x), float(v.y)},
                  Vec2(width, height));
    overlay_.draw(world, {Vec2(v.x, v.y), Vec2(v.x + v.width, v.y + v.height)}, Vec2(width, height));
    effects_.drawFlash(Vec2(width, height));
    if (soundToggle_) {
        const ToggleDisc d = toggleDisc(width, height);
        effects_.drawSoundToggle({d.centreFromTopLeft.x, float(height) - d.centreFromTopLeft.y}, d.radius,
                                 *soundToggle_, Vec2(width, height));
    }
    return stats;
}

} // namespace sf
