/*
 * Turns the options of a balancing run into two lists of runs, has playRuns fill them in, and
 * reports the outcome as files, text lines and an exit code. The build and the scene list are
 * checked first, then the plain options, and the worker settings last, because that step creates
 * the output folder. The filled lists then feed the campaign figures, the reports and the verdict.
 * Runs with no input shape the reports but not the exit code.
 */
#include "app/Balance.h"

#include "app/BalanceFormat.h"
#include "app/BalancePool.h"
#include "app/BalanceReport.h"
#include "app/Commands.h"
#include "app/Content.h"
#include "platform/core/OutputFile.h"
#include "platform/scene/Build.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace sf {

namespace fs = std::filesystem;

// Reads the list item by item and keeps the scenes in the order they are first named: "1,3,1-4"
// gives 1, 3, 2, 4. Index 0 is outside the accepted range and is left out of "all" too. The first
// bad item ends the parse with an error that quotes it.
std::optional<std::vector<int>> parseSceneList(const std::string& list, int sceneCount, std::string& error) {
    std::vector<int> scenes;
    if (list == "all") {
        for (int i = 1; i < sceneCount; ++i)
            scenes.push_back(i);
        return scenes;
    }
    auto number = [&](const std::string& text, int& value) {
        // Digits alone are accepted, so signs and blanks are refused, and the limit of six digits
        // keeps std::stoi from overflowing.
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(text);
        return true;
    };
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        int from = 0, to = 0;
        // Without a dash the item is a range of one, with to copied from from. With a dash both
        // halves must be numbers, so "3-" and "-3" fail on their empty half.
        const bool ok = dash == std::string::npos
                            ? number(item, from) && (to = from, true)
                            : number(item.substr(0, dash), from) && number(item.substr(dash + 1), to);
        if (!ok || from > to) {
            error = "--scenes " + list + ": \"" + item + "\": expected a build index or a range such as 3-7";
            return std::nullopt;
        }
        if (from < 1 || to >= sceneCount) {
            error = "--scenes " + list + ": \"" + item + "\": the build has level scenes 1 to " +
                    std::to_string(sceneCount - 1);
            return std::nullopt;
        }
        for (int i = from; i <= to; ++i)
            if (std::find(scenes.begin(), scenes.end(), i) == scenes.end()) scenes.push_back(i);
    }
    // Reached with nothing collected when the list is empty, since getline then yields no item to
    // complain about.
    if (scenes.empty()) {
        error = "--scenes " + list + ": expected at least one scene";
        return std::nullopt;
    }
    return scenes;
}

