/*
 * Converts between the JSON of scene files and the fields that components describe. A component's
 * describe drives both directions: FieldReader takes the key of each described field, checks it
 * and stores the value, while FieldWriter encodes the current value. References to objects cannot
 * be settled while the tree is still being built, so the reader queues them as PendingRefs, which
 * run later against a Scope. The Scope turns a path or id into an object and, for the writer, an
 * object back into a path or id. Reading problems become error lines; writing problems are kept by
 * field name in `problems`.
 */
#include "platform/files/SceneFileFields.h"

#include "platform/files/Messages.h"
#include "platform/files/SceneFileModel.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cxxabi.h>
#include <memory>
#include <variant>

namespace sf {

namespace {

bool isNumber(const Json& v) {
    return v.is_number();
}

// Takes digits of either case and gives -1 for other characters, which readColor uses to refuse
// the string.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Json vec(std::initializer_list<float> values) {
    Json out = Json::array();
    for (float v : values)
        out.push_back(jsonNumber(v));
    return out;
}

const char* kObjectRef = "an object path, \"#id\" or null";
const char* kColor = "[r, g, b], [r, g, b, a] or \"#rrggbb\"";

} // namespace

// --- scope ---------------------------------------------------------------------------------

void Scope::addRoot(std::string name, SceneObject& root) {
    // Both indexes store the position the root is about to get, so they are filled before the root
    // is appended; the third root gets 2. Several roots may share a name, hence a list of
    // positions for each name. The name is moved away last, after its use as a key.
    rootPlace_[&root] = roots_.size();
    rootsByName_[name].push_back(roots_.size());
    roots_.emplace_back(std::move(name), Ref<SceneObject>(&root));
}

void Scope::addId(const std::string& id, SceneObject& object) {
    // emplace keeps the first object when an id is added twice.
    ids_.emplace(id, Ref<SceneObject>(&object));
}

