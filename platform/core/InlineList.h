// A list of small plain values that holds its first one in place: a field of ten thousand
// renderers with one material each then takes no heap block apiece. Sixteen bytes; more than
// one value goes to the heap, as a vector's would.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace sf {

// capacity_ tells which union member is live: at 1 the value sits in one_, above 1 many_ owns a
// heap array. Whatever changes one must change the other with it.
template <class T> class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(T*),
                  "held in place of the heap block's pointer");

public:
    InlineList() = default;
    InlineList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    explicit InlineList(const std::vector<T>& values) {
        assign(values.data(), values.data() + values.size());
    }
    InlineList(const InlineList& o) { assign(o.begin(), o.end()); }
    // Takes over the heap block, then resets the source to an empty in-place list, so that its
    // destructor does not delete the block now owned here.
    InlineList(InlineList&& o) noexcept : size_(o.size_), capacity_(o.capacity_) {
        if (o.onHeap())
            many_ = o.many_;
        else
            one_ = o.one_;
        o.size_ = 0;
        o.capacity_ = 1;
    }
    InlineList& operator=(const InlineList& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    InlineList& operator=(InlineList&& o) noexcept {
        // Moving a list onto itself must do nothing, since release() would free the very block
        // about to be taken.
        if (this != &o) {
            release();
            // Rebuilds the object in place through the move constructor, which overwrites the
            // pointer just freed.
            new (this) InlineList(std::move(o));
        }
        return *this;
    }
    InlineList& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~InlineList() { release(); }

    T* begin() { return onHeap() ? many_ : &one_; }
    T* end() { return begin() + size_; }
    const T* begin() const { return onHeap() ? many_ : &one_; }
    const T* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) {
        assert(i < size_);
        return begin()[i];
    }
    const T& operator[](std::size_t i) const {
        assert(i < size_);
        return begin()[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }

    // The value is taken by copy, so pushing one of the list's own elements still works when
    // grow() frees the old block. Capacity goes 1, 2, 4, 8.
    void push_back(T value) {
        if (size_ == capacity_) grow(capacity_ * 2);
        begin()[size_++] = value;
    }
    // Keeps the capacity and any heap block for reuse.
    void clear() { size_ = 0; }
    template <class It> void assign(It first, It last) {
        const auto n = static_cast<std::uint32_t>(std::distance(first, last));
        // Grows to exactly n, not by doubling: assigning 3 values to a new list gives capacity 3,
        // and the next push_back makes it 6.
        if (n > capacity_) grow(n);
        std::copy(first, last, begin());
        size_ = n;
    }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }
    // Compares lengths and values only; a list on the heap can equal one held in place.
    friend bool operator==(const InlineList& a, const InlineList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool onHeap() const { return capacity_ > 1; }
    // Callers pass more than the current capacity, hence at least 2, which keeps onHeap() true
    // afterwards.
    void grow(std::uint32_t capacity) {
        T* bigger = new T[capacity];
        // The copy must come before many_ is set, because many_ shares its storage with one_ and
        // would overwrite the value held in place.
        std::copy(begin(), end(), bigger);
        release();
        many_ = bigger;
        capacity_ = capacity;
    }
    // Leaves the pointer and capacity as they were, so a caller that goes on using the list must
    // replace both at once.
    void release() {
        if (onHeap()) delete[] many_;
    }

    union {
        T one_{};
        T* many_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1; // 1: the value in place
};

} // namespace sf
