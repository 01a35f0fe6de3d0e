/*
 * Fills a registry with the platform's component types, each under a string that matches its class
 * name. The string is separate from the type, so renaming a class leaves its key as it was.
 */
#include "platform/Registry.h"

#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Render.h"
#include "platform/RigidBody.h"
#include "platform/Ui.h"

namespace sf {

// Collider itself is left out; its box, sphere and capsule forms are added instead.
void registerPlatform(Registry& r) {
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
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<CanvasGroup>("CanvasGroup");
    r.add<FloatingJoystick>("FloatingJoystick");
}

} // namespace sf
