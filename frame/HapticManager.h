// All haptic feedback goes through HapticManager::Haptic, which forwards a kind to the
// world's haptic output. Haptic is static and works whether or not a HapticManager
// exists; the component only prepares the device's haptic engine while it is enabled and
// releases it when disabled. It sits in the launch scene and survives every scene load.
#pragma once

#include "frame/HapticType.h"
#include "platform/scene/Component.h"

namespace sf {

class HapticManager : public Component {
public:
    // Plays one haptic of that kind now; nothing is queued or rate-limited.
    static void Haptic(HapticType hapticType);

    void onCreate() override;  // survives scene loads
    void onEnable() override;  // prepares the haptic engine
    void onDisable() override; // releases it
};

} // namespace sf
