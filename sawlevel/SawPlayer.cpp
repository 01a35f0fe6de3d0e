/*
 * Turns the state of a level into pointer taps: play waits until a fully grown saw is ready, then
 * taps either one affordable upgrade or one point along the chosen throw direction, not both in
 * the same call. levelStarted has to run first, as it zeroes the tallies and notes the time and
 * the wallet that later figures are measured from. observe then adds to the tallies from trace
 * events, levelEnded adds the counts of the saw still current, and describe and fields report the
 * result.
 */
#include "sawlevel/SawPlayer.h"

#include "economy/UpgradeSystemManager.h"
#include "frame/Key.h"
#include "platform/scene/Camera.h"
#include "platform/scene/World.h"
#include "platform/services/Trace.h"
#include "platform/ui/Ui.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/GManager.h"
#include "sawlevel/PlayerTrigger.h"
#include "sawlevel/SawPathEstimate.h"
#include "sawlevel/SawRules.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace sf {

namespace {

constexpr int kDirections = 72;

} // namespace

bool SawPlayer::buyUpgrade(World& world, AutoplayPointer& pointer) {
    auto* panel = world.findComponent<UpgradeSystemManager>();
    if (!panel) return false;
    const float money = world.store().getFloat(Key::Money);
    // The cheapest affordable upgrade of those shown (each acts in play).
    int best = 0;
    float bestPrice = 0;
    const char* prices[] = {Key::Button1_Money, Key::Button2_Money, Key::Button3_Money, Key::Button4_Money};
    for (int n = 1; n <= 4; ++n) {
        SceneObject* o = panel->buttonObject(n);
        if (!o || !o->activeInHierarchy()) continue;
        const float price = world.store().getFloat(prices[n - 1]);
        // A price of zero or less counts as not for sale, so a button without a real price is not
        // tapped.
        if (price <= 0 || price > money) continue;
        // On equal prices the lower button number stays. With 35 in the wallet and prices 50, 30,
        // 30, 20, button 1 is too dear, 2 is taken, 3 does not replace it and 4 wins.
        if (!best || price < bestPrice) {
            best = n;
            bestPrice = price;
        }
    }
    if (!best) return false;
    pointer.tap(UiSystem::centerOf(*panel->buttonObject(best)));
    return true;
}

