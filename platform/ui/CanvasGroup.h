// Settings shared by a UI subtree: its alpha, whether its buttons take clicks and whether
// its graphics take the pointer at all. A group acts on its own object and everything
// below; an ancestor group that says no wins over a descendant that says yes. A disabled
// CanvasGroup component has no effect.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class SceneObject;

class CanvasGroup : public Component {
public:
    void describe(Fields& f) override; // alpha, interactable, blocksRaycasts
    float alpha = 1;                   // drawing only: an invisible group still takes clicks
    bool interactable = true;
    bool blocksRaycasts = true;
};

// False when an enabled group on the object or an ancestor has `flag` cleared.
bool groupsAllow(const SceneObject& object, bool CanvasGroup::*flag);

} // namespace sf
