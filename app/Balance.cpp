#include "app/Balance.h"

#include "app/BalanceReport.h"
#include "app/Content.h"
#include "app/Runner.h"
#include "platform/core/OutputFile.h"
#include "platform/scene/Build.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sf {

namespace fs = std::filesystem;

// ---- the scene list ----------------------------------------------------------------------

std::optional<std::vector<int>> parseSceneList(const std::string& list, int sceneCount, std::string& error) {
    std::vector<int> scenes;
    if (list == "all") {
        for (int i = 1; i < sceneCount; ++i)
            scenes.push_back(i);
        return scenes;
    }
    auto number = [&](const std::string& text, int& value) {
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(text);
        return true;
    };
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        int from = 0, to = 0;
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
    if (scenes.empty()) {
        error = "--scenes " + list + ": expected at least one scene";
        return std::nullopt;
    }
    return scenes;
}

// ---- one run's trace -----------------------------------------------------------------------

void readRunTrace(std::istream& trace, BalanceRun& run) {
    for (std::string line; std::getline(trace, line);) {
        countMechanic(line, run.mechanics);
        // Only two kinds of line matter; skip the rest without parsing them.
        const bool done = line.find("\"event\": \"level_done\"") != std::string::npos;
        const bool stats = !done && line.find("\"event\": \"stats\"") != std::string::npos;
        if (!done && !stats) continue;
        Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) continue;
        for (const char* key : {"t", "frame", "event"})
            e.erase(key);
        if (done && run.done.is_null()) run.done = std::move(e);
        if (stats) run.stats = std::move(e);
    }
    run.won = run.done.is_object() && run.done.value("won", false);
}

// ---- the CSV -------------------------------------------------------------------------------

