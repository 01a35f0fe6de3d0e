#include "app/Runner.h"

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "app/Stats.h"
#include "app/TraceFile.h"
#include "platform/scene/World.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

namespace sf {

namespace {

// A readable account of the run, built from the trace as it happens.
class Summary {
public:
    void take(const TraceEvent& e) {
        const Json& f = e.fields;
        std::string what;
        if (e.event == "scene") {
            what = "scene " + f["index"].dump() + " " + f["name"].dump();
            ++scenes_;
        } else if (e.event == "status") {
            what = f["name"].get<std::string>();
        } else if (e.event == "analytics") {
            what = "analytics " + f["name"].get<std::string>();
            if (f.contains("level")) what += " (level " + f["level"].dump() + ")";
            const std::string name = f["name"].get<std::string>();
            if (name == "level_completed") ++won_;
            if (name == "level_failed") ++lost_;
        } else if (e.event == "log" && f["level"] == "warning") {
            what = "warning: " + f["message"].get<std::string>();
        } else if (e.event == "setting") {
            settings_[f["key"].get<std::string>()] = f["value"].dump();
        } else if (e.event == "level_done") {
            what = f["line"].get<std::string>();
        } else if (e.event == "input" && f.contains("missed")) {
            what = "input missed: " + f["missed"].get<std::string>();
        }
        if (what.empty()) return;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%8.3f s  ", e.t);
        lines_ << stamp << what << '\n';
    }
    void print(std::ostream& out, double seconds, std::int64_t frames) const {
        out << lines_.str();
        out << "Ran " << frames << " frames (" << seconds << " s of game time): " << scenes_
            << (scenes_ == 1 ? " scene load, " : " scene loads, ") << won_
            << (won_ == 1 ? " level won, " : " levels won, ") << lost_ << " lost.\n";
        if (!settings_.empty()) {
            out << "Settings written:";
            for (auto& [k, v] : settings_)
                out << ' ' << k << '=' << v;
            out << '\n';
        }
    }

private:
    std::ostringstream lines_;
    std::map<std::string, std::string> settings_;
    int scenes_ = 0, won_ = 0, lost_ = 0;
};

// sim's own checks of its options (wrong usage, exit 2); the session checks the rest when it opens.
bool checkOptions(const SimOptions& o, std::ostream& err) {
    if (o.fps <= 0 || o.fps > 1000) {
        err << "--fps " << o.fps << ": expected 1 to 1000 frames per second\n";
        return false;
    }
    if (!(o.giveUpSeconds > 0) || !std::isfinite(o.giveUpSeconds)) {
        err << "--give-up " << o.giveUpSeconds << ": expected game seconds above 0\n";
        return false;
    }
    return true;
}

// Plays the frames of the run: until its time is up or the autoplayer is done. Returns how many
// ran; a store that refuses a write throws StoreError.
std::int64_t runFrames(Session& session, const SimOptions& o, FrameStats& stats) {
    const InputScript* script = session.script();
    const double defaultSeconds = o.autoplay ? 1e9 : (script ? script->lastEventTime() : 0.0) + 5.0;
    const double seconds = o.seconds ? *o.seconds : defaultSeconds;
    const double dt = 1.0 / o.fps;
    // 64 bits on every target: autoplay's 1e9 s at 60 frames a second is beyond a 32-bit long.
    const std::int64_t frames = std::llround(std::min(seconds * o.fps, 9e15));
    std::int64_t f = 1;
    if (o.stats) session.measureFrames(&stats);
    for (; f <= frames && !session.autoplayDone(); ++f)
        session.tick(dt);
    return f - 1;
}

// 0 unless the autoplayer did not win its levels, which is said on `err`.
int autoplayOutcome(const Autoplayer* autoplayer, const SimOptions& o, std::ostream& err) {
    if (!autoplayer || autoplayer->finished()) return 0;
    err << "autoplay: won " << autoplayer->levelsWon() << " of " << o.levels << " levels"
        << (autoplayer->gaveUp() ? "; " + autoplayer->gaveUpWhy() : " before the time ran out") << '\n';
    return 1;
}

} // namespace

int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
    if (!checkOptions(o, err)) return 2;
    bool wrongUsage = false;
    std::unique_ptr<Session> session = Session::open(o, err, &wrongUsage);
    if (!session) return wrongUsage ? 2 : 1;
    World& world = session->world();
    TraceFile traceFile;
    if (o.traceFile == "-")
        world.trace().writeTo(&out);
    else if (!traceFile.open(world.trace(), o.traceFile, err))
        return 1;
    // The trace is whole whenever the run ends, won or not (a balance run reads a lost one), so it
    // is committed then; a trace that cannot be written fails the run.
    auto finishTrace = [&] {
        if (!traceFile.commit(err)) return false;
        if (o.traceFile == "-" && !out.flush()) {
            err << "standard output: cannot write the trace\n";
            return false;
        }
        return true;
    };
    const bool printSummary = o.summary && o.traceFile != "-";
    Summary summary;
    if (printSummary) world.trace().addSink([&summary](const TraceEvent& e) { summary.take(e); });
    Autoplayer* autoplayer = session->autoplayer();
    if (autoplayer) {
        std::ostream& lines = o.traceFile == "-" ? err : out;
        autoplayer->onLine = [&lines](const std::string& line) { lines << line << '\n' << std::flush; };
    }
    session->start();

