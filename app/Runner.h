// The headless runner: plays a build at a fixed frame time and screen size, feeding the
// input script (or the autoplayer) into the pointer, and writes the trace. Deterministic:
// the same build, input, seed and options give the same trace byte for byte.
#pragma once

#include "app/Session.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace sf {

// A session's settings (the build, the scene, the store, the seed, the autoplayer) and how
// sim runs it.
struct SimOptions : SessionSettings {
    std::optional<double> seconds;
    std::string traceFile; // "-" = standard output; empty = no trace
    int fps = 60;
    bool summary = true; // print a readable summary to standard output
    bool stats = false;  // frame statistics in the summary and a "stats" trace event
};

// Runs `sawfield sim`; returns the exit code (0 ok, 1 bad input).
int runSim(const SimOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