namespace {

struct Column {
    const char* header;
    const char* field;
    bool fromStats; // from the "stats" event, else from "level_done"
};

// The figures every kind of scene may give, under the names the scene players use.
const Column kColumns[] = {
    {"throws", "throws", false},          {"game_seconds", "seconds", false},
    {"pieces_cut", "cut", false},         {"wrong_contacts", "wrong", false},
    {"money_earned", "earned", false},    {"upgrades_bought", "upgrades", false},
    {"frame_p50_ms", "p50_ms", true},     {"frame_p99_ms", "p99_ms", true},
    {"frame_worst_ms", "worst_ms", true}, {"skippable_at_s", "skippable", false},
};

std::optional<double> figure(const BalanceRun& run, const Column& c) {
    const Json& from = c.fromStats ? run.stats : run.done;
    if (!from.is_object()) return std::nullopt;
    auto it = from.find(c.field);
    if (it == from.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::string csvText(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string q = "\"";
    for (char ch : s)
        q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

std::string number(double v) {
    char text[32];
    if (v == std::floor(v) && std::abs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

} // namespace

std::string balanceCsv(const std::vector<BalanceRun>& runs) {
    std::string csv = "scene,name,seed,won,timed_out";
    for (const Column& c : kColumns)
        csv += std::string(",") + c.header;
    csv += '\n';
    for (const BalanceRun& r : runs) {
        csv += std::to_string(r.scene) + ',' + csvText(r.name) + ',' + std::to_string(r.seed) + ',' +
               (r.won ? "1" : "0") + (r.timedOut ? ",1" : ",0");
        for (const Column& c : kColumns) {
            csv += ',';
            if (auto v = figure(r, c)) csv += number(*v);
        }
        csv += '\n';
    }
    return csv;
}

// ---- the report ----------------------------------------------------------------------------

namespace {

struct Spread {
    int count = 0;
    double min = 0, q1 = 0, median = 0, q3 = 0, max = 0;
};

Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double f) { // linear between the nearest ranks
        const double pos = f * static_cast<double>(v.size() - 1);
        const auto lo = static_cast<std::size_t>(std::floor(pos));
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
    };
    s.count = static_cast<int>(v.size());
    s.min = v.front();
    s.q1 = at(0.25);
    s.median = at(0.5);
    s.q3 = at(0.75);
    s.max = v.back();
    return s;
}

struct SceneRows {
    int scene = 0;
    std::string name;
    int runs = 0, won = 0, timedOut = 0;
    std::map<std::string, std::vector<double>> values; // by column header
};

std::vector<SceneRows> byScene(const std::vector<BalanceRun>& runs) {
    std::vector<SceneRows> scenes;
    for (const BalanceRun& r : runs) {
        auto it = std::find_if(scenes.begin(), scenes.end(),
                               [&](const SceneRows& s) { return s.scene == r.scene; });
        if (it == scenes.end()) {
            SceneRows fresh;
            fresh.scene = r.scene;
            fresh.name = r.name;
            scenes.push_back(std::move(fresh));
            it = scenes.end() - 1;
        }
        ++it->runs;
        it->won += r.won;
        it->timedOut += r.timedOut;
        for (const Column& c : kColumns)
            if (auto v = figure(r, c)) it->values[c.header].push_back(*v);
    }
    std::sort(scenes.begin(), scenes.end(),
              [](const SceneRows& a, const SceneRows& b) { return a.scene < b.scene; });
    return scenes;
}

std::string html(const std::string& s) {
    std::string o;
    for (char ch : s) {
        switch (ch) {
        case '&':
            o += "&amp;";
            break;
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '"':
            o += "&quot;";
            break;
        default:
            o += ch;
        }
    }
    return o;
}

std::string fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// A round step for about `ticks` grid lines up to `top`.
double niceStep(double top, int ticks) {
    const double raw = std::max(top, 1e-9) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

// One plot: per scene a whisker from the lowest to the highest seed, a box over the middle
// half and a dot at the median; or, with `line`, a line through one value per scene.
struct Series {
    std::vector<Spread> spreads; // one per scene (count 0: no figure)
    bool line = false;
    const char* colour = "#2b6cb0";
};

std::string plot(const std::string& title, const std::string& unit, const std::vector<SceneRows>& scenes,
                 const std::vector<Series>& series) {
    const double width = 1100, height = 300, left = 70, right = 20, top = 36, bottom = 46;
    const double plotW = width - left - right, plotH = height - top - bottom;
    double maxValue = 0;
    for (const Series& s : series)
        for (const Spread& sp : s.spreads)
            if (sp.count) maxValue = std::max(maxValue, sp.max);
    const double step = niceStep(maxValue > 0 ? maxValue : 1, 5);
    const double yTop = std::max(step, std::ceil((maxValue > 0 ? maxValue : 1) / step) * step);
    const std::size_t n = scenes.size();
    auto x = [&](std::size_t i) {
        return left + plotW * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
    };
    auto y = [&](double v) { return top + plotH * (1 - v / yTop); };
    const double slot = plotW / static_cast<double>(std::max<std::size_t>(n, 1));
    const double boxW = std::clamp(slot * 0.45, 2.0, 18.0);

    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<text x=\"" << left << "\" y=\"20\" font-size=\"15\" font-weight=\"bold\">" << html(title)
      << "</text>\n";
    for (double v = 0; v <= yTop + 1e-9; v += step) {
        o << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << fixed(y(v), 1)
          << "\" y2=\"" << fixed(y(v), 1) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << left - 6 << "\" y=\"" << fixed(y(v) + 4, 1) << "\" text-anchor=\"end\">"
          << number(std::round(v * 1000) / 1000) << "</text>\n";
    }
    o << "<text x=\"14\" y=\"" << top + plotH / 2 << "\" transform=\"rotate(-90 14 " << top + plotH / 2
      << ")\" text-anchor=\"middle\">" << html(unit) << "</text>\n";
    const std::size_t labelEvery = std::max<std::size_t>(1, (n + 29) / 30);
    for (std::size_t i = 0; i < n; ++i)
        if (i % labelEvery == 0)
            o << "<text x=\"" << fixed(x(i), 1) << "\" y=\"" << height - bottom + 16
              << "\" text-anchor=\"middle\">" << scenes[i].scene << "</text>";
    o << "\n<text x=\"" << left + plotW / 2 << "\" y=\"" << height - 8
      << "\" text-anchor=\"middle\">scene</text>\n";
    o << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << y(0) << "\" y2=\"" << y(0)
      << "\" stroke=\"#444\"/>\n";
    for (const Series& s : series) {
        if (s.line) {
            std::string points;
            for (std::size_t i = 0; i < n && i < s.spreads.size(); ++i)
                if (s.spreads[i].count)
                    points += fixed(x(i), 1) + "," + fixed(y(s.spreads[i].median), 1) + " ";
            o << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"2\" points=\""
              << points << "\"/>\n";
            continue;
        }
        for (std::size_t i = 0; i < n && i < s.spreads.size(); ++i) {
            const Spread& sp = s.spreads[i];
            if (!sp.count) continue;
            const double cx = x(i);
            o << "<g><title>scene " << scenes[i].scene << " " << html(scenes[i].name) << ": median "
              << number(std::round(sp.median * 10) / 10) << ", " << number(std::round(sp.min * 10) / 10)
              << " to " << number(std::round(sp.max * 10) / 10) << " over " << sp.count << " seeds</title>";
            o << "<line x1=\"" << fixed(cx, 1) << "\" x2=\"" << fixed(cx, 1) << "\" y1=\""
              << fixed(y(sp.min), 1) << "\" y2=\"" << fixed(y(sp.max), 1) << "\" stroke=\"" << s.colour
              << "\"/>";
            o << "<rect x=\"" << fixed(cx - boxW / 2, 1) << "\" y=\"" << fixed(y(sp.q3), 1) << "\" width=\""
              << fixed(boxW, 1) << "\" height=\"" << fixed(std::max(1.0, y(sp.q1) - y(sp.q3)), 1)
              << "\" fill=\"" << s.colour << "\" fill-opacity=\"0.25\" stroke=\"" << s.colour << "\"/>";
            o << "<circle cx=\"" << fixed(cx, 1) << "\" cy=\"" << fixed(y(sp.median), 1)
              << "\" r=\"3\" fill=\"" << s.colour << "\"/></g>\n";
        }
    }
    o << "</svg>\n";
    return o.str();
}

std::vector<Spread> spreads(const std::vector<SceneRows>& scenes, const char* header) {
    std::vector<Spread> v;
    for (const SceneRows& s : scenes) {
        auto it = s.values.find(header);
        v.push_back(it == s.values.end() ? Spread{} : spreadOf(it->second));
    }
    return v;
}

} // namespace

std::string balanceReport(const std::vector<BalanceRun>& runs, const std::string& title,
                          const std::vector<BalanceRun>& idleRuns) {
    const std::vector<SceneRows> scenes = byScene(runs);
    int seeds = 0;
    for (const SceneRows& s : scenes)
        seeds = std::max(seeds, s.runs);
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << html(title)
      << "</title>\n<style>body{font-family:sans-serif;margin:24px;color:#222}table{border-collapse:collapse;"
         "font-size:13px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}th{background:#f3f3f3}"
         "td.l,th.l{text-align:left}td.k{white-space:nowrap}tr.bad "
         "td{background:#fde2e2}svg{display:block;margin:18px "
         "0}</style></head><body>\n";
    o << "<h1>" << html(title) << "</h1>\n<p>" << scenes.size() << " scenes, " << runs.size()
      << " runs (up to " << seeds
      << " seeds each). Each plot shows per scene the median (dot), the middle half of the seeds (box) "
      << "and the lowest to the highest seed (line).</p>\n";

    // Money across the campaign: what each scene earns, and the running total of the medians.
    std::vector<Spread> earned = spreads(scenes, "money_earned"), total;
    double sum = 0;
    for (const Spread& e : earned) {
        sum += e.count ? e.median : 0;
        Spread t;
        t.count = e.count ? 1 : 0;
        t.min = t.q1 = t.median = t.q3 = t.max = sum;
        total.push_back(t);
    }
    o << plot("Game time per scene", "game seconds", scenes, {{spreads(scenes, "game_seconds")}});
    o << plot("Throws per scene", "throws", scenes, {{spreads(scenes, "throws"), false, "#c05621"}});
    o << plot("Money earned per scene", "money", scenes, {{earned, false, "#2f855a"}});
    o << plot("Money across the campaign (running total of the medians)", "money", scenes,
              {{total, true, "#2f855a"}});
    o << plot("Upgrades bought per scene", "upgrades", scenes,
              {{spreads(scenes, "upgrades_bought"), false, "#6b46c1"}});
    o << plot("Frame time per scene (p99 of each run)", "wall ms", scenes,
              {{spreads(scenes, "frame_p99_ms"), false, "#718096"}});

    o << "<h2>Scenes</h2>\n<table><tr><th>scene</th><th class=\"l\">name</th><th>won</th><th>time s</th>"
         "<th>throws</th><th>pieces cut</th><th>wrong contacts</th><th>money earned</th><th>upgrades</th>"
         "<th>frame p99 ms</th><th>frame worst ms</th></tr>\n";
    auto cell = [&](const SceneRows& s, const char* header, int digits) {
        auto it = s.values.find(header);
        if (it == s.values.end() || it->second.empty()) return std::string("<td></td>");
        const Spread sp = spreadOf(it->second);
        return "<td title=\"" + fixed(sp.min, digits) + " to " + fixed(sp.max, digits) + "\">" +
               fixed(sp.median, digits) + "</td>";
    };
    for (const SceneRows& s : scenes) {
        double worst = 0;
        if (auto it = s.values.find("frame_worst_ms"); it != s.values.end())
            for (double v : it->second)
                worst = std::max(worst, v);
        o << "<tr" << (s.won < s.runs ? " class=\"bad\"" : "") << "><td>" << s.scene
          << "</td><td class=\"l\">" << html(s.name) << "</td><td>" << s.won << "/" << s.runs
          << (s.timedOut ? ", " + std::to_string(s.timedOut) + " timed out" : "") << "</td>"
          << cell(s, "game_seconds", 1) << cell(s, "throws", 1) << cell(s, "pieces_cut", 0)
          << cell(s, "wrong_contacts", 0) << cell(s, "money_earned", 0) << cell(s, "upgrades_bought", 1)
          << cell(s, "frame_p99_ms", 2) << "<td>" << (s.values.count("frame_worst_ms") ? fixed(worst, 2) : "")
          << "</td></tr>\n";
    }
    o << "</table>\n<p>Medians over the seeds; hover a cell or a plot mark for the "
         "spread.</p>\n";
    if (!idleRuns.empty()) o << campaignSection(campaignScenes(runs, idleRuns));
    o << "</body></html>\n";
    return o.str();
}

// ---- the workers ---------------------------------------------------------------------------

namespace {

struct Job {
    int scene;
    std::uint64_t seed;
    std::size_t index; // position in the results (of the idle runs for an idle job)
    bool idle = false; // the no-input run (sim --autoplay --no-input)
};

// Seeds of the no-input runs: doing nothing mostly does the same whatever the seed.
constexpr int kIdleSeeds = 3;

std::string selfProgram() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Copies a settings database with its write-ahead log, so that the copy holds every write.
bool copyStore(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec && fs::exists(from + "-wal"))
        fs::copy_file(from + "-wal", to + "-wal", fs::copy_options::overwrite_existing, ec);
    if (ec) error = from + ": cannot copy the store to " + to + ": " + ec.message();
    return !ec;
}

// A worker stopped at its deadline leaves its trace under the writer's temporary name beside
// the final one: give it the final name, so the trace so far is there for a look.
void keepPartialTrace(const std::string& path) {
    std::error_code ec;
    const fs::path final(path);
    for (const auto& entry : fs::directory_iterator(final.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > final.filename().string().size() &&
            name.rfind(final.filename().string() + ".", 0) == 0) {
            fs::rename(entry.path(), final, ec);
            return;
        }
    }
}

void removeStore(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path + suffix, ec);
}

class Progress {
public:
    Progress(std::ostream& err, bool enabled, std::size_t total)
        : err_(err), enabled_(enabled), total_(total) {}
    void update(std::size_t done, int failed, double seconds) {
        if (!enabled_) return;
        const int width = 30;
        const int filled = total_ ? static_cast<int>(width * done / total_) : width;
        err_ << "\rbalance [" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << done << "/" << total_
             << " runs, " << failed << " not won, " << fixed(seconds, 0) << " s " << std::flush;
    }
    void finish() {
        if (enabled_) err_ << '\n';
    }

private:
    std::ostream& err_;
    bool enabled_;
    std::size_t total_;
};

} // namespace

int runBalance(const BalanceOptions& o, std::ostream& out, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    const std::string buildFile = o.buildFile.empty() ? bundledBuildFile() : o.buildFile;
    std::vector<std::string> errors;
    const std::shared_ptr<const Build> build = loadGameBuild(buildFile, errors);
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
    if (o.seeds < 1 || o.seeds > 100000) {
        err << "--seeds " << o.seeds << ": expected 1 to 100000 seeds\n";
        return 1;
    }
    if (o.jobs && *o.jobs < 1) {
        err << "--jobs " << *o.jobs << ": expected 1 or more worker processes\n";
        return 1;
    }
    if (!(o.timeoutSeconds > 0) || !std::isfinite(o.timeoutSeconds)) {
        err << "--timeout " << o.timeoutSeconds << ": expected wall seconds above 0 per run\n";
        return 1;
    }
    if (!o.storeFrom.empty() && !fs::is_regular_file(o.storeFrom)) {
        err << "--store-from " << o.storeFrom << ": no such settings database\n";
        return 1;
    }
    const std::string program = o.program.empty() ? selfProgram() : o.program;
    if (program.empty() || access(program.c_str(), X_OK) != 0) {
        err << "balance: cannot find the sawfield program to run the workers (" << program << ")\n";
        return 1;
    }
    const fs::path dir = o.outDir, runsDir = dir / "runs";
    std::error_code ec;
    fs::create_directories(runsDir, ec);
    if (ec) {
        err << o.outDir << ": cannot make the output directory: " << ec.message() << '\n';
        return 1;
    }
    const int jobs = o.jobs ? *o.jobs : std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));

