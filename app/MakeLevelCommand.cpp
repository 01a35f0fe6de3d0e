/*
 * Adds the make-level subcommand to the command line and carries it out. Parsing fills one options
 * object, which the returned callable later hands to the run step. That step reads the picture,
 * then the base scene, builds the level from both and writes it as JSON to a file or to the output
 * stream. The first step that fails reports to the error stream and ends the run with 1, before
 * any scene is written.
 */
#include "app/Commands.h"

#include "app/Content.h"
#include "app/LevelMaker.h"
#include "app/Picture.h"

#include "platform/core/Json.h"
#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

namespace sf {

namespace {

// Binds the options to the fields of `o` by reference: parsing writes through them later, so `o`
// must outlive the parse of `cmd`.
void addMakeLevelOptions(CLI::App& cmd, MakeLevelOptions& o) {
    cmd.add_option("PICTURE", o.picture,
                   "Picture: a PNG, or a text grid of palette letters (R O Y G B P W, - grey)")
        ->required();
    cmd.add_option("--out", o.out, "Scene file to write (default: standard output)");
    cmd.add_option("--base", o.base, "Level base with the fixed furniture (default: the bundled one)");
    cmd.add_option("--name", o.recipe.name, "Scene name")->default_val("Level");
    // Without a default here the field keeps its own 0, which asks for a size that fits the field.
    cmd.add_option("--piece-size", o.recipe.pieceSize, "World units per piece (default: fit the field)");
    cmd.add_option("--capacity", o.recipe.capacity, "Pieces a saw cuts before it stops")->default_val(10);
    cmd.add_option("--tolerance", o.recipe.tolerance, "Wrong-colour pieces a saw may cut")->default_val(2);
    cmd.add_option("--first-money", o.recipe.firstMoney, "Money on a first run")->default_val(0);
    cmd.add_option("--diamond-bubbles", o.recipe.diamondBubbles, "Bubbles holding diamonds")->default_val(0);
    cmd.add_option("--bubbles", o.recipe.floatingBubbles, "Floating bubbles the next-level button waits for")
        ->default_val(0);
    cmd.add_option("--door", o.recipe.door,
                   "Colour of a colour door (Red, Orange, Yellow, Green, Blue, Purple, White)");
    cmd.add_flag("--finish", o.recipe.finish, "Put a finish object in the middle of the field");
    cmd.add_flag("--moving-diamonds", o.recipe.movingDiamonds, "Let the diamond bubbles move");
    cmd.add_option("--mover", o.recipe.mover,
                   "The diamond bubbles' mover: Horizontal, Vertical, Shake or Constant")
        ->check(CLI::IsMember({"Horizontal", "Vertical", "Shake", "Constant"}));
    cmd.add_option("--wall-door", o.recipe.wallDoor, "A wall door the saw bounces off, with this look")
        ->check(CLI::IsMember({"Wall01", "Wall02", "Wall03", "Wall04"}));
    // Repeated uses gather in the vector. The list of looks is fetched at registration, so
    // objectDoorLooks() runs whichever subcommand is then chosen.
    cmd.add_option("--object-door", o.recipe.objectDoors,
                   "An object door the saw bounces off, with this look (Emoji, Coin, Cookie, ...); "
                   "given twice, a second one in the other upper corner")
        ->check(CLI::IsMember(objectDoorLooks()));
    cmd.add_option("--held-diamonds", o.recipe.heldDiamonds,
                   "Gold bars (paid as diamonds) resting on top of the field, held still until the first cut")
        ->check(CLI::Range(0, 12));
    cmd.add_flag("--probe", o.recipe.probe, "A diagnostic probe over the grinder (logs what passes)");
    // The range binds only a value that is given: left out, the field stays 0, the panel's own
    // count, though typing 0 is refused.
    cmd.add_option("--upgrades", o.recipe.upgradeButtons,
                   "Upgrade buttons to show (4 adds the lasting tolerance upgrade)")
        ->check(CLI::Range(1, 4));
    cmd.add_option("--seed", o.recipe.seed, "Seed for placing the extras")->default_val(1);
}

} // namespace

int runMakeLevel(const MakeLevelOptions& o, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<Picture> picture = readPicture(o.picture, error);
    if (!picture) {
        err << error << '\n';
        return 1;
    }
    // The default base is found beside the bundled build file: "data/build.json" would give
    // "data/levels/base.json".
    const std::string basePath =
        o.base.empty()
            ? std::filesystem::path(bundledBuildFile()).parent_path().string() + "/levels/base.json"
            : o.base;
    std::vector<std::string> errors;
    const std::optional<Json> base = readJsonFile(basePath, errors);
    if (!base) {
        for (auto& e : errors)
            err << e << '\n';
        return 1;
    }
    const auto scene = makeLevel(*picture, o.recipe, *base, error);
    if (!scene) {
        // makeLevel gets no path, so the picture's is put in front here; readPicture's errors
        // already start with it.
        err << o.picture << ": " << error << '\n';
        return 1;
    }
    // The house layout, as bake writes it, so that baking a made level changes only what it edits.
    if (o.out.empty()) {
        // No summary line on this path, so the output stays pure JSON for a pipe.
        out << formatJson(*scene);
        return 0;
    }
    if (!writeJsonFile(o.out, *scene, errors)) {
        for (auto& e : errors)
            err << e << '\n';
        return 1;
    }
    // Grey cells count as pieces, empty ones do not: a 3x2 picture with one empty cell reports "5
    // pieces, 3x2".
    out << o.out << ": " << picture->pieces() << " pieces, " << picture->width << "x" << picture->height
        << '\n';
    return 0;
}

Command makeLevelCommand(CLI::App& app) {
    // Shared, because parsing and the run both come after this function returns; the lambda's copy
    // of the pointer keeps the bound fields alive.
    auto o = std::make_shared<MakeLevelOptions>();
    auto* cmd = app.add_subcommand("make-level", "Turn a picture into a saw-cutting level scene");
    addMakeLevelOptions(*cmd, *o);
    return {cmd, [o](std::ostream& out, std::ostream& err) { return runMakeLevel(*o, out, err); }};
}
} // namespace sf
