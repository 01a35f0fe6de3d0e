// The run's one random generator, seedable so that a run can be replayed. Integer ranges
// exclude the upper bound; float ranges include both bounds.
#pragma once

#include <cstdint>

namespace sf {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();
    int range(int lowInclusive, int highExclusive); // lowInclusive when the range is empty
    float range(float lowInclusive, float highInclusive);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

} // namespace sf
