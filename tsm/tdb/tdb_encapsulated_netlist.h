// The deterministic text form of a timing netlist and its canonical order.
//
// TDB_NETLIST::dump writes the netlist as an XML-shaped debug text: header
// elements, corners, every node in id order with its fan-in (and, with ids,
// fan-out) edges in list order, and the routing-hop forest in pre-order.
// Nothing in it follows hash order, so two netlists that hold the same graph
// in the same order print the same text; TDB_NETLIST::operator== compares
// netlists that way.
//
// TDB_NETLIST::sort puts a netlist into canonical order: node ids become the
// rank of the node's name, every fan-in and fan-out list is sorted by node
// id, the hop forest's siblings are ordered by routing-element name and the
// corners by timing model. Two netlists built in different orders then dump
// to the same text:
//
//     TDB_NETLIST a = build_one_way(), b = build_another_way();
//     a.sort();
//     b.sort();
//     std::ostringstream ta, tb;
//     a.dump(ta, a.get_current_internal_corner(), 0);
//     b.dump(tb, b.get_current_internal_corner(), 0);   // ta.str() == tb.str()
#pragma once

#include "tsm/tdb/tdb_fwd.h"

#include <string>

class DYGR_DIE_INFO;
class DYGR_ROUTE_INFO;
class TDB_RE_HOP_MANAGER;

// Option bits of the dumps.
inline constexpr int TDB_DUMP_WITH_IDS = 2;
inline constexpr int TDB_DUMP_FLOAT_DELAYS = 4;

// Names the routing element of a hop: "DEM_RE" for a free record or a hop
// without element, the routing graph's name when the current device has a
// routing-graph die, else the element id in decimal.
class TDB_CONVERT_RE_HOP {
  public:
    // Takes the current device's routing-graph die, loading its route (2)
    // and placement (4) data first when they are not loaded yet.
    explicit TDB_CONVERT_RE_HOP(const TDB_RE_HOP_MANAGER* hops);
    TDB_CONVERT_RE_HOP(const TDB_RE_HOP_MANAGER* hops, const DYGR_DIE_INFO* die, const DYGR_ROUTE_INFO* route)
        : m_hops(hops), m_die_info(die), m_route_info(route) {}

    std::string get_re_name(int hop) const;

  private:
    const TDB_RE_HOP_MANAGER* m_hops;
    const DYGR_DIE_INFO* m_die_info;
    const DYGR_ROUTE_INFO* m_route_info;
};
