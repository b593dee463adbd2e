// CDB_RE_NETWORK_STITCHER: turns routing networks and an atom-port mapping
// into one stitched network.
//
// Model
// =====
// Input: routing networks (KGL::FOREST<int, int>, one tree per net piece,
// payloads route-graph ids) and an atom-port mapping, a list of (atom-port
// node, global id) pairs saying which routing element each atom port
// touches (one port may appear in several pairs). Output: a new
// CDB_RE_STITCHED_NETWORK (db/cdb_re/cdb_re_network_sys.h) in which
//   - every tree of every network is copied, each payload turned into the
//     routing-element node of the gid function's answer;
//   - pieces of one net are joined (CDB_RE_NETWORK_UNIFIER): a tree whose root
//     is a leaf of another tree hangs in that leaf's place, and trees with
//     equal roots are merged;
//   - every output port sits above the root of the tree holding its element
//     (wherever in the tree the element is), and trees given the same output
//     port become one tree under it;
//   - every input port hangs below the end of the routing that reaches it:
//     below the leaf of the single-child chain its element lies on (an
//     element that is itself a leaf counts), else directly below its element,
//     after the element's children. A port listed several times is attached
//     once, by the first pair that can attach it.
// Pairs whose element is in no network are ignored.
//
//     A tree 5 ── 6 ── 7 with the pairs (OUT q, gid 6) and (IN d, gid 6):
//         q ── 5 ── 6 ── 7 ── d
//
// The stitcher keeps two maps while it works, payload of a root -> root and
// payload of a leaf that has a parent -> leaf, and is left as it was found
// (no network, both maps empty) after every call of `work`.
//
// Usage
// =====
//     CDB_RE_NETWORK_STITCHER stitcher(dygr_make_gid_from_router_id);
//     CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING mapping{{CDB_RE_STITCHED_NETWORK_NODE(oterm), gid}};
//     std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(stitcher.work({&crf, &blc, &fcd}, mapping));
//
// Errors (internal errors, module "CDB_RE", unit
// "db/cdb_re/cdb_re_network_stitcher"; they do not return):
//   "m_stitched_network == nullptr"   work entered while a network is under construction
//   "Failed to successfully create the stitched network"
//                                     repeated leaves, or two output ports mapped into one tree
//                                     (each posted first as a level-2 debug line)
//   "Invalid atom port mapping"       a pair whose node is no atom port
//   "num_erased == 1U"                a leaf with a parent, about to receive its
//                                     first input port, is missing from the leaf map
//   "!m_stitched_network->is_leaf(node_id)"
//                                     the second pass meets an element without children
// and "gid != DEV_ILLEGAL_GLOBAL_ID" (unit "h/cdb_re_network_sys") when the
// gid function answers, or a pair carries, the illegal global id.
// With the setting cdb_re_stitched_network_debug on, every pair handled is
// posted as a level-2 debug line.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_hash_lite_sys.h"

class CDB_RE_NETWORK_STITCHER {
  public:
    // (atom-port node, global id of the routing element the port touches).
    using ATOM_PORT_MAPPING = std::vector<std::pair<CDB_RE_STITCHED_NETWORK_NODE, DEV_GLOBAL_ID>>;
    using NODE_MAP = KTL_HASH_LITE<CDB_RE_STITCHED_NETWORK_NODE, int>;

    // `gid_function` turns a network payload into a global id.
    explicit CDB_RE_NETWORK_STITCHER(std::function<unsigned int(int)> gid_function);
    ~CDB_RE_NETWORK_STITCHER();
    CDB_RE_NETWORK_STITCHER(const CDB_RE_NETWORK_STITCHER&) = delete;
    CDB_RE_NETWORK_STITCHER& operator=(const CDB_RE_NETWORK_STITCHER&) = delete;

    // A new stitched network of `networks` (a null entry counts as an empty
    // network) with the atom ports of `mapping` attached; the caller owns it.
    CDB_RE_STITCHED_NETWORK* work(const std::vector<const KGL::FOREST<int, int>*>& networks,
                                  const ATOM_PORT_MAPPING& mapping);

  private:
    // Attaches the pairs of `mapping` to m_stitched_network; false when
    // output ports conflict.
    bool append_atom_ports(const ATOM_PORT_MAPPING& mapping);

    std::unique_ptr<CDB_RE_STITCHED_NETWORK> m_stitched_network;
    std::function<unsigned int(int)> m_gid_function;
    NODE_MAP m_root_map;
    NODE_MAP m_leaf_map;
};
