// The sound cues heard: traced as a headless run traces them (TraceSound, once per name a
// frame), and mixed into SDL's audio where a device opens. A machine without one, or an
// audio driver that refuses, plays silently; nothing else changes.
#pragma once

#include "app/SoundBank.h"
#include "platform/services/Sound.h"

#include <cstdint>
#include <vector>

namespace sf {

class WindowSound : public SoundOutput {
public:
    explicit WindowSound(Trace& trace);
    ~WindowSound() override;
    WindowSound(const WindowSound&) = delete;
    WindowSound& operator=(const WindowSound&) = delete;

    void play(std::string_view name) override;
    bool audible() const { return device_ != 0; }
    bool muted() const { return muted_; }
    void setMuted(bool muted);

private:
    struct Voice {
        const std::vector<std::int16_t>* clip;
        std::size_t at;
    };
    static void mix(void* self, std::uint8_t* stream, int bytes);

    TraceSound trace_;
    SoundBank bank_;
    std::uint32_t device_ = 0; // SDL_AudioDeviceID; 0: silent
    bool muted_ = false;
    std::vector<Voice> voices_; // touched under the device's lock
    std::vector<int> sum_;      // the mix before limiting, made once: the callback allocates nothing
};

} // namespace sf
