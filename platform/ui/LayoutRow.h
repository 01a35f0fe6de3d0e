// Lays its object's active children out in one row, centred on the object, `spacing` pixels
// apart, each as wide as its rectangle: a child that is hidden leaves no gap, so a panel
// showing three of its four buttons shows them side by side in the middle. Each child keeps
// its own height. Runs every late frame, after whatever showed or hid a child.
#pragma once

#include "platform/scene/Component.h"

namespace sf {

class LayoutRow : public Component {
public:
    void describe(Fields& f) override; // spacing
    void onLateFrame() override;
    // Places the children now.
    void arrange();
    float spacing = 0;
};

} // namespace sf
