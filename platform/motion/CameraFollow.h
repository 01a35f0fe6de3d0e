// Late-frame work: runs after routines and tweens, so it acts on the pose they left behind.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

namespace sf {

class Transform;

// Keeps its object (a camera, or a rig holding one) at `offset` from a target, smoothly. All
// is in the space of the object's parent (the world's for a root): each late frame every axis
// of its local position moves by a critically damped spring towards
//     start + follow * (target + offset - start)
// where `start` is where the scene placed the object and `target` the target's position in
// that space. So `follow` (per axis, 0..1) says how much of the target's movement that axis
// takes (1 all of it, 0 none: the axis stays as placed), and `smoothTime` (per axis, seconds;
// 0 lands at once) how softly it catches up. A camera under a rig that carries it along a
// track (a ParentConstraint) can so follow the character sideways within the rig. At scene
// start it lands at once, so a level does not open with the camera gliding in. `min` and
// `max` bound where it goes (so a hub's camera stops before it looks past the floor's edge).
// Only position: the rotation stays the scene's. Without a target it leaves the object alone.
class CameraFollow : public Component {
public:
    void describe(Fields& f) override; // target, offset, follow, smoothTime, min, max
    void onSceneStart() override;
    void onLateFrame() override;
    Ref<Transform> target;
    Vec3 offset{0};
    Vec3 follow{1};
    Vec3 smoothTime{0.3f};
    Vec3 min{-1e9f};
    Vec3 max{1e9f};

private:
    Vec3 wanted() const;
    Vec3 start_{0};
    Vec3 velocity_{0};
    bool started_ = false;
};

} // namespace sf
