#include "economy/Register.h"

#include "platform/Registry.h"

namespace sf {

void registerEconomy(Registry& r) {}

} // namespace sf
