// Names of the settings-store keys that several parts of the game share. Each value is
// the constant's own name, so a key reads the same in code, in the store and in a trace.
// Keys built from a prefix and an object name ("IsBought" + name) belong to their zones.
#pragma once

namespace sf {

struct Key {
    Key() = delete;
    static constexpr const char* Level = "Level"; // int, the level the player is on, from 1
    static constexpr const char* Money = "Money"; // float, the player's money
    static constexpr const char* Button1_Level = "Button1_Level";
    static constexpr const char* Button2_Level = "Button2_Level";
    static constexpr const char* Button3_Level = "Button3_Level";
    static constexpr const char* Button4_Level = "Button4_Level";
    static constexpr const char* Button1_Money = "Button1_Money";
    static constexpr const char* Button2_Money = "Button2_Money";
    static constexpr const char* Button3_Money = "Button3_Money";
    static constexpr const char* Button4_Money = "Button4_Money";
    // int, the income level: the saw level's upgrade writes it, the wallet adds it to every change
    static constexpr const char* upg2 = "upg2";
};

} // namespace sf
