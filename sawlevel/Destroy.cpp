#include "sawlevel/Destroy.h"

#include "platform/Fields.h"
#include "platform/World.h"

namespace sf {

void Destroy::describe(Fields& f) {
    f.field("DestroyTime", DestroyTime);
}

void Destroy::onSceneStart() {
    world().destroy(object(), DestroyTime);
}

} // namespace sf
