#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

namespace sf {

const ComponentOrigin* internedOrigin(std::string_view typeName, Component::Maker maker) {
    if (typeName.empty() && !maker) return nullptr;
    // A builder asks for the same few pairs over and over, from the same strings: a small cache
    // by the text's address answers those (its content compared, so a reused address is no harm).
    struct Seen {
        const char* text = nullptr;
        Component::Maker maker = nullptr;
        const ComponentOrigin* origin = nullptr;
    };
    thread_local std::array<Seen, 16> seen{};
    Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(typeName.data()) >> 3) % seen.size()];
    if (slot.origin && slot.text == typeName.data() && slot.maker == maker &&
        slot.origin->typeName == typeName)
        return slot.origin;
    // Entries never move (a deque's, by name), and are never freed, so that a component freed
    // during static destruction still has its name.
    static auto* origins = new std::map<std::string, std::deque<ComponentOrigin>, std::less<>>();
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = origins->find(typeName);
    if (it == origins->end())
        it = origins->emplace(std::string(typeName), std::deque<ComponentOrigin>()).first;
    std::deque<ComponentOrigin>& same = it->second;
    auto found =
        std::find_if(same.begin(), same.end(), [&](const ComponentOrigin& o) { return o.maker == maker; });
    const ComponentOrigin* origin =
        found != same.end() ? &*found : &same.emplace_back(ComponentOrigin{it->first, maker});
    slot = {typeName.data(), maker, origin};
    return origin;
}

Component::~Component() = default;

const std::string& Component::typeName() const {
    static const std::string none;
    return origin_ ? origin_->typeName : none;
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
