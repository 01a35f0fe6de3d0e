// Tags of the idle hub's money objects and zones; each value is the constant's own name.
#pragma once

namespace sf {

struct Tags {
    Tags() = delete;
    static constexpr const char* Money = "Money";
    static constexpr const char* UpgradeSpeed = "UpgradeSpeed";
    static constexpr const char* NewArea = "NewArea";
    static constexpr const char* RafBallArea = "RafBallArea";
};

} // namespace sf
