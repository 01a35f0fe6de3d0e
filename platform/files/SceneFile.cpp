#include "platform/files/SceneFile.h"

#include "platform/files/SceneFileBuilder.h"
#include "platform/files/SceneFileFields.h"
#include "platform/files/SceneFileParser.h"
#include "platform/physics/Collider.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/SceneIndex.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace sf {

namespace {

// Whether building `spec` would meet a template that is broken or unknown: such a tree is
// not dry-run, since its errors would only echo the template's.
bool usesBroken(const ObjectSpec& spec) {
    if (spec.templateName &&
        (!spec.instanceOf || spec.instanceOf->broken || usesBroken(spec.instanceOf->root)))
        return true;
    for (const ObjectSpec& c : spec.children)
        if (usesBroken(c)) return true;
    return false;
}

// The same line can come from each instance of a template; keep the first.
void dropRepeats(std::vector<std::string>& errors, std::size_t from) {
    std::set<std::string> seen;
    std::vector<std::string> kept(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(from));
    for (std::size_t i = from; i < errors.size(); ++i)
        if (seen.insert(errors[i]).second) kept.push_back(errors[i]);
    errors = std::move(kept);
}

std::string vecText(const Vec3& v) {
    return quoteJson(Json::array({jsonNumber(v.x), jsonNumber(v.y), jsonNumber(v.z)}));
}

std::string bound(float b) {
    return quoteJson(jsonNumber(b));
}

// What physics would be handed once the tree is placed: each collider's world position and its
// extents after the lossy scale of everything above it, held to the world's bounds. The files'
// own values were held to the bounds as they were read; this catches what nesting multiplies.
void checkWorldBounds(const std::string& file, const SceneIndex& index, std::vector<std::string>& errors) {
    using namespace worldBounds;
    for (SceneObject* held : index.holding<Collider>()) {
        SceneObject& o = *held;
        const Collider* collider = o.getComponent<Collider>();
        const Vec3 position = o.transform().position();
        const Vec3 scale = glm::abs(o.transform().lossyScale());
        const auto at = [&] { return file + ": " + o.path() + ": "; }; // only for a line
        if (!within(position, kMaxCoordinate)) {
            errors.push_back(at() + "its collider stands at " + vecText(position) +
                             " in the world; expected each axis within ±" + bound(kMaxCoordinate) + " m");
            continue;
        }
        const ColliderShape shape = collider->shape();
        const float widest = std::max({scale.x, scale.y, scale.z});
        std::string what;
        if (shape.kind == ColliderShape::Box) {
            if (!within(shape.size * scale, kMaxExtent))
                what = "a size of " + vecText(shape.size * scale) + " m";
        } else if (!within(shape.radius * widest, kMaxExtent))
            what = "a radius of " + bound(shape.radius * widest) + " m";
        else if (shape.kind == ColliderShape::Capsule && !within(shape.height * widest, kMaxExtent))
            what = "a height of " + bound(shape.height * widest) + " m";
        if (what.empty() && !within(collider->center() * scale, kMaxCoordinate))
            what = "a center offset of " + vecText(collider->center() * scale) + " m";
        if (!what.empty())
            errors.push_back(at() + collider->typeName() + ": " + what +
                             " after scaling; expected sizes, radii and heights within " + bound(kMaxExtent) +
                             " m");
    }
}

// What the components of a built scene declare they will look up at run time. A need of
// something somewhere in the scene is answered once per scene, whoever asks.
void checkRequirements(const std::string& file, const SceneIndex& index, const Registry& registry,
                       std::vector<std::string>& errors) {
    std::map<std::pair<const std::type_info*, std::string>, bool> inScene;
    auto anywhere = [&](const Requirements::Need& need) {
        const auto scan = [&] {
            // A need of a type asks an object whether it holds one: a holder of each type answers.
            if (need.type) return index.anyHolderAnswers(need.holds);
            return std::any_of(index.objects().begin(), index.objects().end(),
                               [&](const SceneObject* o) { return need.holds(*o); });
        };
        if (!need.type && need.what.empty()) return scan(); // nothing to know it again by
        auto [it, fresh] = inScene.try_emplace({need.type, need.what}, false);
        if (fresh) it->second = scan();
        return it->second;
    };
    for (SceneObject* object : index.objects()) {
        SceneObject& o = *object;
        for (auto& c : o.components()) {
            Requirements r;
            c->requirements(r);
            for (const Requirements::Need& need : r.needs()) {
                std::string wanted = need.type ? typeLabel(registry, *need.type) : "";
                if (!wanted.empty())
                    wanted =
                        (std::string("AEIOU").find(wanted[0]) != std::string::npos ? "an " : "a ") + wanted;
                auto fail = [&](const std::string& what) {
                    const std::string who =
                        c->typeName().empty() ? typeLabel(registry, typeid(*c)) : c->typeName();
                    errors.push_back(file + ": " + o.path() + ": " + who + " needs " + what);
                };
                if (need.where == Requirements::Where::InScene) {
                    if (!anywhere(need)) fail((need.type ? wanted : need.what) + " somewhere in the scene");
                    continue;
                }
                const SceneObject* at = &o;
                for (std::size_t start = 0; at && start < need.path.size();) {
                    const std::size_t slash = std::min(need.path.find('/', start), need.path.size());
                    Transform* t =
                        at->transform().find(std::string_view(need.path).substr(start, slash - start));
                    at = t ? &t->object() : nullptr;
                    start = slash + 1;
                }
                const std::string place =
                    need.path.empty() ? "on its object" : "on its child \"" + need.path + "\"";
                if (!at)
                    fail("a child \"" + need.path + "\"" + (need.type ? " with " + wanted : ""));
                else if (need.holds && !need.holds(*at))
                    fail(wanted + " " + place +
                         (need.where == Requirements::Where::OnOrBelow ? " or below it" : ""));
            }
        }
    }
}

} // namespace

