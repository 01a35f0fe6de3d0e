// The sound cues in the page: traced as a headless run traces them (TraceSound, once per name a
// frame), and played through the browser's Web Audio. The bank's clips become AudioBuffers
// once, when the page opens; the browser lets audio start only after a gesture, so the
// context is resumed on the first touch, click or key, and a cue before that is silent. A
// browser without Web Audio plays silently; nothing else changes.
#pragma once

#include "app/SoundBank.h"
#include "platform/services/Sound.h"

#include <map>
#include <string>

namespace sf {

class PageSound : public SoundOutput {
public:
    explicit PageSound(Trace& trace);
    void play(std::string_view name) override;
    bool audible() const { return audible_; }
    bool muted() const { return muted_; }
    void setMuted(bool muted);

private:
    TraceSound trace_;
    SoundBank bank_;
    std::map<std::string, int, std::less<>> clips_; // the page's number of each cue's buffer
    bool audible_ = false;
    bool muted_ = false;
};

} // namespace sf