    std::vector<BalanceRun> runs;
    std::deque<Job> queue;
    for (int scene : *scenes)
        for (int seed = 1; seed <= o.seeds; ++seed) {
            BalanceRun run;
            run.scene = scene;
            run.name = build->sceneName(scene);
            run.seed = static_cast<std::uint64_t>(seed);
            runs.push_back(std::move(run));
            queue.push_back({scene, static_cast<std::uint64_t>(seed), runs.size() - 1});
        }
    std::vector<BalanceRun> idleRuns;
    for (int scene : *scenes)
        for (int seed = 1; seed <= std::min(o.seeds, kIdleSeeds); ++seed) {
            BalanceRun run;
            run.scene = scene;
            run.name = build->sceneName(scene);
            run.seed = static_cast<std::uint64_t>(seed);
            idleRuns.push_back(std::move(run));
            queue.push_back({scene, static_cast<std::uint64_t>(seed), idleRuns.size() - 1, true});
        }
    // The later scenes of a campaign take longest: start them first, so no long run is left last.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const Job& a, const Job& b) { return a.scene > b.scene; });

    auto stem = [&](const Job& j) {
        return (runsDir / ("scene" + std::to_string(j.scene) + "-seed" + std::to_string(j.seed) +
                           (j.idle ? "-idle" : "")))
            .string();
    };
    struct Worker {
        Job job;
        std::chrono::steady_clock::time_point deadline;
        bool stopped = false; // killed at its deadline
    };
    std::map<pid_t, Worker> running;
    Progress progress(err, o.progress, queue.size());
    std::size_t finished = 0;
    int notWon = 0;
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(o.timeoutSeconds, 1e9))); // ~30 years: no overflow
    auto spawn = [&](const Job& j) -> bool {
        const std::string base = stem(j);
        std::vector<std::string> args = {program,      "sim",
                                         "--build",    buildFile,
                                         "--scene",    std::to_string(j.scene),
                                         "--seed",     std::to_string(j.seed),
                                         "--autoplay", "--levels",
                                         "1",          "--stats",
                                         "--trace",    base + ".jsonl"};
        if (j.idle) args.push_back("--no-input");
        if (o.storeFrom.empty()) {
            args.push_back("--fresh");
        } else {
            if (!copyStore(o.storeFrom, base + ".store.db", error)) return false;
            args.insert(args.end(), {"--store", base + ".store.db"});
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The worker's output goes to its log, opened here so that a folder we cannot write in is
        // named as such rather than taken for a program that does not start.
        const std::string log = base + ".log";
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (logFd < 0) {
            error = "balance: cannot start a worker: cannot write its log in " + runsDir.string() + ": " +
                    std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, logFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(logFd);
        if (rc != 0) {
            error = program + ": cannot start a worker: " + std::strerror(rc);
            return false;
        }
        running[pid] = {j, std::chrono::steady_clock::now() + timeout};
        return true;
    };
    auto collect = [&](const Job& j, int status, bool stopped) {
        const std::string base = stem(j);
        if (stopped) keepPartialTrace(base + ".jsonl");
        if (j.idle) { // lost is what it should be: only the outcome counts
            std::ifstream trace(base + ".jsonl");
            readRunTrace(trace, idleRuns[j.index]);
            idleRuns[j.index].timedOut = stopped;
            trace.close();
            fs::remove(base + ".jsonl", ec);
            fs::remove(base + ".log", ec);
            if (!o.storeFrom.empty()) removeStore(base + ".store.db");
            progress.update(++finished, notWon, elapsed());
            return;
        }
        BalanceRun& run = runs[j.index];
        std::ifstream trace(base + ".jsonl");
        readRunTrace(trace, run);
        const bool exited = WIFEXITED(status);
        const int code = exited ? WEXITSTATUS(status) : -1;
        if (code != 0) run.won = false;
        run.timedOut = stopped;
        if (!run.won) {
            ++notWon;
            std::ifstream log(base + ".log");
            std::string last;
            for (std::string line; std::getline(log, line);)
                if (!line.empty()) last = line;
            run.failure = stopped ? "timed out: stopped after " + number(o.timeoutSeconds) + " s of wall time"
                          : !exited ? "the worker was killed by signal " + std::to_string(WTERMSIG(status))
                          : run.done.is_object() ? run.done.value("line", std::string("not won"))
                                                 : (last.empty() ? "no result" : last);
        } else { // kept only for runs that need a look
            fs::remove(base + ".jsonl", ec);
            fs::remove(base + ".log", ec);
        }
        if (!o.storeFrom.empty()) removeStore(base + ".store.db");
        ++finished;
        progress.update(finished, notWon, elapsed());
    };

    progress.update(0, 0, 0);
    bool failedToStart = false;
    while (!queue.empty() || !running.empty()) {
        while (!failedToStart && !queue.empty() && static_cast<int>(running.size()) < jobs) {
            if (!spawn(queue.front())) {
                failedToStart = true;
                break;
            }
            queue.pop_front();
        }
        if (running.empty()) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (pid == 0) { // none has ended: stop those over their time (stopped ones too), then wait a little
            const auto now = std::chrono::steady_clock::now();
            for (auto& [p, w] : running)
                if (!w.stopped && now >= w.deadline) {
                    ::kill(p, SIGKILL);
                    w.stopped = true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue; // not one of ours
        const Worker worker = it->second;
        running.erase(it);
        collect(worker.job, status, worker.stopped);
    }
    progress.finish();
    if (failedToStart) {
        err << error << '\n';
        return 1;
    }

    const std::string csvPath = (dir / "balance.csv").string(), htmlPath = (dir / "report.html").string();
    // What could not be written is said, and the scenes are still named below.
    const std::vector<CampaignScene> campaign = campaignScenes(runs, idleRuns);
    const bool written =
        writeOutputFile(csvPath, balanceCsv(runs), error) &&
        writeOutputFile(htmlPath, balanceReport(runs, "Balance of " + buildFile, idleRuns), error) &&
        writeOutputFile((dir / "campaign.csv").string(), campaignCsv(campaign), error);
    if (!written) err << "balance: " << error << '\n';
    for (const SceneRows& s : byScene(runs)) {
        auto med = [&](const char* header) {
            auto it = s.values.find(header);
            return it == s.values.end() || it->second.empty()
                       ? std::string("-")
                       : number(std::round(spreadOf(it->second).median * 10) / 10);
        };
        out << "scene " << s.scene << " \"" << s.name << "\": won " << s.won << "/" << s.runs
            << (s.timedOut ? " (" + std::to_string(s.timedOut) + " timed out)" : "") << ", median "
            << med("game_seconds") << " s, " << med("throws") << " throws, earned " << med("money_earned")
            << ", frame p99 " << med("frame_p99_ms") << " ms" << campaignNote(campaign, s.scene) << "\n";
    }
    out << runs.size() << " runs on " << jobs << (jobs == 1 ? " job" : " jobs") << " in "
        << fixed(elapsed(), 1) << " s";
    if (written) out << "; wrote " << csvPath << " and " << htmlPath;
    out << '\n';

    // A scene that any seed could not pass is named with its seeds and why.
    int code = written ? 0 : 1;
    for (int scene : *scenes) {
        std::string seeds, why;
        for (const BalanceRun& r : runs)
            if (r.scene == scene && !r.won) {
                seeds += (seeds.empty() ? "" : ", ") + std::to_string(r.seed);
                if (why.empty()) why = r.failure;
            }
        if (seeds.empty()) continue;
        err << "balance: scene " << scene << " \"" << build->sceneName(scene) << "\" cannot be passed (seeds "
            << seeds << "): " << why << '\n';
        code = 1;
    }
    if (std::any_of(runs.begin(), runs.end(), [](const BalanceRun& r) { return !r.won; }))
        err << "balance: the traces and logs of those runs are in " << runsDir.string() << '\n';
    return code;
}

} // namespace sf
