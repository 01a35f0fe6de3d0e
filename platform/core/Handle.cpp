#include "platform/core/Handle.h"

namespace sf {

std::vector<Handles::Slot>& Handles::slots() {
    static std::vector<Slot> s(1); // slot 0 stands for "none"
    return s;
}

std::vector<std::uint32_t>& Handles::freeList() {
    static std::vector<std::uint32_t> f;
    return f;
}

HandleId Handles::acquire(void* target) {
    auto& s = slots();
    auto& f = freeList();
    std::uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.size());
        s.emplace_back();
    }
    s[index].target = target;
    return {index, s[index].generation};
}

void Handles::release(HandleId id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].target = nullptr;
    ++s[id.index].generation; // every outstanding Ref now resolves to nullptr
    freeList().push_back(id.index);
}

} // namespace sf
