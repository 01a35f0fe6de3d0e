// The scene files of a build: a build list (content/build.json) naming scene files by build
// index, template files and asset files, all JSON as docs/scene-format.md describes.
// loadBuild reads every file and then dry-runs every template and every scene in a scratch
// world (unless the same files passed before, see checkedFolder), so that a wrong field type
// or a dangling reference stops the load with one line per error instead of running half a scene. The
// FileBuild it returns is what the world plays: World::loadPending calls buildScene, World::instantiate
// clones its templates.
#pragma once

#include "platform/files/SceneFileModel.h"
#include "platform/scene/Build.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class Registry;
class SceneIndex;
class World;

// A check of the game's own on a scene the dry run has just built (its objects exist, no
// lifecycle has run): it appends one line per problem to `errors`, and one line per doubtful
// but playable thing to `warnings`. The engine cannot know the game's contracts, so the game
// hands them in here instead of building every scene a second time. `index` lists the built
// world's roots and everything below them, made once for every check of the scene.
using BuiltSceneCheck =
    std::function<void(const std::string& sceneFile, World& built, const SceneIndex& index,
                       std::vector<std::string>& errors, std::vector<std::string>& warnings)>;
// A check of what the scenes of one build must agree on, run by the dry run after every scene
// has passed its BuiltSceneCheck (which gathers what it needs); it appends one line per problem.
// A build is remembered as checked only when this passes too.
using WholeBuildCheck = std::function<void(std::vector<std::string>& errors)>;

class FileBuild : public Build {
public:
    explicit FileBuild(std::unique_ptr<BuildContent> content) : content_(std::move(content)) {}

    int sceneCount() const override { return static_cast<int>(content_->scenes.size()); }
    // The scene's "name".
    std::string sceneName(int index) const override;
    // Creates the scene's objects with their fields set and references resolved; no lifecycle call.
    void buildScene(int index, World& world) const override;

    const std::string& buildFile() const { return content_->buildFile; }
    const std::string& sceneFile(int index) const {
        return content_->scenes.at(static_cast<std::size_t>(index)).file;
    }
    const Template* findTemplate(std::string_view name) const { return content_->findTemplate(name); }
    const Material* findMaterial(std::string_view name) const { return content_->findMaterial(name); }
    const Sprite* findSprite(std::string_view name) const { return content_->findSprite(name); }
    const PhysicMaterial* findPhysicMaterial(std::string_view name) const {
        return content_->findPhysicMaterial(name);
    }
    // Layer names: the engine's and those the build file names.
    const LayerNames& layers() const { return content_->layers; }
    const BuildContent& content() const { return *content_; }

private:
    std::unique_ptr<BuildContent> content_;
};

// Loads and checks a build. Null when anything is wrong, with one line per error appended to
// `errors` ("file: place: what was expected"); all the errors, not only the first. A build
// that loads gives its layer names to Layers.
//
// `checkedFolder` (none when empty) remembers the builds that passed the dry run, by a hash of
// every file read (path and text) and of the program that checked them: a load of files that
// passed before, by the same program, skips the dry run, which is most of a large level's
// load. A build that failed, or whose files changed by a byte, is dry-run again.
[[nodiscard]] std::shared_ptr<const FileBuild>
loadBuild(const std::string& buildFile, const Registry& registry, std::vector<std::string>& errors,
          const BuiltSceneCheck& check = {}, const std::string& checkedFolder = {},
          const WholeBuildCheck& wholeBuild = {});

// `sawfield check`: the errors of loadBuild, and how much the build list names.
struct CheckReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings; // playable, but probably not what the designer meant
    int sceneCount = 0;
    int templateCount = 0;
    bool ok() const { return errors.empty(); }
};
// Always dry-runs; a build without errors is remembered in `checkedFolder` as loadBuild's is.
[[nodiscard]] CheckReport checkBuild(const std::string& buildFile, const Registry& registry,
                                     const BuiltSceneCheck& check = {}, const std::string& checkedFolder = {},
                                     const WholeBuildCheck& wholeBuild = {});

// The steps of loadBuild, for tools that read a scene file of their own (bake).
// Reads the build file and what it lists; scene files only when `withScenes`. Null when the
// build file itself cannot be read, or a template or asset file it lists cannot be had (its path
// refused, the file unreadable): then nothing that uses them is read, and the errors say why.
std::unique_ptr<BuildContent> readBuildContent(const std::string& buildFile, const Registry& registry,
                                               std::vector<std::string>& errors, bool withScenes = true);
// Builds every sound template and scene in scratch worlds and appends what goes wrong: the
// files' own errors, values beyond the world's bounds, what components declare they will look
// up (Component::requirements) and the game's `check`; its warnings go to `warnings` when given.
void dryRun(const BuildContent& content, std::vector<std::string>& errors, const BuiltSceneCheck& check = {},
            std::vector<std::string>* warnings = nullptr, const WholeBuildCheck& wholeBuild = {});

} // namespace sf
