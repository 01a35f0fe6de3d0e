// What `sawfield balance` writes of its runs: the CSV of every run, the HTML report with its
// plots and the campaign's section (BalanceCampaign.h), and a line per scene on the console.
#pragma once

#include "app/Balance.h"
#include "app/BalanceCampaign.h"

#include <string>
#include <vector>

namespace sf {

// The CSV: a header, then one row per run in the order given.
std::string balanceCsv(const std::vector<BalanceRun>& runs);
// The HTML report: a table per scene and SVG plots of time, throws and money across the scenes.
// With `idleRuns` (the no-input runs of the scenes) it ends with the campaign's curve.
std::string balanceReport(const std::vector<BalanceRun>& runs, const std::string& title,
                          const std::vector<BalanceRun>& idleRuns = {});
// A line per scene, in build order: how many runs won, the medians and the campaign's note.
std::string balanceSceneLines(const std::vector<BalanceRun>& runs,
                              const std::vector<CampaignScene>& campaign);

} // namespace sf
