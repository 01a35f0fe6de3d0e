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
#include <variant>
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

// The types a described field may have, each as a pointer to the component's member. A new
// field type goes in this list and nowhere else: describe() can name a member of it at once,
// clone copies it (World::clone; platform/scene/Clone.cpp remaps the types that hold references
// into the scene), and the scene files' reader and writer (platform/files/SceneFileFields.cpp)
// visit every type of the list, so the compiler asks them for its reading and its writing. The
// test SceneFileTest.EveryFieldTypeIsReadWrittenAndCloned (tests/platform) holds one field of
// each and follows it through all three.
using FieldRef =
    std::variant<int*, float*, bool*, std::string*, Vec2*, Vec3*, Color*, std::vector<std::string>*,
                 std::vector<float>*, std::vector<Vec3>*, Ref<SceneObject>*, std::vector<Ref<SceneObject>>*,
                 const Template**, const Material**, std::vector<const Material*>*, const Sprite**,
                 const PhysicMaterial**, std::vector<SceneCall>*,
                 std::vector<ContactCall>*>; // calls bound to a contact (platform/physics/ContactEvent.h)

template <class T, class Variant> inline constexpr bool isAlternative = false;
template <class T, class... Ts>
inline constexpr bool isAlternative<T, std::variant<Ts...>> = (std::is_same_v<T, Ts> || ...);
// A type that FieldRef holds a pointer to.
template <class T>
concept FieldType = isAlternative<T*, FieldRef>;

// The member `value` points to when it is a T, else nullptr: for a visitor that wants one type.
template <FieldType T> T* fieldAs(FieldRef value) {
    T** member = std::get_if<T*>(&value);
    return member ? *member : nullptr;
}

class Fields {
public:
    virtual ~Fields() = default;

    // Every plain field of a description comes here, whatever its type.
    virtual void field(std::string_view name, FieldRef value) = 0;
    template <FieldType T> void field(std::string_view name, T& value) {
        field(name, FieldRef(std::in_place_type<T*>, &value));
    }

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
// from it and overrides those (the fields of one type it picks with fieldAs).
class IgnoreFields : public Fields {
public:
    void field(std::string_view, FieldRef) override {}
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
