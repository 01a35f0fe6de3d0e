// World::clone: a copy of a live subtree through the components' own describe(), so that
// every field a scene file can set is copied the same way the loader sets it.
#include "platform/scene/World.h"

#include "platform/physics/ContactEvent.h"
#include "platform/scene/Fields.h"

#include <any>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>

namespace sf {

namespace {

// Leads from each original to its copy. Anything not in the maps, null included, comes back
// unchanged, so a reference to something outside the cloned subtree keeps pointing at the same
// target.
struct CloneMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    SceneObject* object(SceneObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* component(Component* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

// Reads every described field of the original into a map by name.
class Capture : public Fields {
public:
    std::map<std::string, std::any, std::less<>> values;
    void field(std::string_view n, FieldRef ref) override {
        // Stores a copy under the field's own type, and Apply must ask for exactly that type to
        // get it back.
        std::visit([&](auto* v) { values[std::string(n)] = *v; }, ref);
    }
    void enumeration(std::string_view n, int& v, const std::vector<std::pair<std::string, int>>&) override {
        values[std::string(n)] = v;
    }
    void component(std::string_view n, const ComponentSlot& slot) override {
        // The slot's static type is lost here, which is why Apply asks the receiving slot whether
        // it accepts the component.
        values[std::string(n)] = Ref<Component>(slot.current());
    }
    using Fields::field;
};

// Writes the captured values into the copy, pointing references into the clone.
class Apply : public Fields {
public:
    Apply(const Capture& from, const CloneMap& map) : from_(from), map_(map) {}
    void field(std::string_view n, FieldRef ref) override {
        std::visit(
            [&](auto* v) {
                // The order matters: remap() works on the value put() has just written, which
                // still refers to the original's objects.
                put(n, *v);
                remap(*v);
            },
            ref);
    }
    void enumeration(std::string_view n, int& v, const std::vector<std::pair<std::string, int>>&) override {
        put(n, v);
    }
    void component(std::string_view n, const ComponentSlot& slot) override {
        auto it = from_.values.find(n);
        if (it == from_.values.end()) return;
        if (const auto* got = std::any_cast<Ref<Component>>(&it->second)) {
            Component* c = map_.component(got->get());
            if (slot.accepts(c)) slot.assign(c);
        }
    }
    using Fields::field;

private:
    template <class T> void put(std::string_view name, T& v) {
        auto it = from_.values.find(name);
        // A missing name or a different type leaves the default that the new component was made
        // with.
        if (it != from_.values.end())
            if (const T* got = std::any_cast<T>(&it->second)) v = *got;
    }
    // A value that names nothing in the scene is copied as it is; the types that hold
    // references point them into the copy where the copy has their target.
    template <class T> void remap(T&) {}
    void remap(Ref<SceneObject>& v) { v = map_.object(v.get()); }
    void remap(std::vector<Ref<SceneObject>>& v) {
        for (auto& r : v)
            r = map_.object(r.get());
    }
    // Both ends of a call are redirected separately, so a call may keep an outside target and
    // still pass an object of the copy.
    void remap(std::vector<SceneCall>& v) {
        for (auto& call : v) {
            call.target = map_.component(call.target.get());
            call.argument = map_.object(call.argument.get());
        }
    }
    void remap(std::vector<ContactCall>& v) {
        for (auto& call : v)
            call.target = map_.object(call.target.get());
    }

    const Capture& from_;
    const CloneMap& map_;
};

// First pass: builds the objects and default components depth first and records who became whom.
// Fields wait for the second pass in World::clone, because a reference may name an object further
// along the tree that has no copy yet.
SceneObject& copyTree(World& world, const SceneObject& o, Transform* parent, CloneMap& map,
                      std::vector<std::pair<Component*, Component*>>& pairs, bool& skipped) {
    SceneObject& copy = world.createBuildObject(o.name(), parent);
    map.objects[&o] = &copy;
    copy.setTag(o.tag());
    copy.setLayer(o.layer());
    copy.setActive(o.activeSelf());
    Transform& t = copy.transform();
    t.setLocalPosition(o.transform().localPosition());
    t.setLocalRotation(o.transform().localRotation());
    t.setLocalScale(o.transform().localScale());
    map.components[&o.transform()] = &t;
    for (const auto& c : o.components()) {
        // The new object already has its Transform, whose values were set above, so adding another
        // would duplicate it.
        if (c.get() == &o.transform() || c->isDestroyed()) continue;
        if (!c->maker()) {
            // Only a flag, so the caller warns once however many components were left out.
            skipped = true;
            continue;
        }
        Component& made = copy.addComponent(c->maker()(), c->hooks(), c->typeName(), c->maker());
        made.setEnabled(c->enabled());
        map.components[c.get()] = &made;
        pairs.emplace_back(c.get(), &made);
    }
    for (Transform* child : o.transform().children())
        copyTree(world, child->object(), &t, map, pairs, skipped);
    return copy;
}

} // namespace

SceneObject& World::clone(const SceneObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent) {
    CloneMap map;
    std::vector<std::pair<Component*, Component*>> pairs;
    bool skipped = false;
    // Copied without a parent at first. If `parent` lay inside the original, attaching the copy
    // now would add to the tree while copyTree is still walking it.
    SceneObject& root = copyTree(*this, original, nullptr, map, pairs, skipped);
    // Second pass, with the maps complete. Only described fields travel: a RigidBody's stored
    // velocity does not, and a TriggerBinding that has fired gives a copy that is armed again.
    for (auto& [from, to] : pairs) {
        Capture captured;
        // This runs on the live original, so adjustments a describe() makes after field(), such as
        // RigidBody's clamps, apply to it as well.
        from->describe(captured);
        Apply apply(captured, map);
        to->describe(apply);
    }
    if (skipped) log().warning(original.path() + ": a component made without a maker is not cloned");
    if (parent) root.transform().setParent(parent, false);
    // Set once the parent is in place, so that attaching cannot shift the requested pose
    // afterwards.
    root.transform().setPositionAndRotation(position, rotation);
    root.setName(original.name() + "(Clone)");
    // Comes last so that creation code finds the fields, references, parent, pose and name already
    // final.
    awaken(root);
    return root;
}

} // namespace sf
