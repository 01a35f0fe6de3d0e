// The campaign part of `sawfield balance`: what each scene's runs met (the mechanics that acted,
// read from the trace), and the campaign's curve scene after scene: game time, inputs, money
// earned and spent, and how often a player who does nothing fails (the idle runs, `sim
// --autoplay --no-input`). A scene out of line with its neighbours of the same kind is flagged.
#pragma once

#include "app/Balance.h"

#include <map>
#include <string>
#include <vector>

namespace sf {

// Counts the mechanic a trace line shows acting ("colour door", "mover Shake", "toll door", ...)
// into `mechanics`; lines of no mechanic are passed over without parsing.
void countMechanic(const std::string& traceLine, std::map<std::string, int>& mechanics);

// One scene of the campaign, from its runs and its idle runs.
struct CampaignScene {
    int scene = 0;
    std::string name;
    std::string kind; // "saw level", "runner", "hub" or "scene", from the figures its player gave
    int runs = 0, won = 0;
    double seconds = 0, inputs = 0, earned = 0, spent = 0; // medians over the runs
    int idleRuns = 0, idleLost = 0;
    std::map<std::string, int> mechanics; // in how many runs each mechanic acted
    std::vector<std::string> flags;       // why the scene is out of line; empty when it is not
};

// The scenes in build order. A scene is flagged when the autoplayer could not pass it, when a
// player who does nothing wins it, or when its median game time, inputs or money earned are more
// than twice or less than half the median of itself and its neighbours of the same kind (up to two
// on each side).
std::vector<CampaignScene> campaignScenes(const std::vector<BalanceRun>& runs,
                                          const std::vector<BalanceRun>& idleRuns);

// campaign.csv: one row per scene.
std::string campaignCsv(const std::vector<CampaignScene>& scenes);
// The report's campaign section: the curve's plots and the table of scenes with their mechanics
// and flags (HTML, to go inside the report's body).
std::string campaignSection(const std::vector<CampaignScene>& scenes);
// The end of a scene's line on standard output: ", lost with no input 3/3" and its flags.
std::string campaignNote(const std::vector<CampaignScene>& scenes, int scene);

} // namespace sf
