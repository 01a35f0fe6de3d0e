// One small reflection function per component, describe(Fields&), names every field a
// designer sets and every method a scene may bind or call by name. The same description
// serves loading, validation, writing back (bake), listeners bound in a scene and delayed
// calls by name: each of those is a Fields visitor.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Assets.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace sf {

class Component;
class SceneObject;
class Template;
struct ContactCall;

// A method bound in a scene (a button's listener): a component and a described method,
// with an optional object argument.
struct SceneCall {
    Ref<Component> target;
    std::string method;
    Ref<SceneObject> argument;
    bool hasArgument = false;
    // Calls it; false when the target is gone or has no such method.
    bool invoke() const;
};

// How a component reference is resolved: which type it wants and how to set and read it.
struct ComponentSlot {
    const std::type_info* type = nullptr; // the wanted type; the registry knows its file name
    std::function<bool(Component*)> accepts;
    std::function<void(Component*)> assign;
    std::function<Component*()> current;
};

class Fields {
public:
    virtual ~Fields() = default;

    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, Vec2& value) = 0;
    virtual void field(std::string_view name, Vec3& value) = 0;
    virtual void field(std::string_view name, Color& value) = 0;
    virtual void field(std::string_view name, std::vector<std::string>& value) = 0;
    virtual void field(std::string_view name, std::vector<float>& value) = 0;
    virtual void field(std::string_view name, std::vector<Vec3>& value) = 0;
    virtual void field(std::string_view name, Ref<SceneObject>& value) = 0;
    virtual void field(std::string_view name, std::vector<Ref<SceneObject>>& value) = 0;
    virtual void field(std::string_view name, const Template*& value) = 0;
    virtual void field(std::string_view name, const Material*& value) = 0;
    virtual void field(std::string_view name, std::vector<const Material*>& value) = 0;
    virtual void field(std::string_view name, const Sprite*& value) = 0;
    virtual void field(std::string_view name, const PhysicMaterial*& value) = 0;
    virtual void field(std::string_view name, std::vector<SceneCall>& value) = 0;
    // Calls bound to a contact (platform/physics/ContactEvent.h); visitors that have no use
    // for them need not know them.
    virtual void field(std::string_view name, std::vector<ContactCall>& value) {}
    // An enumeration, written in files by the names of its values.
    virtual void enumeration(std::string_view name, int& value,
                             const std::vector<std::pair<std::string, int>>& values) = 0;
    virtual void component(std::string_view name, const ComponentSlot& slot) = 0;
    // A string that must be one of `names` (a mesh by name); a plain string to every visitor
    // that does not check values.
    virtual void choice(std::string_view name, std::string& value, const std::vector<std::string>& names) {
        field(name, value);
    }

    virtual void method(std::string_view name, const std::function<void()>& fn) {}
    virtual void method(std::string_view name, const std::function<void(SceneObject*)>& fn) {}

    template <class T>
    requires std::is_base_of_v<Component, T>
    void field(std::string_view name, Ref<T>& ref);

    template <class E>
    requires std::is_enum_v<E>
    void field(std::string_view name, E& value, std::initializer_list<std::pair<const char*, E>> values) {
        std::vector<std::pair<std::string, int>> named;
        for (auto& [n, v] : values)
            named.emplace_back(n, static_cast<int>(v));
        int raw = static_cast<int>(value);
        enumeration(name, raw, named);
        value = static_cast<E>(raw);
    }
};

template <class T>
requires std::is_base_of_v<Component, T>
void Fields::field(std::string_view name, Ref<T>& ref) {
    ComponentSlot slot;
    slot.type = &typeid(T);
    slot.accepts = [](Component* c) { return c == nullptr || dynamic_cast<T*>(c) != nullptr; };
    slot.assign = [&ref](Component* c) { ref = c ? dynamic_cast<T*>(c) : nullptr; };
    slot.current = [&ref]() -> Component* { return ref.get(); };
    component(name, slot);
}

// A visitor that ignores every field and method; a visitor that wants a few of them derives
// from it and overrides those.
class IgnoreFields : public Fields {
public:
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, bool&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view, std::vector<float>&) override {}
    void field(std::string_view, std::vector<Vec3>&) override {}
    void field(std::string_view, Ref<SceneObject>&) override {}
    void field(std::string_view, std::vector<Ref<SceneObject>>&) override {}
    void field(std::string_view, const Template*&) override {}
    void field(std::string_view, const Material*&) override {}
    void field(std::string_view, std::vector<const Material*>&) override {}
    void field(std::string_view, const Sprite*&) override {}
    void field(std::string_view, const PhysicMaterial*&) override {}
    void field(std::string_view, std::vector<SceneCall>&) override {}
    void enumeration(std::string_view, int&, const std::vector<std::pair<std::string, int>>&) override {}
    void component(std::string_view, const ComponentSlot&) override {}
    using Fields::field;
};

// Calls the method described under `name` on `component`; false when there is none.
bool callMethod(Component& component, std::string_view name);
bool callMethod(Component& component, std::string_view name, SceneObject* argument);
// Whether the component describes a method of that name (with an object argument or not).
bool hasMethod(Component& component, std::string_view name, bool withArgument);

} // namespace sf
