// Timed work stepped by the frame, after the frame handlers: routines, then delayed calls
// by name, then tweens. Each pass iterates a snapshot, so work added during a pass waits
// for the next frame. Everything is owned by an object and ends with it: a routine whose
// object is destroyed is destroyed without another step, a delayed call is dropped, a tween
// ends without its completion.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/schedule/Routine.h"
#include "platform/schedule/Tween.h"

#include <memory>
#include <string>
#include <vector>

namespace sf {

class Component;
class SceneObject;
class Transform;
class World;

class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler(); // destroys every routine still waiting
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Takes over a routine whose first step has already run (eager start). Its wait counts
    // from now; it resumes in the routine pass of the first later frame whose time has
    // reached the end of the wait.
    void start(Routine routine, SceneObject& owner);
    void stopRoutines(SceneObject& owner);
    std::size_t routineCount() const;

    // Calls the method that `component` describes under `method` after `seconds`, in the
    // first delayed-call pass whose time has reached it (several: by due time, then by
    // order of the calls). A name the component does not describe is logged as a warning.
    void invoke(Component& component, std::string method, double seconds);

    // Each captures its start value now and runs from the next tween pass.
    Tween& tweenPosition(Transform& t, const Vec3& to, float seconds);
    Tween& tweenLocalPosition(Transform& t, const Vec3& to, float seconds);
    Tween& tweenScale(Transform& t, const Vec3& to, float seconds);              // local scale
    Tween& tweenRotation(Transform& t, const Vec3& eulerDegrees, float seconds); // world, shortest way
    Tween& tweenMoveX(Transform& t, float to, float seconds);
    Tween& tweenMoveY(Transform& t, float to, float seconds);
    Tween& tweenMoveZ(Transform& t, float to, float seconds);
    Tween& tweenJump(Transform& t, const Vec3& to, float height, int jumps, float seconds);
    // Kills every tween of the transform without completion.
    void killTweens(Transform& t);
    std::size_t tweenCount(const Transform& t) const;

    void runRoutines();
    void runDelayedCalls();
    void runTweens(double deltaSeconds);

private:
    struct RoutineEntry;
    struct DelayedCall;
    Tween& addTween(Tween::Kind kind, Transform& t, const Vec3& from, const Vec3& to, float seconds);
    void advance(Tween& tween, Transform& t, double deltaSeconds);
    void destroyRoutine(RoutineEntry& entry);

    World& world_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<DelayedCall>> delayed_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    bool inRoutinePass_ = false;
};

} // namespace sf
