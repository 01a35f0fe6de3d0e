#pragma once

namespace sf {
class Registry;
void registerSawlevel(Registry& registry);
class SceneChecks;
// The piece field's contract: colour groups named by colour index, pieces tagged "piece".
void registerSawlevelChecks(SceneChecks& checks);
} // namespace sf
