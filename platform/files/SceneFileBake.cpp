/*
 * Runs the editor handlers on a scene built in a scratch world and puts the differences they make
 * back into the scene's JSON. bakeScene takes a snapshot of active flags and encoded fields, calls
 * the handlers, encodes again and compares. The BuildRecord filled by SceneBuilder ties live
 * objects to their places in the file, and those places become JSON pointers into the loaded
 * document. Edits collect in that document in memory; it goes to disk only as the last step, when
 * no error was met.
 */
#include "platform/files/SceneFileBake.h"

#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileBuilder.h"
#include "platform/files/SceneFileParser.h"
#include "platform/scene/World.h"

#include <map>
#include <set>

namespace sf {

namespace {

// "objects[4].components[1]" -> "/objects/4/components/1". Places of objects and components
// are made of keys without dots, so the conversion is exact.
Json::json_pointer pointerOf(const std::string& place) {
    std::string p = "/";
    for (char c : place) {
        if (c == '.' || c == '[')
            p += '/';
        else if (c != ']')
            p += c;
    }
    return Json::json_pointer(p);
}

struct ObjectState {
    Ref<SceneObject> object;
    bool active;
};

// One component's fields as FieldWriter encoded them before the handlers ran. Both sides of the
// later comparison are encoded the same way, so a difference in how the file spelled a value does
// not count as a change.
struct ComponentState {
    Ref<Component> component;
    Json fields;
};

// The component that an instance's "overrides" entry of its type would set: the first of that type.
bool firstOfItsType(const Component& c) {
    // An override names only a type, and SceneBuilder applies it to the first component of that
    // type. A second one of the same type can therefore not be reached from the scene file.
    for (auto& other : c.object().components())
        if (other->typeName() == c.typeName()) return other.get() == &c;
    return false;
}

} // namespace

BakeResult bakeScene(const std::string& sceneFile, const std::string& buildFile, const Registry& registry) {
    BakeResult r;
    std::unique_ptr<BuildContent> content = readBuildContent(buildFile, registry, r.errors, false);
    if (!content) return r;
    std::optional<Json> doc = readJsonFile(sceneFile, r.errors);
    if (!doc) return r;
    const SceneSpec scene = SceneFileParser(*content, r.errors).readScene(sceneFile, *doc);
    dryRun(*content, r.errors); // the templates (the build's scenes are not read)
    // Handlers run only on a scene whose templates and own description gave no error.
    if (!r.errors.empty()) return r;

    World world(WorldSettings{});
    BuildRecord record;
    SceneBuilder(world, *content, r.errors).buildScene(scene, &record);
    if (!r.errors.empty()) return r;

    // Encodes with the scope of the scene build, so references come out as paths or ids that the
    // scene file itself can use.
    auto encode = [&](Component& c) {
        FieldWriter w(record.scope, content->registry);
        c.describe(w);
        return w;
    };
    std::vector<ObjectState> objects;
    std::vector<ComponentState> components;
    std::set<const SceneObject*> known;
    // The snapshot is complete before the first handler runs, because one handler may change other
    // components too.
    for (SceneObject* root : std::vector<SceneObject*>(world.roots()))
        World::visitTree(*root, [&](SceneObject& o) {
            objects.push_back({&o, o.activeSelf()});
            known.insert(&o);
            for (auto& c : o.components())
                components.push_back({c.get(), encode(*c).values});
        });

    // Goes through the snapshot, not the live tree: components that a handler adds are not called,
    // and one that is gone by its turn is skipped.
    for (const ComponentState& s : components)
        if (Component* c = s.component.get()) c->onEditorEdit();

    std::map<const SceneObject*, const BuildRecord::Object*> objectSpec;
    for (const BuildRecord::Object& made : record.objects)
        objectSpec[made.object.get()] = &made;
    std::map<const Component*, const ComponentSpec*> componentSpec;
    for (auto& [spec, c] : record.components)
        componentSpec[c.get()] = spec;
    auto noteInside = [&](const SceneObject& o) {
        r.notes.push_back(errorLine(sceneFile, "",
                                    "\"" + o.path() +
                                        "\": changed by an editor handler inside a template instance; "
                                        "not written (edit the template to keep it)"));
    };

    for (const ObjectState& s : objects) {
        SceneObject* o = s.object.get();
        if (!o || o->activeSelf() == s.active) continue;
        auto spec = objectSpec.find(o);
        // Only what the scene file describes itself is in the record, so an object missing here
        // came out of a template.
        if (spec == objectSpec.end()) {
            noteInside(*o);
            continue;
        }
        const std::string place = placeOf(spec->second->place, "active");
        Json& node = doc->at(pointerOf(spec->second->place));
        r.changes.push_back(errorLine(sceneFile, place,
                                      (s.active ? "true" : "false") + std::string(" -> ") +
                                          (o->activeSelf() ? "true" : "false")));
        node["active"] = o->activeSelf();
    }

    for (const ComponentState& s : components) {
        Component* c = s.component.get();
        if (!c) continue;
        FieldWriter after = encode(*c);
        for (auto it = after.values.begin(); it != after.values.end(); ++it) {
            const auto was = s.fields.find(it.key());
            if (was != s.fields.end() && *was == it.value()) continue;
            // Where the file keeps this field: the component's own "fields", else the override
            // of a template instance's root.
            Json* fields = nullptr;
            std::string place;
            if (auto spec = componentSpec.find(c); spec != componentSpec.end()) {
                place = placeOf(spec->second->place, "fields");
                // emplace leaves an existing "fields" object as it is and adds an empty one only
                // when the key is absent.
                fields = &(*doc->at(pointerOf(spec->second->place)).emplace("fields", Json::object()).first);
            } else if (auto inst = objectSpec.find(&c->object());
                       inst != objectSpec.end() && inst->second->spec->templateName && firstOfItsType(*c)) {
                place = placeOf(placeOf(inst->second->place, "overrides"), c->typeName());
                Json& overrides =
                    *doc->at(pointerOf(inst->second->place)).emplace("overrides", Json::object()).first;
                fields = &(*overrides.emplace(c->typeName(), Json::object()).first);
            } else {
                noteInside(c->object());
                // One note for the component is enough, so its remaining fields are not looked at.
                break;
            }
            place = placeOf(place, it.key());
            if (auto problem = after.problems.find(it.key()); problem != after.problems.end()) {
                r.errors.push_back(errorLine(sceneFile, place, "cannot be written: " + problem->second));
                continue;
            }
            r.changes.push_back(errorLine(sceneFile, place,
                                          (was == s.fields.end() ? "(none)" : quoteJson(*was)) + " -> " +
                                              quoteJson(it.value())));
            (*fields)[it.key()] = it.value();
        }
    }

    for (SceneObject* root : std::vector<SceneObject*>(world.roots()))
        World::visitTree(*root, [&](SceneObject& o) {
            if (!known.count(&o))
                r.notes.push_back(
                    errorLine(sceneFile, "", "\"" + o.path() + "\": made by an editor handler; not written"));
        });

    if (!r.errors.empty()) {
        // A single error keeps the whole file unwritten, so no change may be reported as made.
        r.changes.clear();
        return r;
    }
    if (!r.changes.empty()) r.written = writeJsonFile(sceneFile, *doc, r.errors);
    return r;
}

bool bakeScene(const std::string& sceneFile, const std::string& buildFile, const Registry& registry,
               std::vector<std::string>& errors) {
    BakeResult r = bakeScene(sceneFile, buildFile, registry);
    errors.insert(errors.end(), r.errors.begin(), r.errors.end());
    return r.ok();
}

} // namespace sf