namespace {

// Seeds of the no-input runs: doing nothing mostly does the same whatever the seed.
constexpr int kIdleSeeds = 3;

// Asks Linux for the path of the running executable. An empty answer means that the link could not
// be read, and poolSettings then refuses to go on.
std::string selfProgram() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// The options that need no build and no files; false after the error on `err`.
bool checkOptions(const BalanceOptions& o, std::ostream& err) {
    if (o.seeds < 1 || o.seeds > 100000) {
        err << "--seeds " << o.seeds << ": expected 1 to 100000 seeds\n";
        return false;
    }
    if (o.jobs && *o.jobs < 1) {
        err << "--jobs " << *o.jobs << ": expected 1 or more worker processes\n";
        return false;
    }
    // Written as a negation so that NaN, which compares false with everything, is refused too.
    // Infinity is above 0 and needs the second test.
    if (!(o.timeoutSeconds > 0) || !std::isfinite(o.timeoutSeconds)) {
        err << "--timeout " << o.timeoutSeconds << ": expected wall seconds above 0 per run\n";
        return false;
    }
    if (!o.storeFrom.empty() && !fs::is_regular_file(o.storeFrom)) {
        err << "--store-from " << o.storeFrom << ": no such settings database\n";
        return false;
    }
    return true;
}

// What the workers need from the options: the program, the runs' folder and the number of jobs;
// false after the error on `err`.
bool poolSettings(const BalanceOptions& o, WorkerPoolSettings& s, std::ostream& err) {
    s.program = o.program.empty() ? selfProgram() : o.program;
    if (s.program.empty() || access(s.program.c_str(), X_OK) != 0) {
        err << "balance: cannot find the sawfield program to run the workers (" << s.program << ")\n";
        return false;
    }
    s.runsDir = fs::path(o.outDir) / "runs";
    std::error_code ec;
    // Makes the output folder along with the runs folder inside it, so writeReports finds its
    // directory there. Folders that already exist are no error.
    fs::create_directories(s.runsDir, ec);
    if (ec) {
        err << o.outDir << ": cannot make the output directory: " << ec.message() << '\n';
        return false;
    }
    // sysconf gives -1 when it cannot tell the number of cores, and the lower bound of 1 turns
    // that into one worker.
    s.jobs = o.jobs ? *o.jobs : std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    s.timeoutSeconds = o.timeoutSeconds;
    s.storeFrom = o.storeFrom;
    s.progress = o.progress;
    return true;
}

// Seeds 1 to `seeds` of every scene, scene by scene.
std::vector<BalanceRun> plannedRuns(const Build& build, const std::vector<int>& scenes, int seeds) {
    std::vector<BalanceRun> runs;
    for (int scene : scenes)
        for (int seed = 1; seed <= seeds; ++seed) {
            // Only the identity of the run is set here; the result fields keep their defaults
            // until playRuns. Scenes 2 and 5 with 2 seeds give 2/1, 2/2, 5/1, 5/2 as scene/seed.
            BalanceRun run;
            run.scene = scene;
            run.name = build.sceneName(scene);
            run.seed = static_cast<std::uint64_t>(seed);
            runs.push_back(std::move(run));
        }
    return runs;
}

// balance.csv, report.html and campaign.csv; false after saying on `err` what could not be written.
bool writeReports(const fs::path& dir, const std::string& buildFile, const std::vector<BalanceRun>& runs,
                  const std::vector<BalanceRun>& idleRuns, const std::vector<CampaignScene>& campaign,
                  std::ostream& err) {
    std::string error;
    // The chain stops at the first file that fails, so the message in error belongs to that file
    // and the files after it are not attempted.
    const bool written = writeOutputFile((dir / "balance.csv").string(), balanceCsv(runs), error) &&
                         writeOutputFile((dir / "report.html").string(),
                                         balanceReport(runs, "Balance of " + buildFile, idleRuns), error) &&
                         writeOutputFile((dir / "campaign.csv").string(), campaignCsv(campaign), error);
    if (!written) err << "balance: " << error << '\n';
    return written;
}

// Names each scene that a seed could not pass, with its seeds and why; false when there is one.
bool allPassed(const Build& build, const std::vector<int>& scenes, const std::vector<BalanceRun>& runs,
               const fs::path& runsDir, std::ostream& err) {
    bool passed = true;
    for (int scene : scenes) {
        std::string seeds, why;
        // One lost seed is enough to name the scene. All its lost seeds are listed, but the reason
        // comes from the first of them that has one.
        for (const BalanceRun& r : runs)
            if (r.scene == scene && !r.won) {
                seeds += (seeds.empty() ? "" : ", ") + std::to_string(r.seed);
                if (why.empty()) why = r.failure;
            }
        if (seeds.empty()) continue;
        err << "balance: scene " << scene << " \"" << build.sceneName(scene) << "\" cannot be passed (seeds "
            << seeds << "): " << why << '\n';
        passed = false;
    }
    if (std::any_of(runs.begin(), runs.end(), [](const BalanceRun& r) { return !r.won; }))
        err << "balance: the traces and logs of those runs are in " << runsDir.string() << '\n';
    return passed;
}

} // namespace

