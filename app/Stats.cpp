#include "app/Stats.h"

#include "platform/physics/Physics.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace sf {

namespace {
// The thread's processor time, or a negative number where there is no such clock (the web
// build: its one thread never waits within a frame, so the frame's wall time is its processor
// time, taken from the same two readings so that it can never exceed it).
double threadCpuMs() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return -1;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
} // namespace

void FrameStats::beginFrame() {
    started_ = std::chrono::steady_clock::now();
    startedCpuMs_ = threadCpuMs();
}

void FrameStats::endFrame(World& world) {
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    const double now = threadCpuMs();
    // One thread spends no more processor time than passed: the two clocks are read apart.
    const double cpu = now < 0 || startedCpuMs_ < 0 ? ms : std::min(ms, now - startedCpuMs_);
    const bool first = milliseconds_.empty();
    if (first || ms > worstMs_) {
        worstMs_ = ms;
        worstScene_ = world.currentSceneIndex();
    }
    if (first || cpu > worstCpuMs_) {
        worstCpuMs_ = cpu;
        worstCpuScene_ = world.currentSceneIndex();
    }
    milliseconds_.push_back(ms);
    physicsSteps_ = world.physicsStepCount();
    peakBodies_ = std::max(peakBodies_, world.physics().bodyCount());
    peakObjects_ = std::max(peakObjects_, world.objectCount());
}

double FrameStats::percentileMs(double fraction) const {
    if (milliseconds_.empty()) return 0;
    std::vector<double> sorted = milliseconds_;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    const std::size_t k = std::clamp<std::size_t>(rank, 1, sorted.size()) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
    return sorted[k];
}

namespace {
double micro(double ms) {
    return std::round(ms * 1000) / 1000;
}
} // namespace

Json FrameStats::toJson() const {
    return {{"frames", frames()},
            {"p50_ms", micro(percentileMs(0.5))},
            {"p99_ms", micro(percentileMs(0.99))},
            {"worst_ms", micro(worstMs())},
            {"worst_scene", worstScene_},
            {"worst_cpu_ms", micro(worstCpuMs_)},
            {"worst_cpu_scene", worstCpuScene_},
            {"physics_steps", physicsSteps_},
            {"peak_bodies", peakBodies_},
            {"peak_objects", peakObjects_}};
}

std::string FrameStats::describe() const {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "frame time p50 %.3f ms, p99 %.3f ms, worst %.3f ms (scene %d; of processor time %.3f ms, scene %d) "
        "over %ld frames; %ld physics steps; peak %zu bodies, %zu objects",
        percentileMs(0.5), percentileMs(0.99), worstMs(), worstScene_, worstCpuMs_, worstCpuScene_, frames(),
        physicsSteps_, peakBodies_, peakObjects_);
    return text;
}

} // namespace sf
