// Haptics in the window: traced as a headless run traces them (TraceHaptics), felt through a
// rumbling controller where one is plugged in, else seen as a short flash at the screen's edge.
#pragma once

#include "platform/services/Haptics.h"

#include <SDL.h>

namespace sf {

class OverlayRenderer;
class World;

class WindowHaptics : public HapticOutput {
public:
    // Opens the first game controller there is; the flash is drawn by `overlay`.
    WindowHaptics(World& world, OverlayRenderer& overlay);
    ~WindowHaptics() override;
    WindowHaptics(const WindowHaptics&) = delete;
    WindowHaptics& operator=(const WindowHaptics&) = delete;

    void prepare() override { trace_.prepare(); }
    void release() override { trace_.release(); }
    void play(int kind, bool fallbackToVibration, bool controllerRumble) override;

private:
    World& world_;
    TraceHaptics trace_;
    OverlayRenderer& overlay_;
    SDL_GameController* pad_ = nullptr;
};

} // namespace sf
