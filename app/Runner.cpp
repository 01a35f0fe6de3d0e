#include "app/Runner.h"

#include "app/Autoplay.h"
#include "app/Session.h"
#include "app/Stats.h"
#include "platform/core/OutputFile.h"
#include "platform/scene/World.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

} // namespace

int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
    if (o.fps <= 0 || o.fps > 1000) {
        err << "--fps " << o.fps << ": expected 1 to 1000 frames per second\n";
        return 1;
    }
    if (!(o.giveUpSeconds > 0) || !std::isfinite(o.giveUpSeconds)) {
        err << "--give-up " << o.giveUpSeconds << ": expected game seconds above 0\n";
        return 1;
    }
    std::unique_ptr<Session> session = Session::open({.buildFile = o.buildFile,
                                                      .scene = o.scene,
                                                      .inputFile = o.inputFile,
                                                      .storeFile = o.storeFile,
                                                      .fresh = o.fresh,
                                                      .seed = o.seed,
                                                      .autoplay = o.autoplay,
                                                      .levels = o.levels,
                                                      .noInput = o.noInput,
                                                      .giveUpSeconds = o.giveUpSeconds},
                                                     err);
    if (!session) return 1;
    World& world = session->world();
    std::optional<OutputFile> traceFile;
    std::string error;
    if (o.traceFile == "-") {
        world.trace().writeTo(&out);
    } else if (!o.traceFile.empty()) {
        traceFile.emplace(o.traceFile);
        if (!traceFile->open(error)) {
            err << error << '\n';
            return 1;
        }
        world.trace().writeTo(&traceFile->stream());
    }
    // The trace is whole whenever the run ends, won or not (a balance run reads a lost one), so it
    // is committed then; a trace that cannot be written fails the run.
    auto finishTrace = [&] {
        if (traceFile) world.trace().writeTo(nullptr); // the file is closed from here on
        if (traceFile && !traceFile->commit(error)) {
            err << error << '\n';
            return false;
        }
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

    const InputScript* script = session->script();
    const double defaultSeconds = o.autoplay ? 1e9 : (script ? script->lastEventTime() : 0.0) + 5.0;
    const double seconds = o.seconds ? *o.seconds : defaultSeconds;
    const double dt = 1.0 / o.fps;
    // 64 bits on every target: autoplay's 1e9 s at 60 frames a second is beyond a 32-bit long.
    const std::int64_t frames = std::llround(std::min(seconds * o.fps, 9e15));
    std::int64_t f = 1;
    FrameStats stats;
    try {
        if (o.stats) session->measureFrames(&stats);
        for (; f <= frames && !session->autoplayDone(); ++f)
            session->tick(dt);
    } catch (const StoreError& e) { // the settings file refused a write: say so rather than abort
        err << e.what() << '\n';
        finishTrace();
        return 1;
    }
    // Last in the trace, and only when asked: its wall-clock figures differ from run to run.
    if (o.stats) world.trace().emit("stats", stats.toJson());
    if (!finishTrace()) return 1;
    if (printSummary) {
        summary.print(out, world.time(), f - 1);
        if (o.stats) out << "Stats: " << stats.describe() << ".\n";
    }
    if (autoplayer && !autoplayer->finished()) {
        err << "autoplay: won " << autoplayer->levelsWon() << " of " << o.levels << " levels"
            << (autoplayer->gaveUp() ? "; " + autoplayer->gaveUpWhy() : " before the time ran out") << '\n';
        return 1;
    }
    return 0;
}

} // namespace sf
