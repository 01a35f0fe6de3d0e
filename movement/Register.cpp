#include "movement/Register.h"

#include "platform/scene/Registry.h"

namespace sf {

void registerMovement(Registry& r) {}

} // namespace sf
