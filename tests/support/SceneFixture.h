// A small world for tests: a recording trace and step(n) frames at 60 fps.
#pragma once

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace sf::test {

// Builds a world whose trace records from construction and whose log reports to that same trace. A
// test creates objects, advances frames by hand, then reads back what happened as named events,
// log messages included.
class SceneFixture : public ::testing::Test {
protected:
    explicit SceneFixture(WorldSettings settings = {}) : world(settings) {
        world.trace().record(true);
        world.setLog(std::make_unique<StdLog>(world.trace(), false));
    }
    void step(int frames = 1, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i)
            world.frame(seconds);
    }
    // Runs frames until `seconds` of game time have passed.
    void run(double seconds, double frameSeconds = 1.0 / 60.0) {
        // The slack absorbs rounding: if sixty frames of 1/60 sum to a hair under one second, no
        // sixty-first frame runs.
        const double end = world.time() + seconds - 1e-9;
        while (world.time() < end)
            world.frame(frameSeconds);
    }
    std::vector<TraceEvent> events(std::string_view name) const {
        std::vector<TraceEvent> out;
        // Matches are copied in recorded order, so the result outlives a later clearing of the
        // trace.
        for (auto& e : world.trace().recorded())
            if (e.event == name) out.push_back(e);
        return out;
    }
    SceneObject& object(std::string name, SceneObject* parent = nullptr) {
        return world.createObject(std::move(name), parent ? &parent->transform() : nullptr);
    }

    World world;
};

} // namespace sf::test
