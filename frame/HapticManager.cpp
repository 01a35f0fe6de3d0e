#include "frame/HapticManager.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

void HapticManager::Haptic(HapticType hapticType) {
    World* world = World::current();
    if (!world) return;
    // This game never asks for the plain-vibration fallback nor for controller rumble.
    world->haptics().play(static_cast<int>(hapticType), false, false);
}

void HapticManager::onCreate() {
    world().dontDestroyOnLoad(object());
}

void HapticManager::onEnable() {
    world().haptics().prepare();
}

void HapticManager::onDisable() {
    world().haptics().release();
}

} // namespace sf
