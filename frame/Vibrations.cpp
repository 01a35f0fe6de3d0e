/*
 * Gives each haptic kind a function without arguments that passes one fixed type to HapticManager,
 * with no state and no result.
 */
#include "frame/Vibrations.h"

#include "frame/HapticManager.h"

namespace sf {

void Vibrations::Failure() {
    HapticManager::Haptic(HapticType::Failure);
}
void Vibrations::Heavy() {
    HapticManager::Haptic(HapticType::HeavyImpact);
}
void Vibrations::Light() {
    HapticManager::Haptic(HapticType::LightImpact);
}
void Vibrations::Warning() {
    HapticManager::Haptic(HapticType::Warning);
}
void Vibrations::Medium() {
    HapticManager::Haptic(HapticType::MediumImpact);
}
void Vibrations::Soft() {
    HapticManager::Haptic(HapticType::SoftImpact);
}
void Vibrations::Rigid() {
    HapticManager::Haptic(HapticType::RigidImpact);
}
// UIBaseManager passes this function and Failure to showPanel as plain function pointers, so both
// must stay static, without parameters and returning void.
void Vibrations::Succes() {
    HapticManager::Haptic(HapticType::Success);
}
void Vibrations::Selection() {
    HapticManager::Haptic(HapticType::Selection);
}

} // namespace sf
