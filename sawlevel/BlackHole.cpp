/*
 * Destroys an object tagged ReadyForCoin when it starts colliding with this one.
 */
#include "sawlevel/BlackHole.h"

#include "platform/physics/Collider.h"
#include "platform/scene/World.h"

namespace sf {

void BlackHole::onCollisionStart(Collider& other) {
    if (other.object().compareTag("ReadyForCoin")) world().destroy(other.object());
}

} // namespace sf
