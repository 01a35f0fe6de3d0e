// Turns the specs of a scene or a template into scene objects: every object through
// World::createBuildObject, every component through its registered factory, then placement
// (name, tag, layer, active flag, local pose) and fields through FieldReader. References are
// resolved once the whole scene or template clone exists: a template instance's own
// references inside the instance, the rest against the scene's roots. No lifecycle call is
// made here; the world runs creation once the tree is placed (World::loadPending, instantiate).
#pragma once

#include "platform/files/SceneFileFields.h"
#include "platform/files/SceneFileModel.h"

#include <string>
#include <utility>
#include <vector>

namespace sf {

class World;

// What a scene build made of the scene file's own objects and components (not those that
// come from templates), and the scope its references resolve in: what bake writes back.
struct BuildRecord {
    Scope scope;
    struct Object {
        const ObjectSpec* spec;
        std::string place;       // in the scene file, "objects[4].children[0]"
        Ref<SceneObject> object; // template instances: their root
    };
    std::vector<Object> objects;
    std::vector<std::pair<const ComponentSpec*, Ref<Component>>> components;
};

class SceneBuilder {
public:
    // Problems found while building are appended to `errors` as error lines.
    SceneBuilder(World& world, const BuildContent& content, std::vector<std::string>& errors)
        : world_(world), content_(content), errors_(errors) {}

    // The roots of the scene, in file order.
    std::vector<SceneObject*> buildScene(const SceneSpec& scene, BuildRecord* record = nullptr);
    SceneObject& buildTemplate(const FileTemplate& tpl);

private:
    struct Context {
        explicit Context(const std::string& f, bool recordIt = false) : file(f), recorded(recordIt) {}
        const std::string& file;
        Scope scope;
        std::vector<PendingRef> pending;
        bool recorded = false;
    };
    // `at` is the description's place in the scene file while a record is made, else empty.
    SceneObject& buildObject(const ObjectSpec& spec, Transform* parent, Context& ctx, const Placement& outer,
                             const std::string& at = {});
    SceneObject& buildInstance(const ObjectSpec& spec, Transform* parent, Context& outer,
                               const Placement& over, const std::string& at);
    void buildChildren(const ObjectSpec& spec, SceneObject& o, Context& ctx, const std::string& at);
    void place(SceneObject& o, const Placement& p);
    void resolve(Context& ctx);

    World& world_;
    const BuildContent& content_;
    std::vector<std::string>& errors_;
    BuildRecord* record_ = nullptr;
    std::vector<const FileTemplate*> building_; // templates being built, innermost last
};

} // namespace sf
