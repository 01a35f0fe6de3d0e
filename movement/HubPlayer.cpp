/*
 * Plays the hub by goals. Each play() call keeps the current goal until done(), a timeout, a
 * refusal or a level event ends it, asks choose() for the next one, and turns the way there into a
 * joystick vector that steer() sends only when it changes. Trace events reach observe(), whose
 * counters feed both the final report and the goal logic. Scene objects are kept as handles and
 * tested again before use, because they can vanish between calls.
 */
#include "movement/HubPlayer.h"

#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeArea.h"
#include "frame/Tags.h"
#include "movement/BallDistributorManager.h"
#include "movement/HubExit.h"
#include "movement/IdleCharacter.h"
#include "movement/JoystickControl.h"
#include "platform/scene/World.h"
#include "platform/services/Trace.h"

#include <cmath>
#include <cstdio>

namespace sf {

namespace {

constexpr double kStaySeconds = 60;         // then it leaves as soon as nothing is affordable
constexpr double kLongestStaySeconds = 150; // then it leaves whatever is left
constexpr double kGoalSeconds = 12;         // a goal not reached by then is given up
constexpr int kUpgradesPerVisit = 2;
constexpr float kArrive = 0.4f;       // how close to a zone's centre it stops
constexpr float kLandedHeight = 0.6f; // money below this lies on the ground

// World z becomes the second coordinate, the same pairing JoystickControl uses for vertical stick
// travel, so the difference of two flat points can serve as a stick direction.
Vec2 flat(const Vec3& p) {
    return {p.x, p.z};
}

float walletMoney() {
    const MoneyManager* wallet = MoneyManager::Instance();
    return wallet ? wallet->money() : 0.0f;
}

// What standing in the zone now would buy, or a negative number when nothing.
float priceNow(const Zone& z, float money, int upgradesLeft) {
    if (!z.object().activeInHierarchy() || z.isOpenProcess) return -1;
    if (auto* area = dynamic_cast<const BuyNewArea*>(&z))
        return area->started() && area->isBought == 0 && area->needMoneyCount <= money ? area->needMoneyCount
                                                                                       : -1;
    if (auto* thing = dynamic_cast<const BuyNewThing*>(&z)) {
        // Part payments count: a cost of 100 with openPart 40 needs 60 now. The integer division
        // drops fractions, so a cost of 19 gives 0 and is rejected, while 20 gives 1.
        const float remaining = thing->cost - thing->openPart;
        const bool pays = static_cast<long long>(std::trunc(thing->cost)) / 20 > 0; // a step of 0 never opens
        return pays && remaining > 0 && remaining <= money ? remaining : -1;
    }
    if (auto* up = dynamic_cast<const UpgradeArea*>(&z))
        return upgradesLeft > 0 && up->started() && up->needMoneyCount <= money ? up->needMoneyCount : -1;
    return -1;
}

// Ignores price and whether the zone is active, so an unbought zone still hidden in the scene
// keeps the hub from counting as finished. Upgrades do not count.
bool anythingLeft(const std::vector<Ref<Zone>>& zones) {
    for (const auto& ref : zones) {
        const Zone* z = ref.get();
        if (!z) continue;
        if (auto* area = dynamic_cast<const BuyNewArea*>(z); area && area->isBought == 0) return true;
        if (auto* thing = dynamic_cast<const BuyNewThing*>(z); thing && thing->openPart < thing->cost)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<ScenePlayer> HubPlayer::makeFor(World& world) {
    if (!world.findComponent<IdleCharacter>() || !world.findComponent<JoystickControl>()) return nullptr;
    auto player = std::make_unique<HubPlayer>();
    world.visitAll([&](SceneObject& o) {
        for (Zone* z : o.getComponents<Zone>())
            player->zones_.emplace_back(z);
        return true;
    });
    return player;
}

// Clearing the goal restarts the rest too: kind None makes play() choose again as soon as the
// control is enabled, which sets goalSince_, refusedNow_ and upgradesAtGoal_ afresh.
void HubPlayer::levelStarted(World& world) {
    start_ = world.time();
    bought_ = upgrades_ = collected_ = balls_ = refused_ = 0;
    upgradesThisVisit_ = 0;
    ballsDone_ = false;
    goal_ = {};
    standing_ = false;
}

void HubPlayer::observe(World& world, const TraceEvent& e) {
    if (e.event == "zone_opened")
        ++bought_;
    else if (e.event == "zone_level")
        ++upgrades_;
    else if (e.event == "money_collected")
        ++collected_;
    else if (e.event == "ball_taken")
        ++balls_;
    else if (e.event == "zone_refused") {
        ++refused_;
        refusedNow_ = true;
    }
}

void HubPlayer::steer(AutoplayPointer& pointer, Vec2 stick) {
    // stick_ starts at (-9, -9), which no direction sent by play() equals, so the first call gets
    // through.
    if (stick == stick_) return;
    stick_ = stick;
    pointer.joystick(stick);
}

// Ranks the goals: balls, leaving, an affordable zone, money on the ground, a rest. The zone
// search runs before the exit test because that test needs to know whether anything was
// affordable.
HubPlayer::Goal HubPlayer::choose(World& world, Vec2 from) {
    Goal g;
    const double inHub = world.time() - start_;
    const float money = walletMoney();
    auto* exit = world.findComponent<HubExit>();
    const bool exitOpen = exit && exit->isOpen();
    // Balls first: a stack to carry around.
    if (!ballsDone_) {
        auto* character = world.findComponent<IdleCharacter>();
        SceneObject* area = world.findWithTag(Tags::RafBallArea);
        if (character && area &&
            static_cast<int>(character->stackingBallList.size()) < character->maxBallCount) {
            g.kind = Goal::Balls;
            g.at = flat(area->transform().position());
            return g;
        }
        // Latched for the level once the stack is full, or when there is no character or ball
        // area; balls spent later do not send it back.
        ballsDone_ = true;
    }
    // The cheapest affordable zone, the nearest of equal price.
    const int upgradesLeft = kUpgradesPerVisit - upgradesThisVisit_;
    float best = -1;
    for (const auto& ref : zones_) {
        Zone* z = ref.get();
        if (!z) continue;
        float price = priceNow(*z, money, upgradesLeft);
        if (price < 0) continue;
        // For example, an upgrade at 50 ranks as 1000050, behind an area at 900.
        if (dynamic_cast<const UpgradeArea*>(z)) price += 1e6f; // only when nothing else is affordable
        const Vec2 at = flat(z->transform().position());
        if (best < 0 || price < best ||
            (price == best && glm::distance(at, from) < glm::distance(g.at, from))) {
            best = price;
            g.kind = Goal::Zone;
            g.zone = z;
            g.at = at;
        }
    }
    // Kind None here means no affordable zone; ground money has not been looked at yet and so does
    // not hold it past 60 s. At 61 s with an affordable zone it stays, at 151 s it goes. exitOpen
    // also implies that exit is not null.
    const bool leave = exitOpen && (!anythingLeft(zones_) || (g.kind == Goal::None && inHub > kStaySeconds) ||
                                    inHub > kLongestStaySeconds);
    if (leave) {
        g = {};
        g.kind = Goal::Exit;
        g.at = flat(exit->transform().position());
        return g;
    }
    if (g.kind == Goal::Zone) return g;
    // Money on the ground, the nearest.
    float nearest = 1e9f;
    for (SceneObject* m : world.findAllWithTag(Tags::Money)) {
        const Vec3 p = m->transform().position();
        if (p.y > kLandedHeight) continue; // still flying
        const float d = glm::distance(flat(p), from);
        if (d < nearest) {
            nearest = d;
            g.kind = Goal::Money;
            g.object = m;
            g.at = flat(p);
        }
    }
    if (g.kind == Goal::Money) return g;
    g.kind = Goal::Rest; // wait where it is for the throwers
    g.at = from;
    return g;
}

// Exit and Rest do not finish here: play() ends a rest after one second and chooses again after
// kGoalSeconds on the way to the exit. A money goal is finished when its handle empties, once the
// pickup is destroyed.
bool HubPlayer::done(World& world, const Goal& goal) const {
    switch (goal.kind) {
    case Goal::Balls: {
        auto* character = world.findComponent<IdleCharacter>();
        auto* shelf = world.findComponent<BallDistributorManager>();
        if (!character || static_cast<int>(character->stackingBallList.size()) >= character->maxBallCount)
            return true;
        bool any = false;
        if (shelf)
            for (const auto& b : shelf->rafBalls)
                any = any || (b && b->activeInHierarchy());
        return !any;
    }
    case Goal::Zone: {
        const Zone* z = goal.zone.get();
        if (!z || !z->object().activeInHierarchy()) return true;
        if (auto* area = dynamic_cast<const BuyNewArea*>(z)) return area->isBought == 1;
        if (auto* thing = dynamic_cast<const BuyNewThing*>(z))
            return thing->openPart >= thing->cost || walletMoney() <= 0;
        return false; // an upgrade: ended by its level event
    }
    case Goal::Money:
        return !goal.object;
    default:
        return false;
    }
}

int HubPlayer::play(World& world, AutoplayPointer& pointer) {
    SceneObject* playerObject = world.find("Player");
    auto* control = playerObject ? playerObject->getComponent<JoystickControl>() : nullptr;
    if (!control || !control->enabled()) return 0;
    const Vec2 at = flat(playerObject->transform().position());
    const double now = world.time();

    const bool levelled = goal_.kind == Goal::Zone && upgrades_ > upgradesAtGoal_;
    const bool stale = now - goalSince_ > kGoalSeconds;
    if (goal_.kind == Goal::None || done(world, goal_) || levelled || stale || (standing_ && refusedNow_) ||
        (goal_.kind == Goal::Rest && now - goalSince_ > 1.0)) {
        // Must come before choose(), which takes the remaining upgrades from this count.
        if (levelled) ++upgradesThisVisit_;
        goal_ = choose(world, at);
        goalSince_ = now;
        standing_ = false;
        refusedNow_ = false;
        upgradesAtGoal_ = upgrades_;
    }
    if (goal_.kind == Goal::Rest) {
        steer(pointer, Vec2(0));
        return 0;
    }
    if (goal_.kind == Goal::Money && goal_.object) goal_.at = flat(goal_.object->transform().position());
    const Vec2 to = goal_.at - at;
    const float distance = glm::length(to);
    // IdleCharacter::onTriggerStay asks for payment or a ball only while the stick is released, so
    // it must stop for those goals; money is taken on contact and is walked through.
    const bool stopHere = goal_.kind != Goal::Money && goal_.kind != Goal::Exit;
    // Once set, standing_ keeps the stick released even if the character ends up slightly beyond
    // kArrive; pushing it again would clear the payment latch.
    if (stopHere && (standing_ || distance < kArrive)) {
        standing_ = true;
        steer(pointer, Vec2(0));
        return 0;
    }
    // An offset of (3, 4) has length 5 and gives (0.6, 0.8). Right on the target there is no
    // direction to normalise, so a fixed one keeps it moving and avoids dividing by zero.
    steer(pointer, distance > 1e-4f ? to / distance : Vec2(0, -1));
    return 0;
}

std::string HubPlayer::describe(double seconds) const {
    auto counted = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    return counted(bought_, "zone", "zones") + " bought, " + counted(upgrades_, "upgrade", "upgrades") +
           ", " + std::to_string(collected_) + " money collected, " + counted(balls_, "ball", "balls") +
           " taken, " + time;
}

Json HubPlayer::fields(double seconds) const {
    return {{"zones", bought_},
            {"upgrades", upgrades_},
            {"collected", collected_},
            {"balls", balls_},
            {"seconds", std::round(seconds * 10) / 10}};
}

void registerHubPlayers(ScenePlayers& players) {
    players.add(&HubPlayer::makeFor);
}

} // namespace sf
