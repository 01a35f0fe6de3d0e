/*
 * Builds live objects from parsed specs, recursing through buildObject, buildInstance and
 * buildChildren. Each scene or template clone has a Context of its own, which gathers the names,
 * ids and pending references of that one file. References are resolved after the tree of their
 * context exists, so an object may refer to one built later. The stack building_ holds the
 * templates under construction and stops a template that contains itself.
 */
#include "platform/files/SceneFileBuilder.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <algorithm>

namespace sf {

void SceneBuilder::place(SceneObject& o, const Placement& p) {
    if (p.tag) o.setTag(*p.tag);
    if (p.layer) o.setLayer(*p.layer);
    // Before any child is attached, so that each child takes its active state from here.
    if (p.active) o.setActive(*p.active);
    Transform& t = o.transform();
    if (p.position) t.setLocalPosition(*p.position);
    if (p.rotation) t.setLocalEulerAngles(*p.rotation);
    if (p.scale) t.setLocalScale(*p.scale);
}

SceneObject& SceneBuilder::buildObject(const ObjectSpec& spec, Transform* parent, Context& ctx,
                                       const Placement& outer, const std::string& at) {
    if (spec.templateName) return buildInstance(spec, parent, ctx, outer, at);
    const Placement p = Placement::merged(spec.placement, outer);
    SceneObject& o = world_.createBuildObject(p.name ? *p.name : std::string(), parent);
    // Reserved by the number of specs; a spec of unknown type is counted too, though it is skipped
    // below.
    o.reserveComponents(spec.components.size());
    place(o, p);
    if (spec.id) ctx.scope.addId(*spec.id, o);
    if (ctx.recorded) record_->objects.push_back({&spec, at, &o});
    for (const ComponentSpec& c : spec.components) {
        if (!c.factory.make) continue; // an unknown type, already reported
        Component& comp = o.addComponent(c.factory.make(), c.factory.hooks, c.type, c.factory.make);
        comp.setEnabled(c.enabled);
        FieldReader reader(c.fields, c.place, "fields", ctx.file, c.type, content_, errors_, ctx.pending);
        comp.describe(reader);
        // Must come after describe: it reports the keys that describe did not ask for.
        reader.finish();
        if (ctx.recorded) record_->components.emplace_back(&c, &comp);
    }
    buildChildren(spec, o, ctx, at);
    return o;
}

void SceneBuilder::buildChildren(const ObjectSpec& spec, SceneObject& o, Context& ctx,
                                 const std::string& at) {
    std::size_t count = 0;
    for (const ObjectSpec& c : spec.children)
        count += c.objectCount();
    o.transform().reserveChildren(count); // a colour group holds thousands
    const std::string children = ctx.recorded ? placeOf(at, "children") : std::string();
    // Counts entries of the file, not specs, since a run stands for several entries. With a single
    // child, a run of 3 and another single child, the places are children[0], children[1] to
    // children[3], and children[4].
    std::size_t index = 0; // in the file's list of children
    for (const ObjectSpec& c : spec.children) {
        if (!c.run) {
            buildObject(c, &o.transform(), ctx, {}, ctx.recorded ? placeOf(children, index) : std::string());
            ++index;
            continue;
        }
        // Each instance of a run as the description it came from: the template, placed.
        for (std::size_t k = 0; k < c.run->count; ++k, ++index)
            buildInstance(c, &o.transform(), ctx, c.run->placement(k),
                          ctx.recorded ? placeOf(children, index) : std::string());
    }
}

SceneObject& SceneBuilder::buildInstance(const ObjectSpec& spec, Transform* parent, Context& outer,
                                         const Placement& over, const std::string& at) {
    const Placement p = Placement::merged(spec.placement, over);
    const FileTemplate* t = spec.instanceOf;
    // An instance of a template that is already on the stack would recurse without end.
    const bool cycle = t && std::find(building_.begin(), building_.end(), t) != building_.end();
    if (!t || cycle) {
        // Reported when the files were read; a stand-in keeps the rest of the tree in shape.
        SceneObject& stand = world_.createBuildObject(p.name ? *p.name : *spec.templateName, parent);
        place(stand, p);
        return stand;
    }
    building_.push_back(t);
    // This context is not recorded, so objects and components from inside the template stay out of
    // the BuildRecord.
    Context inner(t->file);
    SceneObject& root = buildObject(t->root, parent, inner, p);
    if (!inner.pending.empty()) { // most instances (a field's pieces) refer to nothing
        // Registered under the template's name, not the object's, because the placement may have
        // renamed this instance while paths inside the template still start with the template's
        // name.
        inner.scope.addRoot(t->name(), root);
        resolve(inner);
    }
    building_.pop_back();

    if (spec.id) outer.scope.addId(*spec.id, root);
    if (outer.recorded) record_->objects.push_back({&spec, at, &root});
    // Overrides are read after the template's own references were resolved; in the other order,
    // resolving would overwrite a reference that an override had set. They use the outer context,
    // since their paths and ids belong to the file that places the instance.
    for (const OverrideSpec& ov : spec.overrides) {
        Component* target = nullptr;
        for (auto& c : root.components())
            if (c->typeName() == ov.type) {
                target = c.get();
                break;
            }
        if (!target) {
            errors_.push_back(
                errorLine(outer.file, ov.place,
                          "the template \"" + t->name() + "\" has no " + ov.type + " on its root"));
            continue;
        }
        // The suffix is empty because an override holds its fields directly, without a "fields"
        // object between.
        FieldReader reader(ov.fields, ov.place, "", outer.file, ov.type, content_, errors_, outer.pending);
        target->describe(reader);
        reader.finish();
    }
    buildChildren(spec, root, outer, at);
    return root;
}

void SceneBuilder::resolve(Context& ctx) {
    for (const PendingRef& p : ctx.pending)
        if (std::string why = p.resolve(ctx.scope); !why.empty())
            errors_.push_back(errorLine(ctx.file, p.place, why));
    // Emptied so that no closure runs twice.
    ctx.pending.clear();
}

std::vector<SceneObject*> SceneBuilder::buildScene(const SceneSpec& scene, BuildRecord* record) {
    record_ = record;
    Context ctx(scene.file, record != nullptr);
    std::vector<SceneObject*> roots;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        SceneObject& o =
            buildObject(scene.objects[i], nullptr, ctx, {}, record ? placeOf("objects", i) : std::string());
        ctx.scope.addRoot(o.name(), o);
        roots.push_back(&o);
    }
    // Waits for the last root, so that the first object of the file can refer to the last one.
    resolve(ctx);
    if (record) record->scope = ctx.scope;
    record_ = nullptr;
    return roots;
}

SceneObject& SceneBuilder::buildTemplate(const FileTemplate& tpl) {
    // On the stack as in buildInstance, so that an instance of this template within itself is
    // recognised.
    building_.push_back(&tpl);
    Context ctx(tpl.file);
    SceneObject& root = buildObject(tpl.root, nullptr, ctx, {});
    if (!ctx.pending.empty()) {
        ctx.scope.addRoot(tpl.name(), root);
        resolve(ctx);
    }
    building_.pop_back();
    return root;
}

SceneObject& FileTemplate::build(World& world) const {
    std::vector<std::string> errors;
    SceneObject& root = SceneBuilder(world, *content_, errors).buildTemplate(*this);
    // The build was checked by a dry run when it loaded, so this shows a fault of ours.
    for (const std::string& e : errors)
        world.log().warning(e);
    return root;
}

} // namespace sf
