/*
 * Binds the shared options to the caller's variables by reference, so the string or
 * SessionSettings passed in must outlive the parsing.
 */
#include "app/CommandLine.h"

#include "app/Session.h"

#include <CLI/CLI.hpp>

namespace sf {

void addBuildOption(CLI::App& cmd, std::string& buildFile, const std::string& help) {
    cmd.add_option("--build", buildFile, help);
}

// The setter runs only when --scene is given; otherwise `s.scene` keeps the value it had.
void addSceneOption(CLI::App& cmd, SessionSettings& s) {
    // Any integer is taken here: the range is the build's, checked once it is loaded.
    cmd.add_option_function<int>(
        "--scene", [&s](const int& scene) { s.scene = scene; },
        "Start at this build index instead of the launch scene");
}

void addStoreOptions(CLI::App& cmd, SessionSettings& s) {
    // Kept so that --fresh can exclude it: CLI11 then refuses a line with both.
    auto* store =
        cmd.add_option("--store", s.storeFile, "Settings database (default: the user's data directory)");
    cmd.add_flag("--fresh", s.fresh, "Use a new in-memory settings store")->excludes(store);
}

void addSeedOption(CLI::App& cmd, SessionSettings& s) {
    cmd.add_option("--seed", s.seed, "Seed of the random generator")->default_val(1);
}

} // namespace sf
