// A wall door: the level editor shows the models of the chosen wall look and hides the
// others; at run time it does nothing, so the models keep what the editor left.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "sawlevel/DoorLooks.h"

#include <vector>

namespace sf {

class TransformDoorManager : public Component {
public:
    enum class TransformType { Wall01 = 0, Wall02 = 1, Wall03 = 2, Wall04 = 3 };
    static const TypeNames<TransformType>& typeNames();

    void describe(Fields& f) override; // type, models
    void onEditorEdit() override;

    TransformType type = TransformType::Wall01;
    std::vector<Ref<SceneObject>> models;
};

} // namespace sf
