/*
 * Turns a JSON input script into time-sorted events, refusing the whole script at the first fault.
 * load() reads the file and hands its text to parse(), which checks the top-level keys, then the
 * screen, then each event in turn. The small readers above them only say whether a value fits;
 * parse() words the error with the file and the place, such as "events[2].tap".
 */
#include "app/InputScript.h"

#include "platform/core/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace sf {

namespace {

std::string describe(const Json& v) {
    return quoteJson(v);
}

// Pixels and joystick values as floats: a number a float cannot hold is refused, not rounded to infinity.
bool readPair(const Json& v, Vec2& out) {
    // The size is tested before the elements are read, so a short array is refused rather than
    // indexed past its end.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    const double x = v[0].get<double>(), y = v[1].get<double>();
    // Written as a negated <= so that a NaN, which fails every comparison, is refused too.
    if (!(std::fabs(x) <= kMaxInputValue) || !(std::fabs(y) <= kMaxInputValue)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// A screen side in whole pixels, read without narrowing (4294967297 is not 1).
bool readSide(const Json& v, int& out) {
    if (!v.is_number_integer()) return false;
    // The JSON library keeps signed and unsigned integers apart, so each is compared in its own
    // 64-bit type: -1 fails as signed, and 4294967297 fails as unsigned before the cast to int
    // could turn it into 1.
    const bool fits = v.is_number_unsigned()
                          ? v.get<std::uint64_t>() >= 1 && v.get<std::uint64_t>() <= kMaxScreenPixels
                          : v.get<std::int64_t>() >= 1 && v.get<std::int64_t>() <= kMaxScreenPixels;
    if (fits) out = static_cast<int>(v.get<std::int64_t>());
    return fits;
}

} // namespace

// The path doubles as the name that parse() puts in front of its errors.
std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the input script";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, error);
}

std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& name,
                                              std::string& error) {
    std::vector<std::string> errors;
    const std::optional<Json> parsed = parseJson(text, name, errors);
    if (!parsed) {
        // `error` holds a single line, so only the first of the parser's errors is passed on.
        error = errors.empty() ? name + ": not valid JSON" : errors.front();
        return std::nullopt;
    }
    const Json& doc = *parsed;
    // Sets the message and yields nullopt, so that each check can refuse the script in one return
    // statement.
    auto fail = [&](const std::string& place, const std::string& what) {
        error = name + ": " + place + ": " + what;
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("top level", "expected an object with \"events\"");
    InputScript script;
    // Unknown keys are refused because a misspelt "event" would otherwise pass as a script with no
    // events.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "screen" && it.key() != "events")
            return fail(it.key(), "unknown key (expected \"screen\" or \"events\")");
    if (doc.contains("screen")) {
        const Json& s = doc["screen"];
        int width = 0, height = 0;
        if (!s.is_array() || s.size() != 2 || !readSide(s[0], width) || !readSide(s[1], height))
            return fail("screen", "expected [width, height] in whole pixels from 1 to " +
                                      std::to_string(kMaxScreenPixels) + ", got " + describe(s));
        // Stored only once both sides are valid; without "screen" the two optionals stay empty,
        // which tells the caller that the script asked for no size.
        script.screenWidth = width;
        script.screenHeight = height;
    }
    // A script without "events" is valid: the list stays empty and lastEventTime() gives 0.
    if (doc.contains("events")) {
        const Json& events = doc["events"];
        if (!events.is_array()) return fail("events", "expected a list, got " + describe(events));
        for (std::size_t i = 0; i < events.size(); ++i) {
            const Json& e = events[i];
            const std::string place = "events[" + std::to_string(i) + "]";
            if (!e.is_object()) return fail(place, "expected an object, got " + describe(e));
            InputEvent ev;
            // Bounded, since a run lasts until the last event: 1e300 would never end.
            const auto at = e.find("at");
            if (at == e.end()) return fail(place, "expected \"at\", the time in seconds from 0 to 1000000");
            // The type is tested first, as get<double>() throws on a string. Both ends of the
            // range, 0 and 1000000, are accepted.
            if (!at->is_number() || !(at->get<double>() >= 0) || at->get<double>() > kMaxEventSeconds)
                return fail(place + ".at",
                            "expected a time in seconds from 0 to 1000000, got " + describe(*at));
            ev.at = at->get<double>();
            int actions = 0;
            for (auto it = e.begin(); it != e.end(); ++it) {
                const std::string& key = it.key();
                if (key == "at") continue;
                // Counts each key other than "at", so the check after the loop can tell none from
                // several.
                ++actions;
                const Json& v = it.value();
                if (key == "click") {
                    // A click names its target by path, so unlike the other actions it takes a
                    // string and leaves `value` at zero.
                    if (!v.is_string() || v.get<std::string>().empty())
                        return fail(place + ".click", "expected the path of a UI object, got " + describe(v));
                    ev.action = InputEvent::Action::Click;
                    ev.target = v.get<std::string>();
                    continue;
                }
                static const std::pair<const char*, InputEvent::Action> pairs[] = {
                    {"tap", InputEvent::Action::Tap},
                    {"down", InputEvent::Action::Down},
                    {"move", InputEvent::Action::Move},
                    {"up", InputEvent::Action::Up},
                    {"joystick", InputEvent::Action::Joystick}};
                // The other actions share one [x, y] reader, so a new action of that shape needs
                // only a row in the table, plus its name in the error text.
                const auto* found = std::find_if(std::begin(pairs), std::end(pairs),
                                                 [&](const auto& p) { return key == p.first; });
                if (found == std::end(pairs))
                    return fail(place + "." + key,
                                "unknown action (expected click, tap, down, move, up or joystick)");
                if (!readPair(v, ev.value))
                    return fail(place + "." + key,
                                "expected [x, y] with numbers within ±1e9, got " + describe(v));
                ev.action = found->second;
            }
            // An event with only "at" counts 0 and one with both "down" and "up" counts 2; both
            // are refused, since an InputEvent holds one action and the later key would overwrite
            // the earlier.
            if (actions != 1) return fail(place, "expected exactly one action beside \"at\"");
            script.events.push_back(ev);
        }
    }
    // Events may be listed in any order, but lastEventTime() relies on the latest being last. The
    // sort is stable so that a "down" and an "up" both at 0.5 keep their order in the file.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
    return script;
}

} // namespace sf
