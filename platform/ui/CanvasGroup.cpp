/*
 * Answers whether a flag holds for an object by walking from it up through its parents.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

namespace sf {

void CanvasGroup::describe(Fields& f) {
    f.field("alpha", alpha);
    f.field("interactable", interactable);
    f.field("blocksRaycasts", blocksRaycasts);
}

bool groupsAllow(const SceneObject& object, bool CanvasGroup::*flag) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (CanvasGroup* g : t->object().getComponents<CanvasGroup>())
            if (g->enabled() && !(g->*flag)) return false;
    return true;
}

} // namespace sf
