#include "sawlevel/TouchControl.h"

#include "platform/Camera.h"
#include "platform/World.h"
#include "sawlevel/GManager.h"

namespace sf {

void TouchControl::onSceneStart() { _GManager = world().findComponent<GManager>(); }

void TouchControl::onFrame() {
    Input& input = world().input();
    if (input.pointerDown() && !input.pointerOverUi()) CheckTouch(input.pointerPosition());
}

void TouchControl::CheckTouch(Vec2) {
    const Vec2 p = world().input().pointerPosition();
    Camera* cam = world().mainCamera();
    GManager* controller = _GManager.get();
    if (!cam || !controller) return; // a scene fault: no camera or no controller to throw with
    // The depth of the camera's own Z puts the point on the plane Z = 0 for a camera looking along +Z.
    const float z = cam->transform().position().z;
    controller->ThrowTestere(cam->screenToWorldPoint({p.x, p.y, -z}));
}

} // namespace sf
