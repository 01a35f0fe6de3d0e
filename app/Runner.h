// The headless runner: plays a build at a fixed frame time and screen size, feeding the
// input script (or the autoplayer) into the pointer, and writes the trace. Deterministic:
// the same build, input, seed and options give the same trace byte for byte.
#pragma once

#include "app/InputScript.h"
#include "platform/scene/Build.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace sf {

class World;

struct SimOptions {
    std::string buildFile;    // empty: the bundled build
    std::optional<int> scene; // start here instead of the launch scene
    std::string inputFile;    // empty: no input
    std::optional<double> seconds;
    std::string traceFile; // "-" = standard output; empty = no trace
    std::string storeFile; // empty: the user's data directory
    bool fresh = false;    // a new in-memory store
    std::uint64_t seed = 1;
    int fps = 60;
    bool summary = true;        // print a readable summary to standard output
    bool autoplay = false;      // play the saw levels instead of following an input script
    int levels = 1;             // with autoplay: stop after this many won levels
    bool noInput = false;       // with autoplay: start and end the levels but never play them
    double giveUpSeconds = 900; // with autoplay: give up after this much game time without a win
    bool stats = false;         // frame statistics in the summary and a "stats" trace event
};

// Runs `sawfield sim`; returns the exit code (0 ok, 1 bad input).
int runSim(const SimOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
