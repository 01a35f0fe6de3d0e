#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

#include <map>
#include <string>

namespace sf {

// The bool parameters of an animation controller. "bools" names the controller's parameters
// (each starts false); setting one it does not name adds it. Every change of a value is an
// "animator" event in the trace (object, parameter, value).
class Animator : public Component {
public:
    void describe(Fields& f) override; // controller, bools
    void setBool(const std::string& name, bool value);
    // False for a parameter never set.
    bool getBool(const std::string& name) const;
    std::string controller;

private:
    std::map<std::string, bool> bools_;
};

} // namespace sf
