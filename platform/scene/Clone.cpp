// World::clone: a copy of a live subtree through the components' own describe(), so that
// every field a scene file can set is copied the same way the loader sets it.
#include "platform/scene/World.h"

#include "platform/physics/ContactEvent.h"
#include "platform/scene/Fields.h"

#include <any>
#include <map>
#include <string>
#include <unordered_map>

namespace sf {

namespace {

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
    template <class T> void keep(std::string_view name, const T& v) { values[std::string(name)] = v; }
    void field(std::string_view n, int& v) override { keep(n, v); }
    void field(std::string_view n, float& v) override { keep(n, v); }
    void field(std::string_view n, bool& v) override { keep(n, v); }
    void field(std::string_view n, std::string& v) override { keep(n, v); }
    void field(std::string_view n, Vec2& v) override { keep(n, v); }
    void field(std::string_view n, Vec3& v) override { keep(n, v); }
    void field(std::string_view n, Color& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<std::string>& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<float>& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<Vec3>& v) override { keep(n, v); }
    void field(std::string_view n, Ref<SceneObject>& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<Ref<SceneObject>>& v) override { keep(n, v); }
    void field(std::string_view n, const Template*& v) override { keep(n, v); }
    void field(std::string_view n, const Material*& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<const Material*>& v) override { keep(n, v); }
    void field(std::string_view n, const Sprite*& v) override { keep(n, v); }
    void field(std::string_view n, const PhysicMaterial*& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<SceneCall>& v) override { keep(n, v); }
    void field(std::string_view n, std::vector<ContactCall>& v) override { keep(n, v); }
    void enumeration(std::string_view n, int& v, const std::vector<std::pair<std::string, int>>&) override {
        keep(n, v);
    }
    void component(std::string_view n, const ComponentSlot& slot) override {
        keep(n, Ref<Component>(slot.current()));
    }
    using Fields::field;
};

// Writes the captured values into the copy, pointing references into the clone.
class Apply : public Fields {
public:
    Apply(const Capture& from, const CloneMap& map) : from_(from), map_(map) {}
    template <class T> void put(std::string_view name, T& v) {
        auto it = from_.values.find(name);
        if (it != from_.values.end())
            if (const T* got = std::any_cast<T>(&it->second)) v = *got;
    }
    void field(std::string_view n, int& v) override { put(n, v); }
    void field(std::string_view n, float& v) override { put(n, v); }
    void field(std::string_view n, bool& v) override { put(n, v); }
    void field(std::string_view n, std::string& v) override { put(n, v); }
    void field(std::string_view n, Vec2& v) override { put(n, v); }
    void field(std::string_view n, Vec3& v) override { put(n, v); }
    void field(std::string_view n, Color& v) override { put(n, v); }
    void field(std::string_view n, std::vector<std::string>& v) override { put(n, v); }
    void field(std::string_view n, std::vector<float>& v) override { put(n, v); }
    void field(std::string_view n, std::vector<Vec3>& v) override { put(n, v); }
    void field(std::string_view n, Ref<SceneObject>& v) override {
        put(n, v);
        v = map_.object(v.get());
    }
    void field(std::string_view n, std::vector<Ref<SceneObject>>& v) override {
        put(n, v);
        for (auto& r : v)
            r = map_.object(r.get());
    }
    void field(std::string_view n, const Template*& v) override { put(n, v); }
    void field(std::string_view n, const Material*& v) override { put(n, v); }
    void field(std::string_view n, std::vector<const Material*>& v) override { put(n, v); }
    void field(std::string_view n, const Sprite*& v) override { put(n, v); }
    void field(std::string_view n, const PhysicMaterial*& v) override { put(n, v); }
    void field(std::string_view n, std::vector<SceneCall>& v) override {
        put(n, v);
        for (auto& call : v) {
            call.target = map_.component(call.target.get());
            call.argument = map_.object(call.argument.get());
        }
    }
    void field(std::string_view n, std::vector<ContactCall>& v) override {
        put(n, v);
        for (auto& call : v)
            call.target = map_.object(call.target.get());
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
    const Capture& from_;
    const CloneMap& map_;
};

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
        if (c.get() == &o.transform() || c->isDestroyed()) continue;
        if (!c->maker()) {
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
    SceneObject& root = copyTree(*this, original, nullptr, map, pairs, skipped);
    for (auto& [from, to] : pairs) {
        Capture captured;
        from->describe(captured);
        Apply apply(captured, map);
        to->describe(apply);
    }
    if (skipped) log().warning(original.path() + ": a component made without a maker is not cloned");
    if (parent) root.transform().setParent(parent, false);
    root.transform().setPositionAndRotation(position, rotation);
    root.setName(original.name() + "(Clone)");
    awaken(root);
    return root;
}

} // namespace sf
