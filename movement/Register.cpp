#include "movement/Register.h"

#include "platform/Registry.h"

namespace sf {

void registerMovement(Registry& r) {}

} // namespace sf