// Finds an object by "#id" or by a path that starts at a root of the scope. On failure it returns
// null and puts the reason in `why`; on success `why` is not touched.
SceneObject* Scope::find(std::string_view ref, std::string& why) const {
    if (!ref.empty() && ref.front() == '#') {
        auto it = ids_.find(ref.substr(1));
        SceneObject* o = it == ids_.end() ? nullptr : it->second.get();
        if (!o) why = inQuotes(ref) + ": no object with that id";
        return o;
    }
    std::vector<std::string_view> names;
    // Cuts the path at its slashes: "Yard/Gate" gives "Yard" and "Gate". A leading, trailing or
    // doubled slash yields an empty name, as does an empty path, and the loop below refuses those.
    // The pieces are views into `ref`, so nothing is copied.
    for (std::size_t start = 0;;) {
        const std::size_t slash = ref.find('/', start);
        names.push_back(
            ref.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    for (std::string_view n : names)
        if (n.empty()) {
            why = inQuotes(ref) + ": not an object path (names joined by \"/\")";
            return nullptr;
        }
    SceneObject* at = nullptr;
    // Among roots of the same name the first one added that still exists is taken, and the walk
    // below stays with it.
    if (auto it = rootsByName_.find(names[0]); it != rootsByName_.end())
        for (std::size_t place : it->second)
            if ((at = roots_[place].second.get())) break;
    if (!at) {
        why = inQuotes(ref) + ": no such object (no root object " + inQuotes(names[0]) + ")";
        return nullptr;
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
        Transform* child = at->transform().find(names[i]);
        if (!child || child->object().isDestroyed()) {
            why = inQuotes(ref) + ": no such object (" + inQuotes(at->name()) + " has no child " +
                  inQuotes(names[i]) + ")";
            return nullptr;
        }
        at = &child->object();
    }
    return at;
}

// The reverse of find: climbs from the object to the nearest root of the scope, putting each name
// in front. For Gate below Yard below a root registered as "Level", the path grows from "Gate" to
// "Yard/Gate" to "Level/Yard/Gate". The registered root name is used, which for a template can
// differ from the object's own name.
std::string Scope::refTo(const SceneObject& object, std::string& why) const {
    std::string path;
    for (const SceneObject* o = &object; o;) {
        const std::string* rootName = nullptr;
        // The map is keyed by address, and a new object can get the address of a destroyed root;
        // comparing with the stored Ref rules that out.
        if (auto it = rootPlace_.find(o); it != rootPlace_.end() && roots_[it->second].second.get() == o)
            rootName = &roots_[it->second].first;
        if (rootName) {
            path = path.empty() ? *rootName : *rootName + "/" + path;
            break;
        }
        path = path.empty() ? o->name() : o->name() + "/" + path;
        Transform* parent = o->transform().parent();
        o = parent ? &parent->object() : nullptr;
        if (!o) path.clear(); // reached the top without meeting a root of the scope
    }
    std::string ignored;
    // The path counts only if find leads back to this very object. It does not when an earlier
    // sibling has the same name, or when a name contains a slash; then an id is tried.
    if (!path.empty() && find(path, ignored) == &object) return path;
    for (auto& [id, o] : ids_)
        if (o.get() == &object) return "#" + id;
    why = path.empty()
              ? inQuotes(object.name()) + " is outside the scene"
              : inQuotes(path) + " names another object first (siblings share a name); give it an id";
    return "";
}

// --- plain values --------------------------------------------------------------------------

std::string readFloat(const Json& v, float& out) {
    // As with the other read functions here, an empty result means success, and `out` is written
    // only then.
    if (!isNumber(v)) return got("a number", v);
    const double d = v.get<double>();
    // The range is checked on the double, because converting one beyond float's range is
    // undefined. 1e39 is refused, as FLT_MAX is about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return "the number " + quoteJson(v) + " is out of range";
    out = static_cast<float>(d);
    return "";
}

std::string readVec3(const Json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3 || !isNumber(v[0]) || !isNumber(v[1]) || !isNumber(v[2]))
        return got("[x, y, z]", v);
    // Every object's pose is three of these: the common case, three doubles in range, first.
    const auto& a = v.get_ref<const Json::array_t&>();
    // get_ptr gives null for a number stored as an integer, so [0, 1.5, 2] takes the slower loop
    // below, which accepts any kind of number and names the one that is out of range.
    const double* x = a[0].get_ptr<const double*>();
    const double* y = a[1].get_ptr<const double*>();
    const double* z = a[2].get_ptr<const double*>();
    if (x && y && z && std::fabs(*x) <= FLT_MAX && std::fabs(*y) <= FLT_MAX && std::fabs(*z) <= FLT_MAX) {
        out = {static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*z)};
        return "";
    }
    // Collected in a local, so that a bad third number does not leave `out` half changed.
    Vec3 r;
    for (int i = 0; i < 3; ++i)
        if (std::string e = readFloat(v[static_cast<std::size_t>(i)], r[i]); !e.empty()) return e;
    out = r;
    return "";
}

std::string readColor(const Json& v, Color& out) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 and stays so when the colour gives only three components.
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Takes two digits at a time from behind the "#". In "#ff8000" the pairs at 1, 3 and 5
            // fill c[0] to c[2] with 255/255 = 1, 128/255 = about 0.502 and 0. Nine characters add
            // a fourth pair for alpha.
            for (std::size_t i = 1; i < s.size(); i += 2) {
                const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
                ok = ok && hi >= 0 && lo >= 0;
                if (ok) c[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return "";
            }
        }
        return got(kColor, v);
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return got(kColor, v);
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isNumber(v[i])) return got(kColor, v);
        const double d = v[i].get<double>();
        if (!(d >= 0 && d <= 1)) return "colour components go from 0 to 1, got " + quoteJson(v);
        c[i] = static_cast<float>(d);
    }
    out = {c[0], c[1], c[2], c[3]};
    return "";
}

Json colorJson(const Color& c) {
    // An alpha of 1 is left out, since readColor fills it in again.
    return c.a == 1 ? vec({c.r, c.g, c.b}) : vec({c.r, c.g, c.b, c.a});
}

