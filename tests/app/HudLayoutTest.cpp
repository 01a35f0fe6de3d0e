// The HUD never overlaps itself: for each kind of scene, on screens of every shape, at the
// smallest and the largest level number and wallet, before the start, while playing and on
// both end panels, no two panels of the overlay share a pixel and every one lies inside the
// safe area; so do the upgrade buttons that are shown. The runner's stack counter says what
// the chain holds.
#include "app/Content.h"
#include "app/OverlayLayout.h"
#include "app/Runner.h"
#include "app/Session.h"
#include "frame/ItemPointer.h"
#include "frame/Key.h"
#include "frame/UIBaseManager.h"
#include "movement/MainPlatformManager.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <sstream>

namespace sf {
namespace {

bool inside(const Rect& inner, const Rect& outer) {
    const float e = 0.01f;
    return inner.min.x >= outer.min.x - e && inner.min.y >= outer.min.y - e &&
           inner.max.x <= outer.max.x + e && inner.max.y <= outer.max.y + e;
}
std::string str(const Rect& r) {
    std::ostringstream s;
    s << "[" << r.min.x << ", " << r.min.y << " .. " << r.max.x << ", " << r.max.y << "]";
    return s.str();
}

// The panels, and the children of the upgrade panel, pairwise apart and inside the safe area.
// An end panel covers the HUD below it with its own dimmed layer: its card and button are held
// apart from each other, the HUD's panels (hints included) from each other.
void expectNoOverlap(const World& world, const std::string& moment) {
    SCOPED_TRACE(moment);
    const Rect safe = safeAreaOf(world.screenWidth(), world.screenHeight());
    const auto all = overlayLayout(world);
    std::vector<std::vector<LaidOutElement>> groups(3);
    for (const LaidOutElement& e : all) {
        const bool endPanel = e.path.find("/FullscreenFail/") != std::string::npos ||
                              e.path.find("/FullscreenSuccess/") != std::string::npos;
        if (e.panel) groups[endPanel ? 1 : 0].push_back(e);
        if (e.path.find("/UpgradePanel/Upgrade") != std::string::npos &&
            e.path.find('/', e.path.find("/Upgrade") + 1) == std::string::npos)
            groups[2].push_back(e);
    }
    EXPECT_GE(groups[0].size(), 2u);
    for (const auto& group : groups)
        for (std::size_t i = 0; i < group.size(); ++i) {
            EXPECT_TRUE(inside(group[i].rect, safe))
                << group[i].path << " " << str(group[i].rect) << " leaves the safe area " << str(safe);
            for (std::size_t j = i + 1; j < group.size(); ++j)
                EXPECT_FALSE(group[i].rect.overlaps(group[j].rect))
                    << group[i].path << " " << str(group[i].rect) << " overlaps " << group[j].path << " "
                    << str(group[j].rect);
        }
}

TEST(HudLayoutTest, NoTwoPanelsOverlapOnAnyScreenAtAnyLevelAndWallet) {
    std::vector<std::string> errors;
    const auto build = loadGameBuild(bundledBuildFile(), errors);
    ASSERT_TRUE(build) << errors.front();
    std::vector<int> scenes; // the first of each kind
    for (const char* kind : {"Level", "Hub", "Runner"})
        for (int i = 0; i < build->sceneCount(); ++i)
            if (build->sceneName(i).rfind(kind, 0) == 0) {
                scenes.push_back(i);
                break;
            }
    ASSERT_EQ(scenes.size(), 3u);
    const std::pair<int, int> screens[] = {{1080, 1920}, {540, 960},   {1280, 720},  {1920, 1080},
                                           {1080, 2400}, {2400, 1080}, {1000, 1000}, {320, 480}};
    const std::pair<int, float> stores[] = {{1, 0}, {9999, FLT_MAX}};
    for (int scene : scenes)
        for (auto [w, h] : screens)
            for (auto [level, money] : stores) {
                std::ostringstream what;
                what << build->sceneName(scene) << " at " << w << "x" << h << ", level " << level
                     << ", money " << money;
                SCOPED_TRACE(what.str());
                SessionSettings s;
                s.fresh = true;
                s.scene = scene;
                s.screenWidth = w;
                s.screenHeight = h;
                std::ostringstream err;
                auto session = Session::open(s, err);
                ASSERT_TRUE(session) << err.str();
                session->world().store().setInt(Key::Level, level);
                session->world().store().setFloat(Key::Money, money);
                session->start();
                World& world = session->world();
                for (int i = 0; i < 10; ++i)
                    session->tick(1.0 / 60);
                expectNoOverlap(world, "before the start");
                const Vec2 middle(w / 2.0f, h / 2.0f);
                session->tick(1.0 / 60, PointerSample{true, middle});
                session->tick(1.0 / 60, PointerSample{false, middle});
                for (int i = 0; i < 10; ++i)
                    session->tick(1.0 / 60);
                expectNoOverlap(world, "playing");
                ASSERT_TRUE(UIBaseManager::Instance());
                UIBaseManager::Instance()->FailGame();
                session->tick(1.0 / 60);
                expectNoOverlap(world, "failed");
                world.find("Canvas/FullscreenFail")->setActive(false);
                UIBaseManager::Instance()->SuccesGame();
                session->tick(1.0 / 60);
                expectNoOverlap(world, "won");
            }
}

// Played from the start line through the first pieces: the counter reads the chain's length in
// every frame, so it follows both the pickups and the losses.
// A started session on a fresh store of the first shipped scene whose name starts with
// `prefix`, played by `script` (none: no script); null, with a failure, when there is none.
std::unique_ptr<Session> startFirst(const std::string& prefix, const std::string& script = "") {
    std::vector<std::string> errors;
    const auto build = loadGameBuild(bundledBuildFile(), errors);
    EXPECT_TRUE(build) << errors.front();
    SessionSettings s;
    s.fresh = true;
    s.inputFile = script;
    for (int i = 0; build && i < build->sceneCount() && !s.scene; ++i)
        if (build->sceneName(i).rfind(prefix, 0) == 0) s.scene = i;
    EXPECT_TRUE(s.scene) << "no scene " << prefix;
    if (!s.scene) return nullptr;
    std::ostringstream err;
    auto session = Session::open(s, err);
    EXPECT_TRUE(session) << err.str();
    if (session) session->start();
    return session;
}

TEST(HudLayoutTest, TheRunnersStackCounterShowsTheCarriedPiecesEveryFrame) {
    auto session = startFirst("Runner");
    ASSERT_TRUE(session);
    World& world = session->world();
    const auto* chain = world.findComponent<MainPlatformManager>();
    const SceneObject* counter = world.find("Canvas/StackBar/StackCount");
    ASSERT_TRUE(chain && counter);
    const Vec2 middle(world.screenWidth() / 2.0f, world.screenHeight() / 2.0f);
    session->tick(1.0 / 60, PointerSample{true, middle});
    session->tick(1.0 / 60, PointerSample{false, middle});
    int most = 0;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        session->tick(1.0 / 60);
        ASSERT_EQ(counter->getComponent<Text>()->text, std::to_string(chain->pieceCount()))
            << "frame " << frame;
        most = std::max(most, chain->pieceCount());
    }
    EXPECT_GE(most, 3) << "the track gave no pieces to count";
}

// A hub's item pointer, while it shows its sign over the next purchase, hides none of that
// zone's words: neither its price nor NOT ENOUGH. Played by the meadow's golden script (it
// buys the first zone, so the pointer moves on to the next).
TEST(HudLayoutTest, AHubsPointerHidesNoWordOfTheZoneItPointsAt) {
    auto session =
        startFirst("HubMeadow", std::string(SAWFIELD_SOURCE_DIR) + "/tests/app/golden/hub-meadow-input.json");
    ASSERT_TRUE(session);
    World& world = session->world();
    const auto* pointer = world.findComponent<ItemPointer>();
    ASSERT_TRUE(pointer);
    int checked = 0;
    while (world.time() < 30) {
        session->tick(1.0 / 60);
        const Transform* target = pointer->target.get();
        const Image* marker = pointer->image.get();
        if (!target || !marker || !marker->object().activeInHierarchy() || marker->sprite != pointer->sign)
            continue;
        const std::vector<LaidOutElement> laidOut = overlayLayout(world);
        const auto at = std::find_if(laidOut.begin(), laidOut.end(), [&](const LaidOutElement& e) {
            return e.path == marker->object().path();
        });
        ASSERT_NE(at, laidOut.end());
        // The zone: the world-space canvas the target belongs to.
        const Transform* canvas = target;
        while (canvas && !canvas->object().getComponent<Canvas>())
            canvas = canvas->parent();
        ASSERT_TRUE(canvas) << target->object().path();
        const std::string zone = canvas->object().path() + "/";
        ++checked;
        for (const LaidOutElement& e : laidOut)
            if (e.inWorld && !e.text.empty() && e.path.starts_with(zone))
                ASSERT_FALSE(at->rect.overlaps(e.rect))
                    << "at " << world.time() << " s the pointer covers " << e.path << " (" << e.text << ")";
    }
    EXPECT_GT(checked, 60) << "the pointer showed its sign in too few frames";
}

} // namespace
} // namespace sf
