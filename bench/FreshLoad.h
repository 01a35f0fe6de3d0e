// One load of a build in a fresh process, for the load benchmarks: the bench program runs
// itself with kFreshLoadFlag and a build file, loads it as the game does (read and check the
// build, build the launch scene, its frames up to the first physics step) and prints a
// FreshLoadReport on one line.
#pragma once

#include <cstddef>
#include <string>

namespace sf {

inline constexpr const char* kFreshLoadFlag = "--fresh-load";

struct FreshLoadReport {
    double totalMs = 0, readCheckMs = 0, buildMs = 0, firstFrameMs = 0;
    double cpuMs =
        0; // the process's processor time for the whole load: steadier than the clock on a busy machine
    std::size_t heapBytes = 0;   // in use after the first frame, beyond what the process held before
    std::size_t bulletBytes = 0; // of that, Bullet's heap blocks (whole, as the heap counts them)
    std::size_t peakRssBytes = 0;
    std::string line() const;
    bool parse(const std::string& line);
};

// The child's side: loads `buildFile`, prints the report; the process's exit code.
int runFreshLoad(const std::string& buildFile);

} // namespace sf