std::string typeLabel(const Registry& registry, const std::type_info& type) {
    // Prefers the registered name, the one used in scene files. Otherwise the C++ name is
    // demangled and cut after its last "::", so "sf::Door" becomes "Door".
    std::string name = registry.nameOf(type);
    if (!name.empty()) return name;
    int status = 0;
    // The demangler returns memory from malloc, so it has to be released with free. When it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    name = status == 0 && demangled ? demangled.get() : type.name();
    if (const auto colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
    return name;
}

// --- reader --------------------------------------------------------------------------------

FieldReader::FieldReader(const Json& fields, const std::string& place, std::string_view suffix,
                         const std::string& file, const std::string& componentType,
                         const BuildContent& content, std::vector<std::string>& errors,
                         std::vector<PendingRef>& pending)
    : fields_(fields), place_(place), suffix_(suffix), file_(file), type_(componentType), content_(content),
      errors_(errors), pending_(pending) {}

const Json* FieldReader::take(std::string_view name) {
    // Most components of a large field set few of their fields or none: no key, nothing to note.
    if (!fields_.is_object() || fields_.empty()) return nullptr;
    if (describedCount_ < kListed) described_[describedCount_] = name;
    // Names beyond the stored ones are still counted, so that finish can tell a shortened list
    // from a complete one.
    ++describedCount_;
    std::size_t key = 0;
    // Walks the map itself to learn the key's position, which is what markTaken stores. finish
    // counts positions in the same order, so the fields must not change between the two.
    for (const auto& [k, value] : fields_.get_ref<const Json::object_t&>()) { // as the ordered map searches
        if (k == name) {
            markTaken(key);
            return &value;
        }
        ++key;
    }
    return nullptr;
}

void FieldReader::markTaken(std::size_t key) {
    // The first 64 positions live in one integer, so that usual components need no allocation.
    // Later ones go to a vector grown just far enough: key 70 resizes it to 7 and sets entry 6.
    if (key < 64) {
        taken_ |= std::uint64_t{1} << key;
        return;
    }
    if (takenBeyond64_.size() <= key - 64) takenBeyond64_.resize(key - 63);
    takenBeyond64_[key - 64] = true;
}

bool FieldReader::wasTaken(std::size_t key) const {
    if (key < 64) return (taken_ >> key) & 1;
    // A position beyond the vector's end was never marked.
    return key - 64 < takenBeyond64_.size() && takenBeyond64_[key - 64];
}

std::string FieldReader::placeOf(std::string_view name) const {
    // With the suffix "fields" a place reads "objects[3].components[0].fields.speed"; with an
    // empty suffix, as for overrides, the name follows the place directly.
    return sf::placeOf(suffix_.empty() ? place_ : sf::placeOf(place_, suffix_), name);
}

void FieldReader::fail(const std::string& place, const std::string& what) {
    errors_.push_back(errorLine(file_, place, what));
}

void FieldReader::expected(const std::string& place, const char* what, const Json& v) {
    fail(place, got(what, v));
}

// Reports each key of the file that no describe call took, so a misspelt field name does not go
// unnoticed. It has to run after describe, or keys that are valid would be reported too.
void FieldReader::finish() {
    if (!fields_.is_object()) return;
    std::size_t key = 0;
    for (auto it = fields_.begin(); it != fields_.end(); ++it, ++key) {
        if (wasTaken(key)) continue;
        std::string list;
        // Shows at most twelve of the described names; with 15 fields the message lists 12 and
        // ends in ", ...".
        for (std::size_t i = 0; i < describedCount_ && i < 12; ++i)
            list += std::string(i ? ", " : "") + std::string(described_[i]);
        if (describedCount_ > 12) list += ", ...";
        fail(placeOf(it.key()), describedCount_ == 0 ? type_ + " has no fields"
                                                     : type_ + " has no field " + inQuotes(it.key()) +
                                                           " (fields: " + list + ")");
    }
}

void FieldReader::choice(std::string_view name, std::string& value, const std::vector<std::string>& names) {
    const Json* v = take(name);
    if (!v) return;
    // The match is exact, including case; with anything else the field keeps its value.
    if (v->is_string() &&
        std::find(names.begin(), names.end(), v->get_ref<const std::string&>()) != names.end()) {
        value = v->get_ref<const std::string&>();
        return;
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i ? ", " : "") + inQuotes(names[i]);
    fail(placeOf(name), "expected one of " + list + ", got " + quoteJson(*v));
}

template <class T, class ReadEntry>
void FieldReader::list(std::string_view name, const Json& v, std::vector<T>& value, const char* shape,
                       ReadEntry read) {
    if (!v.is_array()) return expected(placeOf(name), shape, v);
    // Read into scratch that is kept, and copied into the field's own storage: thousands of
    // components set one-entry lists, and neither needs a new allocation then.
    static thread_local std::vector<T> r;
    // Resets each slot, because the scratch still holds the previous list. The material list
    // depends on it: a null entry returns success without touching its slot, which must then be a
    // null pointer.
    r.assign(v.size(), T{});
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::string e = read(v[i], r[i]); !e.empty()) {
            fail(sf::placeOf(placeOf(name), i), e);
            ok = false;
        }
    if (ok) value.assign(r.begin(), r.end()); // a list with a bad entry leaves the default whole
}

