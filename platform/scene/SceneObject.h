// A scene object: a name, a tag, a layer, an active flag, a transform and components.
// The world owns every object; an object owns its components. Code keeps Ref<SceneObject>
// across frames; a raw pointer is good for the current frame only.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace sf {

class World;

class SceneObject {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    // Taken when first referred to (see Component::handleId).
    HandleId handleId() const {
        if (!handle_ && !destroyed_) handle_ = Handles::acquire(const_cast<SceneObject*>(this));
        return handle_;
    }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return *tag_; }
    void setTag(std::string tag); // the world keeps every object of a tag listed
    bool compareTag(std::string_view tag) const { return *tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    bool isDestroyed() const { return destroyed_; }
    // The scene the object belongs to; -1 once it survives scene loads.
    int sceneId() const { return sceneId_; }

    Transform& transform() const { return *transform_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Every hook of the components the object has had (a destroyed one's stay): physics asks
    // it whether anyone here listens for contacts before it tracks a pair.
    unsigned componentHooks() const { return componentHooks_; }

    // First component of type T (or derived) on this object, enabled or not.
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first; inactive ones included.
    template <class T> T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (Transform* ch : transform_->children())
            if (auto* t = ch->object().getComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collectInChildren(out);
        return out;
    }

    template <class T> T* addComponent() {
        return static_cast<T*>(&addComponent(std::make_unique<T>(), hooksOf<T>(), "", factoryOf<T>().make));
    }
    // The same, with `configure` run on the new component once it belongs to this object and
    // before the world sees it (its creation, its enable): a rigid body so set enters physics
    // once, as it is, instead of being rebuilt for every setting.
    template <class T, class Configure> T* addComponent(Configure&& configure) {
        return static_cast<T*>(&addComponent(std::make_unique<T>(), hooksOf<T>(), "", factoryOf<T>().make,
                                             [&](Component& c) { configure(static_cast<T&>(c)); }));
    }
    // Attaches a component made elsewhere (the scene loader's registry).
    // Room for `count` more components, for a builder that knows how many are coming.
    void reserveComponents(std::size_t count) { components_.reserve(components_.size() + count); }
    Component& addComponent(std::unique_ptr<Component> component, unsigned hooks, std::string_view typeName,
                            Component::Maker maker = nullptr,
                            const std::function<void(Component&)>& configure = nullptr);

    // Names from the root joined by "/".
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    // A final type is told by its exact type, cheaper than a cast that fails: a piece's lookups
    // run over tens of thousands of objects at a scene start.
    template <class T> static T* as(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    template <class T> void collectInChildren(std::vector<T*>& out) const {
        for (auto* t : getComponents<T>())
            out.push_back(t);
        for (Transform* ch : transform_->children())
            ch->object().collectInChildren(out);
    }

    World* world_;
    mutable HandleId handle_;
    std::string name_;
    // The world's one copy of the tag (a key of its lists by tag): a field of thousands of
    // pieces shares it.
    const std::string* tag_ = &kUntaggedTag;
    static const std::string kUntaggedTag;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false; // lifecycle running (false while a scene or clone is being built)
    bool destroyed_ = false;
    int sceneId_ = 0;
    // Beside sceneId_, filling what would be padding: a field holds one object per piece.
    unsigned componentHooks_ = 0;
    std::size_t ownedIndex_ = 0; // place in the world's list, for a constant-time free
    std::uint32_t rootSlot_ = 0; // place among the world's roots, while it is one
    std::uint32_t tagSlot_ = 0;  // place in the world's list of its tag (untagged objects have none)
    struct RootSlotOf {
        std::uint32_t& operator()(SceneObject& o) const { return o.rootSlot_; }
    };
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::getComponent() const {
    return object_->getComponent<T>();
}

} // namespace sf
