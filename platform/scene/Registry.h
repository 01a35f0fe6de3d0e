// The component types that scene files may name. Each folder offers one register function
// (registerPlatform, registerFrame, ...) and the program calls them all.
#pragma once

#include "platform/scene/Component.h"

#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace sf {

class Registry {
public:
    template <class T> void add(const std::string& name) {
        factories_[name] = factoryOf<T>();
        names_[std::type_index(typeid(T))] = name;
    }
    const ComponentFactory* find(std::string_view name) const {
        auto it = factories_.find(std::string(name));
        return it == factories_.end() ? nullptr : &it->second;
    }
    // The registered name of a component's dynamic type, or "" when it has none.
    std::string nameOf(const Component& c) const {
        auto it = names_.find(std::type_index(typeid(c)));
        return it == names_.end() ? std::string() : it->second;
    }
    // The registered name of a type, or "" (for messages about a wanted component type).
    std::string nameOf(const std::type_info& type) const {
        auto it = names_.find(std::type_index(type));
        return it == names_.end() ? std::string() : it->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [n, f] : factories_)
            out.push_back(n);
        return out;
    }

private:
    std::map<std::string, ComponentFactory, std::less<>> factories_;
    std::map<std::type_index, std::string> names_;
};

void registerPlatform(Registry& registry);

} // namespace sf
