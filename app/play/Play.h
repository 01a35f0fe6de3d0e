// `sawfield play`: the game in a window. The same session and frame as `sim`; the window
// adds the pointer from the mouse or the first finger, the window's size as the screen
// size, drawing after every frame and rumble (or a visible cue) for haptics. With an input
// script it runs in test mode: fixed frames of 1/60 s of game time whatever the display
// does, the devices ignored, so that the trace matches `sim`'s for the same script;
// screenshots are taken at given game times.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace sf {

struct PlayOptions {
    std::string buildFile;
    std::string storeFile;
    bool fresh = false;
    std::string size = "540x960"; // window points, WxH
    bool fullscreen = false;
    std::uint64_t seed = 1;
    int scene = -1;
    std::string inputFile;
    std::vector<std::string> screenshots; // pairs: game seconds, PNG file
    double quitAfter = -1;                // game seconds; < 0: until closed
    std::string traceFile;
    std::string layoutFile; // the overlay's rectangles at each screenshot and at the end
    bool mute = false;      // sound off from the start (M toggles it in the window)
};

void addPlayOptions(CLI::App& command, PlayOptions& options);
// 0 after a normal quit; 1 for bad input or a window that cannot be had.
int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
