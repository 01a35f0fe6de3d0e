// What the player should see happen, told by the game to whoever draws it: money earned at a
// place (a "+N" and coins flying to the wallet), a piece cut, a win. Nothing in play reads
// these cues; the world drops them at the start of every frame, so a front-end reads the cues
// of the frame it has just run and a headless run keeps none.
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace sf {

struct FeedbackCue {
    enum class Kind { Earned, Cut, Win };
    Kind kind = Kind::Earned;
    Vec3 at{0};               // world position
    float amount = 0;         // money earned (Earned)
    Vec2 walletAt{0};         // screen pixels of the wallet's icon (Earned)
    bool walletFlies = false; // the wallet flies its own coins for this money
};

class Feedback {
public:
    void cue(const FeedbackCue& c) {
        if (cues_.size() < kMostPerFrame) cues_.push_back(c);
    }
    const std::vector<FeedbackCue>& cues() const { return cues_; }
    void clear() { cues_.clear(); }

private:
    static constexpr std::size_t kMostPerFrame = 512; // a sweep's cuts, and then some
    std::vector<FeedbackCue> cues_;
};

} // namespace sf
