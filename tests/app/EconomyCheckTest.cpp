// `sawfield check` of what the economy's scenes promise: prices that cannot pay the player, and
// zone names (their store keys) that the scenes of one build do not share by accident.
#include "app/Commands.h"
#include "app/Content.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sf {
namespace {

namespace fs = std::filesystem;

struct ZoneJson {
    std::string name;
    std::string type = "BuyNewArea"; // or UpgradeArea, BuyNewThing
    std::string price = "100";
    bool shared = false;
};

// A hub of the shipped templates holding these zones.
std::string hubScene(const std::vector<ZoneJson>& zones) {
    std::string objects = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"template": "HubCanvas", "name": "Canvas"},
        {"template": "Player", "position": [0, 3.2, -12]})";
    for (const ZoneJson& z : zones) {
        const char* tag = z.type == "BuyNewArea"    ? R"("tag": "NewArea", )"
                          : z.type == "UpgradeArea" ? R"("tag": "UpgradeSpeed", )"
                                                    : "";
        const char* field = z.type == "BuyNewThing" ? "cost" : "needMoneyCount";
        objects +=
            ",\n{\"name\": \"" + z.name + "\", " + tag +
            R"("components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": ")" + z.type +
            R"(", "fields": {")" + field + "\": " + z.price +
            (z.shared ? R"(, "sharedAcrossScenes": true)" : "") +
            R"(}}], "children": [{"template": "ZoneCanvas", "name": "Canvas"}, {"name": "NewArea", "active": false}]})";
    }
    return R"({"name": "Hub", "objects": [)" + objects + "]}";
}

struct Outcome {
    int code;
    std::string err;
    fs::path build;
};

// A build of the shipped launch scene, templates and assets and these hub scenes; the cases
// share one folder holding a copy of the shipped files (a build reads nothing outside its folder).
const fs::path& shippedCopy() {
    static const fs::path dir = [] {
        const fs::path d = processTempDir("sawfield-economycheck");
        const fs::path content = fs::path(SAWFIELD_SOURCE_DIR) / "content";
        fs::remove_all(d);
        fs::create_directories(d / "scenes");
        for (const char* folder : {"templates", "assets", "levels"})
            fs::copy(content / folder, d / folder, fs::copy_options::recursive);
        for (const char* scene : {"launch.json", "level-01.json"})
            fs::copy(content / "scenes" / scene, d / "scenes" / scene);
        return d;
    }();
    return dir;
}

Outcome check(const fs::path& build) {
    std::ostringstream out, err;
    const int code = runCheck(build.string(), out, err);
    return {code, err.str(), build};
}

Outcome checkHubs(const std::string& name, const std::vector<std::vector<ZoneJson>>& hubs) {
    const fs::path& dir = shippedCopy();
    std::string scenes = R"("scenes/launch.json")";
    for (std::size_t i = 0; i < hubs.size(); ++i) {
        const std::string file = name + "-hub-" + std::to_string(i + 1) + ".json";
        std::ofstream(dir / file) << hubScene(hubs[i]);
        scenes += ", \"" + file + "\"";
    }
    const fs::path build = dir / (name + "-build.json");
    std::ofstream(build) << R"({"scenes": [)" << scenes
                         << R"(], "templates": ["templates/level-ui.json", "templates/hub.json"], )"
                         << R"("assets": ["assets/ui.json", "assets/hub.json"]})";
    return check(build);
}

// The shipped first level, its upgrade panel's `field` set to `value` in a copy of the UI template.
Outcome checkPanel(const std::string& name, const std::string& field, const std::string& value) {
    const fs::path& dir = shippedCopy();
    std::ifstream in(dir / "templates" / "level-ui.json");
    const std::string shipped{std::istreambuf_iterator<char>(in), {}};
    std::smatch number;
    if (!std::regex_search(shipped, number, std::regex("\"" + field + "\": ([-0-9.e+]+)")))
        return {-1, "no field " + field + " in the UI template"};
    const std::string changed = number.prefix().str() + "\"" + field + "\": " + value + number.suffix().str();
    const std::string ui = "templates/" + name + "-level-ui.json";
    std::ofstream(dir / ui) << changed;
    const fs::path build = dir / (name + "-build.json");
    std::ofstream(build)
        << R"({"scenes": ["scenes/launch.json", "scenes/level-01.json"], "templates": [")" << ui
        << R"(", "templates/level.json"], "assets": ["assets/ui.json", "assets/level.json"], )"
        << R"("layers": {"8": "Saw"}})";
    return check(build);
}