std::string FileBuild::sceneName(int index) const {
    if (index < 0 || index >= sceneCount()) return "";
    return content_->scenes[static_cast<std::size_t>(index)].name;
}

void FileBuild::buildScene(int index, World& world) const {
    if (index < 0 || index >= sceneCount()) return;
    std::vector<std::string> errors;
    SceneBuilder(world, *content_, errors).buildScene(content_->scenes[static_cast<std::size_t>(index)]);
    // The dry run at load saw the same specs; a line here shows a fault of ours, not of the file.
    for (const std::string& e : errors)
        world.log().warning(e);
}

std::unique_ptr<BuildContent> readBuildContent(const std::string& buildFile, const Registry& registry,
                                               std::vector<std::string>& errors, bool withScenes) {
    auto content = std::make_unique<BuildContent>();
    content->buildFile = buildFile;
    content->registry = registry;
    SceneFileParser parser(*content, errors);
    std::optional<BuildList> list = parser.readBuildList(buildFile);
    if (!list) return nullptr;
    bool definitionsMissing = list->definitionsRefused;
    for (const FileEntry& e : list->assets)
        if (std::optional<Json> doc = parser.readListed(e))
            parser.readAssets(e.file, *doc);
        else
            definitionsMissing = true;
    for (const FileEntry& e : list->templates)
        if (std::optional<Json> doc = parser.readListed(e))
            parser.readTemplates(e.file, std::move(*doc));
        else
            definitionsMissing = true;
    // Without a template or asset file every name it defines is unknown, and each use of one in
    // the templates and scenes would say so, thousands of lines under the one that says why.
    if (definitionsMissing) return nullptr;
    parser.linkTemplates();
    if (withScenes)
        for (const FileEntry& e : list->scenes) {
            if (std::optional<Json> doc = parser.readListed(e)) {
                content->scenes.push_back(parser.readScene(e.file, std::move(*doc)));
                gatherInstanceRuns(content->scenes.back());
            } else
                content->scenes.push_back(SceneSpec{e.file, "", {}, true});
        }
    return content;
}

