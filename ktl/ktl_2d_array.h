// KTL_2D_ARRAY<T>: a dense row-major grid of values, such as the per-tile
// counts of routing statistics (rows run along y, columns along x).
//
// Cell (row, column) is m_values[row * m_num_cols + column]. A grid is a
// value: copies copy every cell. Two grids of the same shape add cell by
// cell (T must have +=).
//
//     KTL_2D_ARRAY<int> grid(3, 4, 0);      // 3 rows, 4 columns of 0
//     grid(2, 3) += 1;
//     if (grid.in_bounds(y, x)) use(grid(y, x));
//     grid += other;                        // same shape, else "Incompatible sizes"
//
// Internal errors go through MSG_INTERNAL_ERROR::report under the module tag
// of the library that compiles the template (DD_MODULE_TAG; "KTL" where none
// is defined): negative counts ("num_rows >= 0 && num_cols >= 0"), a cell
// outside the grid ("in_bounds(irow, icol)") and adding a grid of another
// shape ("Incompatible sizes"). The reporting members are hidden, so each
// library keeps its own copy and reports under its own tag.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/msg/msg_internal_error.h"

#ifdef DD_MODULE_TAG
#define KTL_2D_ARRAY_MODULE_TAG DD_MODULE_TAG
#else
#define KTL_2D_ARRAY_MODULE_TAG "KTL"
#endif

#define KTL_2D_ARRAY_LOCAL __attribute__((visibility("hidden")))

template <typename T>
class KTL_2D_ARRAY {
  public:
    KTL_2D_ARRAY() = default;
    KTL_2D_ARRAY_LOCAL KTL_2D_ARRAY(int num_rows, int num_cols, const T& fill = T()) {
        check(num_rows >= 0 && num_cols >= 0, "num_rows >= 0 && num_cols >= 0", __LINE__);
        m_num_rows = num_rows;
        m_num_cols = num_cols;
        m_values.assign(static_cast<std::size_t>(num_rows) * static_cast<std::size_t>(num_cols), fill);
    }

    int get_num_rows() const noexcept { return m_num_rows; }
    int get_num_cols() const noexcept { return m_num_cols; }
    const std::vector<T>& get_values() const noexcept { return m_values; }
    bool in_bounds(int irow, int icol) const noexcept {
        return irow >= 0 && icol >= 0 && irow < m_num_rows && icol < m_num_cols;
    }

    KTL_2D_ARRAY_LOCAL T& operator()(int irow, int icol) { return m_values[index(irow, icol)]; }
    KTL_2D_ARRAY_LOCAL const T& operator()(int irow, int icol) const { return m_values[index(irow, icol)]; }

    KTL_2D_ARRAY_LOCAL KTL_2D_ARRAY& operator+=(const KTL_2D_ARRAY& other) {
        check(m_num_rows == other.m_num_rows && m_num_cols == other.m_num_cols, "Incompatible sizes", __LINE__);
        for (std::size_t i = 0; i < m_values.size(); ++i) m_values[i] += other.m_values[i];
        return *this;
    }

  private:
    KTL_2D_ARRAY_LOCAL std::size_t index(int irow, int icol) const {
        check(in_bounds(irow, icol), "in_bounds(irow, icol)", __LINE__);
        return static_cast<std::size_t>(irow) * static_cast<std::size_t>(m_num_cols) + static_cast<std::size_t>(icol);
    }
    static void check(bool condition, const char* text, int line) {
        if (!condition) [[unlikely]] {
            MSG_INTERNAL_ERROR::report(text, KTL_2D_ARRAY_MODULE_TAG, "ktl/ktl_2d_array", line);
        }
    }

    std::vector<T> m_values;
    int m_num_rows = 0;
    int m_num_cols = 0;
};
