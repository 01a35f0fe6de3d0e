// The session every front-end drives: a device's pointer reaches the game through tick()
// just as the script's does, and bad settings are refused before anything runs.
#include "app/Session.h"
#include "platform/scene/World.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sf {
namespace {

// Opens sessions directly, with no front-end around them, and checks the frame-by-frame pointer
// path and the refusal of bad settings. The helper searches the events the world's trace has kept
// in memory, so recording is switched on before start() for it to have anything to find. One test
// steps the game with hand-made pointer samples, while the other only opens sessions and reads
// what they wrote to the error stream.
bool sawStatus(const World& w, const std::string& name) {
    for (const TraceEvent& e : w.trace().recorded())
        if (e.event == "status" && e.fields["name"] == name) return true;
    return false;
}

TEST(SessionTest, ADevicePointerPressAndReleaseStartsTheLevel) {
    SessionSettings s;
    s.scene = 1;
    s.fresh = true;
    std::ostringstream err;
    auto session = Session::open(s, err);
    ASSERT_TRUE(session) << err.str();
    session->world().trace().record(true);
    session->start();
    const Vec2 middle(540, 960);
    // Ten frames with the pointer up come first: if OnStart came by itself, the check after the
    // press would prove nothing about the pointer.
    for (int i = 0; i < 10; ++i)
        session->tick(1.0 / 60, PointerSample{false, middle});
    EXPECT_FALSE(sawStatus(session->world(), "OnStart"));
    session->tick(1.0 / 60, PointerSample{true, middle});
    session->tick(1.0 / 60, PointerSample{false, middle});
    session->tick(1.0 / 60, PointerSample{false, middle});
    EXPECT_TRUE(sawStatus(session->world(), "OnStart"));
    EXPECT_FALSE(session->autoplayer());
    EXPECT_FALSE(session->autoplayDone());
}

TEST(SessionTest, BadSettingsAreRefusedWithOneLineEach) {
    struct Case {
        SessionSettings settings;
        std::string says;
    };
    SessionSettings badScene;
    badScene.scene = 99;
    SessionSettings badBuild;
    badBuild.buildFile = "/nonexistent/build.json";
    SessionSettings badInput;
    badInput.inputFile = "/nonexistent/input.json";
    for (auto& [settings, says] :
         {Case{badScene, "--scene 99: the build has scenes 0 to "}, Case{badBuild, "/nonexistent/build.json"},
          Case{badInput, "/nonexistent/input.json"}}) {
        // The elements of a braced list are const, so the settings are copied before fresh is set.
        SessionSettings s = settings;
        s.fresh = true;
        std::ostringstream err;
        EXPECT_FALSE(Session::open(s, err));
        EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
    }
}

} // namespace
} // namespace sf
