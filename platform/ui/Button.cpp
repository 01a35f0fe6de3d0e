/*
 * Binds a button's scene fields and decides whether it can take a click at this moment.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace sf {

void Button::describe(Fields& f) {
    f.field("interactable", interactable);
    f.field("onClick", onClick_.sceneListeners());
    f.field("normalColor", colors_.normal);
    f.field("highlightedColor", colors_.highlighted);
    f.field("pressedColor", colors_.pressed);
    f.field("selectedColor", colors_.selected);
    f.field("disabledColor", colors_.disabled);
    f.field("colorMultiplier", colors_.colorMultiplier);
    f.field("fadeDuration", colors_.fadeDuration);
}

bool Button::isInteractable() const {
    // The flag is not enough: the component must also be active and enabled, and one group that
    // refuses, here or on an ancestor, is decisive.
    return interactable && isActiveAndEnabled() && groupsAllow(object(), &CanvasGroup::interactable);
}

} // namespace sf
