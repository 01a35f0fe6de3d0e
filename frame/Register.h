// Names every component type of the game frame for the scene loader.
#pragma once

namespace sf {
class Registry;
void registerFrame(Registry& registry);
} // namespace sf
