// `sim --stats`: the frame statistics close the trace when asked for, and only then.
#include "app/Runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace sf {
namespace {

std::vector<nlohmann::json> traceOf(SimOptions o, int& code) {
    o.traceFile = "-";
    o.fresh = true;
    std::ostringstream out, err;
    code = runSim(o, out, err);
    std::vector<nlohmann::json> events;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line));
    return events;
}

TEST(SimStatsTest, OnlyAskedForStatsEndTheTrace) {
    SimOptions o;
    o.scene = 1;
    o.seconds = 3;
    int code = 0;
    const auto plain = traceOf(o, code);
    ASSERT_EQ(code, 0);
    for (const auto& e : plain)
        EXPECT_NE(e["event"], "stats");

    o.stats = true;
    const auto measured = traceOf(o, code);
    ASSERT_EQ(code, 0);
    // The same run with one event more, last.
    ASSERT_EQ(measured.size(), plain.size() + 1);
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(measured[i], plain[i]);
    const auto& s = measured.back();
    EXPECT_EQ(s["event"], "stats");
    EXPECT_EQ(s["frames"], 180);
    EXPECT_EQ(s["physics_steps"], 150); // 3 s at 0.02 s a step
    EXPECT_GT(s["peak_bodies"].get<int>(), 100);
    EXPECT_GT(s["peak_objects"].get<int>(), s["peak_bodies"].get<int>());
    EXPECT_LE(s["p50_ms"].get<double>(), s["p99_ms"].get<double>());
    EXPECT_LE(s["p99_ms"].get<double>(), s["worst_ms"].get<double>());
    EXPECT_EQ(s["worst_scene"], 1); // the only scene played
    EXPECT_EQ(s["worst_cpu_scene"], 1);
    EXPECT_GT(s["worst_cpu_ms"].get<double>(), 0);
    EXPECT_LE(s["worst_cpu_ms"].get<double>(), s["worst_ms"].get<double>() + 0.01);
}

} // namespace
} // namespace sf
