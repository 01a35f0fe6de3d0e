/*
 * Sends each haptic to the trace first and then to at most one output: the controller if it
 * accepts the rumble, otherwise the flash.
 */
#include "app/play/WindowHaptics.h"

#include "frame/HapticType.h"
#include "platform/scene/World.h"
#include "render/EffectsRenderer.h"

#include <algorithm>

namespace sf {

namespace {

bool light(int kind) {
    using enum HapticType;
    return kind == int(Selection) || kind == int(LightImpact) || kind == int(SoftImpact);
}

} // namespace

WindowHaptics::WindowHaptics(World& world, EffectsRenderer& effects)
    : world_(world), trace_(world.trace()), effects_(effects) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The search goes on past a controller that fails to open; a negative count, SDL's error,
    // skips the loop.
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
    // Kind 2 gives strength 0x6000 for 70 ms; the length stops growing at 130 ms from kind 6. A
    // refused rumble falls through to the flash.
    if (pad_ && SDL_GameControllerRumble(pad_, strength, strength, 40 + 15 * std::clamp(kind, 0, 6)) == 0)
        return;
    if (!light(kind)) effects_.flash(world_.time());
}

} // namespace sf
