// The scene files' side of the calls bound to contacts (ContactEvent): read and checked like a
// button's click listeners, except that a call without a target goes to whatever touches the
// trigger, which the file cannot name. So the component type and its method are checked
// against the type itself: the type must be registered and describe the method.
#include "platform/files/Messages.h"
#include "platform/files/SceneFileFields.h"

#include "platform/files/SceneFileModel.h"
#include "platform/physics/ContactEvent.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"

namespace sf {

namespace {

// The names of the methods without arguments a component describes.
class MethodNames : public IgnoreFields {
public:
    // Gathers the names of methods that take no argument; everything else a component describes
    // falls to IgnoreFields.
    void method(std::string_view name, const std::function<void()>&) override { names.emplace_back(name); }
    std::vector<std::string> names;
};

// Joins the names for an error message: "Open" and "Close" give "Open, Close", and an empty list
// gives "none".
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// "" when `type` is registered and describes `method` (taking nothing), else what is wrong.
std::string checkMethod(const Registry& registry, const std::string& type, const std::string& method,
                        std::string& badKey) {
    const ComponentFactory* factory = registry.find(type);
    if (!factory || !factory->make) {
        badKey = "component";
        return "unknown component type " + inQuotes(type);
    }
    // Methods are known only through describe, so a throwaway component is made and asked. It is
    // not added to an object here, so describe has to work on a component without one.
    const std::unique_ptr<Component> probe = factory->make();
    MethodNames names;
    probe->describe(names);
    for (const std::string& n : names.names)
        if (n == method) return "";
    badKey = "method";
    return type + " has no method " + inQuotes(method) + " (methods: " + listed(names.names) + ")";
}

} // namespace

void FieldReader::contactCalls(std::string_view name, const Json& v, std::vector<ContactCall>& value) {
    if (!v.is_array())
        return expected(placeOf(name), "a list of calls {\"component\": ..., \"method\": ...}", v);
    // A list in the file replaces the default calls as a whole; a value that is no list leaves
    // them untouched.
    value.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        const std::string place = sf::placeOf(placeOf(name), i);
        if (!e.is_object()) {
            expected(place, "a call {\"component\": ..., \"method\": ...}", e);
            continue;
        }
        bool ok = true;
        // Unknown keys are errors, so a misspelt key is not silently dropped. With "methd" in
        // place of "method" the entry gets two lines: the unknown key and the missing "method".
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method") {
                fail(sf::placeOf(place, it.key()),
                     "unknown key (a contact call has component, method, target)");
                ok = false;
            }
        // Reports and clears `ok` instead of leaving the loop, so that one entry can show several
        // errors at once.
        auto text = [&](const char* key) -> std::string {
            auto it = e.find(key);
            if (it == e.end()) {
                fail(place, std::string("a contact call needs \"") + key + "\"");
                ok = false;
                return "";
            }
            if (!it->is_string() || it->get<std::string>().empty()) {
                expected(sf::placeOf(place, key), "a non-empty string", *it);
                ok = false;
                return "";
            }
            return it->get<std::string>();
        };
        const std::string type = text("component");
        const std::string method = text("method");
        if (!ok) continue;
        std::string badKey;
        if (const std::string problem = checkMethod(content_.registry, type, method, badKey);
            !problem.empty()) {
            fail(sf::placeOf(place, badKey), problem);
            continue;
        }
        // The position in `value`, which lags behind `i` once an entry was skipped: if entry 0 is
        // bad and entry 1 is good, the good call has index 0 while its error place still says 1.
        const std::size_t index = value.size();
        ContactCall call;
        call.component = type;
        call.method = method;
        call.hasTarget = e.contains("target");
        value.push_back(call);
        // Without a target there is nothing to resolve. The check also guards the lookups below,
        // as a const Json must not be indexed with a key it lacks.
        if (!call.hasTarget) continue;
        if (!e["target"].is_string() || e["target"].get<std::string>().empty()) {
            expected(sf::placeOf(place, "target"), "an object path or \"#id\"", e["target"]);
            continue;
        }
        // The target may not be built yet, so it is looked up when the context resolves. The
        // closure keeps the list and an index, not a pointer to the call, because a later
        // push_back can move the elements.
        pending_.push_back(
            {sf::placeOf(place, "target"),
             [&value, index, target = e["target"].get<std::string>(), type](const Scope& scope) {
                 std::string why;
                 SceneObject* o = scope.find(target, why);
                 if (!o) return why;
                 for (auto& c : o->components())
                     if (!c->isDestroyed() && c->typeName() == type) {
                         // The call stores the object; the component is looked for here only to
                         // prove that the object has one of that type.
                         value[index].target = o;
                         return std::string();
                     }
                 return inQuotes(target) + " has no " + type;
             }});
    }
}

Json FieldWriter::contactCalls(std::string_view name, const std::vector<ContactCall>& value) {
    Json out = Json::array();
    for (const ContactCall& call : value) {
        Json c = Json::object();
        if (call.hasTarget) {
            // Noted here because ref writes a null object as plain null without recording a
            // problem. A call that has no target gets no "target" key at all, which reads back as
            // a call to whatever touches the trigger.
            if (!call.target) problems[std::string(name)] = "a contact call's target is gone";
            c["target"] = ref(name, call.target.get());
        }
        c["component"] = call.component;
        c["method"] = call.method;
        out.push_back(c);
    }
    return out;
}

} // namespace sf
