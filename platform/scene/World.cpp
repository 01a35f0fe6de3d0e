#include "platform/scene/World.h"

#include "platform/physics/Physics.h"
#include "platform/scene/Camera.h"
#include "platform/schedule/Scheduler.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace sf {

World* World::current_ = nullptr;

namespace {
// Every world alive, oldest first: when a scratch world (a loader's dry run, a tool) goes,
// the world it stood in front of becomes current again.
std::vector<World*>& liveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

// The list of a hook: its bit's number.
int hookSlot(Hook h) {
    return std::countr_zero(static_cast<unsigned>(h));
}
} // namespace

World::World(WorldSettings settings, std::unique_ptr<SettingsStore> store)
    : settings_(settings), random_(settings.seed), store_(std::move(store)) {
    if (!store_) store_ = SettingsStore::inMemory();
    store_->setTrace(&trace_);
    haptics_ = std::make_unique<TraceHaptics>(trace_);
    sound_ = std::make_unique<TraceSound>(trace_);
    analytics_ = std::make_unique<TraceAnalytics>(trace_);
    log_ = std::make_unique<StdLog>(trace_);
    scheduler_ = std::make_unique<Scheduler>(*this);
    ui_ = std::make_unique<UiSystem>(*this);
    current_ = this;
    liveWorlds().push_back(this);
}

World::~World() {
    // Everything ends as at a scene unload, survivors included, while the services still exist.
    current_ = this;
    unloading_ = true;
    // A world whose objects never came to life (a scene built to be checked) has nobody to tell:
    // they are only freed.
    if (std::any_of(owned_.begin(), owned_.end(), [](const auto& o) { return o->live_; })) {
        for (SceneObject* r : std::vector<SceneObject*>(roots_))
            destroyNow(*r);
        purge();
    }
    roots_.clear();
    scheduler_.reset();
    owned_.clear();
    physics_.reset();
    try {
        store_->commit();
    } catch (const std::exception& e) {
        // A destructor must not throw; the loss of the last frame's writes is reported instead.
        if (log_) log_->warning(e.what());
    }
    std::erase(liveWorlds(), this);
    if (current_ == this) current_ = liveWorlds().empty() ? nullptr : liveWorlds().back();
}

// --- objects ------------------------------------------------------------------------------

SceneObject& World::makeObject(std::string name, Transform* parent, bool live) {
    owned_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *owned_.back();
    o.ownedIndex_ = owned_.size() - 1;
    o.sceneId_ = sceneId_;
    o.live_ = live;
    if (!parent) {
        roots_.push_back(&o);
        return o;
    }
    // A new object under a parent: nothing below it yet, no world pose to keep, nothing created.
    Transform& t = o.transform();
    t.parent_ = parent;
    parent->children_.push_back(&t);
    o.activeInHierarchy_ = parent->object().activeInHierarchy_;
    t.changed();
    return o;
}

SceneObject& World::createObject(std::string name, Transform* parent) {
    return makeObject(std::move(name), parent, true);
}

SceneObject& World::createBuildObject(std::string name, Transform* parent) {
    return makeObject(std::move(name), parent, false);
}

void World::attach(Component& c) {
    for (unsigned bit = 0; bit < kListedHooks; ++bit)
        if (c.hooks_ & (1u << bit)) hooked_[bit].push_back(&c);
    SceneObject& o = c.object();
    // The physics world keeps on its objects whether anyone hears of their contacts.
    if ((c.hooks_ & (HookTrigger | HookCollision)) && physics_) physics_->contactHooksGained(o);
    if (o.live_ && o.activeInHierarchy_) createComponent(c);
}

void World::createComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.created_) {
        c.created_ = true;
        // Nothing to run at scene start and nothing that must wait for it: started at once.
        if (c.hooks_ & HookStart)
            pendingStart_.push_back(&c);
        else
            c.started_ = true;
        c.onCreate();
    }
    if (c.enabled_ && !c.enableNotified_ && !c.destroyed_ && c.object().activeInHierarchy_) {
        c.enableNotified_ = true;
        c.onEnable();
    }
}

void World::awaken(SceneObject& root) {
    awakenTrees({&root});
}

