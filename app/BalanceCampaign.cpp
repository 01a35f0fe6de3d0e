/*
 * Condenses many runs into one record per scene and presents those records as a CSV, as a report
 * section with plots and a table, and as short notes. countMechanic works earlier, on single trace
 * lines, and fills the per-run counts that campaignScenes later reads. campaignScenes groups the
 * runs by scene, takes medians and adds flags, first from the scene's own results and then by
 * comparison with its neighbours. The output functions just read the finished records, so a new
 * figure or flag has to be in place before they are called.
 */
#include "app/BalanceCampaign.h"

#include "app/BalanceFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace sf {

using balance::csvField;
using balance::fixed;
using balance::html;
using balance::niceStep;

// ---- mechanics from the trace --------------------------------------------------------------

namespace {

// Where the value of `"key": ` begins in a trace line (past the opening quote for a text), or npos.
std::size_t valueAt(const std::string& line, const char* key, bool text) {
    // A plain text search, not a JSON parse: it relies on exactly one space after the colon, and
    // the first match in the line counts.
    const std::string k = std::string("\"") + key + (text ? "\": \"" : "\": ");
    const auto at = line.find(k);
    return at == std::string::npos ? at : at + k.size();
}

// The text of `"key": "..."` in a trace line, or empty.
std::string textField(const std::string& line, const char* key) {
    const auto from = valueAt(line, key, true);
    if (from == std::string::npos) return {};
    // The text ends at the next quote mark, and escapes are not decoded.
    const auto to = line.find('"', from);
    return to == std::string::npos ? std::string() : line.substr(from, to - from);
}

// The number of `"key": N` in a trace line, as text, or empty.
std::string numberField(const std::string& line, const char* key) {
    const auto from = valueAt(line, key, false);
    if (from == std::string::npos) return {};
    // Takes the longest stretch of number characters, so "button": 2 followed by a comma gives
    // "2". If the value is a text, its opening quote stops the scan at once and the result is
    // empty.
    const auto to = line.find_first_not_of("-0123456789.", from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

} // namespace

// Sorts one trace line under at most one mechanic and adds 1 to its count. Events with a fixed
// name come from the table; the branches after it build names from the event's own fields, so
// different doors or buttons are counted apart. A line that matches nothing leaves the map as it
// was.
void countMechanic(const std::string& line, std::map<std::string, int>& mechanics) {
    const std::string event = textField(line, "event");
    // Trace event -> the mechanic it shows acting; the events of every scene (throws, settings,
    // statuses) are no mechanic of their own.
    static const std::map<std::string, std::string> named = {
        {"colour_door", "colour door"},      {"rigid_released", "held gold released"},
        {"finish_touched", "finish object"}, {"saw_stuck", "stuck saw sent off"},
        {"pieces_thrown", "obstacle"},       {"door_passed", "toll door"},
        {"piece_deleted", "saw or trap"},    {"zone_opened", "zone bought"},
        {"zone_level", "speed zone"},        {"ball_taken", "ball shelf"},
        {"money_collected", "money pickup"}, {"character_turn", "turning runner"},
    };
    std::string mechanic;
    if (auto it = named.find(event); it != named.end()) {
        mechanic = it->second;
    } else if (event == "bubble_popped") {
        const std::string mover = textField(line, "mover");
        mechanic = mover.empty() ? "diamond bubble" : "mover " + mover;
    } else if (event == "door_bounce") {
        mechanic = textField(line, "door") + " door " + textField(line, "look");
    } else if (event == "upgrade") {
        mechanic = "upgrade " + numberField(line, "button");
    } else if (event == "pointer_target") {
        // An event with an empty or absent target counts as nothing.
        if (!textField(line, "target").empty()) mechanic = "item pointer";
    } else if (event == "log" && line.find("\"message\": \"Hedefi ") != std::string::npos) {
        mechanic = "probe";
    }
    if (!mechanic.empty()) ++mechanics[mechanic];
}

// ---- the scenes of the campaign ------------------------------------------------------------

namespace {

// Takes its list by value, since sorting would disturb the caller's order. For 1, 3, 10 it gives
// 3, for 1, 3 the mean 2, and for an empty list 0 rather than a failure.
double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Tells the kind from the fields that the run recorded. The order decides when several are
// present: throws comes before picked, and picked before zones. A run without a "level_done" has a
// null here and gets the general "scene".
std::string kindOf(const Json& done) {
    if (!done.is_object()) return "scene";
    if (done.contains("throws")) return "saw level";
    if (done.contains("picked")) return "runner";
    if (done.contains("zones")) return "hub";
    return "scene";
}

// Out of line: more than twice, or less than half, the median of the scene and its neighbours of
// its kind (up to two on each side). The scene's own figure is in the median, so that one outlier
// does not make its ordinary neighbours look out of line as well.
void flagAgainstNeighbours(std::vector<CampaignScene>& scenes, double CampaignScene::*figure,
                           const char* what) {
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        std::vector<double> around = {scenes[i].*figure};
        for (int step : {-1, 1}) {
            int found = 0;
            // The index is signed so that the walk to the left can reach -1 and stop. Scenes of
            // another kind, or without runs, are stepped over and do not use up the two places on
            // that side.
            for (long j = static_cast<long>(i) + step;
                 j >= 0 && j < static_cast<long>(scenes.size()) && found < 2; j += step)
                if (scenes[j].kind == scenes[i].kind && scenes[j].runs > 0) {
                    around.push_back(scenes[j].*figure);
                    ++found;
                }
        }
        const double typical = medianOf(around), own = scenes[i].*figure;
        // Fewer than two neighbours give no verdict, and a median of 0 would leave nothing to
        // divide by. Example: 90 among 30, 32, 35 and 40 has a median of 35 and a ratio of about
        // 2.57, so it is flagged; a ratio of exactly 2 is not.
        if (around.size() < 3 || typical <= 0 || scenes[i].runs == 0) continue;
        const double ratio = own / typical;
        if (ratio > 2 || ratio < 0.5)
            scenes[i].flags.push_back(std::string(what) + " " + fixed(own, 1) + " is " + fixed(ratio, 1) +
                                      "x its neighbours' " + fixed(typical, 1));
    }
}

} // namespace

// Collects counts and raw figures per scene in a first pass, then works out medians and flags once
// all runs are in. The maps are keyed by scene index, so the result is in build order whatever the
// order of the runs.
std::vector<CampaignScene> campaignScenes(const std::vector<BalanceRun>& runs,
                                          const std::vector<BalanceRun>& idleRuns) {
    std::map<int, CampaignScene> byScene;
    std::map<int, std::map<std::string, std::vector<double>>> values;
    for (const BalanceRun& r : runs) {
        CampaignScene& s = byScene[r.scene];
        s.scene = r.scene;
        s.name = r.name;
        // A run that ended without figures says just "scene", so a later run of the same scene may
        // still supply the real kind. Once a specific kind is found it stays.
        if (s.kind.empty() || s.kind == "scene") s.kind = kindOf(r.done);
        ++s.runs;
        s.won += r.won;
        std::set<std::string> met;
        for (const auto& [mechanic, count] : r.mechanics)
            if (count > 0) met.insert(mechanic);
        // Each run adds 1 per mechanic however often it acted, so the scene's number says in how
        // many runs the mechanic was met.
        for (const std::string& m : met)
            ++s.mechanics[m];
        // A run without figures still counts in runs and won, but adds nothing to the medians.
        if (!r.done.is_object()) continue;
        // The kinds record different fields, so a missing or non-numeric one is passed over. Each
        // median is then taken over the runs that have the figure.
        for (const char* key : {"seconds", "inputs", "earned", "spent"})
            if (auto it = r.done.find(key); it != r.done.end() && it->is_number())
                values[r.scene][key].push_back(it->get<double>());
    }
    for (const BalanceRun& r : idleRuns) {
        CampaignScene& s = byScene[r.scene];
        s.scene = r.scene;
        if (s.name.empty()) s.name = r.name;
        ++s.idleRuns;
        s.idleLost += !r.won;
    }
    std::vector<CampaignScene> scenes;
    for (auto& [index, s] : byScene) {
        // A scene known only from runs with no input has no kind yet. Its figures become 0, the
        // median of an empty list, and its runs count of 0 tells readers to disregard them.
        if (s.kind.empty()) s.kind = "scene";
        auto& v = values[index];
        s.seconds = medianOf(v["seconds"]);
        s.inputs = medianOf(v["inputs"]);
        s.earned = medianOf(v["earned"]);
        s.spent = medianOf(v["spent"]);
        if (s.runs > 0 && s.won < s.runs)
            s.flags.push_back("the autoplayer passed " + std::to_string(s.won) + " of " +
                              std::to_string(s.runs));
        // Losing with no input is the expected result here, so a single win raises the flag: 2
        // lost of 3 gives "won without any input in 1 of 3".
        if (s.idleRuns > 0 && s.idleLost < s.idleRuns)
            s.flags.push_back("no stakes: won without any input in " +
                              std::to_string(s.idleRuns - s.idleLost) + " of " + std::to_string(s.idleRuns));
        scenes.push_back(std::move(s));
    }
    // Has to wait until the whole list is built, because each scene is measured against those
    // after it as well as those before it.
    flagAgainstNeighbours(scenes, &CampaignScene::seconds, "game time");
    flagAgainstNeighbours(scenes, &CampaignScene::inputs, "inputs");
    flagAgainstNeighbours(scenes, &CampaignScene::earned, "money earned");
    return scenes;
}

// ---- campaign.csv --------------------------------------------------------------------------

namespace {

// The separator goes in only once there is text before it, so "a" and "b" with "; " give "a; b"
// and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : between) + p;
    return text;
}

std::vector<std::string> mechanicNames(const CampaignScene& s) {
    std::vector<std::string> names;
    for (const auto& [m, runs] : s.mechanics)
        names.push_back(m);
    return names;
}

} // namespace

