#pragma once

namespace sf {
class Registry;
void registerSawlevel(Registry& registry);
} // namespace sf