    FrameStats stats;
    std::int64_t frames = 0;
    try {
        frames = runFrames(*session, o, stats);
    } catch (const StoreError& e) { // the settings file refused a write: say so rather than abort
        err << e.what() << '\n';
        finishTrace();
        return 1;
    }
    // Last in the trace, and only when asked: its wall-clock figures differ from run to run.
    if (o.stats) world.trace().emit("stats", stats.toJson());
    if (!finishTrace()) return 1;
    if (printSummary) {
        summary.print(out, world.time(), frames);
        if (o.stats) out << "Stats: " << stats.describe() << ".\n";
    }
    return autoplayOutcome(autoplayer, o, err);
}

Command simCommand(CLI::App& app) {
    auto o = std::make_shared<SimOptions>();
    auto* cmd = app.add_subcommand("sim", "Play a build headless and write what happened to a trace");
    addBuildOption(*cmd, o->buildFile);
    addSceneOption(*cmd, *o);
    cmd->add_option("--input", o->inputFile, "Input script (JSON)");
    cmd->add_option_function<double>(
        "--seconds",
        [o](const double& seconds) { o->seconds = seconds >= 0 ? std::optional(seconds) : std::nullopt; },
        "Game seconds to run (default: the input's last event + 5)");
    cmd->add_option("--trace", o->traceFile, "Trace file of JSON lines; - for standard output");
    addStoreOptions(*cmd, *o);
    addSeedOption(*cmd, *o);
    cmd->add_option("--fps", o->fps, "Frames per second of game time")->default_val(60);
    cmd->add_flag("--autoplay", o->autoplay, "Play the saw levels as a sensible player would");
    cmd->add_option("--levels", o->levels, "With --autoplay: stop after this many won levels")
        ->default_val(1)
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--no-input", o->noInput,
                  "With --autoplay: tap to start, then do nothing (a scene this wins has no stakes); "
                  "the first lost level ends the run");
    cmd->add_option("--give-up", o->giveUpSeconds,
                    "With --autoplay: give up after this many game seconds without a win")
        ->default_val(900);
    cmd->add_flag("--stats", o->stats,
                  "Frame-time percentiles, physics steps, peak bodies and objects: in the summary and as a "
                  "\"stats\" event at the end of the trace");
    return {cmd, [o](std::ostream& out, std::ostream& err) { return runSim(*o, out, err); }};
}

} // namespace sf