// The fields must be joined in the order of the header line. Mechanics and flags are lists inside
// one field, so they are separated by semicolons and the comma is left to the columns.
std::string campaignCsv(const std::vector<CampaignScene>& scenes) {
    std::string csv = "scene,name,kind,runs,won,game_seconds,inputs,money_earned,money_spent,no_input_runs,"
                      "no_input_lost,mechanics,flags\n";
    for (const CampaignScene& s : scenes)
        csv += std::to_string(s.scene) + ',' + csvField(s.name) + ',' + csvField(s.kind) + ',' +
               std::to_string(s.runs) + ',' + std::to_string(s.won) + ',' + fixed(s.seconds, 1) + ',' +
               fixed(s.inputs, 1) + ',' + fixed(s.earned, 0) + ',' + fixed(s.spent, 0) + ',' +
               std::to_string(s.idleRuns) + ',' + std::to_string(s.idleLost) + ',' +
               csvField(joined(mechanicNames(s), "; ")) + ',' + csvField(joined(s.flags, "; ")) + '\n';
    return csv;
}

// ---- the report's campaign section ---------------------------------------------------------

namespace {

// The names must match those kindOf returns; any other text gets the grey of a general scene.
const char* kindColour(const std::string& kind) {
    return kind == "saw level" ? "#2b6cb0"
           : kind == "runner"  ? "#c05621"
           : kind == "hub"     ? "#2f855a"
                               : "#718096";
}

struct Curve {
    std::string label;
    std::vector<double> values;   // one per scene; NaN: none
    const char* colour = nullptr; // null: each point in its scene kind's colour
    bool bars = false;
};

// The campaign's curve: one point (or bar) per scene in build order, a line through each series,
// and a red mark under every flagged scene.
std::string curvePlot(const std::string& title, const std::string& unit,
                      const std::vector<CampaignScene>& scenes, const std::vector<Curve>& curves,
                      double fixedTop = 0) {
    const double width = 1100, height = 280, left = 70, right = 20, top = 40, bottom = 46;
    const double plotW = width - left - right, plotH = height - top - bottom;
    double maxValue = fixedTop;
    for (const Curve& c : curves)
        for (double v : c.values)
            if (!std::isnan(v)) maxValue = std::max(maxValue, v);
    const double step = niceStep(maxValue, 5);
    // Rounds the top of the axis up to a whole step: a maximum of 43 with a step of 10 gives 50.
    // It is at least one step high, so a positive step keeps yTop above zero when all figures are
    // 0. A fixedTop is used as given.
    const double yTop = fixedTop > 0 ? fixedTop : std::max(step, std::ceil(maxValue / step) * step);
    const std::size_t n = scenes.size();
    auto x = [&](std::size_t i) {
        // Centres each scene in its own slot. With 10 scenes the plot's 1010 units give slots of
        // 101, and the first point lies at 70 + 50.5 = 120.5.
        return left + plotW * (static_cast<double>(i) + 0.5) / std::max<double>(1, n);
    };
    // SVG counts y downwards, so the value is flipped: 0 lands at 234, the bottom of the plot, and
    // yTop at 40.
    auto y = [&](double v) { return top + plotH * (1 - v / yTop); };
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n<text x=\"" << left
      << "\" y=\"20\" font-size=\"15\" font-weight=\"bold\">" << html(title) << "</text>\n";
    double legendX = left + 560;
    for (const Curve& c : curves) {
        o << "<rect x=\"" << legendX << "\" y=\"10\" width=\"12\" height=\"12\" fill=\""
          << (c.colour ? c.colour : "#2b6cb0") << "\"/><text x=\"" << legendX + 16 << "\" y=\"21\">"
          << html(c.label) << "</text>";
        // Text width is estimated at 7 units per character, so the label "median" moves the next
        // entry on by 72.
        legendX += 30 + 7.0 * static_cast<double>(c.label.size());
    }
    o << '\n';
    // The small allowance keeps the top grid line when repeated adding of a fractional step ends
    // slightly above yTop.
    for (double v = 0; v <= yTop + 1e-9; v += step)
        o << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << fixed(y(v), 1)
          << "\" y2=\"" << fixed(y(v), 1) << "\" stroke=\"#ddd\"/><text x=\"" << left - 6 << "\" y=\""
          << fixed(y(v) + 4, 1) << "\" text-anchor=\"end\">" << fixed(v, step < 1 ? 1 : 0) << "</text>\n";
    o << "<text x=\"14\" y=\"" << top + plotH / 2 << "\" transform=\"rotate(-90 14 " << top + plotH / 2
      << ")\" text-anchor=\"middle\">" << html(unit) << "</text>\n";
    // Division by 30 rounded up, which keeps the axis to at most 30 labels: 30 scenes are all
    // labelled, 31 to 60 get every second one.
    const std::size_t labelEvery = std::max<std::size_t>(1, (n + 29) / 30);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % labelEvery == 0)
            o << "<text x=\"" << fixed(x(i), 1) << "\" y=\"" << height - bottom + 16
              << "\" text-anchor=\"middle\">" << scenes[i].scene << "</text>";
        if (!scenes[i].flags.empty())
            o << "<circle cx=\"" << fixed(x(i), 1) << "\" cy=\"" << fixed(y(0) + 6, 1)
              << "\" r=\"4\" fill=\"#e53e3e\"><title>scene " << scenes[i].scene << ": "
              << html(joined(scenes[i].flags, "; ")) << "</title></circle>";
    }
    o << "\n<text x=\"" << left + plotW / 2 << "\" y=\"" << height - 8
      << "\" text-anchor=\"middle\">scene (colour: saw level, runner, hub; red: flagged)</text>\n";
    // Bars take 60% of a slot within limits: 100 scenes give about 6.1 units, while 10 scenes
    // would give 60.6 and are held to 16.
    const double barW = std::clamp(plotW / std::max<double>(1, n) * 0.6, 2.0, 16.0);
    for (const Curve& c : curves) {
        // A series in the kinds' colours joins each kind's scenes alone: a line from a saw level
        // down to a runner and back would say nothing.
        std::map<std::string, std::string> points;
        for (std::size_t i = 0; i < n && i < c.values.size(); ++i) {
            const double v = c.values[i];
            // A scene without a figure gets no mark. The line then runs straight from the point
            // before it to the point after it.
            if (std::isnan(v)) continue;
            const char* colour = c.colour ? c.colour : kindColour(scenes[i].kind);
            const std::string tip = "<title>scene " + std::to_string(scenes[i].scene) + " " +
                                    html(scenes[i].name) + ": " + fixed(v, 1) + "</title>";
            if (c.bars) {
                o << "<rect x=\"" << fixed(x(i) - barW / 2, 1) << "\" y=\"" << fixed(y(v), 1) << "\" width=\""
                  << fixed(barW, 1) << "\" height=\"" << fixed(y(0) - y(v), 1) << "\" fill=\"" << colour
                  << "\">" << tip << "</rect>";
                // Bars skip the collecting of points, so no line is drawn for such a series.
                continue;
            }
            // A series with its own colour puts all its points under one empty key and becomes a
            // single line.
            points[c.colour ? std::string() : scenes[i].kind] += fixed(x(i), 1) + "," + fixed(y(v), 1) + " ";
            o << "<circle cx=\"" << fixed(x(i), 1) << "\" cy=\"" << fixed(y(v), 1) << "\" r=\"3.5\" fill=\""
              << colour << "\">" << tip << "</circle>";
        }
        for (const auto& [kind, line] : points)
            o << "<polyline fill=\"none\" stroke=\"" << (c.colour ? c.colour : kindColour(kind))
              << "\" stroke-opacity=\"0.5\" stroke-width=\"1.5\" points=\"" << line << "\"/>\n";
    }
    // Drawn last so that the axis lies over the feet of the bars.
    o << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << y(0) << "\" y2=\"" << y(0)
      << "\" stroke=\"#444\"/>\n</svg>\n";
    return o.str();
}

