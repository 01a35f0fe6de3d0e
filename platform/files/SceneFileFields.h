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

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

struct BuildContent;
class Registry;
class SceneObject;

// The objects that references of one scene or one template clone can name: "Root/Child/..."
// from a root of the scope, or "#id".
class Scope {
public:
    void addRoot(std::string name, SceneObject& root);
    void addId(const std::string& id, SceneObject& object);
    // nullptr with `why` set when nothing answers to `ref`.
    SceneObject* find(std::string_view ref, std::string& why) const;
    // A reference that finds `object` again: its path, else its id; "" with `why` when neither does.
    std::string refTo(const SceneObject& object, std::string& why) const;

private:
    std::vector<std::pair<std::string, Ref<SceneObject>>> roots_;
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
    // `place` is where the fields object sits ("objects[4].components[1].fields").
    FieldReader(const Json& fields, std::string place, std::string file, std::string componentType,
                const BuildContent& content, std::vector<std::string>& errors,
                std::vector<PendingRef>& pending);
    // The same without a copy of each string, for a build that reads thousands of components:
    // the fields sit at `ownerPlace` + "." + `key` (at `ownerPlace` when `key` is empty), made
    // only for an error line. `ownerPlace`, `file` and `componentType` must outlive the reader.
    FieldReader(const Json& fields, const std::string& ownerPlace, std::string_view key,
                const std::string& file, const std::string& componentType, const BuildContent& content,
                std::vector<std::string>& errors, std::vector<PendingRef>& pending);
    FieldReader(const FieldReader&) = delete; // it may refer to its own strings
    FieldReader& operator=(const FieldReader&) = delete;
    // Reports every key of the fields object that the component did not describe.
    void finish();

    void field(std::string_view name, int& value) override;
    void field(std::string_view name, float& value) override;
    void field(std::string_view name, bool& value) override;
    void field(std::string_view name, std::string& value) override;
    void field(std::string_view name, Vec2& value) override;
    void field(std::string_view name, Vec3& value) override;
    void field(std::string_view name, Color& value) override;
    void field(std::string_view name, std::vector<std::string>& value) override;
    void field(std::string_view name, std::vector<float>& value) override;
    void field(std::string_view name, std::vector<Vec3>& value) override;
    void field(std::string_view name, Ref<SceneObject>& value) override;
    void field(std::string_view name, std::vector<Ref<SceneObject>>& value) override;
    void field(std::string_view name, const Template*& value) override;
    void field(std::string_view name, const Material*& value) override;
    void field(std::string_view name, std::vector<const Material*>& value) override;
    void field(std::string_view name, const Sprite*& value) override;
    void field(std::string_view name, const PhysicMaterial*& value) override;
    void choice(std::string_view name, std::string& value, const std::vector<std::string>& names) override;
    void field(std::string_view name, std::vector<SceneCall>& value) override;
    void field(std::string_view name, std::vector<ContactCall>& value) override; // SceneFileContactCalls.cpp
    void enumeration(std::string_view name, int& value,
                     const std::vector<std::pair<std::string, int>>& values) override;
    void component(std::string_view name, const ComponentSlot& slot) override;
    using Fields::field;

private:
    const Json* take(std::string_view name); // marks the key as described; nullptr when absent
    void fail(const std::string& place, const std::string& what);
    void expected(const std::string& place, const char* what, const Json& got);
    std::string placeOf(std::string_view name) const;
    // An object reference held as text until resolution; false (reported) when malformed.
    bool objectRef(const std::string& place, const Json& v, std::function<void(SceneObject*)> assign);
    template <class T, class Read>
    void list(std::string_view name, std::vector<T>& value, const char* shape, Read read);
    template <class T, class Find>
    void named(std::string_view name, const T*& value, const char* kind, Find find);

    const Json& fields_;
    std::string ownedPlace_, ownedFile_, ownedType_; // what the copying constructor was given
    const std::string& ownerPlace_;
    std::string_view key_;
    const std::string& file_;
    const std::string& type_;
    const BuildContent& content_;
    std::vector<std::string>& errors_;
    std::vector<PendingRef>& pending_;
    std::vector<std::string> described_;
};

// Every described field of a component as JSON, for bake to compare and write back.
class FieldWriter : public Fields {
public:
    FieldWriter(const Scope& scope, const Registry& registry) : scope_(scope), registry_(registry) {}

    Json values = Json::object();
    // Fields whose value cannot be written (a reference that no path or id finds), with why.
    std::map<std::string, std::string> problems;

    void field(std::string_view name, int& value) override;
    void field(std::string_view name, float& value) override;
    void field(std::string_view name, bool& value) override;
    void field(std::string_view name, std::string& value) override;
    void field(std::string_view name, Vec2& value) override;
    void field(std::string_view name, Vec3& value) override;
    void field(std::string_view name, Color& value) override;
    void field(std::string_view name, std::vector<std::string>& value) override;
    void field(std::string_view name, std::vector<float>& value) override;
    void field(std::string_view name, std::vector<Vec3>& value) override;
    void field(std::string_view name, Ref<SceneObject>& value) override;
    void field(std::string_view name, std::vector<Ref<SceneObject>>& value) override;
    void field(std::string_view name, const Template*& value) override;
    void field(std::string_view name, const Material*& value) override;
    void field(std::string_view name, std::vector<const Material*>& value) override;
    void field(std::string_view name, const Sprite*& value) override;
    void field(std::string_view name, const PhysicMaterial*& value) override;
    void field(std::string_view name, std::vector<SceneCall>& value) override;
    void field(std::string_view name, std::vector<ContactCall>& value) override; // SceneFileContactCalls.cpp
    void enumeration(std::string_view name, int& value,
                     const std::vector<std::pair<std::string, int>>& values) override;
    void component(std::string_view name, const ComponentSlot& slot) override;
    using Fields::field;

private:
    Json ref(std::string_view name, const SceneObject* object);
    void set(std::string_view name, Json value) { values[std::string(name)] = std::move(value); }

    const Scope& scope_;
    const Registry& registry_;
};

} // namespace sf
