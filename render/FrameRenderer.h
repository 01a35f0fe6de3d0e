// One picture of the world: the scene from the main camera, then the overlay on top. The
// world's screen keeps its shape: it is scaled to fit the drawable surface, centred, with
// bars where the window's shape differs (the overlay is laid out in the screen's pixels, so
// stretching it would distort it). The one entry point for the play command, the screenshot
// tests and the benchmark.
#pragma once

#include "platform/core/Math.h"
#include "render/OverlayRenderer.h"
#include "render/SceneRenderer.h"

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
    OverlayRenderer& overlay() { return overlay_; }

private:
    SceneRenderer scene_;
    OverlayRenderer overlay_;
};

} // namespace sf
