/*
 * Puts the object's path from the root before each warning; the component overload forwards to its
 * object's, so both lines take the same form.
 */
#include "platform/scene/WarnOnce.h"

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

void warnAbout(const SceneObject& about, std::string_view who, const std::string& message) {
    about.world().log().warning(about.path() + ": " + std::string(who) + ": " + message);
}

void warnAbout(const Component& about, std::string_view who, const std::string& message) {
    warnAbout(about.object(), who, message);
}

} // namespace sf
