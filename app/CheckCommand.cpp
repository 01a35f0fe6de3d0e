/*
 * Runs the `check` subcommand: checkGameBuild validates the build, its warnings and errors go to
 * `err` one per line, and the exit code is 1 if there was an error. Warnings alone still count as
 * ok and are only tallied on the `out` line.
 */
#include "app/Commands.h"

#include "app/Content.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace sf {

int runCheck(const std::string& buildFile, std::ostream& out, std::ostream& err) {
    const std::string file = buildFile.empty() ? bundledBuildFile() : buildFile;
    int scenes = 0;
    std::vector<std::string> warnings;
    const std::vector<std::string> errors = checkGameBuild(file, scenes, &warnings);
    for (auto& w : warnings)
        err << w << '\n';
    for (auto& e : errors)
        err << e << '\n';
    if (!errors.empty()) {
        err << file << ": " << errors.size() << (errors.size() == 1 ? " error" : " errors") << '\n';
        return 1;
    }
    out << file << ": ok, " << scenes << " scenes";
    if (!warnings.empty())
        out << ", " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings");
    out << '\n';
    return 0;
}

Command checkCommand(CLI::App& app) {
    // Shared with the returned closure, because the parser fills the string only after this
    // function has returned; a plain local would be gone by then.
    auto buildFile = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("check", "Validate every file of a build and list every error");
    addBuildOption(*cmd, *buildFile);
    return {cmd,
            [buildFile](std::ostream& out, std::ostream& err) { return runCheck(*buildFile, out, err); }};
}
} // namespace sf
