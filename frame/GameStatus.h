// One handler of a status event: a method without arguments bound to the component that
// subscribed it. The component is held weakly, so a handler whose subscriber has been
// destroyed reads as dead and is never called. Two handlers are equal when they bind the
// same method to the same component, which is what unsubscribing looks for.
//
//   UIManager::OnRetry.subscribe(GameStatus(this, &LevelManager::LoadSameLevel));
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

#include <type_traits>

namespace sf {

class GameStatus {
public:
    using Method = void (Component::*)();

    template <class C>
    requires std::is_base_of_v<Component, C> GameStatus(C* subscriber, void (C::*method)())
        : subscriber_(subscriber), method_(static_cast<Method>(method)) {}

    bool alive() const { return subscriber_.get() != nullptr; }
    // Calls the method; false, with no call, once the subscriber has been destroyed.
    bool operator()() const {
        Component* c = subscriber_.get();
        if (!c) return false;
        (c->*method_)();
        return true;
    }
    bool operator==(const GameStatus& o) const {
        return subscriber_.id() == o.subscriber_.id() && method_ == o.method_;
    }

private:
    Ref<Component> subscriber_;
    Method method_;
};

} // namespace sf