void World::awakenTrees(const std::vector<SceneObject*>& trees) {
    // Mark every tree live first, so that a creation handler sees the whole of them. Nothing
    // changes the trees while they are gathered: no copy of each child list, no call through
    // std::function per object.
    auto create = [this](SceneObject& o) {
        if (o.destroyed_ || !o.activeInHierarchy_) return;
        for (std::size_t i = 0; i < o.components_.size(); ++i)
            createComponent(*o.components_[i]);
    };
    if (trees.size() == 1 && trees[0]->transform().children().empty()) { // a clone of one object
        trees[0]->live_ = true;
        create(*trees[0]);
        return;
    }
    std::vector<SceneObject*> order, stack;
    for (SceneObject* r : trees) {
        stack.push_back(r);
        while (!stack.empty()) { // depth first, parents before children, in child order
            SceneObject* o = stack.back();
            stack.pop_back();
            o->live_ = true;
            order.push_back(o);
            const auto& children = o->transform().children();
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back(&(*c)->object());
        }
    }
    for (SceneObject* o : order)
        create(*o);
}

void World::visitTree(SceneObject& root, const std::function<void(SceneObject&)>& fn) {
    fn(root);
    for (Transform* c : std::vector<Transform*>(root.transform().children()))
        visitTree(c->object(), fn);
}

void World::refreshActive(SceneObject& o, bool parentActive) {
    const bool now = parentActive && o.activeSelf_ && !o.destroyed_;
    if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        if (o.live_) {
            for (std::size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                if (now)
                    createComponent(c);
                else if (c.enableNotified_) {
                    c.enableNotified_ = false;
                    c.onDisable();
                }
            }
        }
    }
    for (Transform* ch : std::vector<Transform*>(o.transform().children()))
        refreshActive(ch->object(), o.activeInHierarchy_);
}

void World::setComponentEnabled(Component& c, bool on) {
    if (!c.object().live_ || !c.object().activeInHierarchy_) return;
    if (on)
        createComponent(c);
    else if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.onDisable();
    }
}

SceneObject& World::instantiate(const Template& tpl, Transform* parent) {
    SceneObject& root = tpl.build(*this);
    const Vec3 p = root.transform().localPosition();
    const Quat q = root.transform().localRotation();
    if (parent) root.transform().setParent(parent, false);
    root.transform().setPositionAndRotation(p, q);
    root.setName(tpl.name() + "(Clone)");
    awaken(root);
    return root;
}

SceneObject& World::instantiate(const Template& tpl, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(rotation.w) && std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
                        std::isfinite(rotation.z);
    if (!finite) {
        // Such a pose would spread into everything the clone touches, physics first.
        log_->warning(
            "World: refused to place a clone of \"" + tpl.name() +
            "\" at a position or rotation that is not a finite number; it is placed at the template's own");
        return instantiate(tpl, parent);
    }
    SceneObject& root = tpl.build(*this);
    if (parent) root.transform().setParent(parent, false);
    root.transform().setPositionAndRotation(position, rotation);
    root.setName(tpl.name() + "(Clone)");
    awaken(root);
    return root;
}

void World::destroy(SceneObject& o, double afterSeconds) {
    if (o.destroyed_) return;
    if (afterSeconds > 0) {
        timedDestroys_.push_back({Ref<SceneObject>(&o), time_ + afterSeconds});
        nextTimedDestroy_ = std::min(nextTimedDestroy_, time_ + afterSeconds);
        return;
    }
    destroyNow(o);
}

void World::destroyDue() {
    // In the order they were asked for; one that a destroyed object's handler asks for runs
    // now too if it is due. An object destroyed before its time leaves its entry until then.
    auto due = [this](const TimedDestroy& d) { return time_ + 1e-9 >= d.at; };
    for (std::size_t i = 0; i < timedDestroys_.size(); ++i)
        if (due(timedDestroys_[i]))
            if (SceneObject* o = timedDestroys_[i].object.get()) destroyNow(*o);
    std::erase_if(timedDestroys_, due);
    nextTimedDestroy_ = std::numeric_limits<double>::infinity();
    for (const TimedDestroy& d : timedDestroys_)
        nextTimedDestroy_ = std::min(nextTimedDestroy_, d.at);
}

