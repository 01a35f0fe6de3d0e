#include "app/Components.h"

#include "economy/Register.h"
#include "frame/Register.h"
#include "movement/Register.h"
#include "sawlevel/Register.h"

namespace sf {

const Registry& gameRegistry() {
    static const Registry registry = [] {
        Registry r;
        registerPlatform(r);
        registerFrame(r);
        registerSawlevel(r);
        registerEconomy(r);
        registerMovement(r);
        return r;
    }();
    return registry;
}

} // namespace sf
