// The game's sound effects, made in code: each cue is a short mono clip of 16-bit samples,
// built once from tones, sweeps and a little noise. No files, no device: the window's audio
// (and any other front-end) mixes these clips.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class SoundBank {
public:
    static constexpr int kRate = 44100;
    SoundBank(); // synthesises every cue
    // The clip of a cue, or null for a name the bank does not know.
    const std::vector<std::int16_t>* clip(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::vector<std::int16_t>, std::less<>> clips_;
};

} // namespace sf
