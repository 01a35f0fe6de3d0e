#include "platform/ui/Canvas.h"

#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/ui/UiSystem.h"

namespace sf {

void Canvas::describe(Fields& f) {
    f.field("worldSpace", worldSpace);
}

void Canvas::onCreate() {
    world().ui().addCanvas(*this);
}

} // namespace sf
