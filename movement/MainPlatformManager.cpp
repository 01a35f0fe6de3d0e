/*
 * Keeps the chain list and finds a piece's index by linear search.
 */
#include "movement/MainPlatformManager.h"

#include "platform/scene/Transform.h"

namespace sf {

void MainPlatformManager::onCreate() {
    platformList.emplace_back(&transform());
}

int MainPlatformManager::indexOf(const Transform* t) const {
    // Destroyed pieces read as null, so a null argument would otherwise match one.
    if (!t) return -1;
    for (std::size_t i = 0; i < platformList.size(); ++i)
        if (platformList[i].get() == t) return static_cast<int>(i);
    return -1;
}

} // namespace sf
