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
    void beginFrame();
    void endFrame(World& world);

    long frames() const { return static_cast<long>(milliseconds_.size()); }
    // The frame time below which `fraction` of the frames fall (nearest rank), in milliseconds.
    double percentileMs(double fraction) const;
    double worstMs() const { return worstMs_; }
    // The scene index at the end of the slowest frame: a scene loaded in a frame is its own.
    int worstScene() const { return worstScene_; }
    // The most processor time a frame took on this thread, and its scene: on a shared machine
    // the wall clock also counts the time other programs held the core.
    double worstCpuMs() const { return worstCpuMs_; }
    int worstCpuScene() const { return worstCpuScene_; }

    // {"frames", "p50_ms", "p99_ms", "worst_ms", "worst_scene", "worst_cpu_ms", "worst_cpu_scene",
    //  "physics_steps", "peak_bodies", "peak_objects"}
    Json toJson() const;
    // "frame time p50 0.21 ms, p99 1.30 ms, worst 4.02 ms (scene 3; of processor time 3.10 ms, scene 3)
    // over 3150 frames; 2500 physics steps; peak 812 bodies, 1400 objects"
    std::string describe() const;

private:
    std::chrono::steady_clock::time_point started_{};
    double startedCpuMs_ = 0;
    std::vector<double> milliseconds_;
    double worstMs_ = 0;
    int worstScene_ = -1;
    double worstCpuMs_ = 0;
    int worstCpuScene_ = -1;
    long physicsSteps_ = 0;
    std::size_t peakBodies_ = 0, peakObjects_ = 0;
};

} // namespace sf
