// The rectangle of a UI object in screen pixels (origin bottom left). The object's world
// position is its pivot point; the size is scaled by the lossy scale in x and y. A stretched
// rectangle is the whole screen at whatever size the screen has now.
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
};

class RectTransform : public Component {
public:
    void describe(Fields& f) override; // size, pivot, stretch
    Rect rect() const;                 // in screen pixels
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool stretch = false; // covers the whole screen whatever its size
};

// The object's rectangle; without a RectTransform, an empty one at the object's position.
Rect rectOf(const SceneObject& object);

} // namespace sf
