// KTL_FILTER_BIDIR_ITER<IT, FILTER>: a bidirectional iterator that shows the
// positions of an underlying iterator that a filter accepts.
//
// The filter is called as filter(*it) and returns true for a value to keep.
// On construction and on every increment the iterator moves forward past
// rejected positions until it reaches the end it was given; decrementing
// moves back past rejected positions (the underlying iterator must stop at
// its own first position). Filter and end are copied into the iterator, so
// the filter should be small (a pointer to the object it asks).
//
//     auto keep = [](int id) { return id % 2 == 0; };
//     KTL_FILTER_BIDIR_ITER<std::vector<int>::const_iterator, decltype(keep)> it(v.begin(), v.end(), keep), end(v.end(), v.end(), keep);
//     for (; it != end; ++it) use(*it);           // the even values of v
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

template <typename IT, typename FILTER>
class KTL_FILTER_BIDIR_ITER {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = typename std::iterator_traits<IT>::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = typename std::iterator_traits<IT>::reference;
    using pointer = void;

    KTL_FILTER_BIDIR_ITER() = default;
    KTL_FILTER_BIDIR_ITER(IT it, IT end, FILTER filter) : m_it(std::move(it)), m_end(std::move(end)), m_filter(filter) {
        skip_forward();
    }

    reference operator*() const { return *m_it; }
    KTL_FILTER_BIDIR_ITER& operator++() {
        ++m_it;
        skip_forward();
        return *this;
    }
    KTL_FILTER_BIDIR_ITER operator++(int) {
        KTL_FILTER_BIDIR_ITER old = *this;
        ++*this;
        return old;
    }
    KTL_FILTER_BIDIR_ITER& operator--() {
        do {
            --m_it;
        } while (!m_filter(*m_it));
        return *this;
    }
    KTL_FILTER_BIDIR_ITER operator--(int) {
        KTL_FILTER_BIDIR_ITER old = *this;
        --*this;
        return old;
    }
    bool operator==(const KTL_FILTER_BIDIR_ITER& other) const { return m_it == other.m_it; }
    const IT& base() const { return m_it; }

  private:
    void skip_forward() {
        while (!(m_it == m_end) && !m_filter(*m_it)) ++m_it;
    }

    IT m_it{};
    IT m_end{};
    FILTER m_filter{};
};

// A [begin, end) pair of filtered iterators for range-for.
template <typename IT, typename FILTER>
struct KTL_FILTER_RANGE {
    KTL_FILTER_BIDIR_ITER<IT, FILTER> m_begin;
    KTL_FILTER_BIDIR_ITER<IT, FILTER> m_end;

    KTL_FILTER_RANGE(IT first, IT last, FILTER filter) : m_begin(first, last, filter), m_end(last, last, filter) {}
    KTL_FILTER_BIDIR_ITER<IT, FILTER> begin() const { return m_begin; }
    KTL_FILTER_BIDIR_ITER<IT, FILTER> end() const { return m_end; }
    bool empty() const { return m_begin == m_end; }
};