// Null is assigned at once, and a path or id is queued. The result tells only whether the JSON had
// the right form; a name that leads nowhere is reported when the queue is resolved.
bool FieldReader::objectRef(const std::string& place, const Json& v,
                            std::function<void(SceneObject*)> assign) {
    if (v.is_null()) {
        assign(nullptr);
        return true;
    }
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
        expected(place, kObjectRef, v);
        return false;
    }
    // Runs after the reader is gone, so the closure owns its copy of the text and holds nothing of
    // the reader. The field that `assign` writes to must still be in place by then.
    pending_.push_back({place, [ref = v.get<std::string>(), assign = std::move(assign)](const Scope& scope) {
                            std::string why;
                            SceneObject* o = scope.find(ref, why);
                            if (!o) return why;
                            assign(o);
                            return std::string();
                        }});
    return true;
}

template <class T, class Find>
void FieldReader::named(std::string_view name, const Json& v, const T*& value, const char* kind, Find find) {
    // Assets are looked up at once, unlike objects, because the build's content is loaded before
    // building starts.
    if (v.is_null())
        value = nullptr;
    else if (!v.is_string())
        expected(placeOf(name), (std::string("a ") + kind + " name or null").c_str(), v);
    else if (const T* found = find(v.get_ref<const std::string&>()))
        value = found;
    else
        fail(placeOf(name), std::string("no ") + kind + " " + quoteJson(v));
}

// The visitor behind field, with one overload for each kind of field. std::visit needs an overload
// for each alternative of FieldRef, so a new kind must be added here and in FieldWriter::Write.
struct FieldReader::Read {
    FieldReader& r;
    std::string_view name;
    const Json& v;

    std::string place() const { return r.placeOf(name); }
    void fail(const std::string& what) const { r.fail(place(), what); }
    void expected(const char* what) const { r.expected(place(), what, v); }

