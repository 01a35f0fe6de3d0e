/*
 * Turns a build's JSON documents into specs, checking shape, names and ranges on the way. Problems
 * are added to errors_ and reading goes on, so one pass reports many; whether a part is good is
 * mostly judged by whether errors_ grew. The order matters: readBuildList fixes the content tree
 * and the layer names that later reads consult, linkTemplates needs the template files read, and
 * readScene links its objects against those templates and uses their computed depths. Object
 * reading takes component fields out of the document by moving them, so a document is used up by
 * it.
 */
#include "platform/files/SceneFileParser.h"

#include "platform/files/Messages.h"
#include "platform/files/SceneFileFields.h"
#include "platform/physics/WorldBounds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <functional>

namespace sf {

namespace {

// Euler angles beyond this lose every degree of precision in a float.
constexpr float kMaxEulerDegrees = 1.0e6f;

// Edit distance ignoring case, for "did you mean" on misspelt type names.
std::size_t distance(std::string_view a, std::string_view b) {
    // One row of the edit-distance table is kept and rewritten for each character of `a`.
    // `diagonal` saves the value from the row above and one to the left, which the write to row[j]
    // would otherwise destroy. Swapped letters count as two edits: "Ligth" against "Light" gives
    // 2.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        // Turning the first i characters of `a` into an empty string takes i deletions.
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string suggestion(std::string_view wrong, const std::vector<std::string>& known) {
    std::string best;
    // The comparison is strict, so at most two edits are accepted and the first of equally near
    // names is kept. An empty result means nothing was near enough, and the message then gets no
    // hint.
    std::size_t bestDistance = 3; // further than this is no longer a slip
    for (const std::string& k : known)
        if (const std::size_t d = distance(wrong, k); d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    return best.empty() ? "" : " (did you mean " + inQuotes(best) + "?)";
}

// Reports every key of `j` that is not in `allowed`.
template <class Fail>
void onlyKeys(const Json& j, std::initializer_list<std::string_view> allowed, const char* what, Fail fail) {
    // `fail` receives the key and the message separately, so each caller can build the place that
    // suits its own level. The list of allowed keys is put together only once an unknown key turns
    // up.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        std::string list;
        for (std::string_view a : allowed)
            list.append(list.empty() ? "" : ", ").append(a);
        fail(it.key(), std::string("unknown key (") + what + " has " + list + ")");
    }
}

// The values of the keys in `names`, found in one pass over the object's entries (a file's
// keys are unique), where a search per key would compare every key again.
template <std::size_t N>
std::array<Json*, N> valuesOf(Json& j, const std::array<std::string_view, N>& names) {
    // Slots follow the order of `names`, and callers unpack them by position, so the two lists
    // must be changed together. A key that is absent leaves a null pointer; a key not in `names`
    // is skipped without a report. The pointers lead into `j` and are not const, which lets
    // readers move values out.
    std::array<Json*, N> values{};
    for (auto& [key, value] : j.get_ref<Json::object_t&>())
        for (std::size_t i = 0; i < N; ++i)
            if (key.size() == names[i].size() && key[0] == names[i][0] && key == names[i]) {
                values[i] = &value;
                break;
            }
    return values;
}

// How many of `values` were found.
template <std::size_t N> std::size_t found(const std::array<Json*, N>& values) {
    // As keys are unique, a count equal to the object's size proves that no unknown key is
    // present. {"type", "fields"} gives 2 of 2; {"type", "colour"} gives 1 of 2, and the caller
    // then runs onlyKeys to name the stranger.
    return static_cast<std::size_t>(std::count_if(values.begin(), values.end(), [](Json* v) { return v; }));
}

namespace fs = std::filesystem;

// The folder that every file a build names must stay in: the nearest folder at or above the
// build file's own that holds the marker file, else the build file's folder alone.
fs::path contentTreeOf(const std::string& buildFile) {
    std::error_code ec;
    // The path is made absolute first, so that climbing with parent_path can reach the
    // filesystem's root even when the build file was given as a bare name.
    fs::path dir = fs::absolute(fs::path(buildFile), ec).lexically_normal().parent_path();
    const fs::path own = dir;
    for (;;) {
        // The search starts with the build file's own folder, and the nearest marker wins. For
        // /game/builds/main.json with the marker in /game, the tree is /game; with no marker
        // anywhere it is /game/builds. An error while looking counts as no marker there.
        if (fs::is_regular_file(dir / kContentRootMarker, ec)) return dir;
        if (!dir.has_relative_path()) return own; // reached the filesystem's root
        dir = dir.parent_path();
    }
}

// Whether `path` (absolute, normalised) lies inside `tree`.
bool inside(const fs::path& path, const fs::path& tree) {
    // The relative path starts with ".." when `path` is beside or above the tree, and is empty
    // when the two share no root. The tree folder itself gives "." and counts as inside. The first
    // path element is compared whole, so a folder called "..data" is not mistaken for a step
    // upwards.
    const fs::path rel = path.lexically_relative(tree);
    return !rel.empty() && *rel.begin() != "..";
}

} // namespace

void SceneFileParser::fail(const std::string& file, const std::string& place, const std::string& what) {
    errors_.push_back(errorLine(file, place, what));
}

std::optional<std::string> SceneFileParser::filePath(const std::string& file, const std::string& place,
                                                     const Json& v) {
    // Gives the path joined to the folder of `file`, the file that names it, or nothing after
    // reporting why. Existence is not checked here; for listed files readListed does that.
    if (!v.is_string() || v.get<std::string>().empty()) {
        fail(file, place, got("a file path", v));
        return std::nullopt;
    }
    const std::string text = v.get<std::string>();
    if (text.find('\0') != std::string::npos) {
        fail(file, place, "a file path may not hold a NUL byte, got " + quoteJson(v));
        return std::nullopt;
    }
    const fs::path relative(text);
    // has_root_path also catches forms with only a root name or only a root directory, where
    // joining with `base` would drop part of the base.
    if (relative.has_root_path()) {
        fail(file, place,
             "expected a path relative to the file's folder, got the absolute path " + quoteJson(v));
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path base = fs::path(file).parent_path();
    // The absolute form serves the containment test alone. Normalising comes first so that ".."
    // steps are resolved: "a/../../x" is judged by where it ends up, not by how it begins.
    const fs::path absolute =
        ((base.empty() ? fs::current_path(ec) : fs::absolute(base, ec)) / relative).lexically_normal();
    if (!inside(absolute, contentTree_)) {
        fail(file, place,
             "the path " + quoteJson(v) + " leaves the build's folder tree " +
                 inQuotes(contentTree_.string()) + " (see \"Paths\" in docs/scene-format.md)");
        return std::nullopt;
    }
    // The result is built on `base` as it was given, so a build opened by a relative path keeps
    // relative file names in its error lines.
    return (base / relative).lexically_normal().string();
}

// --- the build list -----------------------------------------------------------------------

std::optional<BuildList> SceneFileParser::readBuildList(const std::string& buildFile) {
    // Reads the list of files and takes in the layer names. Nothing is returned when the document
    // cannot be read or is not an object; smaller faults are reported and the remaining entries
    // still come back.
    std::optional<Json> doc = readJsonFile(buildFile, errors_, &content_.textHash);
    if (!doc) return std::nullopt;
    // This must be set before the first call of filePath, which measures paths against it.
    contentTree_ = contentTreeOf(buildFile);
    if (!doc->is_object()) {
        fail(buildFile, "", got("an object {\"scenes\": [...], ...}", *doc));
        return std::nullopt;
    }
    onlyKeys(*doc, {"scenes", "templates", "assets", "layers"}, "a build list",
             [&](const std::string& key, const std::string& what) { fail(buildFile, key, what); });
    BuildList list;
    // Reads one list of paths into `out`, keeping the good entries and reporting the others. Each
    // entry remembers its place, such as "scenes[2]", so that a missing file can later be blamed
    // on the line that lists it.
    auto files = [&](const char* key, std::vector<FileEntry>& out, bool required) {
        auto it = doc->find(key);
        if (it == doc->end()) {
            if (required) fail(buildFile, "", std::string("a build list needs \"") + key + "\"");
            return;
        }
        if (!it->is_array()) return fail(buildFile, key, got("a list of file paths", *it));
        if (required && it->empty()) fail(buildFile, key, "the build needs at least one scene");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string place = placeOf(key, i);
            if (std::optional<std::string> file = filePath(buildFile, place, (*it)[i]))
                out.push_back({*file, place});
            else if (&out != &list.scenes)
                list.definitionsRefused = true;
        }
    };
    files("scenes", list.scenes, true);
    files("templates", list.templates, false);
    files("assets", list.assets, false);
    if (auto it = doc->find("layers"); it != doc->end()) {
        if (!it->is_object())
            fail(buildFile, "layers", got("an object {\"8\": \"Name\", ...}", *it));
        else
            for (auto l = it->begin(); l != it->end(); ++l) {
                const std::string place = placeOf("layers", l.key());
                // The number as written plainly: " 8", "+8" and "08" are not layer 8.
                const std::string& key = l.key();
                int index = -1;
                const bool digits =
                    !key.empty() && key.size() <= 2 && key[0] != '0' &&
                    std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
                // At most two digits get this far, so stoi can neither throw nor overflow. Any
                // other spelling leaves index at -1, which the range check below reports: "8"
                // gives 8, while "08", "0" and "x" stay at -1, and "32" is converted and then
                // refused.
                if (digits) index = std::stoi(key);
                if (index < 1 || index > 31) {
                    fail(buildFile, place, "expected a layer number from 1 to 31 (0 is \"Default\")");
                    continue;
                }
                if (!l->is_string() || l->get<std::string>().empty()) {
                    fail(buildFile, place, got("a layer name", *l));
                    continue;
                }
                const std::string name = l->get<std::string>();
                // The lookup covers the engine's names as well as those defined earlier in this
                // loop, so one name cannot stand for two numbers. Giving a layer the name it
                // already has is allowed.
                if (const int other = content_.layers.index(name); other >= 0 && other != index) {
                    fail(buildFile, place,
                         "the layer name " + inQuotes(name) + " is already layer " + std::to_string(other));
                    continue;
                }
                content_.layers.define(index, name);
            }
    }
    return list;
}

std::optional<Json> SceneFileParser::readListed(const FileEntry& entry) {
    std::error_code ec;
    // Checked before reading so that a missing file is reported against the build list's entry,
    // where the wrong path is written, and not against the file itself.
    if (!std::filesystem::is_regular_file(entry.file, ec)) {
        fail(content_.buildFile, entry.place, "no such file " + inQuotes(entry.file));
        return std::nullopt;
    }
    return readJsonFile(entry.file, errors_, &content_.textHash);
}

// --- assets -------------------------------------------------------------------------------

void SceneFileParser::readAssets(const std::string& file, const Json& doc) {
    if (!doc.is_object()) return fail(file, "", got("an object {\"materials\": [...], ...}", doc));
    onlyKeys(doc, {"materials", "sprites", "physicMaterials"}, "an assets file",
             [&](const std::string& key, const std::string& what) { fail(file, key, what); });
    // Walks one list: checks keys and the unique name, then hands each entry to `read`.
    auto each = [&](const char* key, const char* kind, std::initializer_list<std::string_view> keys,
                    auto& byName,
                    const std::function<void(const Json&, const std::string&, std::string&)>& read) {
        // A missing list is fine, as an assets file may hold any of the three kinds. A faulty
        // entry is skipped and the walk goes on with the next one.
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_array()) return fail(file, key, got("a list", *it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            const std::string place = placeOf(key, i);
            if (!e.is_object()) {
                fail(file, place, got("an object {\"name\": ...}", e));
                continue;
            }
            onlyKeys(
                e, keys, std::string("a ").append(kind).c_str(),
                [&](const std::string& k, const std::string& what) { fail(file, placeOf(place, k), what); });
            auto name = e.find("name");
            if (name == e.end() || !name->is_string() || name->get<std::string>().empty()) {
                fail(file, placeOf(place, "name"),
                     name == e.end() ? std::string("a ") + kind + " needs a \"name\"" : got("a name", *name));
                continue;
            }
            std::string n = name->get<std::string>();
            // `byName` is the build's map, not one for this file, so a name defined in an earlier
            // assets file counts as taken too. The first definition stays.
            if (byName.count(n)) {
                fail(file, placeOf(place, "name"),
                     std::string("a ") + kind + " " + inQuotes(n) + " is defined twice");
                continue;
            }
            read(e, place, n);
        }
    };
    // An entry with a bad value still takes its name, so that users of the name report nothing more.
    each("materials", "material", {"name", "color"}, content_.materials,
         [&](const Json& e, const std::string& place, std::string& name) {
             Material m{name, Color{}};
             if (auto c = e.find("color"); c != e.end())
                 if (std::string err = readColor(*c, m.color); !err.empty())
                     fail(file, placeOf(place, "color"), err);
             content_.materials.emplace(name, m);
         });
    each("sprites", "sprite", {"name", "image", "border"}, content_.sprites,
         [&](const Json& e, const std::string& place, std::string& name) {
             Sprite s{name, ""};
             if (auto i = e.find("image"); i != e.end())
                 if (filePath(file, placeOf(place, "image"), *i)) s.image = i->get<std::string>();
             if (auto b = e.find("border"); b != e.end())
                 if (std::string err = readFloat(*b, s.border); !err.empty() || s.border < 0)
                     fail(file, placeOf(place, "border"), err.empty() ? got("pixels, 0 or more", *b) : err);
             content_.sprites.emplace(name, s);
         });
    each("physicMaterials", "physic material", {"name", "friction", "bounciness"}, content_.physicMaterials,
         [&](const Json& e, const std::string& place, std::string& name) {
             PhysicMaterial p;
             p.name = name;
             if (auto f = e.find("friction"); f != e.end()) {
                 if (std::string err = readFloat(*f, p.friction); !err.empty())
                     fail(file, placeOf(place, "friction"), err);
                 else if (p.friction < 0)
                     fail(file, placeOf(place, "friction"), "a friction is 0 or more");
             }
             if (auto b = e.find("bounciness"); b != e.end()) {
                 if (std::string err = readFloat(*b, p.bounciness); !err.empty())
                     fail(file, placeOf(place, "bounciness"), err);
                 else if (p.bounciness < 0 || p.bounciness > 1)
                     fail(file, placeOf(place, "bounciness"), "a bounciness goes from 0 to 1");
             }
             content_.physicMaterials.emplace(name, p);
         });
}

// --- objects ------------------------------------------------------------------------------

bool SceneFileParser::readPlacement(const PlacementValues& values, const std::string& place, Placement& out,
                                    FileState& st) {
    // The names are bound by position, so this order has to match the one in which readObject
    // fills PlacementValues. A null pointer means the key was absent and leaves the field in `out`
    // unset, which is how an instance keeps its template's value.
    const auto [name, tag, layer, active, position, rotation, scale] = values;
    bool ok = true;
    // A bad value leaves its field unset and reading goes on, so several faults in one object are
    // reported together.
    auto bad = [&](const char* key, const std::string& what) {
        fail(st.file, placeOf(place, key), what);
        ok = false;
    };
    if (const Json* it = name) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            bad("name", got("a name", *it));
        else if (it->get_ref<const std::string&>().find('/') != std::string::npos)
            bad("name", "an object name may not hold \"/\" (paths join names with it)");
        else
            out.name = content_.intern(it->get_ref<const std::string&>());
    }
    if (const Json* it = tag) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            bad("tag", got("a tag", *it));
        else
            out.tag = content_.intern(it->get_ref<const std::string&>());
    }
    if (const Json* it = layer) {
        if (it->is_string()) {
            // Names are looked up among the build's layers, which is why the build list has to be
            // read before any object. The number is what gets stored, so a layer given as
            // "Default" and one given as 0 end up alike if layer 0 has that name.
            const int index = content_.layers.index(it->get_ref<const std::string&>());
            if (index < 0) {
                std::string list;
                for (const std::string& n : content_.layers.names())
                    list += (list.empty() ? "" : ", ") + inQuotes(n);
                bad("layer", "no layer " + quoteJson(*it) + " (layers: " + list + ")");
            } else
                out.layer = index;
        } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 31) {
            out.layer = it->get<int>();
        } else
            bad("layer", got("a layer name or a number from 0 to 31", *it));
    }
    if (const Json* it = active) {
        if (!it->is_boolean())
            bad("active", got("true or false", *it));
        else
            out.active = it->get<bool>();
    }
    // Positions and scales physics could not hold are refused here, where the file says them.
    const std::pair<const char*, const Json*> pose[] = {
        {"position", position}, {"rotation", rotation}, {"scale", scale}};
    for (auto [key, it] : pose)
        if (it) {
            Vec3 v;
            // The first letter is enough to tell the three keys apart: p, r and s pick the limit
            // here, and the unit and target field below. A key added to `pose` needs a letter of
            // its own, or it would be treated as one of these.
            const float limit = key[0] == 'p'   ? worldBounds::kMaxCoordinate
                                : key[0] == 'r' ? kMaxEulerDegrees
                                                : worldBounds::kMaxScale;
            if (std::string err = readVec3(*it, v); !err.empty())
                bad(key, err);
            else if (!worldBounds::within(v, limit))
                bad(key, std::string("expected each axis within ±") + quoteJson(jsonNumber(limit)) +
                             (key[0] == 'r'   ? " degrees"
                              : key[0] == 'p' ? " m"
                                              : "") +
                             " (the world's bounds), got " + quoteJson(*it));
            else
                (key[0] == 'p' ? out.position : key[0] == 'r' ? out.rotation : out.scale) = v;
        }
    return ok;
}

