#include "sawlevel/RayCast.h"

#include "platform/physics/Physics.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

namespace sf {

void RayCast::describe(Fields& f) {
    f.field("logChangesOnly", logChangesOnly);
}

void RayCast::onPhysicsStep() {
    // Queries of the level look at the layer "Default" only, as the saw's do.
    static const unsigned defaultLayer = Layers::mask({"Default"});
    RaycastHit hit;
    const bool was = lastHit;
    lastHit = world().physics().raycast(transform().position(), transform().up(), 1.0f, hit, defaultLayer);
    if (logChangesOnly && logged_ && lastHit == was) return;
    logged_ = true;
    world().log().info(lastHit ? "Hedefi Vurduk" : "Hedefi Iskaladık");
}

} // namespace sf
