// A shared pointer swapped atomically: std::atomic<std::shared_ptr<T>> where the library has
// it, else the same operations on the library's atomic functions for shared_ptr (the web
// build's libc++ lacks the specialisation).
#pragma once

#include <atomic>
#include <memory>

namespace sf {

#if defined(__cpp_lib_atomic_shared_ptr)
template <class T> using AtomicShared = std::atomic<std::shared_ptr<T>>;
#else
template <class T> class AtomicShared {
public:
    std::shared_ptr<T> load() const { return std::atomic_load(&value_); }
    void store(std::shared_ptr<T> v) { std::atomic_store(&value_, std::move(v)); }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&value_, &expected, std::move(desired));
    }

private:
    std::shared_ptr<T> value_;
};
#endif

} // namespace sf
