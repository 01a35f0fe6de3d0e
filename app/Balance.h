// `sawfield balance`: the level designer's balancing run. Plays each chosen scene of a build with
// the autoplayer over a number of seeds, each run in its own worker process (the program itself,
// `sim --autoplay --levels 1 --stats`), and writes what the runs measured as a CSV and as an HTML
// report with plots. Beside them it plays each scene with no input (`--no-input`, up to 3 seeds) for the
// campaign's stakes, and writes the campaign's curve per scene (campaign.csv). One run is one scene from one
// starting store: a fresh one, or a copy of the store a designer names, so a run never changes a player's
// settings.
//
// The figures come from each run's "level_done" trace event (whatever fields the scene kind's
// player gives; a column a kind has no figure for stays empty) and its "stats" event.
//
// The workers are BalancePool.h's; what is written of the runs, BalanceReport.h's, and the
// campaign's part of it, BalanceCampaign.h's.
#pragma once

#include "platform/core/Json.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sf {

struct BalanceOptions {
    std::string buildFile;       // empty: the bundled build
    std::string scenes = "all";  // "all" (every scene but the launch scene) or "1,3,5-8"
    int seeds = 10;              // seeds 1 to K
    std::optional<int> jobs;     // worker processes (1 or more); none: one per core
    double timeoutSeconds = 600; // wall seconds a run may take before it is stopped as timed out
    std::string storeFrom;       // a settings database copied as every run's start; empty: fresh
    std::string outDir = "balance";
    std::string program;   // the sawfield program the workers run; empty: this process's own
    bool progress = false; // a progress bar on the error stream (a terminal)
};

// What one run gave.
struct BalanceRun {
    int scene = 0;
    std::string name;
    std::uint64_t seed = 1;
    bool won = false;
    Json done;                            // the "level_done" fields, or null when the run ended without one
    Json stats;                           // the "stats" fields, or null
    bool timedOut = false;                // stopped after the wall-clock limit
    std::string failure;                  // why the run did not win, for the message
    std::map<std::string, int> mechanics; // what acted during the run (countMechanic)
};

// The scene list of --scenes for a build of `sceneCount` scenes, or nullopt with `error`.
std::optional<std::vector<int>> parseSceneList(const std::string& list, int sceneCount, std::string& error);

// Reads a run's trace (JSON lines): its first "level_done" and its "stats".
void readRunTrace(std::istream& trace, BalanceRun& run);

// Runs `sawfield balance`; returns the exit code (0: every run won; 1: bad input, or a scene that
// could not be passed, named on `err`).
int runBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
