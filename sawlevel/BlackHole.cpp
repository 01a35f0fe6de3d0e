#include "sawlevel/BlackHole.h"

#include "platform/Collider.h"
#include "platform/World.h"

namespace sf {

void BlackHole::onCollisionStart(Collider& other) {
    if (other.object().compareTag("ReadyForCoin")) world().destroy(other.object());
}

} // namespace sf
