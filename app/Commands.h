// The program's commands, one file each (sim's is the runner, Runner.cpp): each declares its
// options on the command line and runs from what was parsed. main() only hands on.
#pragma once

#include "app/CommandLine.h"
#include "app/LevelMaker.h"

#include <iosfwd>
#include <string>

namespace sf {

Command simCommand(CLI::App& app);
Command checkCommand(CLI::App& app);
Command bakeCommand(CLI::App& app);
Command makeLevelCommand(CLI::App& app);
Command balanceCommand(CLI::App& app);

int runCheck(const std::string& buildFile, std::ostream& out, std::ostream& err);
int runBake(const std::string& sceneFile, const std::string& buildFile, std::ostream& out, std::ostream& err);

struct MakeLevelOptions {
    std::string picture;
    std::string out;
    std::string base;
    LevelRecipe recipe;
};
int runMakeLevel(const MakeLevelOptions& options, std::ostream& out, std::ostream& err);

} // namespace sf
