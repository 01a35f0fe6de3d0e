// The world: every scene object, the loaded scene and the ones that survive loads, the
// lifecycle, and the frame. It also carries the run's services (time, input, physics,
// settings, trace, random, haptics, sound, analytics, log) so that a component reaches them all
// through world(). One world runs at a time; World::current() is it.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Build.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Analytics.h"
#include "platform/services/Feedback.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/services/Sound.h"
#include "platform/services/Trace.h"
#include "platform/store/SettingsStore.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class Camera;
class PhysicsWorld;
class Scheduler;
class UiSystem;

struct WorldSettings {
    double fixedStepSeconds = 0.02;
    int maxStepsPerFrame = 8;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::uint64_t seed = 1;
};

class World {
public:
    // `store` may be null: the world then keeps an in-memory store.
    explicit World(WorldSettings settings = {}, std::unique_ptr<SettingsStore> store = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current() { return current_; }
    const WorldSettings& settings() const { return settings_; }

    // --- objects -------------------------------------------------------------------------
    // A live object made by code (its components are created as they are added).
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // An object for a tree being built by a loader; its lifecycle starts with awaken().
    SceneObject& createBuildObject(std::string name, Transform* parent = nullptr);
    // Starts the lifecycle of a built tree: creation for every component active in the hierarchy.
    void awaken(SceneObject& root);
    // Depth-first over a tree, built or live, from a snapshot of each child list.
    static void visitTree(SceneObject& root, const std::function<void(SceneObject&)>& fn);
    // Clones a template, named after it with "(Clone)"; at the template's own pose, or at the
    // one given (a pose that is not a finite number is refused, with a warning, for the own).
    SceneObject& instantiate(const Template& tpl, Transform* parent = nullptr);
    SceneObject& instantiate(const Template& tpl, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    // Clones a live object and its subtree (as a game clones a scene object): names, tags,
    // layers, active flags, local poses and every described field of every component that was
    // attached with a maker; references into the subtree point into the clone, others stay.
    // The root is named after the original with "(Clone)" and placed at the pose given.
    SceneObject& clone(const SceneObject& original, const Vec3& position, const Quat& rotation,
                       Transform* parent = nullptr);
    // Destruction takes effect at once for handles and finds; memory is freed at the end of the frame.
    void destroy(SceneObject& object, double afterSeconds = 0);
    void destroy(Component& component);
    void dontDestroyOnLoad(SceneObject& object);

    // Finds see active objects only. A name containing '/' is a path from a root.
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findComponent() const {
        T* found = nullptr;
        visitActive([&](SceneObject& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> findComponents() const {
        std::vector<T*> out;
        visitActive([&](SceneObject& o) {
            for (T* c : o.getComponents<T>())
                out.push_back(c);
            return true;
        });
        return out;
    }
    // Depth-first over the objects active in the hierarchy; stop by returning false.
    void visitActive(const std::function<bool(SceneObject&)>& visit) const;
    // Depth-first over every live object, active or not.
    void visitAll(const std::function<bool(SceneObject&)>& visit) const;
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // Any live object or component by handle, for the loader and tools.
    std::size_t objectCount() const;

    // --- scenes --------------------------------------------------------------------------
    void setBuild(std::shared_ptr<const Build> build) { build_ = std::move(build); }
    const Build* build() const { return build_.get(); }
    int sceneCount() const;
    int currentSceneIndex() const { return sceneIndex_; }
    // The current scene is replaced at the end of the frame. Loads asked for are queued and
    // each happens, in order, one per frame end: every scene is created, started and runs a
    // frame before the next one replaces it. With no frame running, call loadPending().
    void loadScene(int buildIndex);
    // Carries out the first queued load, if any.
    void loadPending();
    std::size_t pendingLoadCount() const { return pendingLoads_.size(); }

    // --- the frame -----------------------------------------------------------------------
    void frame(double deltaSeconds);
    double time() const { return time_; }
    // In a physics step this is the physics step, as a game expects.
    double deltaTime() const { return inPhysicsStep_ ? settings_.fixedStepSeconds : deltaTime_; }
    double fixedDeltaTime() const { return settings_.fixedStepSeconds; }
    // How far the game time is past the last physics step, in steps (0 to 1): drawing
    // places moving bodies that far from their pose before the step towards the one after.
    double stepRemainder() const { return accumulator_ / settings_.fixedStepSeconds; }
    long frameCount() const { return frameCount_; }
    long physicsStepCount() const { return physicsStepCount_; } // fixed steps run so far
    bool inPhysicsStep() const { return inPhysicsStep_; }
    int screenWidth() const { return settings_.screenWidth; }
    int screenHeight() const { return settings_.screenHeight; }
    void setScreenSize(int width, int height);

    // --- services ------------------------------------------------------------------------
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Trace& trace() { return trace_; }
    const Trace& trace() const { return trace_; }
    Random& random() { return random_; }
    SettingsStore& store() { return *store_; }
    // Made when first asked for: a world that only builds scenes to check them (check, the
    // loader's dry run) never pays for a Bullet world.
    PhysicsWorld& physics() const;
    Scheduler& scheduler() { return *scheduler_; }
    UiSystem& ui() { return *ui_; }
    Camera* mainCamera() const;
    HapticOutput& haptics() { return *haptics_; }
    Analytics& analytics() { return *analytics_; }
    SoundOutput& sound() { return *sound_; }
    Feedback& feedback() { return feedback_; }
    const Feedback& feedback() const { return feedback_; }
    Log& log() { return *log_; }
    void setHaptics(std::unique_ptr<HapticOutput> h) { haptics_ = std::move(h); }
    void setAnalytics(std::unique_ptr<Analytics> a) { analytics_ = std::move(a); }
    void setLog(std::unique_ptr<Log> l) { log_ = std::move(l); }
    void setSound(std::unique_ptr<SoundOutput> s) { sound_ = std::move(s); }

    // Called by Transform when a subtree moved (physics picks these up before its step).
    void transformChanged(Transform& t);
    const std::vector<Ref<Transform>>& changedTransforms() const { return changedTransforms_; }
    void clearChangedTransforms() { changedTransforms_.clear(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    SceneObject& makeObject(std::string name, Transform* parent, bool live);
    void attach(Component& c);
    void awakenTrees(const std::vector<SceneObject*>& trees);
    void refreshActive(SceneObject& o, bool parentActive);
    void createComponent(Component& c);
    void setComponentEnabled(Component& c, bool on);
    void destroyNow(SceneObject& o);
    void destroyDue(); // the timed destroys whose time has come
    void destroyComponentNow(Component& c);
    void startPending();
    void physicsStep();
    void runHook(Hook hook);
    void purge();
    void unloadScene();

    static World* current_;
    WorldSettings settings_;
    Trace trace_;
    Input input_;
    Random random_;
    std::unique_ptr<SettingsStore> store_;
    mutable std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<HapticOutput> haptics_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<SoundOutput> sound_;
    Feedback feedback_;
    std::shared_ptr<const Build> build_;

    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> hooked_[kListedHooks]; // by hook bit: frame, step, late, trigger, collision
    std::vector<Component*> pendingStart_;
    std::vector<Ref<Transform>> changedTransforms_;
    struct TimedDestroy {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroys_;
    // The earliest time of timedDestroys_: most frames have none due, and the list may hold
    // thousands (every cut piece's trail and effect).
    double nextTimedDestroy_ = std::numeric_limits<double>::infinity();
    std::vector<SceneObject*> deadObjects_;               // destroyed, freed at the end of the frame
    std::vector<SceneObject*> objectsWithDeadComponents_; // live objects that lost a component
    bool deadHooked_ = false;                             // a destroyed component sits in a hook list
    bool deadPending_ = false;                            // a destroyed component waits to start
    bool unloading_ = false;                              // roots are dropped in one pass after the unload

    int sceneIndex_ = -1;
    int sceneId_ = 0;
    std::deque<int> pendingLoads_;
    double time_ = 0;
    double deltaTime_ = 0;
    double accumulator_ = 0;
    long frameCount_ = 0;
    long physicsStepCount_ = 0;
    bool inPhysicsStep_ = false;
    mutable Ref<Camera> mainCamera_;
};

} // namespace sf