void SceneFileParser::readComponents(Json& j, const std::string& place, ObjectSpec& out, FileState& st) {
    if (!j.is_array()) return fail(st.file, place, got("a list of components", j));
    // Appends the components that could be read to `out`. Those without a usable type are left
    // out, so a component's index in the spec may be lower than the one in its place text.
    out.components.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        Json& c = j[i];
        std::string cplace = placeOf(place, i);
        if (!c.is_object()) {
            fail(st.file, cplace, got("a component {\"type\": ...}", c));
            continue;
        }
        const std::array values = valuesOf<3>(c, {"type", "enabled", "fields"});
        // The full key check runs only when the count shows a stranger, which spares well-formed
        // components a second pass.
        if (found(values) != c.size())
            onlyKeys(c, {"type", "enabled", "fields"}, "a component",
                     [&](const std::string& k, const std::string& what) {
                         fail(st.file, placeOf(cplace, k), what);
                     });
        const auto [type, enabled, fields] = values;
        ComponentSpec spec;
        if (!type || !type->is_string()) {
            fail(st.file, !type ? cplace : placeOf(cplace, "type"),
                 !type ? "a component needs a \"type\"" : got("a component type name", *type));
            continue;
        }
        spec.type = type->get_ref<const std::string&>();
        if (spec.type == "Transform") {
            fail(st.file, placeOf(cplace, "type"),
                 "every object has its Transform; set it with \"position\", \"rotation\" and \"scale\"");
            continue;
        }
        // A component of an unknown type stays in the list with an empty factory, and its other
        // keys are still checked, so all its faults show at once.
        if (const ComponentFactory* f = content_.registry.find(spec.type))
            spec.factory = *f;
        else
            fail(st.file, placeOf(cplace, "type"),
                 "unknown component type " + inQuotes(spec.type) +
                     suggestion(spec.type, content_.registry.names()));
        if (enabled) {
            if (!enabled->is_boolean())
                fail(st.file, placeOf(cplace, "enabled"), got("true or false", *enabled));
            else
                spec.enabled = enabled->get<bool>();
        }
        if (fields) {
            if (!fields->is_object())
                fail(st.file, placeOf(cplace, "fields"), got("an object {\"field\": value, ...}", *fields));
            else
                spec.fields = std::move(*fields);
        }
        // Moved last, because the error lines above still need cplace.
        spec.place = std::move(cplace);
        out.components.push_back(std::move(spec));
    }
}