void World::destroyNow(SceneObject& o) {
    if (o.destroyed_) return;
    // Children first, so that a parent's handlers never see a half-gone subtree. They leave the
    // list all at once: one by one, a field of thousands of pieces costs their square.
    Transform& t = *o.transform_;
    t.dissolving_ = true;
    for (Transform* ch : std::vector<Transform*>(t.children_))
        destroyNow(ch->object());
    t.dissolving_ = false;
    std::erase_if(t.children_, [](const Transform* ch) { return ch->object().destroyed_; });
    o.destroyed_ = true;
    for (std::size_t i = o.components_.size(); i-- > 0;)
        destroyComponentNow(*o.components_[i]);
    o.activeInHierarchy_ = false;
    o.transform_->detachFromParent();
    Handles::release(o.handle_);
    deadObjects_.push_back(&o);
}

void World::destroy(Component& c) {
    if (&c == c.object().transform_) return; // a transform goes with its object only
    destroyComponentNow(c);
}

void World::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.onDisable();
    }
    if (c.created_) c.onDestroy();
    c.destroyed_ = true;
    Handles::release(c.handle_);
    if (c.hooks_ & ~HookStart) deadHooked_ = true;
    if (c.created_ && !c.started_) deadPending_ = true;
    if (!c.object().destroyed_) objectsWithDeadComponents_.push_back(&c.object());
}

void World::dontDestroyOnLoad(SceneObject& o) {
    SceneObject* root = &o.transform().root()->object();
    visitTree(*root, [](SceneObject& x) { x.sceneId_ = -1; });
}

namespace {
// Depth-first from `o`; inactive subtrees are skipped when `activeOnly`. False stops the walk.
template <class Visit> bool walkTree(SceneObject& o, bool activeOnly, const Visit& visit) {
    if (o.isDestroyed() || (activeOnly && !o.activeInHierarchy())) return true;
    if (!visit(o)) return false;
    for (Transform* c : o.transform().children())
        if (!walkTree(c->object(), activeOnly, visit)) return false;
    return true;
}
} // namespace

void World::visitActive(const std::function<bool(SceneObject&)>& visit) const {
    for (SceneObject* r : roots_)
        if (!walkTree(*r, true, visit)) return;
}

void World::visitAll(const std::function<bool(SceneObject&)>& visit) const {
    for (SceneObject* r : roots_)
        if (r->live_ && !walkTree(*r, false, [&](SceneObject& o) { return !o.live_ || visit(o); })) return;
}

SceneObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view rest = nameOrPath;
        if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        const auto slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        for (SceneObject* r : roots_) {
            if (r->destroyed_ || r->name() != first) continue;
            Transform* t = &r->transform();
            std::string_view tail = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
            while (t && !tail.empty()) {
                const auto s = tail.find('/');
                t = t->find(tail.substr(0, s));
                tail = s == std::string_view::npos ? "" : tail.substr(s + 1);
            }
            if (t && t->object().activeInHierarchy()) return &t->object();
        }
        return nullptr;
    }
    SceneObject* found = nullptr;
    visitActive([&](SceneObject& o) {
        if (o.name() == nameOrPath) found = &o;
        return found == nullptr;
    });
    return found;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    visitActive([&](SceneObject& o) {
        if (o.tag() == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    visitActive([&](SceneObject& o) {
        if (o.tag() == tag) out.push_back(&o);
        return true;
    });
    return out;
}

std::size_t World::objectCount() const {
    return static_cast<std::size_t>(
        std::count_if(owned_.begin(), owned_.end(), [](const auto& o) { return !o->destroyed_; }));
}

Camera* World::mainCamera() const {
    if (Camera* c = mainCamera_.get(); c && c->isActiveAndEnabled()) return c;
    mainCamera_ = nullptr;
    for (SceneObject* o : findAllWithTag("MainCamera"))
        if (Camera* c = o->getComponent<Camera>(); c && c->enabled()) {
            mainCamera_ = c;
            return c;
        }
    return nullptr;
}

void World::transformChanged(Transform& t) {
    changedTransforms_.emplace_back(&t);
}

void World::setScreenSize(int width, int height) {
    settings_.screenWidth = width;
    settings_.screenHeight = height;
}

// --- scenes -------------------------------------------------------------------------------

PhysicsWorld& World::physics() const {
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>(const_cast<World&>(*this));
    return *physics_;
}

int World::sceneCount() const {
    return build_ ? build_->sceneCount() : 0;
}

void World::loadScene(int buildIndex) {
    pendingLoads_.push_back(buildIndex);
}

void World::unloadScene() {
    unloading_ = true;
    for (SceneObject* r : std::vector<SceneObject*>(roots_))
        if (r->sceneId_ != -1) destroyNow(*r);
    unloading_ = false;
    std::erase_if(roots_, [](SceneObject* r) { return r->destroyed_; });
    purge();
}

void World::loadPending() {
    if (pendingLoads_.empty()) return;
    const int index = pendingLoads_.front();
    pendingLoads_.pop_front();
    assert(build_ && index >= 0 && index < build_->sceneCount());
    unloadScene();
    ++sceneId_;
    sceneIndex_ = index;
    const std::size_t firstNew = roots_.size();
    build_->buildScene(index, *this);
    trace_.emit("scene", {{"index", index}, {"name", build_->sceneName(index)}});
    awakenTrees({roots_.begin() + static_cast<std::ptrdiff_t>(firstNew), roots_.end()});
    physics().warmUp();
}

// --- the frame ----------------------------------------------------------------------------

void World::startPending() {
    std::vector<Component*> due;
    due.swap(pendingStart_);
    for (Component* c : due) {
        if (c->destroyed_) continue;
        if (!c->isActiveAndEnabled()) {
            pendingStart_.push_back(c); // starts once it is first enabled
            continue;
        }
        c->started_ = true;
        c->onSceneStart();
    }
}

void World::runHook(Hook hook) {
    auto& list = hooked_[hookSlot(hook)];
    // Components added while the pass runs wait for the next pass.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        switch (hook) {
        case HookFrame:
            c->onFrame();
            break;
        case HookStep:
            c->onPhysicsStep();
            break;
        case HookLate:
            c->onLateFrame();
            break;
        default:
            break;
        }
    }
}