int runBalance(const BalanceOptions& o, std::ostream& out, std::ostream& err) {
    WorkerPoolSettings pool;
    // Taken before the build is loaded, so the time printed at the end covers the whole command
    // and not just the runs.
    pool.started = std::chrono::steady_clock::now();
    pool.buildFile = o.buildFile.empty() ? bundledBuildFile() : o.buildFile;
    std::vector<std::string> errors;
    const std::shared_ptr<const Build> build = loadGameBuild(pool.buildFile, errors);
    if (!build) {
        for (auto& e : errors)
            err << e << '\n';
        return 1;
    }
    std::string error;
    const auto scenes = parseSceneList(o.scenes, build->sceneCount(), error);
    if (!scenes) {
        err << error << '\n';
        return 1;
    }
    // The order matters: checkOptions touches nothing on disk, while poolSettings creates folders.
    if (!checkOptions(o, err) || !poolSettings(o, pool, err)) return 1;

    std::vector<BalanceRun> runs = plannedRuns(*build, *scenes, o.seeds);
    // Asking for fewer than three seeds lowers this count as well: 2 seeds give 2 runs with no
    // input per scene, and 10 seeds give 3.
    std::vector<BalanceRun> idleRuns = plannedRuns(*build, *scenes, std::min(o.seeds, kIdleSeeds));
    if (!playRuns(pool, runs, idleRuns, err, error)) {
        err << error << '\n';
        return 1;
    }
    // What could not be written is said, and the scenes are still named below.
    const fs::path dir = o.outDir;
    const std::vector<CampaignScene> campaign = campaignScenes(runs, idleRuns);
    const bool written = writeReports(dir, pool.buildFile, runs, idleRuns, campaign, err);
    out << balanceSceneLines(runs, campaign);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pool.started).count();
    // The count is of the normal runs alone, though the time includes those with no input.
    out << runs.size() << " runs on " << pool.jobs << (pool.jobs == 1 ? " job" : " jobs") << " in "
        << balance::fixed(seconds, 1) << " s";
    if (written)
        out << "; wrote " << (dir / "balance.csv").string() << " and " << (dir / "report.html").string();
    out << '\n';
    // Called whether or not the files were written, so a lost scene is named in either case. Exit
    // code 0 needs both the files and a win in every normal run.
    const bool passed = allPassed(*build, *scenes, runs, pool.runsDir, err);
    return written && passed ? 0 : 1;
}

Command balanceCommand(CLI::App& app) {
    auto o = std::make_shared<BalanceOptions>();
    auto* cmd = app.add_subcommand(
        "balance",
        "Play scenes with the autoplayer over many seeds in parallel; write a CSV and an HTML report");
    addBuildOption(*cmd, o->buildFile);
    cmd->add_option("--scenes", o->scenes, "Build indices to play: all, or a list such as 1,3,5-8")
        ->default_val("all");
    cmd->add_option("--seeds", o->seeds, "Seeds per scene (1 to K)")->default_val(10);
    // Set through a function so that jobs stays empty when the option is not given, which
    // poolSettings takes as one worker per core. A given 0 is stored and refused by checkOptions.
    cmd->add_option_function<int>(
        "--jobs", [o](const int& jobs) { o->jobs = jobs; },
        "Worker processes, 1 or more (default: one per core)");
    cmd->add_option("--timeout", o->timeoutSeconds,
                    "Wall seconds a run may take before it is stopped and recorded as timed out")
        ->default_val(600);
    cmd->add_option("--store-from", o->storeFrom,
                    "Settings database whose copy starts every run (default: a fresh store)");
    cmd->add_option("--out", o->outDir, "Directory for balance.csv and report.html")->default_val("balance");
    return {cmd, [o](std::ostream& out, std::ostream& err) {
                // Decided when the command runs: progress is shown if the error stream is a
                // terminal, and stays out of a redirected log.
                o->progress = isatty(STDERR_FILENO) != 0;
                return runBalance(*o, out, err);
            }};
}

} // namespace sf
