// An object door: the level editor shows the models of the chosen look; at run time the
// other models are destroyed.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "sawlevel/DoorLooks.h"

#include <vector>

namespace sf {

class TransformDoorObjects : public Component {
public:
    enum class TransformType {
        Emoji = 0,
        Coin = 1,
        Rainbow = 2,
        Rainbo2Color = 3,
        Cookie = 4,
        Dart = 5,
        Pixel_Avakado = 6,
        Pixel_Darrt2 = 7,
        Pixel_Among_Red = 8,
        Pixel_Among_Orange = 9,
        Pixel_Among_Purple = 10,
        Pixel_Frog = 11,
        Pixel_World = 12,
        Pixel_Chick = 13,
        Pixel_Pokemon = 14,
    };
    static const TypeNames<TransformType>& typeNames();

    void describe(Fields& f) override; // type, models
    void onCreate() override;
    void onEditorEdit() override;

    TransformType type = TransformType::Emoji;
    std::vector<Ref<SceneObject>> models;
};

} // namespace sf
