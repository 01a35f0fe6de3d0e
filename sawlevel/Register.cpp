#include "sawlevel/Register.h"

#include "platform/Registry.h"

namespace sf {

void registerSawlevel(Registry& r) {}

} // namespace sf
