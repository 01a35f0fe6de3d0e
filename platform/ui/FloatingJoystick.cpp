/*
 * Turns a pointer drag into a stick value. Each followPointer call recomputes it from the stored
 * press point, so nothing accumulates between frames; setValue latches a flag that makes those
 * calls return early.
 */
#include "platform/ui/FloatingJoystick.h"

#include "platform/scene/Fields.h"
#include "platform/scene/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/UiSystem.h"

#include <string>

namespace sf {

namespace {
Vec2 clampToUnitCircle(Vec2 v) {
    const float length = glm::length(v);
    return length > 1 ? v / length : v;
}
} // namespace

void FloatingJoystick::describe(Fields& f) {
    f.field("handleRange", handleRange);
    f.field("deadZone", deadZone);
}

void FloatingJoystick::onCreate() {
    world().ui().addJoystick(*this);
}

void FloatingJoystick::onSceneStart() {
    if (handleRange <= 0)
        world().log().warning(object().path() +
                              ": FloatingJoystick.handleRange: expected more than 0 pixels, got " +
                              std::to_string(handleRange) + "; any drag is a full deflection");
}

void FloatingJoystick::onDisable() {
    dragging_ = false;
    // A scripted value survives a disable, because followPointer would not restore it.
    if (!scripted_) value_ = Vec2(0);
}

void FloatingJoystick::setValue(Vec2 v) {
    scripted_ = true;
    dragging_ = false;
    value_ = clampToUnitCircle(v);
}

void FloatingJoystick::followPointer(const Input& input) {
    if (scripted_) return;
    if (input.pointerDown()) {
        origin_ = input.pointerPosition();
        dragging_ = true;
    }
    // A pointer still held after onDisable ended the drag counts as released until the next press.
    if (!dragging_ || !input.pointerHeld()) {
        dragging_ = false;
        value_ = Vec2(0);
        return;
    }
    const Vec2 drag = input.pointerPosition() - origin_;
    Vec2 v;
    // With a range of 100, a drag of (30, 40) gives (0.3, 0.4) and (300, 400) gives (0.6, 0.8).
    if (handleRange > 0)
        v = clampToUnitCircle(drag / handleRange);
    else
        v = glm::length(drag) > 0 ? glm::normalize(drag) : Vec2(0);
    // Values past the dead zone are not rescaled: at 0.2, the length jumps from 0 to 0.2.
    value_ = glm::length(v) < deadZone ? Vec2(0) : v;
}

} // namespace sf
