/*
 * Checks a runner scene without running it. One function looks at a single object and lists the
 * components or tags it lacks; the other looks at the whole scene and warns of hazards the chain
 * cannot reach. The second turns positions into a distance along the track and a sideways offset,
 * finds the start and the nearest finish, and then compares the edges of each hazard's box with
 * that stretch of lane.
 */
#include "movement/RunnerCheck.h"

#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "movement/RunnerLevel.h"
#include "movement/SwerveInput.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/motion/PathMover.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TriggerBinding.h"
#include "platform/scene/SceneIndex.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sf {

std::vector<std::string> validateRunnerObject(const SceneObject& o) {
    std::vector<std::string> problems;
    const std::string at = o.path() + ": ";
    if (o.getComponent<SwerveInput>() && !o.getComponent<CharacterController>())
        problems.push_back(at + "SwerveInput needs a CharacterController on the same object");
    // The character has both managers and heads the chain, hanging from nothing, so it is excused
    // from the ParentConstraint that a piece needs below.
    const bool head = o.getComponent<MainPlatformManager>() != nullptr;
    if (head && !o.compareTag("Player"))
        problems.push_back(at + "MainPlatformManager belongs on the object tagged \"Player\"");
    if (o.getComponent<PlatformManager>()) {
        if (!o.getComponent<Collider>())
            problems.push_back(at + "PlatformManager needs a collider to pick pieces up");
        if (!head && !o.getComponent<ParentConstraint>())
            problems.push_back(at +
                               "a piece's PlatformManager needs a ParentConstraint to hang in the chain");
    } else if (o.compareTag("Platform")) {
        // Reached only without a PlatformManager: the tag alone marks the object as a piece to
        // pick up.
        problems.push_back(at + "an object tagged \"Platform\" is a loose piece and needs a PlatformManager");
    }
    return problems;
}

namespace {
// %g drops trailing zeros, so 2.5 prints as "2.5" where std::to_string would give "2.500000".
std::string formatNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}
} // namespace

void warnUnreachableRunnerBindings(const std::string& sceneFile, const SceneIndex& index,
                                   std::vector<std::string>& warnings) {
    const std::vector<SceneObject*> runners = index.holding<SwerveInput>();
    // With no swerve there is no start or lane to measure against, so other kinds of scene pass
    // silently.
    if (runners.empty()) return;
    const SwerveInput& swerve = *runners.front()->getComponent<SwerveInput>();
    const std::vector<SceneObject*> levels = index.holding<RunnerLevel>();
    const PathMover* carrier =
        levels.empty() ? nullptr : levels.front()->getComponent<RunnerLevel>()->carrier.get();
    auto track = [&](const Vec3& at, float& along, float& lateral) {
        if (carrier) {
            carrier->project(at, along, lateral);
        } else {
            along = at.z;
            lateral = at.x;
        }
    };
    auto calls = [](const TriggerBinding& b, auto pick) {
        return std::any_of(b.onEnter.calls().begin(), b.onEnter.calls().end(), pick);
    };
    // Without a Finish binding, finish stays at 1e30 and nothing counts as beyond it.
    float start = 0, unused = 0, finish = 1e30f;
    track(swerve.transform().position(), start, unused);
    std::vector<const TriggerBinding*> hazards;
    // Hazards are only collected here and judged in a second loop, since the nearest finish is not
    // known until every binding has been seen.
    for (const SceneObject* o : index.holding<TriggerBinding>()) {
        const TriggerBinding& b = *o->getComponent<TriggerBinding>();
        if (calls(b, [](const ContactCall& c) { return c.method == "Finish"; })) {
            float along = 0;
            track(o->transform().position(), along, unused);
            finish = std::min(finish, along);
        }
        if (calls(b, [](const ContactCall& c) { return c.component == "PlatformManager"; }))
            hazards.push_back(&b);
    }
    constexpr float kPieceHalfWidth = 0.45f;
    // An unclamped runner can go anywhere sideways, so the huge lane switches the first test off.
    // With a boundary of 2.5 the lane is 2.95.
    const float lane = swerve.isClampX ? swerve.clampingBoundaryInX + kPieceHalfWidth : 1e30f;
    for (const TriggerBinding* b : hazards) {
        const auto* box = b->getComponent<BoxCollider>();
        // Only a box gives the extents needed below, so other triggers are not judged.
        if (!box) continue;
        float along = 0, lateral = 0;
        track(b->transform().transformPoint(box->center()), along, lateral);
        const float halfWidth = 0.5f * std::abs(box->size().x * b->transform().lossyScale().x);
        const float halfDepth = 0.5f * std::abs(box->size().z * b->transform().lossyScale().z);
        std::string why;
        // Example with lane 2.95: a box 2 wide at scale 1.5 has halfWidth 1.5; centred at 4.6 its
        // inner edge is at 3.1 and it is reported, at 4.4 the edge is at 2.9 and it is not. The
        // first reason that holds is the one given.
        if (std::abs(lateral) - halfWidth > lane)
            why = "it stands wholly beside the lane the runner keeps to (|x| within clampingBoundaryInX " +
                  formatNumber(swerve.clampingBoundaryInX) + ", pieces half a piece wider)";
        else if (along + halfDepth < start)
            why = "it stands behind the runner's start";
        else if (along - halfDepth > finish)
            why = "it stands beyond the finish line";
        if (!why.empty())
            warnings.push_back(sceneFile + ": " + b->object().path() +
                               ": warning: the runner's chain can never touch this: " + why);
    }
}

} // namespace sf
