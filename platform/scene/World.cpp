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
    // A world whose objects never came to life (a scene built to be checked) has nobody to tell:
    // they are only freed.
    if (std::any_of(owned_.begin(), owned_.end(), [](const auto& o) { return o->live_; })) {
        for (SceneObject* r : std::vector<SceneObject*>(roots_.items()))
            destroyNow(*r);
    }
    do // every dead object freed while the services it may still name exist
        purge();
    while (!deadObjects_.empty());
    roots_.clear();
    holedTransforms_.clear();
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
    Transform& t = o.transform();
    t.attachTo(parent);
    if (!parent) return o;
    // A new object under a parent: nothing below it yet, no world pose to keep, nothing created.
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
    const std::type_info* type = &typeid(c);
    if (lastType_ >= types_.size() || types_[lastType_].type != type) {
        const auto [it, fresh] = typeIndex_.try_emplace(type, static_cast<std::uint32_t>(types_.size()));
        if (fresh) types_.push_back({type, {}});
        lastType_ = it->second;
    }
    std::vector<Component*>& members = types_[lastType_].members;
    c.kind_ = lastType_;
    c.kindSlot_ = static_cast<std::uint32_t>(members.size());
    members.push_back(&c);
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

namespace {
// The heap's order: the earliest first, then the first asked.
constexpr auto laterDestroy = [](const auto& a, const auto& b) {
    return a.at > b.at || (a.at == b.at && a.order > b.order);
};
} // namespace

void World::destroy(SceneObject& o, double afterSeconds) {
    if (o.destroyed_) return;
    if (afterSeconds > 0) {
        const TimedDestroy d{Ref<SceneObject>(&o), time_ + afterSeconds, timedDestroysAsked_++};
        if (timedInOrder_.empty() || timedInOrder_.back().at <= d.at) {
            timedInOrder_.push_back(d);
        } else {
            timedEarlier_.push_back(d);
            std::push_heap(timedEarlier_.begin(), timedEarlier_.end(), laterDestroy);
        }
        return;
    }
    destroyNow(o);
}

bool World::destroyIsDue() const {
    const double now = time_ + 1e-9;
    return (!timedInOrder_.empty() && now >= timedInOrder_.front().at) ||
           (!timedEarlier_.empty() && now >= timedEarlier_.front().at);
}

void World::destroyDue() {
    // In the order they were asked for; one that a destroyed object's handler asks for runs
    // now too if it is due. An object destroyed before its time leaves its entry until then.
    while (destroyIsDue()) {
        const double now = time_ + 1e-9;
        std::vector<TimedDestroy> due;
        for (; !timedInOrder_.empty() && now >= timedInOrder_.front().at; timedInOrder_.pop_front())
            due.push_back(timedInOrder_.front());
        const std::size_t queued = due.size();
        while (!timedEarlier_.empty() && now >= timedEarlier_.front().at) {
            std::pop_heap(timedEarlier_.begin(), timedEarlier_.end(), laterDestroy);
            due.push_back(timedEarlier_.back());
            timedEarlier_.pop_back();
        }
        if (due.size() > queued) // the queue's share is in order already
            std::sort(due.begin(), due.end(),
                      [](const TimedDestroy& a, const TimedDestroy& b) { return a.order < b.order; });
        for (TimedDestroy& d : due)
            if (SceneObject* o = d.object.get()) destroyNow(*o);
    }
}

void World::destroyNow(SceneObject& o) {
    if (o.destroyed_) return;
    // Children first, so that a parent's handlers never see a half-gone subtree.
    Transform& t = *o.transform_;
    if (!t.children_.raw().empty()) // most objects are leaves: no copy for them
        for (Transform* ch : std::vector<Transform*>(t.children_.raw()))
            if (ch) destroyNow(ch->object());
    unlist(o);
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
    if (c.destroyed_) return; // its onDestroy destroyed it already
    c.destroyed_ = true;
    if (&c != c.object().transform_) unlist(c);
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
    // By slot, so that a visit destroying or moving an object leaves a hole instead of a shift.
    const auto& children = o.transform().children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (Transform* c = children[i]; c && !walkTree(c->object(), activeOnly, visit)) return false;
    return true;
}
} // namespace