void dryRun(const BuildContent& content, std::vector<std::string>& errors, const BuiltSceneCheck& check,
            std::vector<std::string>* warnings, const WholeBuildCheck& wholeBuild) {
    {
        World scratch(WorldSettings{});
        for (const auto& t : content.templates)
            if (!t->broken && !usesBroken(t->root)) {
                SceneObject& root = SceneBuilder(scratch, content, errors).buildTemplate(*t);
                checkWorldBounds(t->file, SceneIndex({&root}), errors);
            }
    }
    for (const SceneSpec& scene : content.scenes) {
        if (scene.broken) continue;
        bool sound = true;
        for (const ObjectSpec& o : scene.objects)
            sound = sound && !usesBroken(o);
        if (!sound) continue;
        World scratch(WorldSettings{}); // one per scene, so that a large build never sits in memory at once
        const std::vector<SceneObject*> roots = SceneBuilder(scratch, content, errors).buildScene(scene);
        // The game's checks look at the world's roots; they are the scene's unless building
        // the scene made roots of its own.
        const SceneIndex index(roots);
        const std::optional<SceneIndex> worldIndex =
            scratch.roots() == roots ? std::nullopt : std::optional<SceneIndex>(scratch.roots());
        checkWorldBounds(scene.file, index, errors);
        checkRequirements(scene.file, index, content.registry, errors);
        std::vector<std::string> ignored;
        if (check)
            check(scene.file, scratch, worldIndex ? *worldIndex : index, errors,
                  warnings ? *warnings : ignored);
    }
    if (wholeBuild) wholeBuild(errors);
}

namespace {

// The program's own file as it stands (device, inode, size, time): a rebuilt program may check
// differently. Empty where it cannot be told, and then nothing is remembered.
std::string programIdentity() {
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0) return "";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
           ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The file that says these files passed, or "" when nothing can be remembered.
std::string checkedStamp(const std::string& folder, const BuildContent& content) {
    static const std::string program = programIdentity();
    if (folder.empty() || program.empty()) return "";
    char name[32];
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(hashText(content.textHash, program)));
    return (std::filesystem::path(folder) / name).string();
}

// How many builds the folder remembers: every rebuilt program and every edited file makes a new
// one, so the oldest go.
constexpr std::size_t kRememberedBuilds = 256;

void forgetOldest(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> stamps;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) stamps.emplace_back(e.last_write_time(ec), e.path());
    if (stamps.size() <= kRememberedBuilds) return;
    const auto drop = static_cast<std::ptrdiff_t>(stamps.size() - kRememberedBuilds);
    std::nth_element(stamps.begin(), stamps.begin() + drop, stamps.end());
    for (auto it = stamps.begin(); it != stamps.begin() + drop; ++it)
        fs::remove(it->second, ec);
}

// Best effort: a folder that cannot be written only means the next load checks again.
void rememberChecked(const std::string& stamp) {
    if (stamp.empty()) return;
    std::error_code ec;
    const std::filesystem::path path(stamp);
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path beside = path.string() + "." + std::to_string(::getpid());
    if (std::ofstream(beside).good()) std::filesystem::rename(beside, path, ec);
    if (ec) std::filesystem::remove(beside, ec);
    forgetOldest(path.parent_path());
}

} // namespace

std::shared_ptr<const FileBuild> loadBuild(const std::string& buildFile, const Registry& registry,
                                           std::vector<std::string>& errors, const BuiltSceneCheck& check,
                                           const std::string& checkedFolder,
                                           const WholeBuildCheck& wholeBuild) {
    const std::size_t before = errors.size();
    std::unique_ptr<BuildContent> content = readBuildContent(buildFile, registry, errors);
    if (content) {
        const std::string stamp = errors.size() == before ? checkedStamp(checkedFolder, *content) : "";
        std::error_code ec;
        if (stamp.empty() || !std::filesystem::exists(stamp, ec)) {
            dryRun(*content, errors, check, nullptr, wholeBuild);
            if (errors.size() == before) rememberChecked(stamp);
        }
    }
    dropRepeats(errors, before);
    if (!content || errors.size() != before) return nullptr;
    content->layers.publish();
    return std::make_shared<const FileBuild>(std::move(content));
}

CheckReport checkBuild(const std::string& buildFile, const Registry& registry, const BuiltSceneCheck& check,
                       const std::string& checkedFolder, const WholeBuildCheck& wholeBuild) {
    CheckReport report;
    std::unique_ptr<BuildContent> content = readBuildContent(buildFile, registry, report.errors);
    if (!content) return report;
    const bool readCleanly = report.errors.empty();
    dryRun(*content, report.errors, check, &report.warnings, wholeBuild);
    if (readCleanly && report.errors.empty()) rememberChecked(checkedStamp(checkedFolder, *content));
    dropRepeats(report.errors, 0);
    report.sceneCount = static_cast<int>(content->scenes.size());
    report.templateCount = static_cast<int>(content->templates.size());
    return report;
}

} // namespace sf