void SceneFileParser::readOverrides(Json& j, const std::string& place, ObjectSpec& out, FileState& st) {
    if (!j.is_object()) return fail(st.file, place, got("an object {\"ComponentType\": {fields}, ...}", j));
    // The key is the component type. It is not looked up in the registry here, and neither are the
    // field names; they are stored with their place for later. The fields are moved out of the
    // document, as in readComponents.
    for (auto& [type, fields] : j.get_ref<Json::object_t&>()) {
        std::string oplace = placeOf(place, type);
        if (!fields.is_object()) {
            fail(st.file, oplace, got("an object {\"field\": value, ...}", fields));
            continue;
        }
        out.overrides.push_back({std::move(oplace), type, std::move(fields)});
    }
}

bool SceneFileParser::readObject(Json& j, const std::string& at, ObjectSpec& out, FileState& st,
                                 bool nameRequired) {
    // Errors are counted across the whole call, children included, so the result is true only when
    // this object and everything below it were read without a report. readTemplates uses that to
    // mark a template broken.
    const std::size_t before = errors_.size();
    if (!j.is_object()) {
        fail(st.file, at, got("an object {\"name\": ...}", j));
        return false;
    }
    const auto [tmpl, name, id, tag, layer, active, position, rotation, scale, overrides, components,
                children] = valuesOf<12>(j, {"template", "name", "id", "tag", "layer", "active", "position",
                                             "rotation", "scale", "overrides", "components", "children"});
    const bool instance = tmpl != nullptr;
    auto unknown = [&](const std::string& k, const std::string& what) {
        fail(st.file, placeOf(at, k), what);
    };
    // Every key known, and none of those only the other kind has: nothing to report.
    const bool allKnown = found(std::array{tmpl, name, id, tag, layer, active, position, rotation, scale,
                                           overrides, components, children}) == j.size() &&
                          !(instance ? components : overrides);
    if (!allKnown) {
        if (instance)
            onlyKeys(j,
                     {"template", "name", "id", "tag", "layer", "active", "position", "rotation", "scale",
                      "overrides", "children"},
                     "a template instance", unknown);
        else
            onlyKeys(j,
                     {"name", "id", "tag", "layer", "active", "position", "rotation", "scale", "components",
                      "children"},
                     "an object", unknown);
    }
    readPlacement({name, tag, layer, active, position, rotation, scale}, at, out.placement, st);
    // An instance may leave its name to its template, but a plain object has none to fall back on.
    // The root of a template needs one even when it is itself an instance, because that name is
    // what others use to refer to the template.
    if ((!instance || nameRequired) && !name)
        fail(st.file, at, instance ? "a template needs a \"name\"" : "an object needs a \"name\"");
    if (instance) {
        if (!tmpl->is_string() || tmpl->get_ref<const std::string&>().empty())
            fail(st.file, placeOf(at, "template"), got("a template name", *tmpl));
        else
            out.templateName = content_.intern(tmpl->get_ref<const std::string&>());
        if (overrides) readOverrides(*overrides, placeOf(at, "overrides"), out, st);
    }
    if (const Json* it = id) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            fail(st.file, placeOf(at, "id"), got("an id", *it));
        else if (!st.ids->insert(it->get_ref<const std::string&>()).second)
            fail(st.file, placeOf(at, "id"), "the id " + quoteJson(*it) + " is given twice");
        else
            out.id = content_.intern(it->get_ref<const std::string&>());
    }
    if (components) readComponents(*components, placeOf(at, "components"), out, st);
    if (children) {
        if (!children->is_array())
            fail(st.file, placeOf(at, "children"), got("a list of objects", *children));
        else {
            const std::string childPlace = placeOf(at, "children");
            // One string for every child's place, rewritten for each: a colour group holds thousands.
            std::string childAt;
            out.children.reserve(children->size());
            for (std::size_t i = 0; i < children->size(); ++i) {
                // The spec is created in place and filled through a reference. That stays valid
                // during the call, as the child adds only to its own lists and never to this one.
                out.children.emplace_back();
                placeOfInto(childAt, childPlace, i);
                // The result is not needed: a fault in the child has already raised the error
                // count that this call compares at its end.
                readObject((*children)[i], childAt, out.children.back(), st, false);
            }
        }
    }
    return errors_.size() == before;
}