bool SawPlayer::aim(World& world, AutoplayPointer& pointer, PlayerTrigger& saw) {
    auto* field = world.findComponent<CuttedPieceManager>();
    Camera* cam = world.mainCamera();
    if (!field || !cam) return false;
    SawPathEstimate estimate(world, *field, saw);
    if (!estimate.valid()) return false;
    const Vec3 p0 = saw.transform().position();

    int bestCuts = -1;
    Vec2 bestDir(0, -1);
    for (int i = 0; i < kDirections; ++i) {
        // 72 directions are 5 degrees apart: i = 0 gives 270 degrees, which is (0, -1), and i = 18
        // gives 360 degrees, which is (1, 0).
        const double a = (270.0 + 360.0 * i / kDirections) * 3.14159265358979 / 180.0; // straight down first
        const Vec2 d(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
        const int cuts = estimate.cuts(d);
        // The strict comparison keeps the earliest of equal directions, so straight down wins when
        // all forecasts are the same. Starting from -1 lets even a forecast of 0 be taken.
        if (cuts > bestCuts) {
            bestCuts = cuts;
            bestDir = d;
        }
    }
    // Nothing in reach of a straight throw: aim at the nearest piece of its colour.
    if (bestCuts <= 0)
        if (std::optional<Vec2> towards = estimate.towardsNearest()) bestDir = *towards;
    // Tap a point along the chosen direction that is not on the user interface.
    for (float distance : {2.5f, 1.5f, 4.0f, 6.0f}) {
        // All four distances lie on one ray from the saw, so trying the next one moves the tap
        // without changing the aim.
        const Vec3 target = p0 + Vec3(bestDir * distance, 0.0f);
        const Vec3 screen = cam->worldToScreenPoint(target);
        const Vec2 pixels(screen.x, screen.y);
        if (pixels.x < 0 || pixels.y < 0 || pixels.x > world.screenWidth() || pixels.y > world.screenHeight())
            continue;
        // TouchControl ignores a press over the user interface, so a tap here would throw nothing.
        if (world.ui().hit(pixels)) continue;
        pointer.tap(pixels);
        return true;
    }
    return false;
}

std::unique_ptr<ScenePlayer> SawPlayer::makeFor(World& world) {
    if (!world.findComponent<GManager>()) return nullptr;
    return std::make_unique<SawPlayer>();
}

int SawPlayer::play(World& world, AutoplayPointer& pointer) {
    if (skippableAt_ < 0 && world.find("Canvas/NextLevelBar/NextLevelButton"))
        skippableAt_ = world.time() - startedAt_; // one tap on it would win the level from here
    if (!controller_) controller_ = world.findComponent<GManager>(); // asked every frame: kept
    GManager* gm = controller_.get();
    if (!gm || !gm->gameRunning() || gm->sawFlying()) return 0;
    PlayerTrigger* saw = gm->currentSaw();
    if (!saw || !saw->started()) return 0;
    const float fullScale = SawRules::scalePerSizeIndex * gm->scaleIndex();
    // Reach follows the local X scale, so a forecast for a saw still growing would use too small a
    // reach. A ScaleIndex of 2 means waiting for a scale of 1.0, within 0.001.
    if (std::abs(saw->transform().localScale().x - fullScale) > 1e-3f) return 0; // still growing in
    if (buyUpgrade(world, pointer)) return 0;
    return aim(world, pointer, *saw) ? 0 : 30;
}

void SawPlayer::levelStarted(World& world) {
    throws_ = cut_ = wrong_ = upgrades_ = 0;
    moneyEarned_ = 0;
    lastMoney_ = world.store().getFloat("Money");
    startedAt_ = world.time();
    skippableAt_ = -1;
}

void SawPlayer::observe(World& world, const TraceEvent& e) {
    if (e.event == "throw") {
        ++throws_;
    } else if (e.event == "saw_gone") {
        cut_ += e.fields["cut"].get<int>();
        wrong_ += e.fields["wrong"].get<int>();
    } else if (e.event == "upgrade") {
        ++upgrades_;
    } else if (e.event == "setting" && e.fields["key"] == "Money") {
        const double money = e.fields["value"].get<double>();
        // Only rises count, but lastMoney_ follows falls too. A wallet going 100, 130, 80, 95 has
        // earned 30 + 15 = 45; without following the fall to 80, the last 15 would be lost.
        if (money > lastMoney_) moneyEarned_ += money - lastMoney_;
        lastMoney_ = money;
    }
}

void SawPlayer::levelEnded(World& world) {
    if (GManager* gm = world.findComponent<GManager>())
        if (PlayerTrigger* saw = gm->currentSaw()) { // the saw that ended it
            cut_ += saw->piecesCut();
            wrong_ += saw->wrongContacts();
        }
}

std::string SawPlayer::describe(double seconds) const {
    char text[128];
    std::snprintf(text, sizeof text, "%d throws, %.1f s, %d pieces cut", throws_, seconds, cut_);
    return text;
}

Json SawPlayer::fields(double seconds) const {
    Json f = {{"throws", throws_}, {"seconds", std::round(seconds * 10) / 10}, {"cut", cut_},
              {"wrong", wrong_},   {"earned", std::round(moneyEarned_)},       {"upgrades", upgrades_}};
    // Null tells a button that never showed from one that showed at 0 seconds.
    f["skippable"] = skippableAt_ < 0 ? Json(nullptr) : Json(std::round(skippableAt_ * 10) / 10);
    return f;
}

void registerSawlevelPlayers(ScenePlayers& players) {
    players.add(&SawPlayer::makeFor);
}

} // namespace sf
