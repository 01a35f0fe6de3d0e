/*
 * Polls the pointer each frame and deactivates the hint's own object once the awaited tap or drag
 * is seen.
 */
#include "frame/HintUntilAction.h"

#include "platform/scene/Fields.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <glm/geometric.hpp>

namespace sf {

void HintUntilAction::describe(Fields& f) {
    f.field("dragPixels", dragPixels);
}

void HintUntilAction::onEnable() {
    pressed_ = false; // a press that began before the hint showed teaches nothing
}

void HintUntilAction::onFrame() {
    const Input& input = world().input();
    if (dragPixels <= 0) {
        if (input.pointerDown() && !input.pointerOverUi()) object().setActive(false);
        return;
    }
    if (input.pointerDown()) pressed_ = true, from_ = input.pointerPosition();
    // The pointerDown test keeps a press that began this very frame, even if the pointer no longer
    // counts as held.
    if (!input.pointerHeld() && !input.pointerDown()) pressed_ = false;
    // Measures the straight line from the press point, not the path: 30 right and 40 up is 50
    // pixels.
    if (pressed_ && glm::length(input.pointerPosition() - from_) >= dragPixels) object().setActive(false);
}

} // namespace sf
