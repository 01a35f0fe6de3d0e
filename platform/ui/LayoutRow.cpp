/*
 * Centres a row of children on the parent's local origin in each late frame: one pass measures the
 * shown ones, a second places them in child order.
 */
#include "platform/ui/LayoutRow.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <vector>

namespace sf {

void LayoutRow::describe(Fields& f) {
    f.field("spacing", spacing);
}

void LayoutRow::onLateFrame() {
    arrange();
}

void LayoutRow::arrange() {
    std::vector<std::pair<Transform*, float>> shown; // child and its width in local units
    float total = 0;
    for (Transform* child : transform().children()) {
        SceneObject& o = child->object();
        if (!o.activeSelf() || o.isDestroyed()) continue;
        const auto* r = o.getComponent<RectTransform>();
        // Without a RectTransform a child has zero width but still gets a place and spacing.
        const float w = r ? r->size.x * std::abs(child->localScale().x) : 0;
        shown.emplace_back(child, w);
        total += w;
    }
    if (shown.empty()) return;
    total += spacing * float(shown.size() - 1);
    // Widths 100 and 50 with spacing 10 total 160: x starts at -80, and the centres land at -30
    // and 55.
    float x = -total * 0.5f;
    for (auto& [child, w] : shown) {
        const Vec3 p = child->localPosition();
        const float centre = x + w * 0.5f;
        if (std::abs(p.x - centre) > 1e-3f) child->setLocalPosition({centre, p.y, p.z});
        x += w + spacing;
    }
}

} // namespace sf
