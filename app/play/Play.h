// `sawfield play`: the game in a window. The same session and frame as `sim`; the window
// adds the pointer from the mouse or the first finger, the window's size as the screen
// size, drawing after every frame and rumble (or a visible cue) for haptics. With an input
// script it runs in test mode: fixed frames of 1/60 s of game time whatever the display
// does, the devices ignored, so that the trace matches `sim`'s for the same script;
// screenshots are taken at given game times.
#pragma once

#include "app/CommandLine.h"
#include "app/Session.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sf {

// A session's settings (the build, the scene, the store, the seed) and the window's.
struct PlayOptions : SessionSettings {
    std::string size = "540x960"; // window points, WxH
    bool fullscreen = false;
    std::vector<std::string> screenshots; // pairs: game seconds, PNG file
    double quitAfter = -1;                // game seconds; < 0: until closed
    std::string traceFile;
    std::string layoutFile; // the overlay's rectangles at each screenshot and at the end
    bool mute = false;      // sound off from the start (M toggles it in the window)
};

Command playCommand(CLI::App& app);
// 0 after a normal quit; 1 for bad input or a window that cannot be had.
int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
