// Haptics in the window: traced as a headless run traces them (TraceHaptics), felt through a
// rumbling controller where one is plugged in, else seen as a short flash at the window's edge.
// The light ticks (a pickup, a cut, a button) are not flashed: they come in streams, and a
// flash for each would stand as a frame around the game.
#pragma once

#include "platform/services/Haptics.h"

#include <SDL.h>

namespace sf {

class EffectsRenderer;
class World;

class WindowHaptics : public HapticOutput {
public:
    // Opens the first game controller there is; the flash is drawn by `effects`.
    WindowHaptics(World& world, EffectsRenderer& effects);
    ~WindowHaptics() override;
    WindowHaptics(const WindowHaptics&) = delete;
    WindowHaptics& operator=(const WindowHaptics&) = delete;

    void prepare() override { trace_.prepare(); }
    void release() override { trace_.release(); }
    void play(int kind, bool fallbackToVibration, bool controllerRumble) override;

private:
    World& world_;
    TraceHaptics trace_;
    EffectsRenderer& effects_;
    SDL_GameController* pad_ = nullptr;
};

} // namespace sf
