// The game's sound cues, by the names the window's sound bank and the trace know them.
#pragma once

namespace sf::Sounds {

inline constexpr const char* Throw = "throw";
inline constexpr const char* Cut = "cut";
inline constexpr const char* WrongCut = "wrong_cut";
inline constexpr const char* Coin = "coin";
inline constexpr const char* Purchase = "purchase";
inline constexpr const char* Refusal = "refusal";
inline constexpr const char* Win = "win";
inline constexpr const char* Fail = "fail";

} // namespace sf::Sounds
