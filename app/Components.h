// Every component type the game's scene files may name.
#pragma once

#include "platform/scene/Registry.h"

namespace sf {
const Registry& gameRegistry();
} // namespace sf
