/*
 * Plays a runner level by moving a simulated thumb. The first play call of a level surveys the
 * track into a list of hazards and a finish distance; each later call measures where the chain is,
 * has chooseLateral score the sideways places, and converts the distance to the best one into
 * pixels of drag. That conversion inverts the movement formula in SwerveInput::onFrame, so the two
 * have to change together. Separately, observe tallies trace events for the summary that describe
 * and fields return.
 */
#include "movement/RunnerPlayer.h"

#include "movement/MainPlatformManager.h"
#include "movement/RunnerLevel.h"
#include "movement/SwerveInput.h"
#include "platform/motion/PathMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TriggerBinding.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sf {

namespace {

constexpr float kTrackHalfWidth = 4.5f;
constexpr float kPieceHalfWidth = 0.45f;
constexpr float kMargin = 0.35f;
constexpr float kMaxSidewaysSpeed = 9; // units per second the thumb asks for at most
constexpr float kThumbY = 420;         // pixels: low on the screen, clear of the overlay
// Must equal the constant of the same name in SwerveInput.cpp, or drags in path-follower mode come
// out too long or too short.
constexpr float kPathSmoothSeconds = 0.3f;

// What touching a binding costs the chain: an obstacle throws pieces off, a door takes one.
float costOf(const TriggerBinding& b) {
    // The dearest call sets the cost; several calls do not add up. A loose piece scores about 1 at
    // most in chooseLateral, so 100 outweighs any usual number of pieces, while a toll of 3 can be
    // outbid by four pieces close ahead. 0 means no hazard.
    float cost = 0;
    for (const ContactCall& c : b.onEnter.calls()) {
        if (c.method == "ThrowPlatforms" || c.method == "DeletePlatform" || c.method == "DeleteThis")
            cost = std::max(cost, 100.0f);
        else if (c.method == "ThrowPlatformsForMoneyDoor")
            cost = std::max(cost, 3.0f);
    }
    return cost;
}

bool callsFinish(const TriggerBinding& b) {
    for (const ContactCall& c : b.onEnter.calls())
        if (c.method == "Finish") return true;
    return false;
}

} // namespace

std::unique_ptr<ScenePlayer> RunnerPlayer::makeFor(World& world) {
    if (!world.findComponent<RunnerLevel>()) return nullptr;
    return std::make_unique<RunnerPlayer>();
}

void RunnerPlayer::levelStarted(World& world) {
    picked_ = thrown_ = doors_ = deleted_ = atFinish_ = 0;
    // Makes the next play call survey again, since hazards and finish belong to the previous
    // level.
    surveyed_ = false;
}

void RunnerPlayer::track(const Vec3& at, float& along, float& lateral) const {
    if (const PathMover* carrier = carrier_.get()) {
        carrier->project(at, along, lateral);
    } else {
        along = at.z;
        lateral = at.x;
    }
}

void RunnerPlayer::survey(World& world) {
    const RunnerLevel* level = world.findComponent<RunnerLevel>();
    // Has to be set before the loop, because track projects through carrier_.
    carrier_ = level ? level->carrier : nullptr;
    hazards_.clear();
    finishAlong_ = 1e9f;
    for (TriggerBinding* b : world.findComponents<TriggerBinding>()) {
        const auto* box = b->getComponent<BoxCollider>();
        if (!box) continue;
        float along = 0, lateral = 0;
        track(b->transform().transformPoint(box->center()), along, lateral);
        // The nearest finish counts; with none, finishAlong_ stays so far off that play never
        // lifts the thumb for it.
        if (callsFinish(*b)) finishAlong_ = std::min(finishAlong_, along);
        const float cost = costOf(*b);
        if (cost <= 0) continue;
        const float halfWidth = 0.5f * std::abs(box->size().x * b->transform().lossyScale().x);
        hazards_.push_back({along, lateral, halfWidth, cost});
    }
    surveyed_ = true;
}

