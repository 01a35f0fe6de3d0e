/*
 * Maps the look of an object door to a name, and uses that name to show models in the editor and
 * to remove the others at creation.
 */
#include "sawlevel/TransformDoorObjects.h"

#include "platform/scene/World.h"

namespace sf {

// The describe, create and edit steps all go through this table, so a new look needs an entry here
// as well as in the enum. It is built once, on the first call.
const TypeNames<TransformDoorObjects::TransformType>& TransformDoorObjects::typeNames() {
    using T = TransformType;
    static const TypeNames<T> names = {
        {"Emoji", T::Emoji},
        {"Coin", T::Coin},
        {"Rainbow", T::Rainbow},
        {"Rainbo2Color", T::Rainbo2Color},
        {"Cookie", T::Cookie},
        {"Dart", T::Dart},
        {"Pixel_Avakado", T::Pixel_Avakado},
        {"Pixel_Darrt2", T::Pixel_Darrt2},
        {"Pixel_Among_Red", T::Pixel_Among_Red},
        {"Pixel_Among_Orange", T::Pixel_Among_Orange},
        {"Pixel_Among_Purple", T::Pixel_Among_Purple},
        {"Pixel_Frog", T::Pixel_Frog},
        {"Pixel_World", T::Pixel_World},
        {"Pixel_Chick", T::Pixel_Chick},
        {"Pixel_Pokemon", T::Pixel_Pokemon},
    };
    return names;
}

void TransformDoorObjects::describe(Fields& f) {
    describeType(f, type, typeNames());
    f.field("models", models);
}

void TransformDoorObjects::onCreate() {
    destroyOtherModels(world(), models, lookName(typeNames(), type));
}

void TransformDoorObjects::onEditorEdit() {
    showMatchingModels(models, lookName(typeNames(), type));
}

} // namespace sf
