// The rectangle of a UI object in screen pixels (origin bottom left). The object's world
// position is its pivot point; the size is scaled by the lossy scale in x and y. A stretched
// rectangle is the whole screen at whatever size the screen has now.
//
// An anchored rectangle keeps its place against the screen's safe area whatever the screen's
// shape: its position in the scene is then an offset from the anchor, a point of the safe area
// given in fractions of it ((0, 1) the top left corner, (0.5, 0) the middle of the bottom
// edge), scaled with its canvas. The UiSystem lays it out before the first frame and again
// whenever the screen changes size; in between, code may move it as any other object.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class SceneObject;

struct Rect {
    Vec2 min{0}, max{0};
    // A rectangle without area (an object without RectTransform, a zero size) holds no point.
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    bool contains(Vec2 p) const {
        return !empty() && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Sharing an area, not just an edge.
    bool overlaps(const Rect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

class RectTransform : public Component {
public:
    void describe(Fields& f) override; // size, pivot, stretch
    Rect rect() const;                 // in screen pixels
    void onCreate() override;          // an anchored one makes itself known to the UiSystem

    bool anchored() const { return anchor.x >= 0 && anchor.y >= 0; }
    // Puts an anchored rectangle at its anchor in `safeArea`, its offset scaled as its parent.
    void layOut(const Rect& safeArea);

    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool stretch = false; // covers the whole screen whatever its size
    Vec2 anchor{-1, -1};  // in the safe area, 0 to 1 each; negative: not anchored

private:
    Vec2 offset_{0};
    bool offsetTaken_ = false;
};

// The part of a screen of `width` x `height` pixels that the overlay lays itself out in: the
// whole screen when it is portrait (9:16 or narrower), else the portrait strip of the screen's
// height centred in it (the 3D view still covers the whole screen).
Rect safeAreaOf(int width, int height);

// The object's rectangle; without a RectTransform, an empty one at the object's position.
Rect rectOf(const SceneObject& object);

class Camera;
// Where an object of a world-space canvas shows on the screen: its rectangle is laid out in
// world units about the object's position, in the object's own plane; this is the bounding box
// of its corners as `camera` sees them, in screen pixels. Empty when a corner is behind the
// camera.
Rect projectedRectOf(const SceneObject& object, const Camera& camera);

} // namespace sf