    void operator()(int* value) const {
        // The library also counts unsigned numbers as integers, so the two are separated first,
        // and each is compared with int's limits in its own type before the cast. 3000000000 is
        // above 2147483647 and is refused instead of wrapping.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            const auto i = v.get<std::int64_t>();
            if (i >= INT_MIN && i <= INT_MAX) {
                *value = static_cast<int>(i);
                return;
            }
        } else if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) {
                *value = static_cast<int>(v.get<std::uint64_t>());
                return;
            }
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            // A float is accepted when it has no fraction and fits: 2.0 becomes 2, while 2.5 is an
            // error.
            if (d == std::trunc(d) && d >= INT_MIN && d <= INT_MAX) {
                *value = static_cast<int>(d);
                return;
            }
        }
        expected("an integer");
    }

    void operator()(float* value) const {
        if (std::string e = readFloat(v, *value); !e.empty()) fail(e);
    }

    void operator()(bool* value) const {
        if (v.is_boolean())
            *value = v.get<bool>();
        else
            expected("true or false");
    }

    void operator()(std::string* value) const {
        if (v.is_string())
            *value = v.get<std::string>();
        else
            expected("a string");
    }

    void operator()(Vec2* value) const {
        Vec2 p;
        // Both numbers go into a local first, so a bad y does not leave a new x behind. The
        // message names the expected shape, not the single number that failed.
        if (v.is_array() && v.size() == 2 && readFloat(v[0], p.x).empty() && readFloat(v[1], p.y).empty())
            *value = p;
        else
            expected("[x, y]");
    }

    void operator()(Vec3* value) const {
        if (std::string e = readVec3(v, *value); !e.empty()) fail(e);
    }

    void operator()(Color* value) const {
        if (std::string e = readColor(v, *value); !e.empty()) fail(e);
    }

    void operator()(std::vector<std::string>* value) const {
        r.list(name, v, *value, "a list of strings", [](const Json& e, std::string& out) {
            if (!e.is_string()) return got("a string", e);
            out = e.get<std::string>();
            return std::string();
        });
    }

    void operator()(std::vector<float>* value) const {
        r.list(name, v, *value, "a list of numbers", readFloat);
    }

    void operator()(std::vector<Vec3>* value) const {
        r.list(name, v, *value, "a list of [x, y, z]", readVec3);
    }

    void operator()(Ref<SceneObject>* value) const {
        r.objectRef(place(), v, [value](SceneObject* o) { *value = o; });
    }

    void operator()(std::vector<Ref<SceneObject>>* value) const {
        if (!v.is_array()) return expected("a list of object paths");
        // Given its final size before anything is queued, so that each closure can fill its own
        // index. An entry of the wrong form stays null and is reported, while the others are still
        // queued.
        value->assign(v.size(), nullptr);
        for (std::size_t i = 0; i < v.size(); ++i)
            r.objectRef(sf::placeOf(place(), i), v[i], [value, i](SceneObject* o) { (*value)[i] = o; });
    }

    void operator()(const Template** value) const {
        r.named<Template>(name, v, *value, "template",
                          [&](const std::string& n) { return r.content_.findTemplate(n); });
    }

    void operator()(const Material** value) const {
        r.named<Material>(name, v, *value, "material",
                          [&](const std::string& n) { return r.content_.findMaterial(n); });
    }

    void operator()(const Sprite** value) const {
        r.named<Sprite>(name, v, *value, "sprite",
                        [&](const std::string& n) { return r.content_.findSprite(n); });
    }

    void operator()(const PhysicMaterial** value) const {
        r.named<PhysicMaterial>(name, v, *value, "physic material",
                                [&](const std::string& n) { return r.content_.findPhysicMaterial(n); });
    }

    void operator()(std::vector<const Material*>* value) const {
        r.list(name, v, *value, "a list of material names", [&](const Json& e, const Material*& out) {
            // A null entry is allowed and leaves that material slot empty.
            if (e.is_null()) return std::string();
            if (!e.is_string()) return got("a material name or null", e);
            out = r.content_.findMaterial(e.get_ref<const std::string&>());
            return out ? std::string() : "no material " + quoteJson(e);
        });
    }

    void operator()(std::vector<SceneCall>* value) const;

    void operator()(std::vector<ContactCall>* value) const { r.contactCalls(name, v, *value); }
};

