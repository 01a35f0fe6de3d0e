#include "sawlevel/Baloncuk.h"

#include "platform/scene/World.h"
#include "sawlevel/GManager.h"

namespace sf {

void Baloncuk::onFrame() {
    if (glm::distance(transform().position(), Vec3(0, 10, 0)) < 15.0f) return;
    object().setTag("Untagged"); // so that the recount no longer sees it
    if (auto* controller = world().findComponent<GManager>()) controller->BaloncukGoes();
    world().destroy(object());
}

} // namespace sf
