// Kinds of haptic feedback. The numbers are the device's own and are passed to the
// haptic output unchanged, so they must never be renumbered.
#pragma once

#include <cstdint>

namespace sf {

enum class HapticType : std::int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

} // namespace sf
