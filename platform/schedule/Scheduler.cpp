#include "platform/schedule/Scheduler.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace sf {

namespace {

// World time is a sum of frame times; a wait or a delay of exactly k frames must not miss
// its frame by the last bit.
constexpr double kTimeEpsilon = 1e-6;

std::string typeNameOf(const Component& c) {
    if (!c.typeName().empty()) return c.typeName();
    int status = 0;
    char* raw = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : typeid(c).name();
    std::free(raw);
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

} // namespace

struct Scheduler::RoutineEntry {
    Routine::Handle handle;
    Ref<SceneObject> owner;
    double waitStart = 0; // world time when the current wait began
    long waitFrame = 0;   // and its frame: a wait never ends in the frame it began
    bool running = false; // being resumed: it cannot be destroyed until it suspends
    bool stopped = false;
};

struct Scheduler::DelayedCall {
    Ref<Component> target;
    std::string method;
    double dueAt = 0;
    bool done = false;
};

Scheduler::Scheduler(World& world) : world_(world) {}

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
}

// --- routines -----------------------------------------------------------------------------

void Scheduler::destroyRoutine(RoutineEntry& e) {
    if (!e.handle) return;
    Routine::Handle h = e.handle;
    e.handle = {};
    if (h.promise().error)
        world_.log().warning((e.owner ? "routine on \"" + e.owner->name() + "\"" : std::string("routine")) +
                             " ended by an exception: " + describeError(h.promise().error));
    h.destroy();
}

void Scheduler::start(Routine routine, SceneObject& owner) {
    auto e = std::make_unique<RoutineEntry>();
    e->handle = routine.release();
    if (!e->handle) return;
    e->owner = &owner;
    if (e->handle.done() || owner.isDestroyed()) {
        destroyRoutine(*e);
        return;
    }
    e->waitStart = world_.time();
    e->waitFrame = world_.frameCount();
    routines_.push_back(std::move(e));
}

void Scheduler::stopRoutines(SceneObject& owner) {
    const HandleId id = owner.handleId();
    for (auto& e : routines_) {
        if (!e->handle || e->owner.id() != id) continue;
        if (e->running)
            e->stopped = true; // it stopped itself: destroyed once it suspends
        else
            destroyRoutine(*e);
    }
    if (!inRoutinePass_) std::erase_if(routines_, [](const auto& e) { return !e->handle; });
}

std::size_t Scheduler::routineCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& e) {
        return e->handle && !e->stopped && e->owner;
    }));
}

void Scheduler::runRoutines() {
    const double now = world_.time();
    const long frame = world_.frameCount();
    inRoutinePass_ = true;
    const std::size_t n = routines_.size(); // routines started during the pass wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (!e.handle) continue;
        if (!e.owner) { // its object is gone: no further step
            destroyRoutine(e);
            continue;
        }
        const Routine::promise_type& p = e.handle.promise();
        const double seconds = p.waiting ? std::max(0.0, p.waitSeconds) : 0.0;
        if (frame <= e.waitFrame || now + kTimeEpsilon < e.waitStart + seconds) continue;
        e.handle.promise().waiting = false;
        e.running = true;
        e.handle.resume();
        e.running = false;
        if (e.stopped || e.handle.done())
            destroyRoutine(e);
        else {
            e.waitStart = world_.time();
            e.waitFrame = frame;
        }
    }
    inRoutinePass_ = false;
    std::erase_if(routines_, [](const auto& e) { return !e->handle; });
}

// --- delayed calls ------------------------------------------------------------------------

void Scheduler::invoke(Component& component, std::string method, double seconds) {
    if (!hasMethod(component, method, false)) {
        world_.log().warning("delayed call: " + typeNameOf(component) + " has no method \"" + method + "\"");
        return;
    }
    auto d = std::make_unique<DelayedCall>();
    d->target = &component;
    d->method = std::move(method);
    d->dueAt = world_.time() + std::max(0.0, seconds);
    delayed_.push_back(std::move(d));
}

void Scheduler::runDelayedCalls() {
    const double now = world_.time();
    std::vector<DelayedCall*> due;
    const std::size_t n = delayed_.size(); // calls made during the pass wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        DelayedCall& d = *delayed_[i];
        if (!d.target)
            d.done = true; // dropped with its component or object
        else if (now + kTimeEpsilon >= d.dueAt)
            due.push_back(&d);
    }
    // Stable: calls due at the same moment keep the order in which they were made.
    std::stable_sort(due.begin(), due.end(),
                     [](const DelayedCall* a, const DelayedCall* b) { return a->dueAt < b->dueAt; });
    for (DelayedCall* d : due) {
        d->done = true;
        Component* c = d->target.get(); // an earlier call may have destroyed it
        if (c && !callMethod(*c, d->method))
            world_.log().warning("delayed call: " + typeNameOf(*c) + " has no method \"" + d->method + "\"");
    }
    std::erase_if(delayed_, [](const auto& d) { return d->done; });
}