struct CheckCase {
    const char* name;
    std::vector<std::vector<ZoneJson>> hubs;
    std::vector<std::string> lines; // each a part of one error line, in order; none: the build passes
};

TEST(EconomyCheckTest, PricesThatWouldPayAndZoneNamesSharedAcrossScenesAreRefused) {
    const std::vector<CheckCase> cases = {
        {"OwnNames", {{{"A"}, {"B", "UpgradeArea"}}, {{"C", "BuyNewThing"}}}, {}},
        {"ZeroPrices", {{{"A", "BuyNewArea", "0"}, {"B", "BuyNewThing", "0"}}}, {}},
        {"NegativePrice",
         {{{"A", "BuyNewArea", "-1e30"}}},
         {"hub-1.json: A: BuyNewArea.needMoneyCount is -1e+30; expected a price of 0 or more"}},
        {"NegativeUpgradePrice",
         {{{"A", "UpgradeArea", "-1"}}},
         {"hub-1.json: A: UpgradeArea.needMoneyCount is -1; expected a price of 0 or more"}},
        {"NegativeCost", {{{"A", "BuyNewThing", "-5"}}}, {"hub-1.json: A: BuyNewThing.cost is -5; expected"}},
        {"PriceBeyondTheFloats", // beyond a float is no number the reader takes
         {{{"A", "BuyNewArea", "1e39"}}},
         {"hub-1.json: objects[3]", "needMoneyCount: the number 1e+39 is out of range"}},
        {"KindsApart",
         {{{"Shop", "BuyNewArea"}}, {{"Shop", "BuyNewThing", "150", true}}},
         {"hub-2.json: Shop: a BuyNewThing named \"Shop\" like the BuyNewArea at ", "hub-1.json: Shop"}},
        {"KindsApartBothShared",
         {{{"Shop", "BuyNewArea", "100", true}}, {{"Shop", "BuyNewThing", "150", true}}},
         {"hub-2.json: Shop: a BuyNewThing named \"Shop\""}},
        {"OneKindBySurprise",
         {{{"Speed", "UpgradeArea"}}, {{"Speed", "UpgradeArea"}}, {{"Speed", "UpgradeArea", "100", true}}},
         {"hub-2.json: Speed: the zone name \"Speed\" is used at ", "hub-3.json: Speed: the zone name"}},
        {"OneKindOnPurpose",
         {{{"Speed", "UpgradeArea", "100", true}}, {{"Speed", "UpgradeArea", "100", true}}},
         {}},
    };
    // Loads remember builds that passed their checks; one whose scenes pass one by one but
    // disagree with each other must not be remembered as passed.
    const fs::path cache = shippedCopy() / "cache";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = checkHubs(c.name, c.hubs);
        EXPECT_EQ(o.code, c.lines.empty() ? 0 : 1) << o.err;
        for (int load = 0; load < 2; ++load) {
            std::vector<std::string> errors;
            EXPECT_EQ(loadGameBuild(o.build.string(), errors) != nullptr, c.lines.empty()) << "load " << load;
        }
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            const std::size_t found = o.err.find(line, at);
            ASSERT_NE(found, std::string::npos) << "expected \"" << line << "\" in\n" << o.err;
            at = found + line.size();
        }
    }
    ::unsetenv("XDG_CACHE_HOME");
}

struct PanelCase {
    const char* field;
    const char* value;
    const char* line; // a part of the error line; empty: the build passes
};

TEST(EconomyCheckTest, UpgradePanelPricesThatWouldPayAreRefused) {
    const std::vector<PanelCase> cases = {
        {"upgrade1BeginMoney", "0", ""},
        {"upgrade1BeginMoney", "-50",
         "level-01.json: Canvas/UpgradePanel: UpgradeSystemManager.upgrade1BeginMoney is -50; expected a "
         "price of 0 "
         "or more"},
        {"upgrade3IncreasingMoneyAmountPerLevel", "-1",
         "UpgradeSystemManager.upgrade3IncreasingMoneyAmountPerLevel is -1; expected"},
    };
    for (const PanelCase& c : cases) {
        const std::string name = std::string(c.field) + c.value;
        SCOPED_TRACE(name);
        const Outcome o = checkPanel(name, c.field, c.value);
        EXPECT_EQ(o.code, *c.line ? 1 : 0) << o.err;
        if (*c.line) EXPECT_NE(o.err.find(c.line), std::string::npos) << o.err;
    }
}

} // namespace
} // namespace sf
