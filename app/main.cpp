// sawfield: plays the game's builds headless or in a window, checks and bakes them.
#include "app/Commands.h"
#ifdef SAWFIELD_HAS_PLAY
#include "app/play/Play.h"
#endif

#include <CLI/CLI.hpp>

#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    using namespace sf;
    CLI::App app{"sawfield: the game's runner (headless or in a window) and level tools"};
    app.require_subcommand(1);
    // Each subcommand has to be registered before parse, which rejects a command line that does
    // not name exactly one.
    const std::vector<Command> commands = {simCommand(app),    checkCommand(app),
                                           bakeCommand(app),   makeLevelCommand(app),
#ifdef SAWFIELD_HAS_PLAY
                                           playCommand(app),
#endif
                                           balanceCommand(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the help or the error here and gives 0 for --help; its various error codes
        // all become 2.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    // A CLI11 app tests true once it was parsed, which picks the command.
    for (const Command& c : commands)
        if (*c.line) return c.run(std::cout, std::cerr);
    return 2;
}
