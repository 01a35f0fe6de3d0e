// The loaded form of a build's JSON files: scenes, templates and assets as the parser
// (SceneFileParser.h) found them, with every place remembered for error lines. Field values
// stay JSON until a build applies them through each component's describe() (SceneFileFields.h),
// because only the component knows their types. A SceneBuilder turns these specs into
// scene objects; FileBuild (SceneFile.h) owns them for as long as the game runs.
#pragma once

#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Build.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

class FileTemplate;
struct BuildContent;

// A list that costs one pointer while it is empty, as the lists of a field's pieces are (no
// components, children or overrides of their own), and a vector's three otherwise.
template <class T> class ThinList {
public:
    ThinList() = default;
    ThinList(const ThinList& o) : items_(o.items_ ? std::make_unique<std::vector<T>>(*o.items_) : nullptr) {}
    ThinList(ThinList&&) noexcept = default;
    ThinList& operator=(const ThinList& o) {
        if (this != &o) items_ = o.items_ ? std::make_unique<std::vector<T>>(*o.items_) : nullptr;
        return *this;
    }
    ThinList& operator=(ThinList&&) noexcept = default;

    std::size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    T* begin() { return items_ ? items_->data() : nullptr; }
    T* end() { return begin() + size(); }
    const T* begin() const { return items_ ? items_->data() : nullptr; }
    const T* end() const { return begin() + size(); }
    T& operator[](std::size_t i) { return (*items_)[i]; }
    const T& operator[](std::size_t i) const { return (*items_)[i]; }
    T& back() { return items_->back(); }
    const T& back() const { return items_->back(); }

    void reserve(std::size_t n) {
        if (n) made().reserve(n);
    }
    void push_back(const T& v) { made().push_back(v); }
    void push_back(T&& v) { made().push_back(std::move(v)); }
    template <class... Args> T& emplace_back(Args&&... args) {
        return made().emplace_back(std::forward<Args>(args)...);
    }

private:
    std::vector<T>& made() {
        if (!items_) items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }
    std::unique_ptr<std::vector<T>> items_;
};

// One component of an object: its registered type, enabled flag and designer-set fields.
struct ComponentSpec {
    std::string place; // "objects[4].components[1]"
    std::string type;
    ComponentFactory factory; // make == nullptr for a type the registry does not know (already reported)
    bool enabled = true;
    Json fields = Json::object();
};

// Fields set on the first component of a type on a template instance's root.
struct OverrideSpec {
    std::string place; // "objects[2].overrides.MeshRenderer"
    std::string type;
    Json fields = Json::object();
};

// What an object or a template instance sets on its root; unset values keep what the
// object (or the template) says. Names and tags point into the build's one copy of each
// (BuildContent::text): a field of thousands of pieces sets neither, and names few enough.
struct Placement {
    const std::string* name = nullptr;
    const std::string* tag = nullptr;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation; // local Euler degrees
    std::optional<Vec3> scale;
    // `over`'s values win.
    static Placement merged(const Placement& under, const Placement& over);
};

// A run of template instances side by side among their parent's children, each setting nothing
// but where it stands (a field's pieces): one description stands for the run, and each
// instance keeps its position and scale only, as three floats each where given.
struct InstanceRun {
    std::uint32_t count = 0;
    bool position = false, scale = false; // which each instance gives
    std::vector<float> values;            // per instance: its position, then its scale
    Placement placement(std::size_t i) const;
};

// Its place in the file ("objects[4].children[0]") is not kept: a field of thousands of
// pieces would hold a string each. The parser and the builder work it out as they descend.
struct ObjectSpec {
    Placement placement;
    const std::string* id = nullptr; // in BuildContent::text, as names are
    ThinList<ComponentSpec> components;
    ThinList<ObjectSpec> children;
    // A template instance when templateName is set: the template's tree, with `placement`
    // and `overrides` applied to its root and `children` appended to it.
    const std::string* templateName = nullptr;
    const FileTemplate* instanceOf = nullptr; // linked once every template is known
    ThinList<OverrideSpec> overrides;
    // When set, the description stands for the run's instances (its own placement is empty).
    std::shared_ptr<const InstanceRun> run;
    // How many objects of its parent's children it stands for.
    std::size_t objectCount() const { return run ? run->count : 1; }
};