void FieldReader::Read::operator()(std::vector<SceneCall>* calls) const {
    std::vector<SceneCall>& value = *calls;
    const char* shape = "a list of calls {\"target\": ..., \"method\": ...}";
    if (!v.is_array()) return expected(shape);
    // The calls in the file replace the default ones instead of being added to them.
    value.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        const std::string place = sf::placeOf(this->place(), i);
        if (!e.is_object()) {
            r.expected(place, "a call {\"target\": ..., \"method\": ...}", e);
            continue;
        }
        bool ok = true;
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
                it.key() != "argument") {
                r.fail(sf::placeOf(place, it.key()),
                       "unknown key (a call has target, component, method, argument)");
                ok = false;
            }
        // Reads one text key of the call. A missing optional key gives "" without an error, but a
        // key that is present must hold a non-empty string. Errors only clear `ok`, so the
        // remaining keys are still checked.
        auto text = [&](const char* key, bool required) -> std::string {
            auto it = e.find(key);
            if (it == e.end()) {
                if (required) r.fail(place, std::string("a call needs \"") + key + "\"");
                ok = ok && !required;
                return "";
            }
            if (!it->is_string() || it->get<std::string>().empty()) {
                r.expected(sf::placeOf(place, key), "a non-empty string", *it);
                ok = false;
                return "";
            }
            return it->get<std::string>();
        };
        const std::string target = text("target", true);
        const std::string method = text("method", true);
        const std::string componentType = text("component", false);
        const bool hasArgument = e.contains("argument");
        // Null is a valid argument: the call then needs a method that takes an object and passes
        // none.
        if (hasArgument && !e["argument"].is_null() && !e["argument"].is_string()) {
            r.expected(sf::placeOf(place, "argument"), kObjectRef, e["argument"]);
            ok = false;
        }
        if (!ok) continue;
        // Skipped entries get no slot, so this can be smaller than `i`. The closures below use it
        // with the list, since a pointer to the call would dangle once the list grows.
        const std::size_t index = value.size();
        SceneCall call;
        call.method = method;
        call.hasArgument = hasArgument;
        value.push_back(call);
        r.pending_.push_back(
            {sf::placeOf(place, "target"),
             [&value, index, target, method, componentType, hasArgument](const Scope& scope) -> std::string {
                 std::string why;
                 SceneObject* o = scope.find(target, why);
                 if (!o) return why;
                 const std::string taking = hasArgument ? " taking an object" : "";
                 Component* chosen = nullptr;
                 // Picks the component that receives the call. With no type given, it is the first
                 // live component that has the method in the wanted form, with or without an
                 // object argument. With a type given, the first live component of that type
                 // decides: if it lacks the method, the search ends with an error.
                 for (auto& c : o->components()) {
                     if (c->isDestroyed()) continue;
                     if (!componentType.empty() && c->typeName() != componentType) continue;
                     if (!componentType.empty() && !hasMethod(*c, method, hasArgument))
                         return componentType + " on " + inQuotes(target) + " has no method " +
                                inQuotes(method) + taking;
                     if (hasMethod(*c, method, hasArgument)) {
                         chosen = c.get();
                         break;
                     }
                 }
                 if (!chosen)
                     return componentType.empty() ? "no component on " + inQuotes(target) + " has a method " +
                                                        inQuotes(method) + taking
                                                  : inQuotes(target) + " has no " + componentType;
                 // Unlike a contact call, this stores the component itself.
                 value[index].target = chosen;
                 return "";
             }});
        // Queued on its own, so a bad target and a bad argument each give their own error line.
        if (hasArgument && e["argument"].is_string())
            r.objectRef(sf::placeOf(place, "argument"), e["argument"],
                        [&value, index](SceneObject* o) { value[index].argument = o; });
    }
}

void FieldReader::field(std::string_view name, FieldRef value) {
    // A field the file does not mention is left alone and keeps the value it had, be it the
    // component's default or, for an override, the template's.
    if (const Json* v = take(name)) std::visit(Read{*this, name, *v}, value);
}

void FieldReader::enumeration(std::string_view name, int& value,
                              const std::vector<std::pair<std::string, int>>& values) {
    const Json* v = take(name);
    if (!v) return;
    // The file may give the listed name or its number. A number outside the table is refused, and
    // so is one written with a decimal point, such as 2.0.
    if (v->is_string())
        for (auto& [n, x] : values)
            if (n == v->get_ref<const std::string&>()) {
                value = x;
                return;
            }
    if (v->is_number_integer())
        for (auto& [n, x] : values)
            if (x == v->get<std::int64_t>()) {
                value = x;
                return;
            }
    std::string list;
    for (std::size_t i = 0; i < values.size(); ++i)
        list += (i ? ", " : "") + inQuotes(values[i].first);
    fail(placeOf(name), "expected one of " + list + " (or its number), got " + quoteJson(*v));
}

void FieldReader::component(std::string_view name, const ComponentSlot& slot) {
    const Json* v = take(name);
    if (!v) return;
    const std::string place = placeOf(name);
    if (v->is_null()) {
        slot.assign(nullptr);
        return;
    }
    if (!v->is_string() || v->get<std::string>().empty()) return expected(place, kObjectRef, *v);
    // The slot is copied and the label worked out now, because the reader no longer exists when
    // this runs. The text names only an object; the first live component that the slot accepts is
    // assigned.
    pending_.push_back({place, [slot, ref = v->get<std::string>(),
                                label = typeLabel(content_.registry, *slot.type)](const Scope& scope) {
                            std::string why;
                            SceneObject* o = scope.find(ref, why);
                            if (!o) return why;
                            for (auto& c : o->components())
                                if (!c->isDestroyed() && slot.accepts(c.get())) {
                                    slot.assign(c.get());
                                    return std::string();
                                }
                            return inQuotes(ref) + ": no " + label + " on that object";
                        }});
}

// --- writer --------------------------------------------------------------------------------

