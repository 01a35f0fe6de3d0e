/*
 * Fills a Registry with the platform's component types, each under the name scene files give it.
 * Every add() writes two maps, so find() leads from a name to a factory and nameOf() from a type
 * back to its name. Transform is not added here, since SceneObject's constructor makes its own.
 */
#include "platform/scene/Registry.h"

#include "platform/motion/CameraFollow.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/motion/PathMover.h"
#include "platform/motion/Spin.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriggerBinding.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"
#include "platform/visual/Animator.h"
#include "platform/visual/Renderers.h"

namespace sf {

void registerPlatform(Registry& r) {
    // The string is the lookup key, separate from the C++ class name: change it and find() returns
    // nullptr for the old name.
    r.add<Camera>("Camera");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<RigidBody>("RigidBody");
    r.add<CharacterController>("CharacterController");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ParticleRenderer>("ParticleRenderer");
    r.add<TrailRenderer>("TrailRenderer");
    r.add<Spin>("Spin");
    r.add<Animator>("Animator");
    r.add<ParentConstraint>("ParentConstraint");
    r.add<PathMover>("PathMover");
    r.add<CameraFollow>("CameraFollow");
    r.add<TriggerBinding>("TriggerBinding");
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<CanvasGroup>("CanvasGroup");
    r.add<FloatingJoystick>("FloatingJoystick");
    r.add<LayoutRow>("LayoutRow");
}

} // namespace sf