void World::visitActive(const std::function<bool(SceneObject&)>& visit) const {
    for (SceneObject* r : roots_.items())
        if (!walkTree(*r, true, visit)) return;
}

void World::visitAll(const std::function<bool(SceneObject&)>& visit) const {
    for (SceneObject* r : roots_.items())
        if (r->live_ && !walkTree(*r, false, [&](SceneObject& o) { return !o.live_ || visit(o); })) return;
}

SceneObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view rest = nameOrPath;
        if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        const auto slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        for (SceneObject* r : roots_.raw()) {
            if (!r || r->destroyed_ || r->name() != first) continue;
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

namespace {
constexpr std::string_view kUntagged = "Untagged"; // every object's tag until set: not listed
} // namespace

void World::retag(SceneObject& o, std::string tag) {
    if (!o.destroyed_) unlist(o);
    if (tag == kUntagged) {
        o.tag_ = &SceneObject::kUntaggedTag;
        return;
    }
    const auto list = tagged_.try_emplace(std::move(tag)).first; // its key never moves
    o.tag_ = &list->first;
    if (o.destroyed_) return;
    std::vector<SceneObject*>& members = list->second;
    o.tagSlot_ = static_cast<std::uint32_t>(members.size());
    members.push_back(&o);
}

void World::unlist(SceneObject& o) {
    if (*o.tag_ == kUntagged) return;
    std::vector<SceneObject*>& members = tagged_.find(*o.tag_)->second;
    SceneObject* last = members.back();
    members[o.tagSlot_] = last;
    last->tagSlot_ = o.tagSlot_;
    members.pop_back();
}

void World::unlist(Component& c) {
    std::vector<Component*>& members = types_[c.kind_].members;
    Component* last = members.back();
    members[c.kindSlot_] = last;
    last->kindSlot_ = c.kindSlot_;
    members.pop_back();
}

bool World::treeBefore(const SceneObject& a, const SceneObject& b) const {
    if (&a == &b) return false;
    const auto depth = [](const Transform* t) {
        int d = 0;
        for (; t->parent_; t = t->parent_)
            ++d;
        return d;
    };
    const Transform* x = a.transform_;
    const Transform* y = b.transform_;
    int dx = depth(x), dy = depth(y);
    for (; dx > dy; --dx)
        if ((x = x->parent_) == y) return false; // b is above a
    for (; dy > dx; --dy)
        if ((y = y->parent_) == x) return true; // a is above b
    while (x->parent_ != y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    // Slots keep the order of the members, holes or not.
    return x->parent_ ? x->siblingSlot_ < y->siblingSlot_ : x->object_->rootSlot_ < y->object_->rootSlot_;
}

void World::sortInTreeOrder(std::vector<SceneObject*>& objects) const {
    if (objects.size() < 2) return;
    if (objects.size() <= 16) {
        std::sort(objects.begin(), objects.end(),
                  [this](const SceneObject* a, const SceneObject* b) { return treeBefore(*a, *b); });
        return;
    }
    // Many: each object's slots from its root down, compared as words (a parent's are a prefix
    // of its children's, so it comes first).
    std::vector<std::uint32_t> slots;
    std::vector<std::pair<std::size_t, std::size_t>> runs; // into slots: first, count
    for (const SceneObject* o : objects) {
        const std::size_t first = slots.size();
        const Transform* t = o->transform_;
        for (; t->parent_; t = t->parent_)
            slots.push_back(t->siblingSlot_);
        slots.push_back(t->object_->rootSlot_);
        std::reverse(slots.begin() + static_cast<std::ptrdiff_t>(first), slots.end());
        runs.emplace_back(first, slots.size() - first);
    }
    std::vector<std::size_t> order(objects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto at = [&](std::size_t i) {
            return slots.begin() + static_cast<std::ptrdiff_t>(runs[i].first);
        };
        return std::lexicographical_compare(at(a), at(a) + static_cast<std::ptrdiff_t>(runs[a].second), at(b),
                                            at(b) + static_cast<std::ptrdiff_t>(runs[b].second));
    });
    std::vector<SceneObject*> sorted;
    sorted.reserve(objects.size());
    for (std::size_t i : order)
        sorted.push_back(objects[i]);
    objects = std::move(sorted);
}

SceneObject* World::findWithTag(std::string_view tag) const {
    if (tag == kUntagged) {
        SceneObject* found = nullptr;
        visitActive([&](SceneObject& o) {
            if (o.tag() == tag) found = &o;
            return found == nullptr;
        });
        return found;
    }
    const auto it = tagged_.find(tag);
    if (it == tagged_.end()) return nullptr;
    SceneObject* best = nullptr;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_ && (!best || treeBefore(*o, *best))) best = o;
    return best;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (tag == kUntagged) {
        visitActive([&](SceneObject& o) {
            if (o.tag() == tag) out.push_back(&o);
            return true;
        });
        return out;
    }
    if (const auto it = tagged_.find(tag); it != tagged_.end())
        for (SceneObject* o : it->second)
            if (o->activeInHierarchy_) out.push_back(o);
    sortInTreeOrder(out);
    return out;
}

