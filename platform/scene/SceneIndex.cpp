#include "platform/scene/SceneIndex.h"

#include <unordered_map>

namespace sf {

SceneIndex::SceneIndex(const std::vector<SceneObject*>& roots) {
    // Kinds are told apart by their type_info's address: a type seen under two addresses (two
    // shared libraries) only makes two kinds, each asked on its own, which answers alike.
    std::unordered_map<const std::type_info*, std::size_t> kindOf;
    std::vector<SceneObject*> stack;
    std::vector<std::size_t> lastKinds;
    for (SceneObject* root : roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            const std::size_t at = objects_.size();
            objects_.push_back(o);
            const auto& components = o->components();
            if (lastKinds.size() < components.size()) lastKinds.resize(components.size(), kinds_.size());
            for (std::size_t i = 0; i < components.size(); ++i) {
                const Component* c = components[i].get();
                if (c->isDestroyed()) continue;
                const std::type_info* type = &typeid(*c);
                // Objects in a row mostly hold the same types in the same order: the kind the
                // last object held at this place is tried first.
                std::size_t& kind = lastKinds[i];
                if (kind >= kinds_.size() || kinds_[kind].type != type) {
                    auto [it, fresh] = kindOf.try_emplace(type, kinds_.size());
                    if (fresh) kinds_.push_back({type, c, {}});
                    kind = it->second;
                }
                std::vector<std::size_t>& holders = kinds_[kind].holders;
                if (holders.empty() || holders.back() != at) holders.push_back(at);
            }
            const auto& children = o->transform().children();
            for (auto ch = children.rbegin(); ch != children.rend(); ++ch)
                stack.push_back(&(*ch)->object());
        }
    }
}

std::vector<std::size_t> SceneIndex::merged(const std::vector<const Kind*>& kinds) const {
    if (kinds.empty()) return {};
    if (kinds.size() == 1) return kinds.front()->holders;
    std::vector<char> held(objects_.size());
    for (const Kind* k : kinds)
        for (std::size_t at : k->holders)
            held[at] = 1;
    std::vector<std::size_t> out;
    for (std::size_t at = 0; at < held.size(); ++at)
        if (held[at]) out.push_back(at);
    return out;
}

} // namespace sf
