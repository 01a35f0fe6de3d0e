// Fuzzes the idle hub's scene parts (zones, prices, pickups, the ball shelf, the exit, the
// character): each input is a whole hub scene, or objects added to the shipped meadow hub,
// checked as `check` does and, when it checks clean, played for 20 s by the autoplayer.
// Seeded with the shipped hubs and fuzz/seeds/hub/.
#include "SceneFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto scene = sf::fuzz::sceneFromInput(data, size, "hub-meadow.json"))
        sf::fuzz::checkAndPlay(*scene, 200);
    return 0;
}
