// Reads the JSON files of a build into BuildContent: the build list, asset files, template
// files and scene files. It checks the shape of everything it can see without building
// (keys, types, names, ids, component types, templates and their cycles) and reports each
// problem as one line; the field values and references are checked later, by building
// (SceneBuilder), because only a component's describe() knows its fields.
#pragma once

#include "platform/core/Json.h"
#include "platform/files/SceneFileModel.h"

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sf {

// The marker file of a content tree: a build may name files anywhere below the nearest
// folder at or above its own that holds it (docs/scene-format.md, "Paths").
inline constexpr const char* kContentRootMarker = ".sawfield-root";

// A file named by the build list, and where the list names it.
struct FileEntry {
    std::string file;  // joined to the build file's folder
    std::string place; // "scenes[2]"
};

struct BuildList {
    std::vector<FileEntry> scenes, templates, assets;
    bool definitionsRefused = false; // a template or asset file's path was refused
};

class SceneFileParser {
public:
    SceneFileParser(BuildContent& content, std::vector<std::string>& errors)
        : content_(content), errors_(errors) {}

    // The build file: its lists of files (what of them is sound), and its layer names into
    // content.layers; nullopt when the file is unreadable or not a build list at all.
    std::optional<BuildList> readBuildList(const std::string& buildFile);
    // A file the build list names; a missing one is reported at the list's entry.
    std::optional<Json> readListed(const FileEntry& entry);

    void readAssets(const std::string& file, const Json& doc);
    // The templates and scenes take the field values out of `doc` rather than copy them.
    void readTemplates(const std::string& file, Json&& doc);
    // Links the template instances inside templates and marks the cycles; after every template file.
    void linkTemplates();
    // A scene file, its template instances linked (read the templates first).
    SceneSpec readScene(const std::string& file, Json&& doc);
    SceneSpec readScene(const std::string& file, const Json& doc);

private:
    struct FileState {
        const std::string& file;
        std::set<std::string>* ids; // ids already given in the current scene or template
    };
    void fail(const std::string& file, const std::string& place, const std::string& what);
    // A path that `file` names at `place`, joined to the file's folder: relative, without a NUL
    // byte, and inside the build's content tree once normalised; else reported, nullopt.
    std::optional<std::string> filePath(const std::string& file, const std::string& place, const Json& v);
    bool readObject(Json& j, const std::string& at, ObjectSpec& out, FileState& st, bool nameRequired);
    void readComponents(Json& j, const std::string& place, ObjectSpec& out, FileState& st);
    void readOverrides(Json& j, const std::string& place, ObjectSpec& out, FileState& st);
    // An object's "name", "tag", "layer", "active", "position", "rotation" and "scale", where given.
    using PlacementValues = std::array<const Json*, 7>;
    bool readPlacement(const PlacementValues& values, const std::string& place, Placement& out,
                       FileState& st);
    // Where link() is in the file, spelt out only for an error: a root's place, or a parent's
    // trail and the child's index in its "children".
    struct PlaceTrail {
        const std::string* root = nullptr;
        const PlaceTrail* parent = nullptr;
        std::size_t index = 0;
        std::string str() const;
    };
    void link(ObjectSpec& spec, const std::string& file, const PlaceTrail& at);
    // How many levels an object's tree nests once its template instances are expanded.
    int expandedDepth(const ObjectSpec& spec, int level) const;
    std::string tooDeep(int depth) const;

    BuildContent& content_;
    std::vector<std::string>& errors_;
    std::filesystem::path contentTree_;        // absolute; set when the build list is read
    const FileTemplate* lastLinked_ = nullptr; // the template link() found last
};

} // namespace sf
