// Shape checks of stitched networks, and the index from atom terminals to
// their stitched nodes.
//
// A well-formed stitched network has one tree per driven net: an atom output
// port at the root, routing elements below it, atom input ports as leaves.
//
// - cdb_re_find_dangling_roots reports trees whose root is not an atom output
//   port (routing without a driver, or an input port at the top).
// - cdb_re_find_dangling_branches reports leaves that a predicate marks as
//   loose ends (by default: a routing element where an input port should
//   be); given the atom netlist it also compares the tree with the fanout of
//   the driving terminal, listing the sinks the routing does not reach.
// - CDB_RE_STITCHED_NETWORK_LOOKUP maps each atom terminal of a netlist to the
//   id of its node in a stitched network. It is a snapshot: an id in it may
//   later name a record the network has freed, so users check the record.
//
// The checks never change the network. They report through debug lines at
// level 2 (each report one text, printed verbatim) and, optionally, a text
// result; node labels are those of the stitched-network dumps
// (cdb_re_stitched_network_dump.h) for the current device.
//
//     std::string first;
//     if (cdb_re_find_dangling_roots(*net, &netlist, &first)) report(first);
//     cdb_re_find_dangling_branches(*net, /*report_all=*/true, &netlist, nullptr);
//
//     CDB_RE_STITCHED_NETWORK_LOOKUP lookup(&netlist, net.get());
//     const int id = lookup.get_node_id(iterm);   // KGL::INVALID_ID when it has no node
//
// Errors (internal, module "CDB_RE"): comparing a tree with the netlist needs
// an output-port root ("root.is_output_atom_port()"), atoms of the netlist
// ("atom") with the terminals the nodes name ("oterm", "iterm"), and sinks in
// the driver's fanout ("iterm_list.exists(iterm)"). Terminals are looked up
// with the literal index their node carries.
#pragma once

#include <functional>
#include <string>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "ktl/ktl_hash_lite_sys.h"

// True when some root is not an atom output port. The first such root's head
// line ("Found dangling root: " and its label) goes into *result when
// `result` is set; `netlist` (may be null) names the atoms.
bool cdb_re_find_dangling_roots(const CDB_RE_STITCHED_NETWORK& network, const CDB_ATOM_NETLIST* netlist,
                                std::string* result);

// True when some leaf satisfies `is_dangling` (which must be set). Without
// `report_all` the call stops at the first such leaf and stores its report
// in *result when `result` is set; with it every such leaf is posted and
// *result is not written.
bool cdb_re_find_dangling_branches(const CDB_RE_STITCHED_NETWORK& network,
                                   std::function<bool(const CDB_RE_STITCHED_NETWORK_NODE&)> is_dangling,
                                   bool report_all, const CDB_ATOM_NETLIST* netlist, std::string* result);
// The same with the default test: the leaf is a routing element.
bool cdb_re_find_dangling_branches(const CDB_RE_STITCHED_NETWORK& network, bool report_all,
                                   const CDB_ATOM_NETLIST* netlist, std::string* result);

class CDB_RE_STITCHED_NETWORK_LOOKUP {
  public:
    // Indexes the terminals of every atom of `netlist` (through hierarchy)
    // whose node is in `network`; where several records carry one node, the
    // lowest id. A terminal without a usage is the node constructor's
    // internal error.
    CDB_RE_STITCHED_NETWORK_LOOKUP(const CDB_ATOM_NETLIST* netlist, const CDB_RE_STITCHED_NETWORK* network);

    // The node id of the terminal; KGL::INVALID_ID when it has none.
    int get_node_id(const CDB_ATOM_OTERM* oterm) const;
    int get_node_id(const CDB_ATOM_ITERM* iterm) const;

  private:
    KTL_HASH_LITE<const CDB_ATOM_OTERM*, int> m_oterm_to_node;
    KTL_HASH_LITE<const CDB_ATOM_ITERM*, int> m_iterm_to_node;
};
