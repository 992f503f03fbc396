// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace tw::chart {

// A fixed number of slots, oldest first; a push into a full ring drops the
// oldest. The slots are allocated once, so the memory stays the same
// whatever the run length.
template <typename T> class BoundedRing {
public:
    explicit BoundedRing(std::size_t capacity) : slots_(capacity) { assert(capacity > 0); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return slots_.size(); }
    bool empty() const { return size_ == 0; }

    // i = 0 is the oldest.
    const T& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
    T& operator[](std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    const T& back() const { return (*this)[size_ - 1]; }
    T& back() { return (*this)[size_ - 1]; }

    void push(T value) {
        if (size_ < slots_.size()) {
            (*this)[size_] = std::move(value);
            ++size_;
            return;
        }
        slots_[head_] = std::move(value);
        head_ = (head_ + 1) % slots_.size();
    }

    void clear() {
        head_ = 0;
        size_ = 0;
    }

    // The first index whose item is not before `key` by `less(item, key)`.
    template <typename K, typename Less> std::size_t lowerBound(const K& key, Less less) const {
        std::size_t low = 0, high = size_;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (less((*this)[mid], key))
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

private:
    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

} // namespace tw::chart
