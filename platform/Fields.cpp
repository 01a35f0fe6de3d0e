/*
 * Finds and calls a component's methods by name, using describe() as the lookup. A finder walks
 * the description, ignores the data fields and keeps a copy of the matching callable, which runs
 * only after describe() has returned. SceneCall::invoke resolves its target and then takes the
 * same path. A false result from a call means that nothing ran.
 */
#include "platform/Fields.h"

#include "platform/Component.h"
#include "platform/SceneObject.h"

namespace sf {

namespace {

// Visits a description for its methods only.
class MethodFinder : public Fields {
public:
    // The name is kept as a view, so its text must outlive the finder; here each finder is a local
    // of the function that was given the name.
    MethodFinder(std::string_view wanted, bool withArgument) : wanted_(wanted), withArgument_(withArgument) {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, bool&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view, std::vector<float>&) override {}
    void field(std::string_view, std::vector<Vec3>&) override {}
    void field(std::string_view, Ref<SceneObject>&) override {}
    void field(std::string_view, std::vector<Ref<SceneObject>>&) override {}
    void field(std::string_view, const Template*&) override {}
    void field(std::string_view, const Material*&) override {}
    void field(std::string_view, std::vector<const Material*>&) override {}
    void field(std::string_view, const Sprite*&) override {}
    void field(std::string_view, const PhysicMaterial*&) override {}
    void field(std::string_view, std::vector<SceneCall>&) override {}
    void enumeration(std::string_view, int&, const std::vector<std::pair<std::string, int>>&) override {}
    void component(std::string_view, const ComponentSlot&) override {}
    void method(std::string_view name, const std::function<void()>& fn) override {
        // The first match wins, and the kind must match as well as the name: a method described
        // only with an object argument is not found by a plain call.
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

// Runs describe() like a call does, but leaves the callable it finds unused.
bool hasMethod(Component& c, std::string_view name, bool withArgument) {
    MethodFinder f(name, withArgument);
    c.describe(f);
    return withArgument ? static_cast<bool>(f.withObject) : static_cast<bool>(f.plain);
}

bool SceneCall::invoke() const {
    Component* c = target.get();
    // The handle resolves to null when it was never set or its target has been destroyed.
    if (!c) return false;
    // An argument object that has gone arrives as nullptr and the method still runs, so methods
    // called this way must accept null.
    return hasArgument ? callMethod(*c, method, argument.get()) : callMethod(*c, method);
}

} // namespace sf
