// The program's commands besides `sim`: check, bake and make-level.
#pragma once

#include "app/LevelMaker.h"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace sf {

int runCheck(const std::string& buildFile, std::ostream& out, std::ostream& err);
int runBake(const std::string& sceneFile, const std::string& buildFile, std::ostream& out, std::ostream& err);

struct MakeLevelOptions {
    std::string picture;
    std::string out;
    std::string base;
    LevelRecipe recipe;
};
void addMakeLevelOptions(CLI::App& command, MakeLevelOptions& options);
int runMakeLevel(const MakeLevelOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
