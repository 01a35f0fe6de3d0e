/*
 * Turns the finished runs into three texts: a CSV with one row per run, an HTML page of inline SVG
 * plots with a scene table, and console lines with one per scene. Figures are picked out of a
 * run's JSON events through one table of columns, so the CSV and the summaries read them alike.
 * For the page and the console lines the runs are first grouped by scene, then each list of
 * figures is reduced to its spread and printed. A figure a run did not give stays absent on this
 * whole path and is never counted as zero.
 */
#include "app/BalanceReport.h"

#include "app/BalanceFormat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

namespace sf {

using balance::csvField;
using balance::fixed;
using balance::html;
using balance::niceStep;
using balance::number;

// ---- the CSV -------------------------------------------------------------------------------

namespace {

// `header` is the CSV heading and also the key under which byScene files the values. The plots,
// table cells and console lines look figures up by that text, so renaming a header here without
// them leaves their places empty, with no error.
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

// Gives nothing when the run has no such event, the event lacks the field, or the field is not a
// number. Callers can so tell "no figure" from a real 0.
std::optional<double> figure(const BalanceRun& run, const Column& c) {
    const Json& from = c.fromStats ? run.stats : run.done;
    if (!from.is_object()) return std::nullopt;
    auto it = from.find(c.field);
    if (it == from.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

} // namespace

// Heading and rows both walk kColumns in its order, so an added entry extends both alike. The name
// is the one free text in a row, hence the one field that is quoted.
std::string balanceCsv(const std::vector<BalanceRun>& runs) {
    std::string csv = "scene,name,seed,won,timed_out";
    for (const Column& c : kColumns)
        csv += std::string(",") + c.header;
    csv += '\n';
    for (const BalanceRun& r : runs) {
        csv += std::to_string(r.scene) + ',' + csvField(r.name) + ',' + std::to_string(r.seed) + ',' +
               (r.won ? "1" : "0") + (r.timedOut ? ",1" : ",0");
        for (const Column& c : kColumns) {
            // The comma is written before the figure is looked up: a run without it leaves an
            // empty field, and the columns after it stay in place.
            csv += ',';
            if (auto v = figure(r, c)) csv += number(*v);
        }
        csv += '\n';
    }
    return csv;
}

// ---- the report ----------------------------------------------------------------------------

namespace {

// With `count` 0 the other fields are placeholders, not measurements, so readers test `count`
// before they draw or add up.
struct Spread {
    int count = 0;
    double min = 0, q1 = 0, median = 0, q3 = 0, max = 0;
};

// Takes its own copy because it sorts; the caller's list keeps its order. The early return for an
// empty list also protects front() and size() - 1, which would wrap around.
Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // For 10, 20, 40, 80 the lower quartile sits at position 0.25 * 3 = 0.75, giving 10 + 10 *
    // 0.75 = 17.5; the median at 1.5 gives 30 and the upper quartile at 2.25 gives 50.
    auto at = [&](double f) { // linear between the nearest ranks
        const double pos = f * static_cast<double>(v.size() - 1);
        const auto lo = static_cast<std::size_t>(std::floor(pos));
        // With a single value `lo` is already the last index; the limit keeps `hi` inside the
        // list, and all quartiles become that value.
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
    // A run adds nothing to the list of a figure it did not give, so lists may be shorter than
    // `runs`, and the same index in two lists need not mean the same run.
    std::map<std::string, std::vector<double>> values; // by column header
};

// Groups runs given in any order. The scene's name is taken from the first of its runs met; a
// differing name in a later run is ignored.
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
            // `it` was the end iterator and push_back may have moved the storage, so it is set
            // anew to the element just added.
            it = scenes.end() - 1;
        }
        ++it->runs;
        it->won += r.won;
        it->timedOut += r.timedOut;
        for (const Column& c : kColumns)
            if (auto v = figure(r, c)) it->values[c.header].push_back(*v);
    }
    // The order by scene number sets the plots' left-to-right order and the order in which the
    // money total is summed.
    std::sort(scenes.begin(), scenes.end(),
              [](const SceneRows& a, const SceneRows& b) { return a.scene < b.scene; });
    return scenes;
}

// One plot: per scene a whisker from the lowest to the highest seed, a box over the middle
// half and a dot at the median; or, with `line`, a line through one value per scene.
struct Series {
    // Entry i belongs to entry i of the scenes passed to plot, so a scene without figures still
    // needs its place here.
    std::vector<Spread> spreads; // one per scene (count 0: no figure)
    bool line = false;
    const char* colour = "#2b6cb0";
};

// All series share one vertical scale, taken from the highest value among them. Scenes are spaced
// evenly by their position in the list, not by their number, so a gap in the numbering does not
// show.
std::string plot(const std::string& title, const std::string& unit, const std::vector<SceneRows>& scenes,
                 const std::vector<Series>& series) {
    const double width = 1100, height = 300, left = 70, right = 20, top = 36, bottom = 46;
    const double plotW = width - left - right, plotH = height - top - bottom;
    double maxValue = 0;
    for (const Series& s : series)
        for (const Spread& sp : s.spreads)
            if (sp.count) maxValue = std::max(maxValue, sp.max);
    // A highest value of 43 gives a raw step of 8.6, rounded up to 10, and an axis up to 50. When
    // all values are zero or absent, 1 stands in, so that y() does not divide by zero.
    const double step = niceStep(maxValue > 0 ? maxValue : 1, 5);
    const double yTop = std::max(step, std::ceil((maxValue > 0 ? maxValue : 1) / step) * step);
    const std::size_t n = scenes.size();
    auto x = [&](std::size_t i) {
        return left + plotW * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
    };
    // SVG counts downwards, hence the flip: 0 lands at the bottom edge, 36 + 218 = 254, and yTop
    // at 36.
    auto y = [&](double v) { return top + plotH * (1 - v / yTop); };
    const double slot = plotW / static_cast<double>(std::max<std::size_t>(n, 1));
    // Ten scenes have slots of 101 and would get boxes of 45, cut to 18; fifty have slots of 20.2
    // and get about 9.
    const double boxW = std::clamp(slot * 0.45, 2.0, 18.0);

    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<text x=\"" << left << "\" y=\"20\" font-size=\"15\" font-weight=\"bold\">" << html(title)
      << "</text>\n";
    // Adding `step` repeatedly can drift slightly above yTop; the small allowance keeps the
    // topmost grid line.
    for (double v = 0; v <= yTop + 1e-9; v += step) {
        o << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << fixed(y(v), 1)
          << "\" y2=\"" << fixed(y(v), 1) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << left - 6 << "\" y=\"" << fixed(y(v) + 4, 1) << "\" text-anchor=\"end\">"
          << number(std::round(v * 1000) / 1000) << "</text>\n";
    }
    o << "<text x=\"14\" y=\"" << top + plotH / 2 << "\" transform=\"rotate(-90 14 " << top + plotH / 2
      << ")\" text-anchor=\"middle\">" << html(unit) << "</text>\n";
    // Rounds n / 30 up, so at most 30 scene numbers are printed: 30 scenes label each one, 31
    // every second, 100 every fourth.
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
            // Scenes without a figure add no point, so the line runs straight from the neighbour
            // before to the one after.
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
            // The upper quartile is the box's top edge because y() shrinks as values grow. Equal
            // quartiles would give a height of 0, so at least 1 is drawn.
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

// Keeps one entry per scene, with an empty Spread where the figure is absent, to stay aligned with
// `scenes`.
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
        // A scene without earnings leaves the total as it was and gets count 0, so it has no
        // point. Medians of 100, none and 50 plot as 100, a skipped scene, then 150.
        sum += e.count ? e.median : 0;
        Spread t;
        t.count = e.count ? 1 : 0;
        // The plot scales its axis by `max` and draws the line through `median`, so both must hold
        // the total.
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
    // An absent figure still yields an empty cell, which keeps the row's later cells under their
    // headings.
    auto cell = [&](const SceneRows& s, const char* header, int digits) {
        auto it = s.values.find(header);
        if (it == s.values.end() || it->second.empty()) return std::string("<td></td>");
        const Spread sp = spreadOf(it->second);
        return "<td title=\"" + fixed(sp.min, digits) + " to " + fixed(sp.max, digits) + "\">" +
               fixed(sp.median, digits) + "</td>";
    };
    for (const SceneRows& s : scenes) {
        // Unlike the medians in the other cells, this is the highest value over all the scene's
        // runs, so one bad frame in one run shows.
        double worst = 0;
        if (auto it = s.values.find("frame_worst_ms"); it != s.values.end())
            for (double v : it->second)
                worst = std::max(worst, v);
        // One run not won is enough to mark the row.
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
    // Without idle runs the campaign section is left out altogether.
    if (!idleRuns.empty()) o << campaignSection(campaignScenes(runs, idleRuns));
    o << "</body></html>\n";
    return o.str();
}

// The figures come from `runs`; `campaign` serves just the note at the end of each line.
std::string balanceSceneLines(const std::vector<BalanceRun>& runs,
                              const std::vector<CampaignScene>& campaign) {
    std::ostringstream out;
    for (const SceneRows& s : byScene(runs)) {
        // Rounds to one decimal, so 12.34 prints as 12.3 and 12.04 as 12; a figure no run gave
        // prints as "-", distinct from 0.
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
    return out.str();
}

} // namespace sf
