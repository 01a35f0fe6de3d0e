// One picture of the world: the scene from the main camera, the effects, then the overlay on
// top. The world's screen keeps its shape: it is scaled to fit the drawable surface and
// centred (the overlay is laid out in the screen's pixels, so stretching it would distort
// it), and the scene fills the whole surface around it: a landscape window shows more of
// the world at the sides, a tall one more above and below, at the screen's own scale. The
// one entry point for the play command, the screenshot tests and the benchmark.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "render/EffectsRenderer.h"
#include "render/OverlayRenderer.h"
#include "render/SceneRenderer.h"

#include <optional>

namespace sf {

class World;

// Where the world's screen lands in a drawable surface, in its pixels from the bottom left.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    static Viewport fit(int screenWidth, int screenHeight, int drawableWidth, int drawableHeight);
    // A point of the surface (from the top left, as windows report them) in screen pixels.
    Vec2 toScreen(Vec2 fromTopLeft, int drawableHeight, int screenWidth, int screenHeight) const;
};

class FrameRenderer {
public:
    SceneDrawStats draw(const World& world, int drawableWidth, int drawableHeight);
    EffectsRenderer& effects() { return effects_; } // a haptic's flash, over the overlay
    const EffectsRenderer& effects() const { return effects_; }
    // The sound switch drawn over everything at the middle of the window's top edge (none: hidden).
    void showSoundToggle(std::optional<bool> muted) { soundToggle_ = muted; }
    // Its place in the drawable's pixels from the top left, as pointer events report them.
    static bool onSoundToggle(Vec2 fromTopLeft, int drawableWidth, int drawableHeight);
    // The square it answers in, in the drawable's pixels from the bottom left.
    static Rect soundToggleRect(int drawableWidth, int drawableHeight);

private:
    SceneRenderer scene_;
    OverlayRenderer overlay_;
    EffectsRenderer effects_;
    std::optional<bool> soundToggle_;
};

} // namespace sf
