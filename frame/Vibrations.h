// One parameterless shortcut per haptic kind, for the call sites that always play the
// same feedback. Each forwards to HapticManager::Haptic.
#pragma once

namespace sf {

class Vibrations {
public:
    Vibrations() = delete;
    static void Failure();   // Failure (3)
    static void Heavy();     // HeavyImpact (6)
    static void Light();     // LightImpact (4)
    static void Warning();   // Warning (2)
    static void Medium();    // MediumImpact (5)
    static void Soft();      // SoftImpact (8)
    static void Rigid();     // RigidImpact (7)
    static void Succes();    // Success (1)
    static void Selection(); // Selection (0)
};

} // namespace sf
