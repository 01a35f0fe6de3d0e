/*
 * Hands out and retires the table slots that Ref resolves through, reusing the most recently freed
 * slot first.
 */
#include "platform/core/Handle.h"

namespace sf {

Handles::Table& Handles::table() {
    // Built on first use, so handles also work during static initialisation.
    static Table t;
    return t;
}

std::vector<std::uint32_t>& Handles::freeList() {
    static std::vector<std::uint32_t> f;
    return f;
}

HandleId Handles::acquire(void* target) {
    Table& t = table();
    auto& f = freeList();
    std::uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.targets.size());
        t.targets.push_back(nullptr);
        t.generations.push_back(1);
    }
    t.targets[index] = target;
    return {index, t.generations[index]};
}

void Handles::release(HandleId id) {
    Table& t = table();
    // A stale or repeated release stops here; otherwise one slot could enter the free list twice
    // and serve two targets. Releasing {5, 1} makes the next id for that slot {5, 2}.
    if (id.index == 0 || id.index >= t.targets.size() || t.generations[id.index] != id.generation) return;
    t.targets[id.index] = nullptr;
    ++t.generations[id.index]; // every outstanding Ref now resolves to nullptr
    freeList().push_back(id.index);
}

} // namespace sf
