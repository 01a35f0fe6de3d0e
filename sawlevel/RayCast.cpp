#include "sawlevel/RayCast.h"

#include "platform/physics/Physics.h"
#include "platform/scene/World.h"

namespace sf {

void RayCast::onPhysicsStep() {
    // Queries of the level look at the layer "Default" only, as the saw's do.
    static const unsigned defaultLayer = Layers::mask({"Default"});
    RaycastHit hit;
    lastHit = world().physics().raycast(transform().position(), transform().up(), 1.0f, hit, defaultLayer);
    world().log().info(lastHit ? "Hedefi Vurduk" : "Hedefi Iskaladık");
}

} // namespace sf
