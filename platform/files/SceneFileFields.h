// The Fields visitors of the scene files. FieldReader applies a component's "fields" object
// through its describe(): each value is checked against the declared type, names of
// templates and assets are looked up at once, and references to objects and components are
// kept as pending work, because they may name an object built later; the builder runs them
// once the whole scene (or template clone) exists, against its Scope. FieldWriter does the
// reverse for bake: every described field as the JSON that the reader accepts.
#pragma once

#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/scene/Fields.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sf {

struct BuildContent;
class Registry;
class SceneObject;

// The objects that references of one scene or one template clone can name: "Root/Child/..."
// from a root of the scope, or "#id". Roots are found by name and by object through maps: a
// scene of a hundred thousand roots, each naming another, resolves in linear time.
class Scope {
public:
    void addRoot(std::string name, SceneObject& root);
    void addId(const std::string& id, SceneObject& object);
    // nullptr with `why` set when nothing answers to `ref`.
    SceneObject* find(std::string_view ref, std::string& why) const;
    // A reference that finds `object` again: its path, else its id; "" with `why` when neither does.
    std::string refTo(const SceneObject& object, std::string& why) const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::pair<std::string, Ref<SceneObject>>> roots_;
    // Positions in roots_ of the roots of each name, in the order they were added (a root
    // destroyed since leaves the name to the next).
    std::unordered_map<std::string, std::vector<std::size_t>, NameHash, std::equal_to<>> rootsByName_;
    std::unordered_map<const SceneObject*, std::size_t> rootPlace_; // the last place of each root
    std::map<std::string, Ref<SceneObject>, std::less<>> ids_;
};

// A reference to settle once every object exists; returns "" or what went wrong.
struct PendingRef {
    std::string place;
    std::function<std::string(const Scope&)> resolve;
};

// Plain values, shared with the parser: "" when `v` fits, else "expected ..., got ...".
std::string readFloat(const Json& v, float& out);
std::string readVec3(const Json& v, Vec3& out);
std::string readColor(const Json& v, Color& out);
Json colorJson(const Color& c);
// The name of a component type for messages: the registry's, else the C++ class name.
std::string typeLabel(const Registry& registry, const std::type_info& type);

class FieldReader : public Fields {
public:
    // `place` and `suffix` say where the fields object sits ("objects[4].components[1]" and
    // "fields", or the whole place and ""). The strings must outlive the reader: it keeps views,
    // since most components read without a fault and their places are never spelled out.
    FieldReader(const Json& fields, const std::string& place, std::string_view suffix,
                const std::string& file, const std::string& componentType, const BuildContent& content,
                std::vector<std::string>& errors, std::vector<PendingRef>& pending);
    // Reports every key of the fields object that the component did not describe.
    void finish();

    void field(std::string_view name, FieldRef value) override;
    void choice(std::string_view name, std::string& value, const std::vector<std::string>& names) override;
    void enumeration(std::string_view name, int& value,
                     const std::vector<std::pair<std::string, int>>& values) override;
    void component(std::string_view name, const ComponentSlot& slot) override;
    using Fields::field;

private:
    struct Read; // one field's value from its JSON, an overload a type of FieldRef
    const Json* take(std::string_view name); // marks the key as described; nullptr when absent
    void fail(const std::string& place, const std::string& what);
    void expected(const std::string& place, const char* what, const Json& got);
    std::string placeOf(std::string_view name) const;
    // An object reference held as text until resolution; false (reported) when malformed.
    bool objectRef(const std::string& place, const Json& v, std::function<void(SceneObject*)> assign);
    template <class T, class ReadEntry>
    void list(std::string_view name, const Json& v, std::vector<T>& value, const char* shape, ReadEntry read);
    template <class T, class Find>
    void named(std::string_view name, const Json& v, const T*& value, const char* kind, Find find);
    void contactCalls(std::string_view name, const Json& v,
                      std::vector<ContactCall>& value); // SceneFileContactCalls.cpp

    const Json& fields_;
    const std::string& place_;
    std::string_view suffix_;
    const std::string& file_;
    const std::string& type_;
    const BuildContent& content_;
    std::vector<std::string>& errors_;
    std::vector<PendingRef>& pending_;
    // What finish() needs, without an allocation per component: the first names described (the
    // message lists twelve; names from describe() outlive the reader), how many there were, and
    // which keys of the fields object, by position, a described name took.
    static constexpr std::size_t kListed = 13;
    std::array<std::string_view, kListed> described_{};
    std::size_t describedCount_ = 0;
    std::uint64_t taken_ = 0;
    std::vector<bool> takenBeyond64_;
    void markTaken(std::size_t key);
    bool wasTaken(std::size_t key) const;
};

// Every described field of a component as JSON, for bake to compare and write back.
class FieldWriter : public Fields {
public:
    FieldWriter(const Scope& scope, const Registry& registry) : scope_(scope), registry_(registry) {}

    Json values = Json::object();
    // Fields whose value cannot be written (a reference that no path or id finds), with why.
    std::map<std::string, std::string> problems;

    void field(std::string_view name, FieldRef value) override;
    void enumeration(std::string_view name, int& value,
                     const std::vector<std::pair<std::string, int>>& values) override;
    void component(std::string_view name, const ComponentSlot& slot) override;
    using Fields::field;

private:
    struct Write; // one field's value as JSON, an overload a type of FieldRef
    Json ref(std::string_view name, const SceneObject* object);
    Json contactCalls(std::string_view name,
                      const std::vector<ContactCall>& value); // SceneFileContactCalls.cpp
    void set(std::string_view name, Json value) { values[std::string(name)] = std::move(value); }

    const Scope& scope_;
    const Registry& registry_;
};

} // namespace sf
