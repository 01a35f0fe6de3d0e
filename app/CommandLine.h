// The program's command line: a command as main() hands it on, and the options that more than
// one command takes, each declared here once with its spelling, default and help.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace sf {

struct SessionSettings;

// One subcommand: its place on the command line, and what it runs once the line is parsed.
struct Command {
    CLI::App* line = nullptr;
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

// --build. `help` names what the build is for where that differs from playing it.
void addBuildOption(CLI::App& command, std::string& buildFile,
                    const std::string& help = "Build list file (default: the bundled build)");
// The options of a session that sim and play share: --scene (an index outside the build is a
// usage error, exit 2, once the build is loaded), --store and --fresh (either, not both), --seed.
void addSceneOption(CLI::App& command, SessionSettings& settings);
void addStoreOptions(CLI::App& command, SessionSettings& settings);
void addSeedOption(CLI::App& command, SessionSettings& settings);

} // namespace sf