std::size_t World::countWithTag(std::string_view tag, std::size_t atMost) const {
    std::size_t count = 0;
    if (tag == kUntagged) {
        visitActive([&](SceneObject& o) {
            if (o.tag() == tag) ++count;
            return count < atMost;
        });
        return count;
    }
    if (const auto it = tagged_.find(tag); it != tagged_.end())
        for (SceneObject* o : it->second)
            if (o->activeInHierarchy_ && ++count >= atMost) break;
    return count;
}

Component* World::firstOfType(TypeTest is) const {
    // Its place among its object's components: of two on one object, the earlier wins.
    const auto place = [](const Component* c) {
        const auto& list = c->object_->components_;
        return std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }) -
               list.begin();
    };
    Component* best = nullptr;
    for (const ComponentType& type : types_) {
        if (type.members.empty() || !is(*type.members.front())) continue;
        for (Component* c : type.members) {
            const SceneObject& o = *c->object_;
            if (!o.activeInHierarchy_) continue;
            if (!best || (&o == best->object_ ? place(c) < place(best) : treeBefore(o, *best->object_)))
                best = c;
        }
    }
    return best;
}

std::vector<Component*> World::allOfType(TypeTest is) const {
    std::vector<SceneObject*> holders;
    for (const ComponentType& type : types_) {
        if (type.members.empty() || !is(*type.members.front())) continue;
        for (Component* c : type.members)
            if (c->object_->activeInHierarchy_) holders.push_back(c->object_);
    }
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    sortInTreeOrder(holders);
    std::vector<Component*> out;
    for (SceneObject* o : holders)
        for (const auto& c : o->components_)
            if (!c->destroyed_ && is(*c)) out.push_back(c.get());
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
    for (SceneObject* r : std::vector<SceneObject*>(roots_.raw()))
        if (r && r->sceneId_ != -1) destroyNow(*r);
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
    roots_.compact();
    const std::size_t firstNew = roots_.raw().size();
    build_->buildScene(index, *this);
    trace_.emit("scene", {{"index", index}, {"name", build_->sceneName(index)}});
    std::vector<SceneObject*> built;
    for (std::size_t i = firstNew; i < roots_.raw().size(); ++i)
        if (SceneObject* r = roots_.raw()[i]) built.push_back(r);
    awakenTrees(built);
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
    for (Transform* t : holedTransforms_) // before the free: a holed list may belong to the dead
        t->children_.compact();
    holedTransforms_.clear();
    roots_.compactIfSparse(); // thousands of loose cut pieces are roots
    // The dead are gone from every list already; only their memory is left. An unloaded level
    // leaves thousands, whose free would cost the load frame as much as building the next one,
    // so at most kFreesPerPurge go at once and the rest in the frames after, in the order they died.
    const std::size_t frees = std::min(deadObjects_.size(), kFreesPerPurge);
    for (std::size_t k = 0; k < frees; ++k) { // swap with the last and pop; the order of owned_ means nothing
        const std::size_t i = deadObjects_[k]->ownedIndex_;
        if (i != owned_.size() - 1) {
            std::swap(owned_[i], owned_.back());
            owned_[i]->ownedIndex_ = i;
        }
        owned_.pop_back();
    }
    deadObjects_.erase(deadObjects_.begin(), deadObjects_.begin() + static_cast<std::ptrdiff_t>(frees));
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

    destroyDue(); // 7
    purge();
    loadPending();
    store_->commit();
}

} // namespace sf
