// The headless runner's input script: timed pointer actions and joystick values.
//   {"screen": [1080, 1920], "events": [{"at": 0.5, "click": "Canvas/FullscreenButton"}, ...]}
// Each event applies in the first frame whose game time has reached its "at".
#pragma once

#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace sf {

// The largest screen side an input script may ask for, in pixels.
inline constexpr int kMaxScreenPixels = 16384;
// The latest time an event may be given for, in game seconds (about eleven days).
inline constexpr double kMaxEventSeconds = 1e6;
// The largest magnitude of a pixel coordinate or a joystick value in an event.
inline constexpr double kMaxInputValue = 1e9;

struct InputEvent {
    enum class Action { Click, Tap, Down, Move, Up, Joystick };
    double at = 0;
    Action action = Action::Tap;
    std::string target; // Click: the UI object's path
    Vec2 value{0};      // pixels, or the joystick's (horizontal, vertical)
};

struct InputScript {
    std::optional<int> screenWidth, screenHeight;
    std::vector<InputEvent> events; // sorted by time, stable

    double lastEventTime() const { return events.empty() ? 0.0 : events.back().at; }
    // Reads a script; on bad input returns nullopt and sets `error` to one line naming the
    // file, the place and what was expected.
    static std::optional<InputScript> load(const std::string& path, std::string& error);
    static std::optional<InputScript> parse(const std::string& text, const std::string& name,
                                            std::string& error);
};

} // namespace sf
