#pragma once

// An ordered set of small values held in one sorted vector. For sets of thousands of IDs that are
// walked in order on every change (the pinned and archived channels go whole into every queued
// user-state entry): a walk or a copy reads one block of memory instead of chasing tree nodes,
// and a lookup is a binary search within it. Inserting or erasing moves the values after it.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace velnor {

template <typename T>
class FlatSet {
  public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;

    FlatSet() = default;
    FlatSet(std::initializer_list<T> values) : items_(values) { normalize(); }
    // NOLINTNEXTLINE(google-explicit-constructor): stands in for the ordered set it replaces
    FlatSet(const std::set<T>& values) : items_(values.begin(), values.end()) {}
    template <typename Iterator>
    FlatSet(Iterator first, Iterator last) : items_(first, last) {
        normalize();
    }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The values in order.
    const std::vector<T>& vector() const { return items_; }

    bool contains(const T& value) const {
        return std::binary_search(items_.begin(), items_.end(), value);
    }
    const_iterator find(const T& value) const {
        const auto at = std::lower_bound(items_.begin(), items_.end(), value);
        return at != items_.end() && !(value < *at) ? at : items_.end();
    }
    std::size_t count(const T& value) const { return contains(value) ? 1 : 0; }

    std::pair<const_iterator, bool> insert(T value) {
        const auto at = std::lower_bound(items_.begin(), items_.end(), value);
        if (at != items_.end() && !(value < *at))
            return {at, false};
        return {items_.insert(at, std::move(value)), true};
    }
    std::size_t erase(const T& value) {
        const auto at = std::lower_bound(items_.begin(), items_.end(), value);
        if (at == items_.end() || value < *at)
            return 0;
        items_.erase(at);
        return 1;
    }
    void clear() { items_.clear(); }

    friend bool operator==(const FlatSet& a, const FlatSet& b) { return a.items_ == b.items_; }

  private:
    void normalize() {
        std::sort(items_.begin(), items_.end());
        items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
    }
    std::vector<T> items_;
};

}  // namespace velnor
