#pragma once

namespace sf {
class Registry;
void registerEconomy(Registry& registry);
} // namespace sf
