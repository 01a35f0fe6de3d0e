#include "bench/FreshLoad.h"

#include "app/Content.h"
#include "platform/scene/World.h"

#include <LinearMath/btAlignedAllocator.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>

namespace sf {

namespace {

// Bullet's bytes in use, in the unit the heap's own count (heapInUse) takes: the whole heap
// block each of its allocations holds, the word of ours in front of it (which only this count
// needs) and the heap's size word included. Every allocation carries that cost in front of it.
std::atomic<std::size_t> bulletBytes{0};
constexpr std::size_t kHeader = 16; // keeps Bullet's own alignment of what follows

void* countedAlloc(std::size_t size) {
    auto* p = static_cast<char*>(std::malloc(size + kHeader));
    if (!p) return nullptr;
    const std::size_t block = malloc_usable_size(p) + sizeof(std::size_t);
    *reinterpret_cast<std::size_t*>(p) = block;
    bulletBytes += block;
    return p + kHeader;
}

void countedFree(void* ptr) {
    if (!ptr) return;
    char* p = static_cast<char*>(ptr) - kHeader;
    bulletBytes -= *reinterpret_cast<std::size_t*>(p);
    std::free(p);
}

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double processCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

std::string FreshLoadReport::line() const {
    std::ostringstream out;
    out << totalMs << ' ' << cpuMs << ' ' << readCheckMs << ' ' << buildMs << ' ' << firstFrameMs << ' '
        << heapBytes << ' ' << bulletBytes << ' ' << peakRssBytes << '\n';
    return out.str();
}

bool FreshLoadReport::parse(const std::string& line) {
    std::istringstream in(line);
    return static_cast<bool>(in >> totalMs >> cpuMs >> readCheckMs >> buildMs >> firstFrameMs >> heapBytes >>
                             bulletBytes >> peakRssBytes);
}

int runFreshLoad(const std::string& buildFile) {
    btAlignedAllocSetCustom(countedAlloc, countedFree); // before Bullet allocates anything
    const std::size_t heapBefore = heapInUse();
    const auto began = std::chrono::steady_clock::now();
    const double cpuBefore = processCpuMs();
    FreshLoadReport r;
    std::vector<std::string> errors;
    auto build = loadGameBuild(buildFile, errors);
    if (!build) {
        for (const std::string& e : errors)
            std::cerr << e << '\n';
        return 1;
    }
    r.readCheckMs = msSince(began);
    auto* world = new World(); // left standing: the process ends after the report
    world->setLog(std::make_unique<StdLog>(world->trace(), false));
    world->setBuild(build);
    const auto building = std::chrono::steady_clock::now();
    world->loadScene(0);
    world->loadPending();
    r.buildMs = msSince(building);
    const auto first = std::chrono::steady_clock::now();
    do // at 60 frames a second the first physics step, which puts the field into Bullet, comes in the second
        world->frame(1.0 / 60);
    while (world->physicsStepCount() == 0);
    r.firstFrameMs = msSince(first);
    r.totalMs = msSince(began);
    r.cpuMs = processCpuMs() - cpuBefore;
    r.heapBytes = heapInUse() - heapBefore;
    r.bulletBytes = bulletBytes;
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    r.peakRssBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    std::cout << r.line() << std::flush;
    std::_Exit(0);
}

} // namespace sf