// --- templates and scenes -----------------------------------------------------------------

void SceneFileParser::readTemplates(const std::string& file, Json&& doc) {
    if (!doc.is_object()) return fail(file, "", got("an object {\"templates\": [...]}", doc));
    onlyKeys(doc, {"templates"}, "a template file",
             [&](const std::string& key, const std::string& what) { fail(file, key, what); });
    auto list = doc.find("templates");
    if (list == doc.end()) return fail(file, "", "a template file needs \"templates\"");
    if (!list->is_array()) return fail(file, "templates", got("a list of objects", *list));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string place = placeOf("templates", i);
        std::set<std::string> ids; // each template is a scope of its own
        // The file and the id set travel together through the recursion, so the readers below need
        // neither as a separate argument.
        FileState st{file, &ids};
        ObjectSpec root;
        const bool ok = readObject((*list)[i], place, root, st, true);
        if (!root.placement.name) continue; // reported; nothing to call it by
        const std::string name = *root.placement.name;
        // Templates of all files share one set of names. The first definition stays and the
        // message names its file, which may be this one.
        if (const FileTemplate* other = content_.findTemplate(name)) {
            fail(file, placeOf(place, "name"),
                 "a template " + inQuotes(name) + " is already defined in " + other->file);
            continue;
        }
        auto tpl = std::make_unique<FileTemplate>(name, file, content_);
        tpl->root = std::move(root);
        tpl->place = place;
        // A broken template is still registered. Its users then find it when they are linked, and
        // one fault does not bring a "no template" line for each of them.
        tpl->broken = !ok;
        // The map holds a plain pointer and the list owns the object. Growing the list moves the
        // unique_ptrs but not the templates, so the pointer stays good.
        content_.templateByName[name] = tpl.get();
        content_.templates.push_back(std::move(tpl));
    }
}

