/*
 * Ties the door's colour name to its diamond models, narrowing them at creation and recording the
 * matching position when edited.
 */
#include "sawlevel/TransformDoorDiamonds.h"

#include "platform/scene/World.h"

namespace sf {

const TypeNames<TransformDoorDiamonds::TransformType>& TransformDoorDiamonds::typeNames() {
    static const TypeNames<TransformType> names = {
        {"Red", TransformType::Red},     {"Orange", TransformType::Orange}, {"Yellow", TransformType::Yellow},
        {"Green", TransformType::Green}, {"Blue", TransformType::Blue},     {"Purple", TransformType::Purple},
        {"White", TransformType::White}};
    return names;
}

void TransformDoorDiamonds::describe(Fields& f) {
    describeType(f, type, typeNames());
    f.field("models", models);
    f.field("diamondIndex", diamondIndex);
}

void TransformDoorDiamonds::onCreate() {
    // diamondIndex is not worked out again here, so at run time the door uses the number stored
    // with it; a change to the order of models needs an edit to refresh it.
    destroyOtherModels(world(), models, lookName(typeNames(), type));
}

void TransformDoorDiamonds::onEditorEdit() {
    const int last = showMatchingModels(models, lookName(typeNames(), type));
    if (last >= 0) diamondIndex = last; // with no match the stored palette number stays
}

} // namespace sf
