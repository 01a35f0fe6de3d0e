/*
 * Lets the editor pick a wall look by name and shows the models that match it.
 */
#include "sawlevel/TransformDoorManager.h"

namespace sf {

const TypeNames<TransformDoorManager::TransformType>& TransformDoorManager::typeNames() {
    static const TypeNames<TransformType> names = {{"Wall01", TransformType::Wall01},
                                                   {"Wall02", TransformType::Wall02},
                                                   {"Wall03", TransformType::Wall03},
                                                   {"Wall04", TransformType::Wall04}};
    return names;
}

void TransformDoorManager::describe(Fields& f) {
    describeType(f, type, typeNames());
    f.field("models", models);
}

void TransformDoorManager::onEditorEdit() {
    // The returned position is dropped, as this door stores no palette number; the visibility of
    // the models is the only result.
    showMatchingModels(models, lookName(typeNames(), type));
}

} // namespace sf
