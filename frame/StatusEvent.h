// A status event of the screen flow (OnStart, OnSuccess, ...): an ordered, immutable list
// of GameStatus handlers. Subscribing or unsubscribing builds a new list and swaps it in
// with a compare-and-swap, so a raise keeps the list it started with: a handler added
// during a raise first runs at the next raise. A raise calls the live handlers in
// subscription order, skips those whose subscriber has been destroyed and then prunes them,
// so a scene unload ends its components' subscriptions. Every raise is traced as "status".
#pragma once

#include "frame/GameStatus.h"
#include "platform/core/AtomicShared.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace sf {

class StatusEvent {
public:
    explicit StatusEvent(const char* name) : name_(name) {}
    StatusEvent(const StatusEvent&) = delete;
    StatusEvent& operator=(const StatusEvent&) = delete;

    // Appends the handler; one subscribed twice runs twice.
    void subscribe(const GameStatus& handler);
    // Removes the most recent registration of an equal handler; none is no error.
    void unsubscribe(const GameStatus& handler);
    // Calls every live handler of the list as it is now, in subscription order.
    void raise();

    // Registrations held now, dead ones not yet pruned included.
    std::size_t handlerCount() const;
    const char* name() const { return name_; }

private:
    using List = std::vector<GameStatus>;
    // Rebuilds the list with `edit` until the swap succeeds; edit returns false for no change.
    template <class Edit> void replace(Edit edit);

    const char* name_;
    AtomicShared<const List> handlers_;
};

} // namespace sf
