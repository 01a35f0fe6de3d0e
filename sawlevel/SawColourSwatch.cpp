/*
 * Copies the colour of the current saw's shown tier to an Image on the same object, asking the
 * controller anew every frame.
 */
#include "sawlevel/SawColourSwatch.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Graphic.h"
#include "platform/visual/Renderers.h"
#include "sawlevel/GManager.h"
#include "sawlevel/PlayerTrigger.h"

namespace sf {

void SawColourSwatch::onSceneStart() {
    controller_ = Ref<GManager>(world().findComponent<GManager>());
}

void SawColourSwatch::onFrame() {
    Image* image = object().getComponent<Image>();
    const GManager* controller = controller_.get();
    const PlayerTrigger* saw = controller ? controller->currentSaw() : nullptr;
    // With no saw to show, the image keeps the colour it had last.
    if (!image || !saw) return;
    for (Transform* tier : saw->transform().children()) {
        if (!tier->object().activeSelf()) continue;
        const Transform* part = tier->find("renk");
        const MeshRenderer* r = part ? part->object().getComponent<MeshRenderer>() : nullptr;
        if (const Material* m = r ? r->material() : nullptr) {
            // The image's own alpha is kept, so a fade set elsewhere survives. The first active
            // tier with a material ends the search.
            image->color = {m->color.r, m->color.g, m->color.b, image->color.a};
            return;
        }
    }
}

} // namespace sf
