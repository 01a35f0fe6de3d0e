/*
 * Registers canvases with the UiSystem and scales screen overlays uniformly to the safe area.
 */
#include "platform/ui/Canvas.h"

#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace sf {

void Canvas::describe(Fields& f) {
    f.field("worldSpace", worldSpace);
    f.field("referenceSize", referenceSize);
}

void Canvas::fitTo(int width, int height) {
    if (worldSpace || referenceSize.x <= 0 || referenceSize.y <= 0) return;
    const Rect safe = safeAreaOf(width, height);
    const Vec2 room = (safe.max - safe.min) / referenceSize;
    // The smaller ratio fits both axes: a 1080 x 1920 reference in a 1080 x 960 safe area gives k
    // = 0.5.
    const float k = std::min(room.x, room.y);
    transform().setLocalScale({k, k, 1});
}

void Canvas::onCreate() {
    world().ui().addCanvas(*this);
}

} // namespace sf
