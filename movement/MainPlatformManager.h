// The runner's chain of platform pieces, on the character tagged "Player": an ordered list of
// transforms whose element 0 (the head) is the character itself, appended when the component is
// created. Elements 1, 2, ... are the carried pieces, each hung by its parent constraint at
// (0, 0, 1) from the element before it. The list changes only through the PlatformManagers
// (pickup, throws, deletes); a piece destroyed otherwise reads as an empty handle.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

#include <vector>

namespace sf {

class MainPlatformManager : public Component {
public:
    void onCreate() override;

    // The position of `t` in the list, or -1.
    int indexOf(const Transform* t) const;
    // Carried pieces: the list without the head.
    int pieceCount() const { return platformList.empty() ? 0 : static_cast<int>(platformList.size()) - 1; }

    std::vector<Ref<Transform>> platformList;
};

} // namespace sf
