// The overlay as it is laid out now: every shown UI object with a rectangle under a screen
// canvas, and under a world-space one (a price tag) where the camera sees it, in screen pixels,
// with its text if it has one. `play --dump-layout` writes it, and
// the tests hold the HUD to it: no two panels overlap, all of them inside the safe area.
#pragma once

#include "platform/ui/RectTransform.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sf {

class World;

struct LaidOutElement {
    std::string path;
    Rect rect;
    std::string text; // its Text's, else empty
    // A part of the HUD that must not overlap another: a child of its canvas, or of a layer
    // covering the whole screen right under it (a hint, an end panel's card), that does not
    // cover the whole screen itself.
    bool panel = false;
    bool inWorld = false; // of a world-space canvas, projected by the main camera
};

std::vector<LaidOutElement> overlayLayout(const World& world);
// One JSON line: {"t": seconds, "screen": [w, h], "safe": [x0, y0, x1, y1], "elements": [{"path",
// "rect": [x0, y0, x1, y1], "text", "panel", "world"}, ...]}, plus `extra` members (the window's viewport).
// `more`: elements the window draws beside the world's overlay (the sound switch).
void writeOverlayLayout(const World& world, std::ostream& out, const std::string& extraJsonMembers = "",
                        const std::vector<LaidOutElement>& more = {});

} // namespace sf
