#pragma once

namespace sf {
class Registry;
void registerMovement(Registry& registry);
} // namespace sf
