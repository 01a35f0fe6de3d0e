#pragma once

namespace sf {
class Registry;
class SceneChecks;
void registerEconomy(Registry& registry);
// The designer's prices: a zone's price or cost and the upgrade panel's first prices and steps
// are numbers of 0 or more, so that no purchase can pay the player.
void registerEconomyChecks(SceneChecks& checks);
} // namespace sf
