// A run of `sawfield sim` inside a test: its exit code, its trace and what it printed.
#pragma once

#include "app/Runner.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace sf::test {

inline const std::string kSource = SAWFIELD_SOURCE_DIR;

struct Played {
    int code = 0;
    std::string trace, lines;
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> v;
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);)
            v.push_back(nlohmann::json::parse(line));
        return v;
    }
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events())
            n += e["event"] == event;
        return n;
    }
};

// Plays with the trace on standard output, on a fresh store unless the options name one.
inline Played play(SimOptions o) {
    o.traceFile = "-";
    o.fresh = o.storeFile.empty();
    std::ostringstream out, err;
    Played p;
    p.code = runSim(o, out, err);
    p.trace = out.str();
    p.lines = err.str();
    return p;
}

} // namespace sf::test
