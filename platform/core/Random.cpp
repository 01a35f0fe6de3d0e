/*
 * Steps a 64-bit state and scrambles each old state into 32 bits. Both ranges draw from next(), so
 * a replay needs the same calls in the same order.
 */
#include "platform/core/Random.h"

namespace sf {

// PCG32 (O'Neill): small, fast and the same on every platform, unlike the standard distributions.
void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the full period; the top bit lost in the shift still reaches
    // state_ below.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    next();
}

std::uint32_t Random::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int low, int high) {
    if (high <= low) return low;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low);
    // Lemire's multiply-shift with rejection: unbiased for every span.
    std::uint64_t m = static_cast<std::uint64_t>(next()) * span;
    auto l = static_cast<std::uint32_t>(m);
    if (l < span) {
        // This is 2^32 mod span: for a span of 6 it is 4, so an l of 0 to 3 is drawn again.
        const auto t = static_cast<std::uint32_t>((0x100000000ULL - span) % span);
        while (l < t) {
            m = static_cast<std::uint64_t>(next()) * span;
            l = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(low + static_cast<std::int64_t>(m >> 32));
}

float Random::range(float low, float high) {
    // 24 bits fit a float exactly.
    const float u = static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1); // [0, 1]
    return low + (high - low) * u;
}

} // namespace sf
