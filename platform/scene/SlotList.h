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
#include <memory>
#include <vector>

namespace sf {

// SlotOf is a function object giving a member's slot field: std::uint32_t& operator()(T&).
// The list costs one pointer until its first member comes: most transforms are leaves.
template <class T, class SlotOf> class SlotList {
public:
    void push(T* member) {
        std::vector<T*>& items = made().items;
        SlotOf{}(*member) = static_cast<std::uint32_t>(items.size());
        items.push_back(member);
    }
    // True when this made the list's first hole, so that its owner can list it for compaction.
    bool remove(T& member) {
        const std::uint32_t slot = SlotOf{}(member);
        assert(data_ && slot < data_->items.size() && data_->items[slot] == &member);
        data_->items[slot] = nullptr;
        return data_->holes++ == 0;
    }
    // Room for `count` more members.
    void reserve(std::size_t count) {
        if (count == 0) return;
        std::vector<T*>& items = made().items;
        items.reserve(items.size() + count);
    }
    bool contains(const T& member) const {
        const std::uint32_t slot = SlotOf{}(const_cast<T&>(member));
        return data_ && slot < data_->items.size() && data_->items[slot] == &member;
    }
    std::size_t size() const { return data_ ? data_->items.size() - data_->holes : 0; }
    bool empty() const { return size() == 0; }
    bool hasHoles() const { return data_ && data_->holes != 0; }

    // The members in order.
    const std::vector<T*>& items() const {
        compact();
        return raw();
    }
    T* at(std::size_t index) const {
        compact();
        return data_ && index < data_->items.size() ? data_->items[index] : nullptr;
    }
    // A member's position among the members.
    std::size_t indexOf(const T& member) const {
        compact();
        return SlotOf{}(const_cast<T&>(member));
    }
    // The slots as they stand, holes (null) included; slots keep the members' order.
    const std::vector<T*>& raw() const {
        static const std::vector<T*> none;
        return data_ ? data_->items : none;
    }

    void compact() const {
        if (!hasHoles()) return;
        std::vector<T*>& items = data_->items;
        std::size_t kept = 0;
        for (T* member : items)
            if (member) {
                SlotOf{}(*member) = static_cast<std::uint32_t>(kept);
                items[kept++] = member;
            }
        items.resize(kept);
        data_->holes = 0;
    }
    // Compacts once the holes are a quarter of the slots: a list that loses a member every frame
    // is then squeezed in time proportional to what left it, not to its length.
    void compactIfSparse() const {
        if (data_ && data_->holes * 4 >= data_->items.size()) compact();
    }
    // Drops the members for which `drop` holds, order kept.
    template <class Drop> void removeIf(const Drop& drop) {
        if (!data_) return;
        for (T*& member : data_->items)
            if (member && drop(*member)) {
                member = nullptr;
                ++data_->holes;
            }
        compact();
    }
    void clear() { data_.reset(); }

private:
    struct Data {
        std::vector<T*> items;
        std::size_t holes = 0;
    };
    Data& made() {
        if (!data_) data_ = std::make_unique<Data>();
        return *data_;
    }
    std::unique_ptr<Data> data_;
};

} // namespace sf
