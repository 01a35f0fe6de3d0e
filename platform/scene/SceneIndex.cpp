#include "platform/scene/SceneIndex.h"

#include <algorithm>
#include <unordered_map>

namespace sf {

SceneIndex::SceneIndex(const std::vector<SceneObject*>& roots) {
    // Kinds are told apart by their type_info's address: a type seen under two addresses (two
    // shared libraries) only makes two kinds, each asked on its own, which answers alike.
    std::unordered_map<const std::type_info*, std::size_t> kindOf;
    std::vector<SceneObject*> stack;
    for (SceneObject* root : roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            const std::size_t at = objects_.size();
            objects_.push_back(o);
            for (const auto& c : o->components()) {
                if (c->isDestroyed()) continue;
                const std::type_info* type = &typeid(*c);
                auto [it, fresh] = kindOf.try_emplace(type, kinds_.size());
                if (fresh) kinds_.push_back({type, c.get(), {}});
                std::vector<std::size_t>& holders = kinds_[it->second].holders;
                if (holders.empty() || holders.back() != at) holders.push_back(at);
            }
            const auto& children = o->transform().children();
            for (auto ch = children.rbegin(); ch != children.rend(); ++ch)
                stack.push_back(&(*ch)->object());
        }
    }
}

void SceneIndex::sortUnique(std::vector<std::size_t>& positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

} // namespace sf
