/*
 * Turns a UI object's position, size, pivot and scale into a pixel rectangle, and places anchored
 * objects in the safe area. An anchored rectangle registers with the UiSystem when created, and
 * the UiSystem then calls its layout, at once and after a screen size change. Other code reads
 * rectangles through the free functions, which also cover objects without a rectangle and objects
 * seen through a camera.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/Camera.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace sf {

void RectTransform::describe(Fields& f) {
    f.field("size", size);
    f.field("pivot", pivot);
    f.field("stretch", stretch);
    f.field("anchor", anchor);
}

void RectTransform::onCreate() {
    if (anchored()) world().ui().addAnchored(*this);
}

void RectTransform::layOut(const Rect& safe) {
    if (!anchored()) return;
    Transform& t = transform();
    // Taken once, before the first placement: setPosition below overwrites the local position, so
    // reading it again would add the anchor a second time.
    if (!offsetTaken_) {
        offset_ = Vec2(t.localPosition());
        offsetTaken_ = true;
    }
    const Vec2 scale = t.parent() ? Vec2(t.parent()->lossyScale()) : Vec2(1);
    const Vec2 at = safe.min + glm::clamp(anchor, Vec2(0), Vec2(1)) * (safe.max - safe.min) + offset_ * scale;
    t.setPosition({at.x, at.y, t.position().z});
}

Rect safeAreaOf(int width, int height) {
    const float w = float(width), h = float(height);
    // A 1920 x 1080 screen gives a strip 607.5 wide, from x = 656.25 to 1263.75; a 1080 x 1920 one
    // keeps its full width.
    const float strip = std::min(w, h * 9.0f / 16.0f);
    return {{(w - strip) * 0.5f, 0}, {(w + strip) * 0.5f, h}};
}

Rect RectTransform::rect() const {
    if (stretch) return {{0, 0}, {float(world().screenWidth()), float(world().screenHeight())}};
    const Vec3 p = transform().position();
    const Vec3 s = transform().lossyScale();
    const Vec2 pixels = size * Vec2(s.x, s.y);
    const Vec2 a = Vec2(p.x, p.y) - pivot * pixels;
    const Vec2 b = a + pixels;
    return {glm::min(a, b), glm::max(a, b)}; // a negative scale mirrors about the pivot
}

Rect rectOf(const SceneObject& o) {
    if (auto* r = o.getComponent<RectTransform>()) return r->rect();
    const Vec3 p = o.transform().position();
    return {{p.x, p.y}, {p.x, p.y}};
}

Rect projectedRectOf(const SceneObject& o, const Camera& camera) {
    const Rect r = rectOf(o);
    const Transform& t = o.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // Starts inside out, so the first corner sets both bounds.
    Rect out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (Vec2 corner : {r.min, r.max, Vec2(r.min.x, r.max.y), Vec2(r.max.x, r.min.y)}) {
        const Vec3 s = camera.worldToScreenPoint(p + q * Vec3(corner - Vec2(p.x, p.y), 0));
        if (s.z <= camera.nearClip) return {};
        out.min = glm::min(out.min, Vec2(s));
        out.max = glm::max(out.max, Vec2(s));
    }
    return out;
}

} // namespace sf
