#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <set>

namespace sf {

const std::string& internedTypeName(std::string_view name) {
    // A builder names the same few types over and over from the same strings: a small cache by
    // the text's address answers those (its content compared, so a reused address is no harm).
    struct Seen {
        const char* text = nullptr;
        const std::string* name = nullptr;
    };
    thread_local std::array<Seen, 16> seen{};
    Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % seen.size()];
    if (slot.text == name.data() && slot.name && *slot.name == name) return *slot.name;
    // Nodes never move, so the references handed out stay good; never freed, so that a
    // component freed during static destruction still has its name.
    static auto* names = new std::set<std::string, std::less<>>();
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = names->find(name);
    if (it == names->end()) it = names->emplace(name).first;
    slot = {name.data(), &*it};
    return *it;
}

Component::~Component() = default;

const std::string& Component::typeName() const {
    static const std::string none;
    return typeName_ ? *typeName_ : none;
}

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    world().setComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy() && !object_->isDestroyed();
}

} // namespace sf