// Gives one value per scene in the same order, which curvePlot needs because it pairs values and
// scenes by index. The parameter is a plain function pointer, so the lambdas passed in cannot
// capture anything.
std::vector<double> each(const std::vector<CampaignScene>& scenes, double (*of)(const CampaignScene&)) {
    std::vector<double> v;
    for (const CampaignScene& s : scenes)
        v.push_back(of(s));
    return v;
}

} // namespace

// Builds the HTML from the finished records: the plots first, then a table with a row per scene.
// Scenes without normal runs are passed to the median plots as NaN and so leave a gap there
// instead of a false 0.
std::string campaignSection(const std::vector<CampaignScene>& scenes) {
    const double none = std::nan("");
    std::ostringstream o;
    o << "<h2>The campaign</h2>\n<p>Medians per scene in build order. Inputs count a player's presses "
         "(throws, taps, the start of each drag), the turns of a held drag and joystick pushes; the no-input "
         "runs tap to start and do nothing else (<code>sim --autoplay --no-input</code>). A red mark flags a "
         "scene out of line: not passed, won without input, or twice or half the game time, inputs or money "
         "earned of its neighbours of the same kind.</p>\n";
    o << curvePlot(
        "Game time per scene", "game seconds", scenes,
        {{"median", each(scenes, [](const CampaignScene& s) { return s.runs ? s.seconds : std::nan(""); })}});
    o << curvePlot(
        "Inputs per scene", "inputs", scenes,
        {{"median", each(scenes, [](const CampaignScene& s) { return s.runs ? s.inputs : std::nan(""); })}});
    o << curvePlot(
        "Money earned and spent per scene", "money", scenes,
        {{"earned", each(scenes, [](const CampaignScene& s) { return s.runs ? s.earned : std::nan(""); }),
          "#2f855a"},
         {"spent", each(scenes, [](const CampaignScene& s) { return s.runs ? s.spent : std::nan(""); }),
          "#c53030"}});
    std::vector<double> failRate;
    // The 100.0 makes this a floating-point division: 2 lost of 3 give about 66.7. Without runs
    // the rate is NaN, so no bar suggests that a scene was never lost.
    for (const CampaignScene& s : scenes)
        failRate.push_back(s.idleRuns ? 100.0 * s.idleLost / s.idleRuns : none);
    o << curvePlot("Fail rate with no input", "% of no-input runs lost", scenes,
                   {{"lost", failRate, nullptr, true}}, 100);
    std::vector<double> total;
    double minutes = 0;
    // Each entry is the sum up to and including its scene: medians of 90 s and 150 s give 1.5 and
    // then 4 minutes. A scene without figures adds 0 and keeps the curve level.
    for (const CampaignScene& s : scenes)
        total.push_back(minutes += s.seconds / 60);
    o << curvePlot("Campaign time (running total of the medians)", "game minutes", scenes,
                   {{"total", total, "#553c9a"}});

    o << "<table><tr><th>scene</th><th class=\"l\">name</th><th class=\"l\">kind</th><th>won</th>"
         "<th>time s</th><th>inputs</th><th>earned</th><th>spent</th><th>lost with no input</th>"
         "<th class=\"l\">mechanics met (runs)</th><th class=\"l\">out of line</th></tr>\n";
    for (const CampaignScene& s : scenes) {
        std::string met;
        for (const auto& [m, runs] : s.mechanics)
            met += (met.empty() ? "" : ", ") + html(m) +
                   (runs < s.runs ? " (" + std::to_string(runs) + ")" : "");
        o << "<tr" << (s.flags.empty() ? "" : " class=\"bad\"") << "><td>" << s.scene
          << "</td><td class=\"l\">" << html(s.name) << "</td><td class=\"l k\">" << s.kind << "</td><td>"
          << s.won << "/" << s.runs << "</td><td>" << fixed(s.seconds, 1) << "</td><td>" << fixed(s.inputs, 1)
          << "</td><td>" << fixed(s.earned, 0) << "</td><td>" << fixed(s.spent, 0) << "</td><td>"
          << (s.idleRuns ? std::to_string(s.idleLost) + "/" + std::to_string(s.idleRuns) : "")
          << "</td><td class=\"l\">" << met << "</td><td class=\"l\">" << html(joined(s.flags, "; "))
          << "</td></tr>\n";
    }
    o << "</table>\n";
    return o.str();
}

// Gives a tail to append to text the caller already has, which is why it begins with a comma or a
// semicolon, such as ", lost with no input 2/3". It is empty for an unknown scene or one with
// nothing to say. The text is not escaped for HTML here.
std::string campaignNote(const std::vector<CampaignScene>& scenes, int scene) {
    for (const CampaignScene& s : scenes) {
        if (s.scene != scene) continue;
        std::string note;
        if (s.idleRuns)
            note += ", lost with no input " + std::to_string(s.idleLost) + "/" + std::to_string(s.idleRuns);
        if (!s.flags.empty()) note += "; out of line: " + joined(s.flags, "; ");
        return note;
    }
    return {};
}

} // namespace sf
