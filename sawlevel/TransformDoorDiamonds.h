// The colour door: its shown diamond model's position in `models` is the door's palette
// number. A saw that passes the door's bubble (a child of a child of the door, tagged
// "RenkBubble") switches every later saw to the matching colour and destroys the door.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "sawlevel/DoorLooks.h"

#include <vector>

namespace sf {

class TransformDoorDiamonds : public Component {
public:
    enum class TransformType { Red = 0, Orange = 1, Yellow = 2, Green = 3, Blue = 4, Purple = 5, White = 6 };
    static const TypeNames<TransformType>& typeNames();

    void describe(Fields& f) override; // type, models, diamondIndex
    void onCreate() override;          // keeps only the matching models
    void onEditorEdit() override;      // shows the matching models and sets diamondIndex

    TransformType type = TransformType::Red;
    std::vector<Ref<SceneObject>> models;
    int diamondIndex = 0;
};

} // namespace sf
