#include "sawlevel/TouchControl.h"

#include "platform/scene/Camera.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/World.h"
#include "sawlevel/GManager.h"

namespace sf {

void TouchControl::onSceneStart() {
    _GManager = world().findComponent<GManager>();
    if (!_GManager)
        world().log().warning(object().path() + ": the scene has no GManager; presses throw nothing");
}

void TouchControl::onFrame() {
    Input& input = world().input();
    if (input.pointerDown() && !input.pointerOverUi()) CheckTouch(input.pointerPosition());
}

void TouchControl::CheckTouch(Vec2 pos) {
    Camera* cam = world().mainCamera();
    if (!cam) {
        if (!warnedNoCamera_)
            world().log().warning(
                object().path() +
                ": the scene has no main camera (tag \"MainCamera\"); presses throw nothing");
        warnedNoCamera_ = true;
        return;
    }
    GManager* controller = _GManager.get();
    if (!controller) return; // reported at scene start
    // The depth of the camera's own Z puts the point on the plane Z = 0 for a camera looking along +Z.
    const float z = cam->transform().position().z;
    controller->ThrowTestere(cam->screenToWorldPoint({pos.x, pos.y, -z}));
}

void TouchControl::requirements(Requirements& r) const {
    r.inScene<GManager>();
}

} // namespace sf
