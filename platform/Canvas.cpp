/*
 * Makes a canvas known to its world's UI system as soon as it is created.
 */
#include "platform/Canvas.h"

#include "platform/Fields.h"
#include "platform/UiSystem.h"
#include "platform/World.h"

namespace sf {

void Canvas::describe(Fields& f) {
    f.field("worldSpace", worldSpace);
}

void Canvas::onCreate() {
    world().ui().addCanvas(*this);
}

} // namespace sf
