// Weak handles. Every scene object and component gets a generational id from one
// process-wide table; a Ref<T> holds that id and resolves to nullptr once its target
// has been destroyed (destruction requested), so no reference ever dangles.
#pragma once

#include <cassert>
#include <compare>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace sf {

class Component;
class SceneObject;

struct HandleId {
    std::uint32_t index = 0; // 0 = none
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const HandleId&) const = default;
    auto operator<=>(const HandleId&) const = default; // by index, then generation
};

class Handles {
public:
    static HandleId acquire(void* target);
    static void release(HandleId id);
    static void* resolve(HandleId id) {
        const Table& t = table();
        if (id.index == 0 || id.index >= t.targets.size()) return nullptr;
        return t.generations[id.index] == id.generation ? t.targets[id.index] : nullptr;
    }

private:
    // Targets and generations side by side, not as one padded pair: 12 bytes a slot, not 16,
    // with a few handles for each piece of a field.
    struct Table {
        std::vector<void*> targets{nullptr}; // slot 0 stands for "none"
        std::vector<std::uint32_t> generations{1};
    };
    static Table& table();
    static std::vector<std::uint32_t>& freeList();
};

// Weak reference to a SceneObject or a Component (of type T or derived).
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<Base<T>*>(target)->handleId() : HandleId{}) {}
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        void* p = Handles::resolve(id_);
        return p ? static_cast<T*>(static_cast<Base<T>*>(p)) : nullptr;
    }
    T* operator->() const { return get(); }
    // Only on a live handle: test it (or use get()) where the target may have gone.
    T& operator*() const {
        T* p = get();
        assert(p && "dereferencing a Ref whose target is absent or destroyed");
        return *p;
    }
    explicit operator bool() const { return get() != nullptr; }
    // True when the handle was set and its target has gone since.
    bool expired() const { return id_ && !get(); }
    HandleId id() const { return id_; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }

private:
    // Decided where the handle is used, so that a Ref may name a type that is only declared.
    template <class U>
    using Base = std::conditional_t<std::is_base_of_v<Component, U>, Component, SceneObject>;
    HandleId id_;
};

} // namespace sf
