#include "sawlevel/RayCast.h"

#include "platform/Physics.h"
#include "platform/World.h"

namespace sf {

void RayCast::onPhysicsStep() {
    RaycastHit hit;
    lastHit = world().physics().raycast(transform().position(), transform().up(), 1.0f, hit);
    world().log().info(lastHit ? "Hedefi Vurduk" : "Hedefi Iskaladık");
}

} // namespace sf
