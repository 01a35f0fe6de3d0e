/*
 * Bakes one scene file against a build list and turns the result into output lines and an exit
 * code. The command's callback passes the parsed options on to runBake.
 */
#include "app/Commands.h"

#include "app/Content.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace sf {

int runBake(const std::string& sceneFile, const std::string& buildFile, std::ostream& out,
            std::ostream& err) {
    const std::string file = buildFile.empty() ? bundledBuildFile() : buildFile;
    const BakeResult result = bakeGameScene(sceneFile, file);
    for (auto& e : result.errors)
        err << e << '\n';
    // Errors end the run with 1 before any change or note is printed.
    if (!result.ok()) return 1;
    for (auto& c : result.changes)
        out << c << '\n';
    for (auto& n : result.notes)
        out << "note: " << n << '\n';
    out << sceneFile << (result.written ? ": baked and written\n" : ": baked, nothing changed\n");
    return 0;
}

Command bakeCommand(CLI::App& app) {
    struct Options {
        std::string sceneFile, buildFile;
    };
    // The parser writes into these strings after this function has returned, so they are shared
    // with the callback, which keeps them alive.
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("bake", "Run the level-editor handlers on a scene file and write it back");
    cmd->add_option("FILE", o->sceneFile, "Scene file to bake")->required();
    addBuildOption(*cmd, o->buildFile, "Build list file the scene belongs to (default: the bundled build)");
    return {cmd, [o](std::ostream& out, std::ostream& err) {
                return runBake(o->sceneFile, o->buildFile, out, err);
            }};
}
} // namespace sf
