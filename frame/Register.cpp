#include "frame/Register.h"

#include "platform/Registry.h"

namespace sf {

void registerFrame(Registry& r) {}

} // namespace sf