Json FieldWriter::ref(std::string_view name, const SceneObject* object) {
    // A null reference is a proper value and is written as null. An object that the scope cannot
    // name is also written as null, but with a problem under the field's name, which makes bake
    // refuse a changed field.
    if (!object) return nullptr;
    std::string why;
    std::string r = scope_.refTo(*object, why);
    if (r.empty()) {
        problems[std::string(name)] = why;
        return nullptr;
    }
    return r;
}

// The counterpart of FieldReader::Read: each overload writes a form that the matching one there
// accepts.
struct FieldWriter::Write {
    FieldWriter& w;
    std::string_view name;

    Json operator()(const int* value) const { return *value; }
    Json operator()(const float* value) const { return jsonNumber(*value); }
    Json operator()(const bool* value) const { return *value; }
    Json operator()(const std::string* value) const { return *value; }
    Json operator()(const Vec2* value) const { return vec({value->x, value->y}); }
    Json operator()(const Vec3* value) const { return vec({value->x, value->y, value->z}); }
    Json operator()(const Color* value) const { return colorJson(*value); }
    Json operator()(const std::vector<std::string>* value) const { return *value; }

    Json operator()(const std::vector<float>* value) const {
        Json out = Json::array();
        for (float f : *value)
            out.push_back(jsonNumber(f));
        return out;
    }

    Json operator()(const std::vector<Vec3>* value) const {
        Json out = Json::array();
        for (const Vec3& v : *value)
            out.push_back(vec({v.x, v.y, v.z}));
        return out;
    }

    Json operator()(const Ref<SceneObject>* value) const { return w.ref(name, value->get()); }

    Json operator()(const std::vector<Ref<SceneObject>>* value) const {
        Json out = Json::array();
        for (auto& r : *value)
            out.push_back(w.ref(name, r.get()));
        return out;
    }

    Json operator()(const Template* const* value) const {
        // Assets are written by name, or null when none is set, which is how `named` reads them.
        return *value ? Json((*value)->name()) : Json(nullptr);
    }
    Json operator()(const Material* const* value) const {
        return *value ? Json((*value)->name) : Json(nullptr);
    }
    Json operator()(const Sprite* const* value) const {
        return *value ? Json((*value)->name) : Json(nullptr);
    }
    Json operator()(const PhysicMaterial* const* value) const {
        return *value ? Json((*value)->name) : Json(nullptr);
    }

    Json operator()(const std::vector<const Material*>* value) const {
        Json out = Json::array();
        for (const Material* m : *value)
            out.push_back(m ? Json(m->name) : Json(nullptr));
        return out;
    }

    Json operator()(const std::vector<SceneCall>* value) const {
        Json out = Json::array();
        for (const SceneCall& call : *value) {
            Json c = Json::object();
            const Component* target = call.target.get();
            // The problem is set here because ref treats a null object as valid. The entry is
            // still written, so the list keeps its length and order.
            if (!target) w.problems[std::string(name)] = "a listener's target is gone";
            c["target"] = w.ref(name, target ? &target->object() : nullptr);
            // The type is written even if the file had left it out, so that reading does not pick
            // an earlier component with a method of the same name.
            if (target)
                c["component"] =
                    target->typeName().empty() ? w.registry_.nameOf(*target) : target->typeName();
            c["method"] = call.method;
            // Written for a null argument too, because the presence of the key decides which form
            // of the method is meant.
            if (call.hasArgument) c["argument"] = w.ref(name, call.argument.get());
            out.push_back(c);
        }
        return out;
    }

    Json operator()(const std::vector<ContactCall>* value) const { return w.contactCalls(name, *value); }
};

void FieldWriter::field(std::string_view name, FieldRef value) {
    set(name, std::visit(Write{*this, name}, value));
}

void FieldWriter::enumeration(std::string_view name, int& value,
                              const std::vector<std::pair<std::string, int>>& values) {
    // Writes the first name that has this value; a value missing from the table is written as its
    // number.
    for (auto& [n, x] : values)
        if (x == value) return set(name, n);
    set(name, value);
}

void FieldWriter::component(std::string_view name, const ComponentSlot& slot) {
    // `current` may be unset, which writes null. Only the object is named; on reading, the slot
    // finds the component on it again.
    const Component* c = slot.current ? slot.current() : nullptr;
    set(name, ref(name, c ? &c->object() : nullptr));
}

} // namespace sf
