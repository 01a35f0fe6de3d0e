// An ordered list of pointers from which a member leaves in constant time: each member knows
// its slot, a leaving member leaves a hole, and the holes are squeezed out (order kept) when
// the list is next read whole or by position, or when its owner compacts it at a safe point
// (the world does at the end of every frame: child lists always, its roots once they are
// sparse). Child lists and the world's roots are kept so: cut pieces leave a colour group of
// thousands, and thousands of loose pieces leave the roots.
//
// Walking raw() while members leave is safe (a hole reads as null); reading items() or at()
// compacts, so do not read the list whole from inside a walk over items() that removes members.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace sf {

// SlotOf is a function object giving a member's slot field: std::uint32_t& operator()(T&).
template <class T, class SlotOf> class SlotList {
public:
    void push(T* member) {
        SlotOf{}(*member) = static_cast<std::uint32_t>(items_.size());
        items_.push_back(member);
    }
    // True when this made the list's first hole, so that its owner can list it for compaction.
    bool remove(T& member) {
        const std::uint32_t slot = SlotOf{}(member);
        assert(slot < items_.size() && items_[slot] == &member);
        items_[slot] = nullptr;
        return holes_++ == 0;
    }
    // Room for `count` more members.
    void reserve(std::size_t count) { items_.reserve(items_.size() + count); }
    bool contains(const T& member) const {
        const std::uint32_t slot = SlotOf{}(const_cast<T&>(member));
        return slot < items_.size() && items_[slot] == &member;
    }
    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }
    bool hasHoles() const { return holes_ != 0; }

    // The members in order.
    const std::vector<T*>& items() const {
        compact();
        return items_;
    }
    T* at(std::size_t index) const {
        compact();
        return index < items_.size() ? items_[index] : nullptr;
    }
    // A member's position among the members.
    std::size_t indexOf(const T& member) const {
        compact();
        return SlotOf{}(const_cast<T&>(member));
    }
    // The slots as they stand, holes (null) included; slots keep the members' order.
    const std::vector<T*>& raw() const { return items_; }

    void compact() const {
        if (holes_ == 0) return;
        std::size_t kept = 0;
        for (T* member : items_)
            if (member) {
                SlotOf{}(*member) = static_cast<std::uint32_t>(kept);
                items_[kept++] = member;
            }
        items_.resize(kept);
        holes_ = 0;
    }
    // Compacts once the holes are a quarter of the slots: a list that loses a member every frame
    // is then squeezed in time proportional to what left it, not to its length.
    void compactIfSparse() const {
        if (holes_ * 4 >= items_.size()) compact();
    }
    // Drops the members for which `drop` holds, order kept.
    template <class Drop> void removeIf(const Drop& drop) {
        for (T*& member : items_)
            if (member && drop(*member)) {
                member = nullptr;
                ++holes_;
            }
        compact();
    }
    void clear() {
        items_.clear();
        holes_ = 0;
    }

private:
    mutable std::vector<T*> items_;
    mutable std::size_t holes_ = 0;
};

} // namespace sf