float RunnerPlayer::chooseLateral(World& world, float playerAlong, float frontAlong, float lateral,
                                  int chain) const {
    const SwerveInput* swerve = world.findComponent<SwerveInput>();
    const PathMover* carrier = carrier_.get();
    // At speed 5 with 4 pieces, the lead below is 5 × (0.3 + 0.4) + 3 = 6.5 units, so a longer
    // chain starts to dodge earlier. swerve is not tested here because play returns before this
    // call when it is null.
    const float forward = carrier ? carrier->speed : swerve->speedInZAxis;
    // The front pieces settle sideways about two of their smoothing times after the character.
    const float lead = forward * (0.3f + 2 * 0.05f * static_cast<float>(chain)) + 3;

    struct Piece {
        float along, lateral;
    };
    std::vector<Piece> pieces;
    // Carried pieces are tagged "Untagged", so this search finds none of the chain's own.
    for (SceneObject* o : world.findAllWithTag("Platform")) {
        const Collider* c = o->getComponent<Collider>();
        if (!c || !c->enabled()) continue; // in the air
        float a = 0, l = 0;
        track(o->transform().position(), a, l);
        if (a >= frontAlong - 0.5f && a <= frontAlong + 25) pieces.push_back({a, l});
    }

    float best = lateral, bestScore = -1e9f;
    for (float c = -kTrackHalfWidth; c <= kTrackHalfWidth + 1e-3f; c += 0.25f) {
        float score = -0.05f * std::abs(c - lateral); // a thumb that stays still is a calm one
        // A piece within 0.9 of the candidate adds to its score, more the nearer it is: 1 level
        // with the front, 0.5 at 10 units ahead, about 0.29 at 25. Moving 2 units costs only 0.1,
        // so even a far piece justifies that.
        for (const Piece& p : pieces)
            if (std::abs(p.lateral - c) < 2 * kPieceHalfWidth)
                score += 1 / (1 + 0.1f * (p.along - frontAlong));
        for (const Hazard& h : hazards_) {
            // A hazard matters from the lead distance ahead of the front piece until the character
            // is half a unit past it.
            if (h.along < playerAlong - 0.5f || h.along > frontAlong + lead) continue;
            const float reach = h.halfWidth + kPieceHalfWidth + kMargin;
            if (std::abs(h.lateral - c) < reach) score -= h.cost;
            // Beside the chain already: the trailing pieces would sweep through it on the way.
            const bool beside = h.along <= frontAlong + 1;
            const float lo = std::min(c, lateral), hi = std::max(c, lateral);
            // Example: with a hazard at 0 and reach 1.8, going from -3 to 3 ends clear of it but
            // crosses it, so the cost applies. A place inside the reach of a hazard alongside pays
            // twice.
            if (beside && h.lateral + reach > lo && h.lateral - reach < hi) score -= h.cost;
        }
        // The small margin makes near ties go to the earlier candidate, the one further left,
        // instead of to rounding noise.
        if (score > bestScore + 1e-4f) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// Makes at most one pointer action per call: press, move or release. A frame that presses does not
// drag, because SwerveInput only records the finger's position on a press.
int RunnerPlayer::play(World& world, AutoplayPointer& pointer) {
    SwerveInput* swerve = world.findComponent<SwerveInput>();
    RunnerLevel* level = world.findComponent<RunnerLevel>();
    MainPlatformManager* chain = world.findComponent<MainPlatformManager>();
    // RunnerLevel::Finish disables the swerve, so this also lets go of the thumb once the run is
    // over.
    if (!swerve || !level || !chain || !swerve->isActiveAndEnabled() || level->finished()) {
        if (pointer.held()) pointer.up({finger_, kThumbY});
        return 0;
    }
    if (!surveyed_) survey(world);
    float playerAlong = 0, lateral = 0, frontAlong = 0, unused = 0;
    track(chain->transform().position(), playerAlong, lateral);
    frontAlong = playerAlong;
    // Falls back to the character's own place when the last entry of the chain holds no object.
    if (const Transform* front = chain->platformList.back().get())
        track(front->position(), frontAlong, unused);
    if (playerAlong >= finishAlong_ - 2) { // thumb off before the line
        if (pointer.held()) pointer.up({finger_, kThumbY});
        return 0;
    }
    const float target = chooseLateral(world, playerAlong, frontAlong, lateral, chain->pieceCount());

    // Sideways units one pixel of drag gives per frame: directly in normal mode; through the
    // spring (steady speed = 1 / smooth time × the target's lead) in path-follower mode.
    const float dt = static_cast<float>(world.deltaTime());
    float perPixel = swerve->speedInXAxis * static_cast<float>(world.fixedDeltaTime());
    float sign = 1;
    if (swerve->isPathFollower) {
        perPixel *= dt / kPathSmoothSeconds;
        // Which way the object's local y points across the track.
        const Transform* parent = swerve->transform().parent();
        const Vec3 axis = parent ? parent->rotation() * Vec3(0, 1, 0) : Vec3(0, 1, 0);
        const Vec3 right = carrier_ ? carrier_->transform().right() : Vec3(1, 0, 0);
        sign = glm::dot(axis, right) >= 0 ? 1.0f : -1.0f;
    }
    // The speed cap is reached 1.125 units from the target in normal mode and 3 units from it in
    // path-follower mode.
    const float gain = swerve->isPathFollower ? 3.0f : 8.0f; // per second
    const float wanted = std::clamp((target - lateral) * gain, -kMaxSidewaysSpeed, kMaxSidewaysSpeed) * dt;
    // Example in normal mode: 1 unit to go, frame and fixed step 0.02 s, speedInXAxis 0.5. wanted
    // is 8 × 0.02 = 0.16, perPixel is 0.01, so the drag is 16 pixels. A perPixel of 0 gives no
    // drag instead of a division by zero.
    const float pixels = perPixel > 0 ? sign * wanted / perPixel : 0;

    if (!pointer.held()) {
        finger_ = 540;
        pointer.down({finger_, kThumbY});
        return 0;
    }
    const float next = finger_ + pixels;
    // Lifts at the last position, without the move that would cross the edge; the next call
    // presses again at 540 and the drag goes on from there.
    if (next < 20 || next > static_cast<float>(world.screenWidth()) - 20) { // the thumb reached the edge
        pointer.up({finger_, kThumbY});
        return 0;
    }
    finger_ = std::round(next);
    pointer.move({finger_, kThumbY});
    return 0;
}

void RunnerPlayer::observe(World& world, const TraceEvent& e) {
    if (e.event == "piece_picked")
        ++picked_;
    else if (e.event == "pieces_thrown")
        thrown_ += e.fields["count"].get<int>();
    else if (e.event == "door_passed")
        ++doors_;
    else if (e.event == "piece_deleted")
        ++deleted_;
    else if (e.event == "runner_finish")
        atFinish_ = e.fields["pieces"].get<int>();
}

std::string RunnerPlayer::describe(double seconds) const {
    char text[160];
    std::snprintf(text, sizeof text, "%.1f s, %d picked, %d thrown, %d doors, %d at the finish", seconds,
                  picked_, thrown_, doors_, atFinish_);
    return text;
}

Json RunnerPlayer::fields(double seconds) const {
    return {{"seconds", std::round(seconds * 10) / 10},
            {"picked", picked_},
            {"thrown", thrown_},
            {"doors", doors_},
            {"deleted", deleted_},
            {"pieces", atFinish_}};
}

void registerRunnerPlayers(ScenePlayers& players) {
    players.add(&RunnerPlayer::makeFor);
}

} // namespace sf
