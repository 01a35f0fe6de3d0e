// Warnings given once: a gap in a scene that code meets every frame (no wallet, a value physics
// cannot hold), or that every saw of a level meets again, makes one line of the log rather than
// one a frame. Whoever warns keeps what it has said: a set of keys, or a mask of bits, one a
// kind, where the kinds are few and fixed and the holders many (four bytes a collider).
#pragma once

#include "platform/services/Log.h"

#include <set>
#include <string>
#include <string_view>
#include <type_traits>

namespace sf {

class Component;
class SceneObject;

// Notes `kind` or `key` as said; true when it had not been.
inline bool firstTime(unsigned& said, unsigned kind) {
    if (said & kind) return false;
    said |= kind;
    return true;
}
template <class Key, class Less, class Alloc>
bool firstTime(std::set<Key, Less, Alloc>& said, const std::type_identity_t<Key>& key) {
    return said.insert(key).second;
}

// Logs `message` as a warning the first time `key` comes to `said`.
template <class Said, class Key>
void warnOnce(Said& said, const Key& key, Log& log, const std::string& message) {
    if (firstTime(said, key)) log.warning(message);
}

// Logs "<object path>: <who>: <message>" as a warning of the object's world; `about` is the
// object or one of its components.
void warnAbout(const SceneObject& about, std::string_view who, const std::string& message);
void warnAbout(const Component& about, std::string_view who, const std::string& message);

// The same the first time `key` comes to `said`.
template <class Said, class Key, class About>
void warnOnce(Said& said, const Key& key, const About& about, std::string_view who,
              const std::string& message) {
    if (firstTime(said, key)) warnAbout(about, who, message);
}

} // namespace sf
