/*
 * Finds and calls a component's methods by name, by running its describe() with a visitor that
 * keeps the matching function. Both callMethod() overloads and hasMethod() build a new finder and
 * describe the component again, so nothing is cached between calls. SceneCall::invoke() resolves
 * its target first, then picks the overload by hasArgument.
 */
#include "platform/scene/Fields.h"

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf {

namespace {

// Visits a description for its methods only.
class MethodFinder : public IgnoreFields {
public:
    MethodFinder(std::string_view wanted, bool withArgument) : wanted_(wanted), withArgument_(withArgument) {}
    void method(std::string_view name, const std::function<void()>& fn) override {
        // The first match wins, and a method of the same name that takes an object is not accepted
        // in its place.
        if (!withArgument_ && name == wanted_ && !plain) plain = fn;
    }
    void method(std::string_view name, const std::function<void(SceneObject*)>& fn) override {
        if (withArgument_ && name == wanted_ && !withObject) withObject = fn;
    }
    std::function<void()> plain;
    std::function<void(SceneObject*)> withObject;

private:
    std::string_view wanted_;
    bool withArgument_;
};

} // namespace

bool callMethod(Component& c, std::string_view name) {
    MethodFinder f(name, false);
    c.describe(f);
    if (!f.plain) return false;
    f.plain();
    return true;
}

bool callMethod(Component& c, std::string_view name, SceneObject* argument) {
    MethodFinder f(name, true);
    c.describe(f);
    if (!f.withObject) return false;
    f.withObject(argument);
    return true;
}

bool hasMethod(Component& c, std::string_view name, bool withArgument) {
    MethodFinder f(name, withArgument);
    c.describe(f);
    return withArgument ? static_cast<bool>(f.withObject) : static_cast<bool>(f.plain);
}

bool SceneCall::invoke() const {
    Component* c = target.get();
    if (!c) return false;
    // The flag decides, not the pointer: a call bound with an argument that resolves to null still
    // goes to the object overload, with nullptr.
    return hasArgument ? callMethod(*c, method, argument.get()) : callMethod(*c, method);
}

} // namespace sf
