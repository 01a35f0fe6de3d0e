// An on-screen marker that keeps track of a world object. While the object's screen point
// lies well inside the screen (more than borderSize pixels from every edge) the marker
// shows the sign sprite over it; otherwise it shows the arrow, pinned to the screen
// rectangle inset by borderSize. Either way it turns in the screen plane towards the
// target, unless `signTurns` is off: then the sign stands upright over the target (a picture
// that points down at it reads whatever the angle) and only the arrow turns. It lives on an object of the
// screen overlay whose direct child "Pointer" is the marker, and does nothing until
// SetItemTransformForTutorials gives it a target.
//
// A scene may instead list `targets`, the things a player should go for next in order: the
// pointer follows the first of them that is active and in front of the main camera (a zone's
// price tag until the zone is bought, a door until the runner has passed it), moves on by
// itself, and hides once none is left. Trace: "pointer_target" (pointer, target) at each change.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace sf {

class Camera;
class Image;
class RectTransform;
struct Sprite;

class ItemPointer : public Component {
public:
    // target, targets, borderSize, arrow, sign, signTurns; SetItemTransformForTutorials
    void describe(Fields& f) override;
    void requirements(Requirements& r) const override; // "Pointer" with its RectTransform and Image
    void onCreate() override;                          // finds the child "Pointer"
    void onFrame() override;                           // places, turns and dresses the marker

    // Shows the marker and makes it follow `item` from the next frame on.
    void SetItemTransformForTutorials(Transform* item);

    // The marker's turn about the screen normal, in degrees, for a target seen from a
    // camera: only the x difference and the target's own z count (the camera's z as 0).
    static float turnDegrees(const Vec3& cameraPosition, const Vec3& targetPosition);

    Ref<Transform> target;
    std::vector<Ref<SceneObject>> targets;
    Ref<RectTransform> pointerRectTransform;
    float borderSize = 100; // pixels
    Ref<Image> image;
    const Sprite* arrow = nullptr; // shown at the border
    const Sprite* sign = nullptr;  // shown over the target
    bool signTurns = true;         // false: the sign stands upright

private:
    // From `targets`: the first one still to go for, or none.
    SceneObject* nextTarget(const Camera& camera) const;
    void follow(SceneObject* next);

    bool warnedNoCamera_ = false;
    Ref<SceneObject> followed_; // the one of `targets` followed now
};

} // namespace sf
