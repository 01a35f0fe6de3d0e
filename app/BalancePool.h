// The workers of `sawfield balance`: each run is one process of the program itself (`sim
// --autoplay --levels 1 --stats`, with `--no-input` for an idle run), at most `jobs` at a time,
// stopped at its wall-clock limit. Its trace is read into its BalanceRun; its trace and log are
// kept beside the others only when it did not win.
#pragma once

#include "app/Balance.h"

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sf {

struct WorkerPoolSettings {
    std::string program;           // the sawfield program the workers run
    std::string buildFile;         // the build they play
    std::filesystem::path runsDir; // each run's trace, log and store
    int jobs = 1;
    double timeoutSeconds = 600;
    std::string storeFrom; // a settings database copied as each run's store; empty: --fresh
    bool progress = false; // a progress bar on the error stream
    std::chrono::steady_clock::time_point started; // the bar's clock
};

// Plays every run of `runs` and, with no input, of `idleRuns` (their scene, name and seed set),
// the later scenes first: they take longest, so no long run is left last. False when a worker
// could not start, with why in `error`, once the workers already started have ended.
bool playRuns(const WorkerPoolSettings& settings, std::vector<BalanceRun>& runs,
              std::vector<BalanceRun>& idleRuns, std::ostream& err, std::string& error);

} // namespace sf
