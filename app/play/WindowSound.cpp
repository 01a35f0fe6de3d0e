/*
 * Mixes the playing cues into SDL's audio callback. play() and setMuted() change voices_ on the
 * caller's side while mix() advances and drops them on SDL's audio thread, so both sides rely on
 * the device lock, which SDL holds during the callback.
 */
#include "app/play/WindowSound.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace sf {

namespace {
constexpr std::size_t kMostVoices = 16; // a burst of cues never piles up into a roar
}

WindowSound::WindowSound(Trace& trace) : trace_(trace) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = SoundBank::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512; // about 12 ms: a cut is heard with its picture
    want.callback = &WindowSound::mix;
    want.userdata = this;
    // The buffers are ready before the device opens, since the callback uses them.
    sum_.resize(want.samples);
    voices_.reserve(kMostVoices);
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); // exactly this format: SDL converts
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens a device paused.
    SDL_PauseAudioDevice(device_, 0);
}

WindowSound::~WindowSound() {
    if (device_ == 0) return;
    // Closing ends the callback before the members it reads are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowSound::play(std::string_view name) {
    // The trace takes the cue first, so muting or a missing device does not change what is traced.
    if (!trace_.take(name) || device_ == 0 || muted_) return;
    const std::vector<std::int16_t>* clip = bank_.clip(name);
    if (!clip) return;
    SDL_LockAudioDevice(device_);
    if (voices_.size() >= kMostVoices) voices_.erase(voices_.begin()); // the oldest gives way
    voices_.push_back({clip, 0});
    SDL_UnlockAudioDevice(device_);
}

void WindowSound::setMuted(bool muted) {
    muted_ = muted;
    if (device_ == 0 || !muted) return;
    SDL_LockAudioDevice(device_);
    // Muting cuts off the clips already playing, not only later cues.
    voices_.clear();
    SDL_UnlockAudioDevice(device_);
}

void WindowSound::mix(void* self, std::uint8_t* stream, int bytes) {
    auto& s = *static_cast<WindowSound*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::size_t left = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    while (left > 0) { // in pieces of the buffer made at opening, should SDL ask for more
        const std::size_t n = std::min(left, s.sum_.size());
        std::fill_n(s.sum_.begin(), n, 0);
        for (Voice& v : s.voices_) {
            // A clip that ends inside this piece adds just its remaining samples; the rest stays
            // at zero.
            const std::size_t take = std::min(n, v.clip->size() - v.at);
            for (std::size_t i = 0; i < take; ++i)
                s.sum_[i] += (*v.clip)[v.at + i];
            v.at += take;
        }
        // Two cues at 20000 sum to 40000 and come out as 30000; three would give 45000 and are
        // clamped to 32767.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(s.sum_[i] * 3 / 4, -32768, 32767));
        out += n;
        left -= n;
    }
    std::erase_if(s.voices_, [](const Voice& v) { return v.at >= v.clip->size(); });
}

} // namespace sf