// --- tweens -------------------------------------------------------------------------------

Tween& Scheduler::addTween(Tween::Kind kind, Transform& t, const Vec3& from, const Vec3& to, float seconds) {
    auto tw = std::make_unique<Tween>();
    tw->kind = kind;
    tw->target = &t;
    tw->from = from;
    tw->to = to;
    tw->duration = std::max(0.0f, seconds);
    tweens_.push_back(std::move(tw));
    return *tweens_.back();
}

Tween& Scheduler::tweenPosition(Transform& t, const Vec3& to, float seconds) {
    return addTween(Tween::Kind::Position, t, t.position(), to, seconds);
}

Tween& Scheduler::tweenLocalPosition(Transform& t, const Vec3& to, float seconds) {
    return addTween(Tween::Kind::LocalPosition, t, t.localPosition(), to, seconds);
}

Tween& Scheduler::tweenScale(Transform& t, const Vec3& to, float seconds) {
    return addTween(Tween::Kind::Scale, t, t.localScale(), to, seconds);
}

Tween& Scheduler::tweenRotation(Transform& t, const Vec3& eulerDegrees, float seconds) {
    Tween& tw = addTween(Tween::Kind::Rotation, t, t.eulerAngles(), eulerDegrees, seconds);
    tw.fromRotation = t.rotation();
    tw.toRotation = quatFromEuler(eulerDegrees);
    return tw;
}

Tween& Scheduler::tweenMoveX(Transform& t, float to, float seconds) {
    const Vec3 from = t.position();
    return addTween(Tween::Kind::MoveX, t, from, Vec3(to, from.y, from.z), seconds);
}

Tween& Scheduler::tweenMoveY(Transform& t, float to, float seconds) {
    const Vec3 from = t.position();
    return addTween(Tween::Kind::MoveY, t, from, Vec3(from.x, to, from.z), seconds);
}

Tween& Scheduler::tweenMoveZ(Transform& t, float to, float seconds) {
    const Vec3 from = t.position();
    return addTween(Tween::Kind::MoveZ, t, from, Vec3(from.x, from.y, to), seconds);
}

Tween& Scheduler::tweenJump(Transform& t, const Vec3& to, float height, int jumps, float seconds) {
    Tween& tw = addTween(Tween::Kind::Jump, t, t.position(), to, seconds);
    tw.jumpHeight = height;
    tw.jumps = std::max(1, jumps);
    return tw;
}

void Scheduler::killTweens(Transform& t) {
    // Marked only: the pass may be iterating them; they are dropped at its end.
    const HandleId id = t.handleId();
    for (auto& tw : tweens_)
        if (tw->target.id() == id) tw->killed = true;
}

std::size_t Scheduler::tweenCount(const Transform& t) const {
    const HandleId id = t.handleId();
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& tw) {
        return !tw->killed && tw->target.id() == id && tw->target;
    }));
}

void Scheduler::advance(Tween& tw, Transform& t, double dt) {
    tw.elapsed += dt;
    const double duration = tw.duration;
    const auto loopEnded = [&] { return tw.elapsed + kTimeEpsilon >= duration; };
    // A restart carries the time past the end into the next loop, so an endless tween keeps
    // its period; a zero-length tween has no loop to repeat and completes at once.
    if (duration > 0)
        while (loopEnded() && (tw.loops < 0 || tw.loopsDone + 1 < tw.loops)) {
            if (tw.loops > 0) ++tw.loopsDone;
            tw.elapsed = std::max(0.0, tw.elapsed - duration);
        }
    if (!loopEnded()) {
        tw.apply(t, static_cast<float>(tw.elapsed / duration));
        return;
    }
    tw.apply(t, 1);
    tw.killed = true; // before the callback, so that it sees this tween as ended
    std::function<void()> completion = std::move(tw.completion);
    tw.completion = nullptr;
    if (completion) completion();
}

void Scheduler::runTweens(double deltaSeconds) {
    const std::size_t n = tweens_.size(); // tweens made during the pass wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        Tween& tw = *tweens_[i]; // stable: callbacks may append to tweens_
        if (tw.killed) continue;
        Transform* t = tw.target.get();
        if (!t) { // its transform is gone: it ends without completion
            tw.killed = true;
            continue;
        }
        advance(tw, *t, deltaSeconds);
    }
    std::erase_if(tweens_, [](const auto& tw) { return tw->killed; });
}

// --- the component shortcuts --------------------------------------------------------------

void Component::startRoutine(Routine routine) {
    world().scheduler().start(std::move(routine), object());
}

void Component::invoke(std::string_view method, double seconds) {
    world().scheduler().invoke(*this, std::string(method), seconds);
}

} // namespace sf
