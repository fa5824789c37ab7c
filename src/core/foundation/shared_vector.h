#pragma once

// A list that its copies share and nobody changes in place: a copy costs a reference count. For
// lists of thousands of records that are copied far more often than they change (the user's
// channels in every queued user-state entry).

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace velnor {

template <typename T>
class SharedVector {
  public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedVector() : items_(emptyList()) {}
    SharedVector(std::vector<T> items)  // NOLINT(google-explicit-constructor): stands in for one
        : items_(items.empty() ? emptyList()
                               : std::make_shared<const std::vector<T>>(std::move(items))) {}
    SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}

    const std::vector<T>& vector() const { return *items_; }
    operator const std::vector<T>&() const { return *items_; }  // NOLINT(google-explicit-constructor)
    const_iterator begin() const { return items_->begin(); }
    const_iterator end() const { return items_->end(); }
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const T& operator[](std::size_t i) const { return (*items_)[i]; }
    const T& front() const { return items_->front(); }
    const T& back() const { return items_->back(); }
    // The same list, not only an equal one: a cheap test before a comparison.
    bool isSameList(const SharedVector& other) const { return items_ == other.items_; }

    friend bool operator==(const SharedVector& a, const SharedVector& b) {
        return a.items_ == b.items_ || *a.items_ == *b.items_;
    }
    friend bool operator==(const SharedVector& a, const std::vector<T>& b) { return *a.items_ == b; }

  private:
    static const std::shared_ptr<const std::vector<T>>& emptyList() {
        static const auto none = std::make_shared<const std::vector<T>>();
        return none;
    }
    std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace velnor
