#include "app/SoundBank.h"

#include "frame/Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sf {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A clip in floats (-1..1) being written, turned into samples at the end.
struct Clip {
    std::vector<double> s;
    explicit Clip(double seconds) : s(static_cast<std::size_t>(seconds * SoundBank::kRate), 0.0) {}
    double seconds(std::size_t i) const { return double(i) / SoundBank::kRate; }
    // A tone from `start` for `length` seconds gliding from f0 to f1 Hz, with a quick attack
    // and an exponential decay; `harmonics` adds odd partials for a brighter, harder edge.
    void tone(double start, double length, double f0, double f1, double gain, double decay,
              int harmonics = 1) {
        const auto first = static_cast<std::size_t>(start * SoundBank::kRate);
        const auto count = static_cast<std::size_t>(length * SoundBank::kRate);
        double phase = 0;
        for (std::size_t k = 0; k < count && first + k < s.size(); ++k) {
            const double t = seconds(k);
            const double f = f0 + (f1 - f0) * (t / length);
            phase += kTau * f / SoundBank::kRate;
            double v = 0;
            for (int h = 1; h <= harmonics; h += 2)
                v += std::sin(phase * h) / h;
            const double envelope = std::min(1.0, t / 0.004) * std::exp(-t * decay);
            s[first + k] += gain * v * envelope;
        }
    }
    // Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1).
    void noise(double start, double length, double c0, double c1, double gain, double decay) {
        const auto first = static_cast<std::size_t>(start * SoundBank::kRate);
        const auto count = static_cast<std::size_t>(length * SoundBank::kRate);
        std::uint32_t seed = 0x9E3779B9u; // the same clip every run
        double low = 0;
        for (std::size_t k = 0; k < count && first + k < s.size(); ++k) {
            seed = seed * 1664525u + 1013904223u;
            const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
            const double t = seconds(k);
            const double cut = c0 + (c1 - c0) * (t / length);
            low += cut * (white - low);
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * decay);
            s[first + k] += gain * low * envelope;
        }
    }
    std::vector<std::int16_t> samples() const {
        std::vector<std::int16_t> out(s.size());
        const std::size_t fade =
            std::min<std::size_t>(s.size(), SoundBank::kRate / 200); // no click at the end
        for (std::size_t i = 0; i < s.size(); ++i) {
            double v = std::tanh(s[i]); // soft limit: overlapping partials never clip
            if (i + fade >= s.size()) v *= double(s.size() - i) / double(fade);
            out[i] = static_cast<std::int16_t>(std::lround(v * 30000));
        }
        return out;
    }
};

// Note frequencies of the cues' little tunes.
constexpr double C5 = 523.25, E5 = 659.25, G5 = 783.99, B5 = 987.77, C6 = 1046.5, E6 = 1318.5;

} // namespace

SoundBank::SoundBank() {
    {
        Clip c(0.22); // a whoosh that rises and falls away
        c.noise(0, 0.22, 0.05, 0.35, 0.9, 9);
        c.tone(0, 0.2, 300, 620, 0.12, 10);
        clips_[Sounds::Throw] = c.samples();
    }
    {
        Clip c(0.09); // a bright, hard zing
        c.tone(0, 0.09, 2100, 1700, 0.35, 38, 5);
        c.noise(0, 0.03, 0.6, 0.3, 0.35, 80);
        clips_[Sounds::Cut] = c.samples();
    }
    {
        Clip c(0.16); // a dull buzz
        c.tone(0, 0.16, 150, 120, 0.5, 14, 7);
        clips_[Sounds::WrongCut] = c.samples();
    }
    {
        Clip c(0.16); // the two-note chime of a coin
        c.tone(0, 0.06, B5, B5, 0.35, 20, 3);
        c.tone(0.05, 0.11, E6, E6, 0.35, 18, 3);
        clips_[Sounds::Coin] = c.samples();
    }
    {
        Clip c(0.34); // a rising arpeggio
        c.tone(0, 0.12, C5, C5, 0.3, 12, 3);
        c.tone(0.09, 0.12, E5, E5, 0.3, 12, 3);
        c.tone(0.18, 0.16, G5, G5, 0.32, 10, 3);
        clips_[Sounds::Purchase] = c.samples();
    }
    {
        Clip c(0.28); // two low notes, down
        c.tone(0, 0.12, 220, 220, 0.4, 10, 5);
        c.tone(0.13, 0.15, 175, 165, 0.4, 10, 5);
        clips_[Sounds::Refusal] = c.samples();
    }
    {
        Clip c(0.8); // a fanfare with a ringing top note
        c.tone(0, 0.14, C5, C5, 0.28, 8, 3);
        c.tone(0.11, 0.14, E5, E5, 0.28, 8, 3);
        c.tone(0.22, 0.14, G5, G5, 0.28, 8, 3);
        c.tone(0.33, 0.47, C6, C6, 0.34, 5, 3);
        c.noise(0.33, 0.3, 0.5, 0.2, 0.08, 12);
        clips_[Sounds::Win] = c.samples();
    }
    {
        Clip c(0.65); // a sad slide down
        c.tone(0, 0.18, G5 / 2, G5 / 2, 0.35, 6, 3);
        c.tone(0.17, 0.18, E5 / 2, E5 / 2, 0.35, 6, 3);
        c.tone(0.34, 0.31, C5 / 2, C5 / 2.2, 0.38, 5, 3);
        clips_[Sounds::Fail] = c.samples();
    }
}

const std::vector<std::int16_t>* SoundBank::clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundBank::names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_)
        out.push_back(name);
    return out;
}

} // namespace sf
