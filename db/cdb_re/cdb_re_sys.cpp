// The stitched network of a routing-element netlist: one tree per driving
// atom output terminal, the interconnects by global id below it and the atom
// input terminals the routing reaches as its leaves.
#include <utility>
#include <vector>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_util.h"
#include "kgl/kgl_forest.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_sys"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The global id of an interconnect, from its location data; the illegal id
// when the data names none (the stitched node refuses it).
DEV_GLOBAL_ID interconnect_gid(const CDB_RE_NODE* node) {
    const CDB_RE_LOCATION_DATA data = node->get_location_data();
    switch (data.get_type()) {
        case CDB_RE_LOCATION_DATA::GID:
            return data.get_gid();
        case CDB_RE_LOCATION_DATA::PTR_BASED:
            return data.get_location()->get_global_id();
        default:
            return DEV_ILLEGAL_GLOBAL_ID;
    }
}

// Appends the routing downstream of `oterm` under forest node `parent`:
// per fanout terminal in list order, an atom input leaf, or an interconnect
// node with its own downstream routing below it. The walk keeps its own
// stack, so a long interconnect chain needs no deeper call stack; nodes are
// numbered as the recursive definition numbers them (pre-order).
void recursively_convert_re_netlist_tree(const CDB_RE_OBJECT* oterm, CDB_RE_STITCHED_NETWORK& forest, int parent) {
    struct FRAME {
        const CDB_RE_OBJECT* next_iterm;  // the next fanout terminal to convert
        int parent;
    };
    std::vector<FRAME> stack{{oterm->get_first_fanout(CDB_TRAVERSE::RAW), parent}};
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        const CDB_RE_OBJECT* iterm = frame.next_iterm;
        if (iterm == nullptr) {
            stack.pop_back();
            continue;
        }
        frame.next_iterm = iterm->get_next_fanout(CDB_TRAVERSE::RAW);
        const int under = frame.parent;
        const CDB_RE_NODE* node = iterm->get_my_node();
        if (node->is_an_atom()) {
            forest.append_child(under, CDB_RE_STITCHED_NETWORK_NODE(iterm->get_equivalent_atom_iterm()));
            continue;
        }
        const int child = forest.append_child(under, CDB_RE_STITCHED_NETWORK_NODE(interconnect_gid(node)));
        // `frame` may move when the stack grows.
        stack.push_back({node->get_single_oterm()->get_first_fanout(CDB_TRAVERSE::RAW), child});
    }
}

}  // namespace

CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network(const CDB_RE_NETLIST* re_netlist) {
    CDB_RE_CHECK(re_netlist != nullptr, "re_netlist != 0");
    auto* forest = new CDB_RE_STITCHED_NETWORK();
    try {
        for (const CDB_RE_NODE* node : re_netlist->get_re_list()) {
            if (node == nullptr || !node->is_an_atom()) continue;
            for (auto it = node->begin_oterm(); it != node->end_oterm(); ++it) {
                const CDB_RE_OBJECT* oterm = *it;
                if (oterm == nullptr || !oterm->has_fanout()) continue;
                const int root = forest->insert_root(CDB_RE_STITCHED_NETWORK_NODE(oterm->get_equivalent_atom_oterm()));
                recursively_convert_re_netlist_tree(oterm, *forest, root);
            }
        }
    } catch (...) {
        delete forest;
        throw;
    }
    return forest;
}