struct SceneSpec {
    std::string file;
    std::string name;
    std::vector<ObjectSpec> objects;
    bool broken = false; // its file had errors: never built
};

// Replaces every run of at least kMinInstanceRun such instances among the children below the
// scene's objects by one description: what the build keeps of a field shrinks to its places.
inline constexpr std::size_t kMinInstanceRun = 8;
void gatherInstanceRuns(SceneSpec& scene);

// A template of a template file: one root object and what hangs below it. Cloning builds
// the tree afresh and resolves its references inside the clone.
class FileTemplate : public Template {
public:
    FileTemplate(std::string name, std::string file, const BuildContent& content)
        : file(std::move(file)), content_(&content) {
        name_ = std::move(name);
    }
    SceneObject& build(World& world) const override;

    std::string file;
    std::string place; // "templates[2]"
    ObjectSpec root;
    bool broken = false; // its file had errors, or it is part of a cycle
    int depth = 1;       // levels of its tree with the instances in it expanded

private:
    const BuildContent* content_;
};

// Layer names by number: the engine's (Layers, platform/physics/Physics.h) with those the build file
// names laid over them. Kept with the build while files are read, so that reading or checking
// a build changes nothing; publish() hands the build's names to Layers once the build is used.
class LayerNames {
public:
    int index(std::string_view name) const; // -1 when unknown
    std::string name(int index) const;      // "" when unnamed
    std::vector<std::string> names() const; // every named layer, by number
    void define(int index, std::string name) { defined_[index] = std::move(name); }
    void publish() const;

private:
    std::map<int, std::string> defined_;
};

// How deep objects may nest in a scene or a template, template instances expanded; deeper
// trees are refused when the files are read, before anything recursive walks them.
inline constexpr int kMaxObjectDepth = 64;

// Everything a build file brought in, owned by the build.
struct BuildContent {
    std::string buildFile;
    Registry registry; // a copy: the build does not depend on the caller's registry living on
    LayerNames layers;
    std::vector<SceneSpec> scenes; // by build index
    std::vector<std::unique_ptr<FileTemplate>> templates;
    std::map<std::string, const FileTemplate*, std::less<>> templateByName;
    std::map<std::string, Material, std::less<>> materials;
    std::map<std::string, Sprite, std::less<>> sprites;
    std::map<std::string, PhysicMaterial, std::less<>> physicMaterials;
    // Every file read, its path and text, in the order read: what a passed check is known by.
    std::uint64_t textHash = 0;
    // One copy of each object name, tag, id and template name the files give (a set: its
    // strings never move).
    std::set<std::string, std::less<>> text;
    const std::string* intern(std::string_view s) {
        // A field of pieces names one template thousands of times in a row.
        if (!lastText_ || *lastText_ != s) lastText_ = &*text.emplace(s).first;
        return lastText_;
    }
    const std::string* lastText_ = nullptr;

    const FileTemplate* findTemplate(std::string_view name) const;
    const Material* findMaterial(std::string_view name) const;
    const Sprite* findSprite(std::string_view name) const;
    const PhysicMaterial* findPhysicMaterial(std::string_view name) const;
};

// "file: place: what" (the place left out when empty): the shape of every error line.
std::string errorLine(const std::string& file, const std::string& place, const std::string& what);
// "objects[4]" + "components" -> "objects[4].components"; "objects" + 4 -> "objects[4]".
std::string placeOf(const std::string& parent, std::string_view key);
std::string placeOf(const std::string& parent, std::size_t index);
// `place` made the place of entry `index` of the list at `list` ("objects" -> "objects[4]"),
// in the string's own room: a loop over thousands of entries allocates once.
void placeOfInto(std::string& place, const std::string& list, std::size_t index);

} // namespace sf