std::string SceneFileParser::PlaceTrail::str() const {
    // Builds the text by climbing to the root first: index 2 under index 0 under "objects[1]"
    // gives "objects[1].children[0].children[2]". Linking passes these small links down in place
    // of strings, so text is made only when there is an error to report.
    return parent ? placeOf(placeOf(parent->str(), "children"), index) : *root;
}

void SceneFileParser::link(ObjectSpec& spec, const std::string& file, const PlaceTrail& at) {
    // Resolves template names to pointers through the whole tree below `spec`. All template files
    // must have been read by then, since a template may use one that is defined later or in
    // another file.
    if (spec.templateName) {
        // A field of pieces names one template thousands of times in a row.
        if (!lastLinked_ || lastLinked_->name() != *spec.templateName)
            lastLinked_ = content_.findTemplate(*spec.templateName);
        spec.instanceOf = lastLinked_;
        if (!spec.instanceOf) {
            std::vector<std::string> names;
            for (auto& [n, t] : content_.templateByName)
                names.push_back(n);
            fail(file, placeOf(at.str(), "template"),
                 "no template " + inQuotes(*spec.templateName) + suggestion(*spec.templateName, names));
        }
    }
    for (std::size_t i = 0; i < spec.children.size(); ++i)
        link(spec.children[i], file, PlaceTrail{nullptr, &at, i});
}

