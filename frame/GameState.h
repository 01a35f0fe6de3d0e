// The state of a level as the game-state tracker sees it. Only Stop, Play, Fail and
// Succes are ever entered; Wait and Final keep their numbers for scenes that name them.
#pragma once

#include <cstdint>

namespace sf {

enum class GameState : std::int32_t {
    Stop = 0,
    Play = 1,
    Fail = 2,
    Succes = 3,
    Wait = 4,
    Final = 5,
};

} // namespace sf
