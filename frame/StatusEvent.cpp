/*
 * Keeps the handlers in a shared list that is never edited once published. Subscribing,
 * unsubscribing and pruning all go through one copy, edit and swap loop, while a raise walks its
 * own snapshot without holding a lock.
 */
#include "frame/StatusEvent.h"

#include "platform/scene/World.h"

#include <algorithm>

namespace sf {

template <class Edit> void StatusEvent::replace(Edit edit) {
    std::shared_ptr<const List> old = handlers_.load();
    for (;;) {
        auto next = std::make_shared<List>(old ? *old : List{});
        if (!edit(*next)) return;
        std::shared_ptr<const List> published = std::move(next);
        // A failed swap leaves the current list in old and the edit runs again on a fresh copy, so
        // an edit must depend only on the list it is given.
        if (handlers_.compare_exchange_weak(old, published)) return;
    }
}

void StatusEvent::subscribe(const GameStatus& handler) {
    replace([&](List& list) {
        list.push_back(handler);
        return true;
    });
}

void StatusEvent::unsubscribe(const GameStatus& handler) {
    replace([&](List& list) {
        auto it = std::find(list.rbegin(), list.rend(), handler);
        if (it == list.rend()) return false;
        // For handlers A, B, A this erases the last A and leaves A, B; base() points one past its
        // reverse iterator, hence the step by next.
        list.erase(std::next(it).base());
        return true;
    });
}

void StatusEvent::raise() {
    if (World* world = World::current()) world->trace().emit("status", {{"name", name_}});
    // A handler unsubscribed during this raise is still called from the snapshot.
    const std::shared_ptr<const List> snapshot = handlers_.load();
    if (!snapshot) return;
    bool sawDead = false;
    for (const GameStatus& handler : *snapshot)
        if (!handler()) sawDead = true;
    if (sawDead)
        replace([](List& list) {
            return std::erase_if(list, [](const GameStatus& h) { return !h.alive(); }) > 0;
        });
}

std::size_t StatusEvent::handlerCount() const {
    const std::shared_ptr<const List> list = handlers_.load();
    return list ? list->size() : 0;
}

} // namespace sf
