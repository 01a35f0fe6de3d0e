#include "app/play/WindowHaptics.h"

#include "platform/scene/World.h"
#include "render/OverlayRenderer.h"

#include <algorithm>

namespace sf {

WindowHaptics::WindowHaptics(World& world, OverlayRenderer& overlay)
    : world_(world), trace_(world.trace()), overlay_(overlay) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
}

WindowHaptics::~WindowHaptics() {
    if (pad_) SDL_GameControllerClose(pad_);
}

void WindowHaptics::play(int kind, bool fallbackToVibration, bool controllerRumble) {
    trace_.play(kind, fallbackToVibration, controllerRumble);
    // Stronger kinds (larger numbers are the heavier impacts) rumble harder and longer.
    const auto strength = static_cast<Uint16>(std::clamp(0x3000 + kind * 0x1800, 0x2000, 0xFFFF));
    if (!pad_ || SDL_GameControllerRumble(pad_, strength, strength, 40 + 15 * std::clamp(kind, 0, 6)) != 0)
        overlay_.flash(world_.time());
}

} // namespace sf