void World::physicsStep() {
    ++physicsStepCount_;
    inPhysicsStep_ = true;
    runHook(HookStep);
    physics().step(settings_.fixedStepSeconds);
    physics().deliverContacts();
    inPhysicsStep_ = false;
}

void World::purge() {
    // Only what died is visited: a level holds tens of thousands of objects.
    if (deadHooked_)
        for (auto& list : hooked_)
            std::erase_if(list, [](Component* c) { return c->destroyed_; });
    if (deadPending_) std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    deadHooked_ = deadPending_ = false;
    for (SceneObject* o : objectsWithDeadComponents_)
        if (!o->destroyed_)
            std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    objectsWithDeadComponents_.clear();
    for (SceneObject* o : deadObjects_) { // swap with the last and pop; the order of owned_ means nothing
        const std::size_t i = o->ownedIndex_;
        if (i != owned_.size() - 1) {
            std::swap(owned_[i], owned_.back());
            owned_[i]->ownedIndex_ = i;
        }
        owned_.pop_back();
    }
    deadObjects_.clear();
}

// One frame of the game, in this order:
//   1. sample input, then let the user interface see the pointer (hover, press, click);
//   2. scene start of every component that has not started and is enabled and active;
//   3. the physics steps that the fixed-step accumulator owes, at most maxStepsPerFrame;
//      each: physics-step handlers, simulation, then the contacts buffered during it;
//   4. frame handlers;
//   5. timed routines, then delayed calls, then tweens (each pass over a snapshot);
//   6. late work: constraints and spin;
//   7. destruction that fell due, the free of what was destroyed, then the first queued scene load;
//      last, the settings written this frame are committed.
void World::frame(double deltaSeconds) {
    current_ = this;
    ++frameCount_;
    deltaTime_ = deltaSeconds;
    time_ += deltaSeconds;
    trace_.setClock(time_, frameCount_);
    feedback_.clear(); // the last frame's cues were for its picture

    input_.sample(); // 1
    ui_->dispatchPointer();

    startPending(); // 2

    accumulator_ += deltaSeconds; // 3
    int steps = 0;
    const double step = settings_.fixedStepSeconds;
    while (accumulator_ + 1e-9 >= step && steps < settings_.maxStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        physicsStep();
    }
    if (steps == settings_.maxStepsPerFrame && accumulator_ >= step)
        accumulator_ = 0; // drop what we cannot catch up

    runHook(HookFrame); // 4

    scheduler_->runRoutines(); // 5
    scheduler_->runDelayedCalls();
    scheduler_->runTweens(deltaSeconds);

    runHook(HookLate); // 6

    if (time_ + 1e-9 >= nextTimedDestroy_) destroyDue(); // 7
    purge();
    loadPending();
    store_->commit();
}

} // namespace sf
