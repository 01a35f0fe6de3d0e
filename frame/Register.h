#pragma once

namespace sf {
class Registry;
void registerFrame(Registry& registry);
} // namespace sf