void SceneFileParser::linkTemplates() {
    // All templates are linked before the search below starts, because that search follows the
    // instanceOf pointers set here.
    for (auto& t : content_.templates) {
        const std::size_t before = errors_.size();
        link(t->root, t->file, PlaceTrail{&t->place});
        if (errors_.size() != before) t->broken = true;
    }
    // Depth-first over "uses" with a stack of our own, since a chain of templates may be as
    // long as a file allows: a template met again while it is on the path closes a cycle.
    // On the way back each template learns how deep its tree nests with its instances expanded.
    std::map<const FileTemplate*, int> state; // 0 new, 1 on the path, 2 done
    struct Step {
        FileTemplate* t;
        std::vector<const FileTemplate*> uses;
        std::size_t next = 0;
    };
    std::vector<Step> path;
    // Puts a template on the path with the templates its tree uses at any level. One used twice is
    // listed twice; by the second time it is normally done and is passed over.
    auto enter = [&](FileTemplate& t) {
        state[&t] = 1;
        Step step{&t, {}, 0};
        std::function<void(const ObjectSpec&)> collect = [&](const ObjectSpec& o) {
            if (o.instanceOf) step.uses.push_back(o.instanceOf);
            for (const ObjectSpec& c : o.children)
                collect(c);
        };
        collect(t.root);
        path.push_back(std::move(step));
    };
    for (auto& start : content_.templates) {
        if (state[start.get()] != 0) continue;
        enter(*start);
        while (!path.empty()) {
            Step& top = path.back();
            if (top.next < top.uses.size()) {
                // `next` moves on before the template is entered, so that the search resumes with
                // the following one when it comes back to this step.
                const FileTemplate* u = top.uses[top.next++];
                if (state[u] == 0)
                    enter(*const_cast<FileTemplate*>(u));
                else if (state[u] == 1) {
                    // The cycle runs from where `u` sits on the path to its end; templates before
                    // it merely lead there and are not part of the chain. If A uses B and B uses
                    // A, the message reads "A -> B -> A", and both are marked broken.
                    const auto from =
                        std::find_if(path.begin(), path.end(), [&](const Step& s) { return s.t == u; });
                    std::string chain;
                    for (auto it = from; it != path.end(); ++it) {
                        chain += it->t->name() + " -> ";
                        it->t->broken = true;
                    }
                    fail(u->file, u->place, "template cycle: " + chain + u->name());
                }
                continue;
            }
            FileTemplate& t = *top.t;
            // By now the templates it uses have their final depths, except those on a cycle with
            // it, which may still have the initial depth of 1. This is why the depth is worked out
            // on leaving a template and not on entering it.
            t.depth = expandedDepth(t.root, 1);
            if (t.depth > kMaxObjectDepth) {
                // Reported once, at the template that first goes too deep; those using it are broken by it.
                const bool usesTooDeep =
                    std::any_of(top.uses.begin(), top.uses.end(),
                                [](const FileTemplate* u) { return u->depth > kMaxObjectDepth; });
                if (!usesTooDeep && !t.broken) fail(t.file, t.place, tooDeep(t.depth));
                t.broken = true;
            }
            // `t` refers to the template itself, not to the step, so it outlives the pop below.
            state[&t] = 2;
            path.pop_back();
        }
    }
}

