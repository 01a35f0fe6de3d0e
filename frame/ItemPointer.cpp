/*
 * Places a marker on the screen for a target in the world, once per frame. The target comes either
 * from SetItemTransformForTutorials or, when `targets` has entries, from nextTarget through
 * follow, which also shows or hides the marker. onFrame then projects the target with the main
 * camera and picks sprite, turn and position from where the point falls. The marker's
 * RectTransform and Image are looked up once in onCreate, so the child must exist by then.
 */
#include "frame/ItemPointer.h"

#include "platform/scene/Camera.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

#include <cmath>

namespace sf {

namespace {
// Unlike std::clamp this has no precondition: a border wider than half the screen pins to
// one edge instead of being undefined.
float clampTo(float v, float lo, float hi) {
    // The low bound is tested first. With a width of 150 and a border of 100 the bounds are 100
    // and 50: 70 gives 100, while 120 gives 50.
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

void ItemPointer::describe(Fields& f) {
    f.field("target", target);
    f.field("targets", targets);
    f.field("borderSize", borderSize);
    f.field("arrow", arrow);
    f.field("sign", sign);
    f.field("signTurns", signTurns);
    // Scenes pass an object rather than a transform; none becomes a null target, at which onFrame
    // returns before it touches the marker.
    f.method("SetItemTransformForTutorials", [this](SceneObject* item) {
        SetItemTransformForTutorials(item ? &item->transform() : nullptr);
    });
}

void ItemPointer::onCreate() {
    Transform* pointer = transform().find("Pointer");
    if (!pointer) {
        world().log().warning(object().path() + ": the item pointer needs a direct child \"Pointer\"");
    } else {
        pointerRectTransform = pointer->object().getComponent<RectTransform>();
        image = pointer->object().getComponent<Image>();
        if (!pointerRectTransform || !image)
            world().log().warning(pointer->object().path() + ": expected a RectTransform and an Image on it");
    }
    borderSize = 100;
}

void ItemPointer::SetItemTransformForTutorials(Transform* item) {
    if (Transform* pointer = transform().find("Pointer")) pointer->object().setActive(true);
    target = item;
}

float ItemPointer::turnDegrees(const Vec3& cameraPosition, const Vec3& targetPosition) {
    const Vec3 d = normalizeSafe(
        Vec3(targetPosition.x - cameraPosition.x, targetPosition.y - cameraPosition.y, targetPosition.z));
    // Normalizing scales x and z alike, so y does not affect the angle. Camera x 0 and a target at
    // x 3, z 3 give 45 degrees.
    return std::atan2(d.z, d.x) * kRadToDeg; // atan2(0, 0) is 0
}

SceneObject* ItemPointer::nextTarget(const Camera& camera) const {
    for (const Ref<SceneObject>& ref : targets) {
        SceneObject* o = ref.get();
        // Destroyed, inactive and behind-camera objects are passed over, not removed, so an
        // earlier entry is chosen again as soon as it qualifies.
        if (o && o->activeInHierarchy() && camera.worldToScreenPoint(o->transform().position()).z > 0)
            return o;
    }
    return nullptr;
}

void ItemPointer::follow(SceneObject* next) {
    // onFrame calls this every frame; leaving early on an unchanged target keeps the trace to one
    // event per change.
    if (next == followed_.get()) return;
    followed_ = next;
    target = next ? &next->transform() : nullptr;
    if (Transform* pointer = transform().find("Pointer")) pointer->object().setActive(next != nullptr);
    world().trace().emit("pointer_target",
                         {{"pointer", object().path()}, {"target", next ? next->path() : ""}});
}

void ItemPointer::onFrame() {
    Camera* camera = world().mainCamera();
    // An empty list must not reach follow, so that a target set through
    // SetItemTransformForTutorials is left alone.
    if (camera && !targets.empty()) follow(nextTarget(*camera));
    Transform* followed = target.get();
    if (!followed) return;
    if (!camera) {
        if (!warnedNoCamera_)
            world().log().warning(object().path() + ": the item pointer needs a main camera");
        // Never reset, so a scene without a camera gets one warning per pointer instead of one per
        // frame.
        warnedNoCamera_ = true;
        return;
    }
    RectTransform* marker = pointerRectTransform.get();
    if (!marker) return; // reported when created

    const Vec3 worldPoint = followed->position();
    const Vec3 p = camera->worldToScreenPoint(worldPoint);
    const float b = borderSize;
    const float w = static_cast<float>(world().screenWidth());
    const float h = static_cast<float>(world().screenHeight());
    Transform& t = marker->transform();

    // The comparisons are strict: with a width of 1000 and a border of 100, x = 101 is inside but
    // x = 100 already gets the arrow.
    const bool wellInside = b < p.x && p.x < w - b && b < p.y && p.y < h - b;
    const bool upright = wellInside && !signTurns;
    t.setLocalEulerAngles(Vec3(0, 0, upright ? 0 : turnDegrees(camera->transform().position(), worldPoint)));

    if (wellInside) {
        if (Image* i = image.get()) i->sprite = sign;
        t.setPosition(p);
    } else {
        if (Image* i = image.get()) i->sprite = arrow;
        // For the same width and border, a point at x = 1200 is pinned to 900.
        t.setPosition(Vec3(clampTo(p.x, b, w - b), clampTo(p.y, b, h - b), p.z));
    }
    const Vec3 local = t.localPosition();
    // The position set above carries the projected depth in z. Clearing the local z afterwards
    // keeps the marker in its parent's plane, with x and y as just placed.
    t.setLocalPosition(Vec3(local.x, local.y, 0));
}

void ItemPointer::requirements(Requirements& r) const {
    r.component<RectTransform>("Pointer");
    r.component<Image>("Pointer");
}

} // namespace sf
