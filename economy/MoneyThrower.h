// Throws money onto the hub's ground: every 3 s ten clones of `money`, each turned 0 or 90
// degrees about the vertical, jump (height 10, one jump, 1 s) to a point 9 to 12 units
// towards -z and within 5 units along x, at height 0.47. The character collects them (they
// carry the tag "Money"). What lies uncollected is capped: beyond `maxMoneyOnGround`
// thrown objects of this thrower the oldest are removed, so an idle hub left open does not
// fill up without end.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

#include <deque>

namespace sf {

class SceneObject;
class Template;

class MoneyThrower : public Component {
public:
    void describe(Fields& f) override; // money, maxMoneyOnGround
    void onSceneStart() override;      // says so when `money` is not set
    void onFrame() override;

    const Template* money = nullptr;
    float lastThrowTime = 0;
    int maxMoneyOnGround = 100; // 0: no cap

    static constexpr int kPerThrow = 10;
    std::size_t liveCount() const;

private:
    void Throw();
    std::deque<Ref<SceneObject>> thrown_; // oldest first; collected ones are dropped lazily
};

} // namespace sf
