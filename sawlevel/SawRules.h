// The rules of a saw's flight, in one place for the two that follow them: the saw itself
// (PlayerTrigger) and the autoplayer's forecast of a throw (SawPathEstimate). A rule changed
// here changes both, so the autoplayer keeps aiming as the saw really flies.
//
// Also the settings keys of the saw upgrades, which the level controller owns: "upg" followed
// by the upgrade's number.
#pragma once

#include "platform/core/Math.h"

#include <cmath>
#include <string>

namespace sf {

struct SawRules {
    SawRules() = delete;

    // The throw: a force of direction x fixed step x the saw's Speed x this, for one step.
    static constexpr float throwFactor = 200;
    // Reach radius of the cutting test per unit of the saw's local X scale.
    static constexpr float reachPerScale = 1.3f;
    // A correct cut multiplies the saw's velocity by this.
    static constexpr float cutSlowdown = 0.5f;
    // The speed-up: a step with nothing to cut multiplies the velocity by speedUpFactor while
    // neither its X nor its Y exceeds speedUpLimit.
    static constexpr float speedUpLimit = 7;
    static constexpr float speedUpFactor = 1.05f;
    // The play area: a saw this far or farther from its centre has left it.
    static constexpr float playAreaRadius = 15;
    static constexpr float playAreaCentreX = 0;
    static constexpr float playAreaCentreY = 10;
    // A saw's local scale is this times the controller's ScaleIndex.
    static constexpr float scalePerSizeIndex = 0.5f;

    static float reach(float localScaleX) { return reachPerScale * localScaleX; }
    template <class V> static bool speedsUp(const V& velocity) {
        return std::abs(velocity.x) <= speedUpLimit && std::abs(velocity.y) <= speedUpLimit;
    }
    static bool outsidePlayArea(const Vec3& position) {
        return glm::distance(position, Vec3(playAreaCentreX, playAreaCentreY, 0)) >= playAreaRadius;
    }
    static bool outsidePlayArea(const Vec2& position) {
        return glm::distance(position, Vec2(playAreaCentreX, playAreaCentreY)) >= playAreaRadius;
    }
};

// The saw upgrades by number, as the settings keys and the upgrade panel's buttons count them
// (button n buys upgrade n - 1).
// Tolerance (button 4, shown where a level's UpgradeButtons is 4) lasts, like the income.
enum class SawUpgrade { Capacity = 0, Size = 1, Income = 2, Tolerance = 3 };

inline std::string upgradeKey(int upgrade) {
    return "upg" + std::to_string(upgrade);
}
inline std::string upgradeKey(SawUpgrade upgrade) {
    return upgradeKey(static_cast<int>(upgrade));
}

} // namespace sf
