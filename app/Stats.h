// Frame statistics of a run, for `sim --stats` and `balance`: how long each frame took on the
// wall clock, and how much the world carried (physics steps, peak bodies, peak objects). Wall
// times differ from run to run, so they go only into the "stats" trace event, which a run
// writes only when asked; everything else of the trace stays deterministic.
#pragma once

#include "platform/core/Json.h"

#include <chrono>
#include <string>
#include <vector>

namespace sf {

class World;

class FrameStats {
public:
    // Around each frame: the wall time between the two calls is the frame's time.
    void beginFrame() { started_ = std::chrono::steady_clock::now(); }
    void endFrame(World& world);

    long frames() const { return static_cast<long>(milliseconds_.size()); }
    // The frame time below which `fraction` of the frames fall (nearest rank), in milliseconds.
    double percentileMs(double fraction) const;
    double worstMs() const;

    // {"frames", "p50_ms", "p99_ms", "worst_ms", "physics_steps", "peak_bodies", "peak_objects"}
    Json toJson() const;
    // "frame time p50 0.21 ms, p99 1.30 ms, worst 4.02 ms; 2500 physics steps; peak 812 bodies, 1400 objects"
    std::string describe() const;

private:
    std::chrono::steady_clock::time_point started_{};
    std::vector<double> milliseconds_;
    long physicsSteps_ = 0;
    std::size_t peakBodies_ = 0, peakObjects_ = 0;
};

} // namespace sf
