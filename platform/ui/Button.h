// A clickable UI element. The UiSystem clicks it when the pointer goes down and comes up
// over it (or over a descendant graphic: clicks bubble up to the nearest button). The
// colour block is the look of its states, for a renderer; code reads it, changes a copy and
// gives the copy back.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/ClickEvent.h"

namespace sf {

struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color selected{0.96f, 0.96f, 0.96f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
};

class Button : public Component {
public:
    // interactable, onClick, normalColor, highlightedColor, pressedColor, selectedColor,
    // disabledColor, colorMultiplier, fadeDuration
    void describe(Fields& f) override;
    ClickEvent& onClick() { return onClick_; }
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c) { colors_ = c; }
    // Takes clicks now: enabled, active, interactable, and no canvas group above says no.
    bool isInteractable() const;
    bool interactable = true;

private:
    ClickEvent onClick_;
    ColorBlock colors_;
};

} // namespace sf
