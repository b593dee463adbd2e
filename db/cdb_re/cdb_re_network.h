// Routing networks: the routing of a design as forests of routing elements.
//
// Model
// -----
// A routing network is a KGL::FOREST<int, int> with one tree per net. The
// root is where the net's routing starts and each child is an element that
// its parent drives. A node's payload is the element's route-graph id, a
// non-negative 31-bit number (the "uid" of the dumps); its global id (gid)
// is the route-graph id with bit 31 set (dygr_make_gid_from_router_id). A
// valid network holds no negative payload (cdb_re_validate_network).
//
// A design's routing splits into three component networks, filed under the
// routing graph's graph types: "blc" (1), "crf" (2) and "fcd" (3); the file
// extension of each type is in cdb_re_get_graph_file_type_map().
//
// Array encoding
// --------------
// The builders read nets one after another from a flat array; -1 ends a
// net. Within a net each value not seen yet in that net becomes a new node
// under the node of the value before it (a new root at the start of a net),
// and a value already seen moves the walk back to its node, from where the
// next new value branches off:
//
//     5 6 7 5 8       one tree: 5 with children 6 (child 7) and 8
//     5 6 -1 5 7      two trees: (5 -> 6) ids 0, 1 and (5 -> 7) ids 2, 3
//
// Only the values of the current net are remembered, so the same value in
// two nets gives two nodes, and a tree never holds a value twice. Any
// integer other than -1 is taken as a payload; validation rejects the
// negative ones afterwards.
//
//     std::unique_ptr<KGL::FOREST<int, int>> net(cdb_re_create_network_from_array({5, 6, 7, 5, 8}));
//     cdb_re_validate_network(*net);
//     cdb_re_dump_network(std::cout, *net);   // element names when a device with a routing graph is current
//
// Builders return a new forest that the caller owns and deletes; the other
// functions only read the networks they are given.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kgl/kgl_fwd.h"
#include "platform/dygr/dygr_route_info.h"

using CDB_RE_NETWORK = KGL::FOREST<int, int>;

// A set of network node values (route-graph ids), such as the values that
// carry a hard lock: a leaf whose value is in the set makes its route hard.
struct CDB_RE_NETWORK_NODE_SET {
    std::set<int> m_node_values;
};

// Builds a network from the array encoding (ordered map of the current net's values).
CDB_RE_NETWORK* cdb_re_create_network_from_array(const std::vector<std::int32_t>& array);
// The same network, built with a hash map; the test builders of stitched networks use it.
CDB_RE_NETWORK* cdb_re_create_test_re_network(const std::vector<std::int32_t>& array);

// Every live node must hold a non-negative payload; the first one that does
// not is the internal error "Invalid DYGR_ROUTE_GRAPH_ID %d (unsigned %u)
// found in CDB_RE_NETWORK".
void cdb_re_validate_network(const CDB_RE_NETWORK& network);

// How the dumps of networks and of the routing store name a routing element
// given by gid: with a routing graph, the element's name, "::" and its second
// name when it has one; then " [gid = <gid>]", and " [uid = <uid>]" when a
// uid is given (the dumps give gid & 0x7FFFFFFF, a network its payload).
void cdb_re_write_element_name(std::ostream& os, const DYGR_ROUTE_INFO* route_info, std::uint32_t gid,
                               std::optional<int> uid);

// The node text of network dumps: with a ready routing graph, the element's
// name, "::" and its second name when it has one, then " [gid = <gid>]
// [uid = <uid>]"; otherwise the uid alone.
struct CDB_RE_EXPORT_RE_NETWORK_NODE_FN {
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    void operator()(std::ostream& os, const CDB_RE_NETWORK& network, int id) const;
};

// The text dump of a network (KGL::export_forest with the node text above,
// using the current device's routing graph when there is one).
void cdb_re_dump_network(std::ostream& os, const CDB_RE_NETWORK& network);
// The same into file `file_name`, replaced; a file that cannot be opened gets nothing.
void cdb_re_dump_network(const std::string& file_name, const CDB_RE_NETWORK& network);
// Three dumps, into the file names made from `pattern` with "crf", "blc" and
// "fcd" for its "%s" ("%%" is a percent sign; other text is kept as it is).
void cdb_re_dump_networks(const std::string& pattern, const CDB_RE_NETWORK& crf, const CDB_RE_NETWORK& blc,
                          const CDB_RE_NETWORK& fcd);

// The number of trees; a null network is the internal error "re".
int get_num_roots(const CDB_RE_NETWORK* re);

// Graph type to file extension: 1 ".blc", 2 ".crf", 3 ".fcd"; filled when
// the library is loaded.
const std::map<DYGR_GRAPH_TYPE, std::string>& cdb_re_get_graph_file_type_map();
