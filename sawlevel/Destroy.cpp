/*
 * Asks the world once, at scene start, to destroy the object after DestroyTime seconds.
 */
#include "sawlevel/Destroy.h"

#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

namespace sf {

void Destroy::describe(Fields& f) {
    f.field("DestroyTime", DestroyTime);
}

void Destroy::onSceneStart() {
    world().destroy(object(), DestroyTime);
}

} // namespace sf
