// sawfield: plays the game's builds headless or in a window, checks and bakes them.
#include "app/Balance.h"
#include "app/Commands.h"
#include "app/Runner.h"
#ifdef SAWFIELD_HAS_PLAY
#include "app/play/Play.h"
#endif

#include <CLI/CLI.hpp>

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv) {
    using namespace sf;
    CLI::App app{"sawfield: the game's runner (headless or in a window) and level tools"};
    app.require_subcommand(1);

    SimOptions sim;
    double seconds = -1;
    int scene = -1;
    auto* simCmd = app.add_subcommand("sim", "Play a build headless and write what happened to a trace");
    simCmd->add_option("--build", sim.buildFile, "Build list file (default: the bundled build)");
    simCmd->add_option("--scene", scene, "Start at this build index instead of the launch scene");
    simCmd->add_option("--input", sim.inputFile, "Input script (JSON)");
    simCmd->add_option("--seconds", seconds, "Game seconds to run (default: the input's last event + 5)");
    simCmd->add_option("--trace", sim.traceFile, "Trace file of JSON lines; - for standard output");
    auto* storeOpt = simCmd->add_option("--store", sim.storeFile,
                                        "Settings database (default: the user's data directory)");
    simCmd->add_flag("--fresh", sim.fresh, "Use a new in-memory settings store")->excludes(storeOpt);
    simCmd->add_option("--seed", sim.seed, "Seed of the random generator")->default_val(1);
    simCmd->add_option("--fps", sim.fps, "Frames per second of game time")->default_val(60);
    simCmd->add_flag("--autoplay", sim.autoplay, "Play the saw levels as a sensible player would");
    simCmd->add_option("--levels", sim.levels, "With --autoplay: stop after this many won levels")
        ->default_val(1)
        ->check(CLI::PositiveNumber);
    simCmd->add_flag("--no-input", sim.noInput,
                     "With --autoplay: tap to start, then do nothing (a scene this wins has no stakes); "
                     "the first lost level ends the run");
    simCmd
        ->add_option("--give-up", sim.giveUpSeconds,
                     "With --autoplay: give up after this many game seconds without a win")
        ->default_val(900);
    simCmd->add_flag(
        "--stats", sim.stats,
        "Frame-time percentiles, physics steps, peak bodies and objects: in the summary and as a "
        "\"stats\" event at the end of the trace");

    std::string checkBuild;
    auto* checkCmd = app.add_subcommand("check", "Validate every file of a build and list every error");
    checkCmd->add_option("--build", checkBuild, "Build list file (default: the bundled build)");

    std::string bakeFile, bakeBuild;
    auto* bakeCmd =
        app.add_subcommand("bake", "Run the level-editor handlers on a scene file and write it back");
    bakeCmd->add_option("FILE", bakeFile, "Scene file to bake")->required();
    bakeCmd->add_option("--build", bakeBuild,
                        "Build list file the scene belongs to (default: the bundled build)");

    MakeLevelOptions make;
    auto* makeCmd = app.add_subcommand("make-level", "Turn a picture into a saw-cutting level scene");
    addMakeLevelOptions(*makeCmd, make);

#ifdef SAWFIELD_HAS_PLAY
    PlayOptions play;
    auto* playCmd = app.add_subcommand("play", "Play a build in a window with the mouse or touch");
    addPlayOptions(*playCmd, play);
#endif
    BalanceOptions balance;
    auto* balanceCmd = app.add_subcommand(
        "balance",
        "Play scenes with the autoplayer over many seeds in parallel; write a CSV and an HTML report");
    balanceCmd->add_option("--build", balance.buildFile, "Build list file (default: the bundled build)");
    balanceCmd
        ->add_option("--scenes", balance.scenes, "Build indices to play: all, or a list such as 1,3,5-8")
        ->default_val("all");
    balanceCmd->add_option("--seeds", balance.seeds, "Seeds per scene (1 to K)")->default_val(10);
    int balanceJobs = 0;
    auto* jobsOpt =
        balanceCmd->add_option("--jobs", balanceJobs, "Worker processes, 1 or more (default: one per core)");
    balanceCmd
        ->add_option("--timeout", balance.timeoutSeconds,
                     "Wall seconds a run may take before it is stopped and recorded as timed out")
        ->default_val(600);
    balanceCmd->add_option("--store-from", balance.storeFrom,
                           "Settings database whose copy starts every run (default: a fresh store)");
    balanceCmd->add_option("--out", balance.outDir, "Directory for balance.csv and report.html")
        ->default_val("balance");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (*simCmd) {
        if (scene >= 0) sim.scene = scene;
        if (seconds >= 0) sim.seconds = seconds;
        return runSim(sim, std::cout, std::cerr);
    }
#ifdef SAWFIELD_HAS_PLAY
    if (*playCmd) return runPlay(play, std::cout, std::cerr);
#endif
    if (*balanceCmd) {
        balance.progress = isatty(STDERR_FILENO) != 0;
        if (*jobsOpt) balance.jobs = balanceJobs;
        return runBalance(balance, std::cout, std::cerr);
    }
    if (*checkCmd) return runCheck(checkBuild, std::cout, std::cerr);
    if (*bakeCmd) return runBake(bakeFile, bakeBuild, std::cout, std::cerr);
    if (*makeCmd) return runMakeLevel(make, std::cout, std::cerr);
    return 2;
}