int SceneFileParser::expandedDepth(const ObjectSpec& spec, int level) const {
    // An instance stands for its template's whole tree; a template in a cycle counts as one level.
    int deepest = level + (spec.instanceOf ? std::max(spec.instanceOf->depth, 1) - 1 : 0);
    for (const ObjectSpec& c : spec.children)
        deepest = std::max(deepest, expandedDepth(c, level + 1));
    return deepest;
}

std::string SceneFileParser::tooDeep(int depth) const {
    return "objects nest " + std::to_string(depth) +
           " levels deep with the template instances expanded (at most " + std::to_string(kMaxObjectDepth) +
           ")";
}

SceneSpec SceneFileParser::readScene(const std::string& file, const Json& doc) {
    // Works on a copy, since the reading overload moves component fields out of the document and
    // this caller keeps its own.
    return readScene(file, Json(doc));
}

SceneSpec SceneFileParser::readScene(const std::string& file, Json&& doc) {
    SceneSpec scene;
    scene.file = file;
    // Any error from here on, in linking or depth as well as in reading, marks the scene as broken
    // at the end.
    const std::size_t before = errors_.size();
    if (!doc.is_object()) {
        fail(file, "", got("an object {\"name\": ..., \"objects\": [...]}", doc));
        scene.broken = true;
        return scene;
    }
    onlyKeys(doc, {"name", "objects"}, "a scene",
             [&](const std::string& key, const std::string& what) { fail(file, key, what); });
    if (auto n = doc.find("name"); n == doc.end())
        fail(file, "", "a scene needs a \"name\"");
    else if (!n->is_string() || n->get_ref<const std::string&>().empty())
        fail(file, "name", got("a scene name", *n));
    else
        scene.name = n->get_ref<const std::string&>();
    // One id set serves all the scene's objects, so an id must be unique across the scene and not
    // just among siblings. Ids inside templates were checked in their own scopes and are not
    // compared with these.
    std::set<std::string> ids;
    FileState st{file, &ids};
    // "objects" may be left out, which gives an empty scene and no error.
    if (auto list = doc.find("objects"); list != doc.end()) {
        if (!list->is_array())
            fail(file, "objects", got("a list of objects", *list));
        else {
            scene.objects.reserve(list->size());
            for (std::size_t i = 0; i < list->size(); ++i) {
                scene.objects.emplace_back();
                const std::string place = placeOf("objects", i);
                readObject((*list)[i], place, scene.objects.back(), st, false);
                // Each object is linked as soon as it is read, which works because templates come
                // from other files and are already known. Linking must precede expandedDepth:
                // without instanceOf an instance would count as a single level.
                link(scene.objects.back(), file, PlaceTrail{&place});
                // The limit itself is allowed: 64 levels pass and 65 are reported, at the
                // top-level object whose tree goes too deep.
                if (const int depth = expandedDepth(scene.objects.back(), 1); depth > kMaxObjectDepth)
                    fail(file, place, tooDeep(depth));
            }
        }
    }
    scene.broken = errors_.size() != before;
    releaseJson(doc); // what the specs did not take: quicker gone now than by its destructor
    return scene;
}

} // namespace sf
