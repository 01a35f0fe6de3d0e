#include "platform/ui/RectTransform.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

void RectTransform::describe(Fields& f) {
    f.field("size", size);
    f.field("pivot", pivot);
    f.field("stretch", stretch);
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

} // namespace sf
