// Routing usage statistics: how much of the device's routing a routing
// network occupies, and where.
//
// Model
// -----
// For each routing-element kind of interest, CDB_RE_USAGE_STATS keeps a grid
// over the device's routing coordinates (rows along y, columns along x)
// whose cells (ENTRY) count
//   - m_available: the device's routing elements of that kind that cover the cell,
//   - m_used: the network's nodes of that kind that cover the cell,
//   - m_hard_constrained: the used ones that lie on a hard-constrained route,
//     that is on the path from a root to a leaf whose value is in the node set.
// An element covers its own cell, except wires: a kind of category 4 covers
// `length` columns from its x, one of category 5 `length` rows from its y,
// cut at the grid's edge (the category is datum 20 of the kind's device
// description). Kinds the statistics do not list read grid 0, which stays
// all zero.
//
// The statistics are built once, at construction, from the device's routing
// graph (which must be active), and are read-only afterwards:
//
//     CDB_RE_USAGE_STATS stats(device, network, hard_nodes);           // every kind the die has
//     const CDB_RE_USAGE_STATS::ENTRY& e = stats.get_data(DEV_ELEMENT_H_WIRE, x, y);
//     KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY> all = stats.aggregate_data();
//     KTL_2D_ARRAY<double> utilisation = cdb_re_create_utilization_ratios(all);
//
// Network node values are route-graph ids; each must name an element of the
// routing graph (internal error "rt_el != NULL" otherwise).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/cdb_re/cdb_re_network.h"
#include "ktl/ktl_2d_array.h"
#include "platform/dev/dev_fwd.h"

class DEV_DEVICE;

class CDB_RE_USAGE_STATS {
  public:
    struct ENTRY {
        std::int32_t m_available = 0;
        std::int32_t m_hard_constrained = 0;
        std::int32_t m_used = 0;
        ENTRY& operator+=(const ENTRY& other) {
            m_available += other.m_available;
            m_hard_constrained += other.m_hard_constrained;
            m_used += other.m_used;
            return *this;
        }
        bool operator==(const ENTRY&) const = default;
    };
    class IMPL;

    // The kinds of interest: every element kind of the device database of
    // which the device's routing graph has at least one element.
    CDB_RE_USAGE_STATS(const DEV_DEVICE* device, const CDB_RE_NETWORK& network,
                       const CDB_RE_NETWORK_NODE_SET& node_set);
    // The given kinds, in order, less those of which the graph has none.
    CDB_RE_USAGE_STATS(const DEV_DEVICE* device, const CDB_RE_NETWORK& network, const CDB_RE_NETWORK_NODE_SET& node_set,
                       std::vector<DEV_ELEMENT_ENUM> element_kinds);
    ~CDB_RE_USAGE_STATS();
    CDB_RE_USAGE_STATS(const CDB_RE_USAGE_STATS&) = delete;
    CDB_RE_USAGE_STATS& operator=(const CDB_RE_USAGE_STATS&) = delete;

    // The cell (row y, column x) of the kind's grid; an unlisted kind reads
    // grid 0. Outside the grid: internal error "in_bounds(irow, icol)".
    const ENTRY& get_data(DEV_ELEMENT_ENUM kind, int x, int y) const;
    // The cell-wise sum of the grids of the given kinds (each occurrence
    // counts), or of every listed kind.
    KTL_2D_ARRAY<ENTRY> aggregate_data(const std::vector<DEV_ELEMENT_ENUM>& element_kinds) const;
    KTL_2D_ARRAY<ENTRY> aggregate_data() const;

    std::vector<DEV_ELEMENT_ENUM>::const_iterator begin_element() const;
    std::vector<DEV_ELEMENT_ENUM>::const_iterator end_element() const;

  private:
    std::unique_ptr<IMPL> m_impl;
};

// Per cell, m_used / m_available and m_hard_constrained / m_available; 0.0
// where nothing is available.
KTL_2D_ARRAY<double> cdb_re_create_utilization_ratios(const KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY>& data);
KTL_2D_ARRAY<double> cdb_re_create_hard_constrained_ratios(const KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY>& data);
