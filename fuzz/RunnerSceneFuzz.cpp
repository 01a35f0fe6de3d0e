// Fuzzes the runner track's scene parts (loose pieces, obstacles, toll doors, the finish, the
// swerving character and its chain): each input is a whole track, or objects added to the first
// shipped track, checked as `check` does and, when it checks clean, played for 20 s by
// the autoplayer. Seeded with the shipped tracks and fuzz/seeds/runner/.
#include "SceneFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto scene = sf::fuzz::sceneFromInput(data, size, "runner-01.json"))
        sf::fuzz::checkAndPlay(*scene, 200);
    return 0;
}
