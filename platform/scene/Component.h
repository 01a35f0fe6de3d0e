// A component is one behaviour or one piece of engine data on a scene object. The engine
// calls the handlers below at the moments of the lifecycle; every default is empty.
// A handler may change the scene freely: destruction is deferred to the end of the frame,
// physics changes to a safe point outside the simulation.
#pragma once

#include "platform/core/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace sf {

class Collider;
class Component;
class Fields;
class Requirements;
class Routine;
class SceneObject;
class Transform;
class World;

// Which handlers a component type overrides, found at compile time so that the frame loop
// only visits components that have per-frame or per-step code.
enum Hook : unsigned {
    HookFrame = 1u << 0,
    HookStep = 1u << 1,
    HookLate = 1u << 2,
    HookTrigger = 1u << 3,
    HookCollision = 1u << 4,
    HookStart = 1u << 5, // has scene-start code, or per-frame / per-step code that must wait for it
};
// The hooks below HookStart each keep a list of the components that have them, one list per
// bit; HookStart is a flag only.
inline constexpr unsigned kListedHooks = 5;
static_assert(HookStart == 1u << kListedHooks, "every hook below HookStart has a list of its own");

// What a component knows of where it came from: its type's name as files give it (empty for a
// component added in code) and its maker (or none). One stored copy of each pair, shared by
// every component of it, lives as long as the program.
struct ComponentOrigin {
    std::string typeName;
    std::unique_ptr<Component> (*maker)() = nullptr;
};
const ComponentOrigin* internedOrigin(std::string_view typeName, std::unique_ptr<Component> (*maker)());

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    bool attached() const { return object_ != nullptr; } // false until added to an object
    Transform& transform() const;
    World& world() const;
    // Taken from the table the first time something refers to it: most of a large field's
    // components are never referred to. A destroyed component has none.
    HandleId handleId() const {
        if (!handle_ && !destroyed_) handle_ = Handles::acquire(const_cast<Component*>(this));
        return handle_;
    }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    bool started() const { return started_; }
    unsigned hooks() const { return hooks_; }

    // Designer-set fields and methods a scene may bind or call by name.
    virtual void describe(Fields&) {}
    // What it looks up by name at run time, for `sawfield check` (platform/scene/Requirements.h).
    // Called on a built scene before any lifecycle call; the fields are set.
    virtual void requirements(Requirements&) const {}

    // Created: when the object is first active in the hierarchy (for a loaded scene all
    // creations come before any scene start; for a clone, inside the cloning call).
    virtual void onCreate() {}
    // Once, before the first frame or physics step; for a disabled component, once enabled.
    virtual void onSceneStart() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Every frame / every physics step, while enabled and active in the hierarchy.
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    // Late work of the frame (constraints, spin), after routines and tweens.
    virtual void onLateFrame() {}
    // Contacts, delivered after the physics step to the components of both objects.
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionStart(Collider& other) {}
    // Design time only: run by `sawfield bake` after a scene's fields are loaded.
    virtual void onEditorEdit() {}
    // When destruction is requested; the component gets no call after it.
    virtual void onDestroy() {}

    // Makes a new component of the same type (with its defaults), or nullptr when it was
    // attached without a maker; World::clone uses it.
    using Maker = std::unique_ptr<Component> (*)();
    Maker maker() const { return origin_ ? origin_->maker : nullptr; }

    // Shortcuts into the object and the world.
    template <class T> T* getComponent() const;
    void startRoutine(Routine routine);
    // Calls the method described under `method` after `seconds`; dropped if the object goes first.
    void invoke(std::string_view method, double seconds);

private:
    friend class SceneObject;
    friend class Transform;
    friend class World;
    SceneObject* object_ = nullptr;
    mutable HandleId handle_;
    // Shared by every component of its type and maker (internedOrigin): a level has tens of
    // thousands of components and a handful of types.
    const ComponentOrigin* origin_ = nullptr;
    unsigned hooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enableNotified_ = false; // onEnable sent and not yet matched by onDisable
    std::uint32_t kind_ = 0;      // the world's list of its concrete type, and its place there
    std::uint32_t kindSlot_ = 0;
};

template <class T> constexpr unsigned hooksOf() {
    unsigned h = 0;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) h |= HookFrame;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) h |= HookStep;
    if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>) h |= HookLate;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>)
        h |= HookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionStart), void (Component::*)(Collider&)>)
        h |= HookCollision;
    if constexpr (!std::is_same_v<decltype(&T::onSceneStart), void (Component::*)()>) h |= HookStart;
    if (h & (HookFrame | HookStep | HookLate)) h |= HookStart;
    return h;
}

struct ComponentFactory {
    unsigned hooks = 0;
    std::unique_ptr<Component> (*make)() = nullptr;
};

template <class T> ComponentFactory factoryOf() {
    return {hooksOf<T>(), [] { return std::unique_ptr<Component>(std::make_unique<T>()); }};
}

} // namespace sf
