// libtiming_graph: the current netlist, its creation callback and deletion
// hook, and the node operations on it.
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_global.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdbg/tdbg_graph.h"
#include "tsm/tdbg/tdbg_check.h"

// Keeps the single current netlist pointer and runs the TDB_NODE operations that need a netlist or
// corner without being given one. The creation callback sets the pointer and the deletion hook
// clears it; the overloads read it through tdbg_current_netlist, which reports an error when it is
// null. Fan-in edges of a node sit on one chain of ids, and the typed walks, searches and sizes
// select a part of it by fan-in type. That split applies to registers and latches only:
// kind_dependent widens the filter to the whole chain for other nodes.
#define TDBG_SOURCE_UNIT "tsm/tdbg/tdbg_node"

// Constant initialization happens before any dynamic initializer runs, so this null cannot
// overwrite a netlist that is set during static construction.
TDB_NETLIST* TDB_NODE::m_netlist = nullptr;

namespace {

// Objects of one source unit are constructed in the order they are defined, so this one precedes
// the callback and the hook registration below. Keep it first.
MEM_INITIALIZER s_mem_initializer("TDBG");

TDBG_NETLIST_CREATE_CALLBACK s_callback;

// The manager is about to delete its netlist: no overload may reach it.
void tdbg_netlist_deleted(TDB_NETLIST* netlist) {
    // Only the current netlist is cleared. If A and then B were created, B is current: deleting A
    // changes nothing, and deleting B leaves no current netlist rather than going back to A.
    if (TDB_NODE::get_netlist() == netlist) TDB_NODE::set_netlist(nullptr);
}

// The flag's value carries no information; initializing it is what makes the hook registration run
// during static construction.
const bool s_delete_hook_registered = [] {
    TDB_MANAGER::get().add_netlist_delete_hook(&tdbg_netlist_deleted);
    return true;
}();

// Fan-in type t for a register, any type for every other node.
TDB_EDGE_FANIN_TYPE kind_dependent(const TDB_NODE& node, TDB_EDGE_FANIN_TYPE type) {
    // For a node that is not a register or latch, the asynch, synch and clock queries therefore
    // all cover the same edges.
    return node.is_reg_or_latch() ? type : TDB_EDGE_FANIN_ANY;
}

// The first fan-in edge of the filter type (the first edge for 3); -1 when none.
int first_fanin_of_type(const TDB_NETLIST* netlist, const TDB_NODE& node, TDB_EDGE_FANIN_TYPE type) {
    // The scan follows m_fanin_next_edge from the head. With a chain of types clock, synch, synch,
    // a synch filter returns the id of the second edge and an asynch filter returns -1.
    int id = node.m_fanin_edges.m_first_edge;
    if (type == TDB_EDGE_FANIN_ANY) return id;
    while (id != TDB_ILLEGAL_ID) {
        const TDB_EDGE* edge = netlist->get_edge(id);
        TDBG_CHECK(edge != nullptr, "edge != nullptr");
        if (edge->get_fanin_type() == type) return id;
        id = edge->m_fanin_next_edge;
    }
    return TDB_ILLEGAL_ID;
}

// The length of the contiguous run of the filter type (the whole chain for 3).
int typed_run_length(const TDB_NETLIST* netlist, const TDB_NODE& node, TDB_EDGE_FANIN_TYPE type) {
    int count = 0;
    for (int id = first_fanin_of_type(netlist, node, type); id != TDB_ILLEGAL_ID;) {
        const TDB_EDGE* edge = netlist->get_edge(id);
        TDBG_CHECK(edge != nullptr, "edge != nullptr");
        // Counting stops at the first edge of another type, so the result is the full count only
        // while edges of one type stay adjacent in the chain. Clock, synch, synch gives 2 for
        // synch, but synch, clock, synch would give 1.
        if (type != TDB_EDGE_FANIN_ANY && edge->get_fanin_type() != type) break;
        ++count;
        id = edge->m_fanin_next_edge;
    }
    return count;
}

TDB_EDGE_ITER typed_iter(const TDB_NODE& node, TDB_EDGE_FANIN_TYPE type) {
    const TDB_NETLIST* netlist = tdbg_current_netlist();
    const TDB_EDGE_FANIN_TYPE filter = kind_dependent(node, type);
    // The iterator receives the filter as well as the start, because the first matching edge alone
    // does not say where the run ends. The last argument is true for fan-in chains; begin_fanout
    // passes false.
    return TDB_EDGE_ITER(netlist, first_fanin_of_type(netlist, node, filter), filter, true);
}

TDB_TYPED_EDGE_LITE_ITER typed_lite(const TDB_NODE& node, TDB_EDGE_FANIN_TYPE type) {
    const TDB_NETLIST* netlist = tdbg_current_netlist();
    const TDB_EDGE_FANIN_TYPE filter = kind_dependent(node, type);
    // The start and the filter must come from the same kind_dependent result, as in typed_iter, so
    // that both kinds of walk begin at the same edge.
    return TDB_TYPED_EDGE_LITE_ITER{netlist, first_fanin_of_type(netlist, node, filter), filter};
}

int typed_size(const TDB_NODE& node, TDB_EDGE_FANIN_TYPE type) {
    return typed_run_length(tdbg_current_netlist(), node, kind_dependent(node, type));
}

}  // namespace

TDB_NETLIST* tdbg_current_netlist() {
    TDB_NETLIST* netlist = TDB_NODE::get_netlist();
    // The pointer is tested on every call because the deletion hook can reset it between two
    // calls.
    if (netlist == nullptr) MSG_INTERNAL_ERROR::report("TDB_NODE::m_netlist", "TDBG", "tsm/tdbg/tdbg_node", __LINE__);
    return netlist;
}

// A missing netlist is reported before the corner is asked for; the corner itself is handed on as
// the netlist returns it.
TDB_CORNER* tdbg_current_corner() { return tdbg_current_netlist()->get_current_internal_corner(); }

void TDBG_NETLIST_CREATE_CALLBACK::netlist_created(TDB_NETLIST* netlist) { TDB_NODE::set_netlist(netlist); }

TDB_NETLIST* TDB_NODE::get_netlist() { return m_netlist; }
// Stores the pointer without taking ownership. Null is a valid argument and means that no netlist
// is current.
void TDB_NODE::set_netlist(TDB_NETLIST* netlist) { m_netlist = netlist; }

CDB_ATOM_NODE* tdb_get_atom_from_node(const TDB_NODE* node) {
    return tdb_get_atom_from_node(tdbg_current_netlist(), node);
}

// ---------------------------------------------------------------- forwarded with the netlist
CDB_ATOM_OTERM* TDB_NODE::get_any_oterm_i_know_what_im_doing(unsigned depth) const {
    return get_any_oterm_i_know_what_im_doing(tdbg_current_netlist(), depth);
}
int TDB_NODE::get_atom_id() const { return get_atom_id(tdbg_current_netlist()); }
void TDB_NODE::get_string_name(std::string& out, HDB_HPATH_FORMAT_TYPE format) const {
    get_string_name(tdbg_current_netlist(), out, format);
}
std::string TDB_NODE::get_string_name(HDB_HPATH_FORMAT_TYPE format) const {
    std::string out;
    // Goes through the overload above, which inserts the current netlist, so both forms give the
    // same name for a format.
    get_string_name(out, format);
    return out;
}
std::string TDB_NODE::debug_str() const { return debug_str(tdbg_current_netlist()); }
void TDB_NODE::get_string_names(std::string& pin_name, std::string& net_name) const {
    get_string_names(tdbg_current_netlist(), pin_name, net_name);
}
void TDB_NODE::get_full_pin_name(std::string& out) const { get_full_pin_name(tdbg_current_netlist(), out); }
void TDB_NODE::get_short_pin_name(std::string& out) const { get_short_pin_name(tdbg_current_netlist(), out); }
TDB_EDGE_FANIN_TYPE TDB_NODE::deprecated_get_edge_fanin_type() const {
    return deprecated_get_edge_fanin_type(tdbg_current_netlist());
}

// ---------------------------------------------------------------- forwarded with the corner
void TDB_NODE::reset_micro_delays() { reset_micro_delays(tdbg_current_corner()); }
int TDB_NODE::get_micro_delay(TDB_REGISTER_MICRO_DELAY kind) const {
    return get_micro_delay(kind, tdbg_current_corner());
}
void TDB_NODE::set_micro_delay(TDB_REGISTER_MICRO_DELAY kind, int value) {
    set_micro_delay(kind, value, tdbg_current_corner());
}
void TDB_NODE::set_all_micro_delays(int tch, int tcl) { set_all_micro_delays(tch, tcl, tdbg_current_corner()); }

// ---------------------------------------------------------------- edge groups
bool TDB_NODE::fanin_edges_found(const TDB_EDGE* edge) const {
    // On a register the filter is asynch, so its clock and synch edges are outside this query and
    // have their own functions below; on other nodes the whole fan-in is searched.
    return m_fanin_edges.found(tdbg_current_netlist(), edge, kind_dependent(*this, TDB_EDGE_FANIN_ASYNCH));
}
bool TDB_NODE::synch_edges_found(const TDB_EDGE* edge) const {
    return m_fanin_edges.found(tdbg_current_netlist(), edge, kind_dependent(*this, TDB_EDGE_FANIN_SYNCH));
}
bool TDB_NODE::clock_edges_found(const TDB_EDGE* edge) const {
    return m_fanin_edges.found(tdbg_current_netlist(), edge, kind_dependent(*this, TDB_EDGE_FANIN_CLOCK));
}
TDB_EDGE* TDB_NODE::fanin_edges_find_edge_with_source(const TDB_NODE* src) const {
    return m_fanin_edges.find_edge_with_source(tdbg_current_netlist(), src,
                                               kind_dependent(*this, TDB_EDGE_FANIN_ASYNCH));
}
TDB_EDGE* TDB_NODE::synch_edges_find_edge_with_source(const TDB_NODE* src) const {
    return m_fanin_edges.find_edge_with_source(tdbg_current_netlist(), src,
                                               kind_dependent(*this, TDB_EDGE_FANIN_SYNCH));
}
TDB_EDGE* TDB_NODE::clock_edges_find_edge_with_source(const TDB_NODE* src) const {
    return m_fanin_edges.find_edge_with_source(tdbg_current_netlist(), src,
                                               kind_dependent(*this, TDB_EDGE_FANIN_CLOCK));
}
int TDB_NODE::fanout_edges_size() const { return m_fanout_edges.size(tdbg_current_netlist()); }
bool TDB_NODE::fanout_edges_found(const TDB_EDGE* edge) const {
    return m_fanout_edges.found(tdbg_current_netlist(), edge);
}

// Searches the destination's fan-in chain for an edge from this node; this node's own fan-out
// chain is not walked.
TDB_EDGE* TDB_NODE::fanout_edges_find_edge_with_destination(const TDB_NODE* dst_node) const {
    TDBG_CHECK(dst_node != NULL, "dst_node != NULL");
    const TDB_NETLIST* netlist = tdbg_current_netlist();
    const TDB_FANIN_EDGE_GROUP& group = dst_node->m_fanin_edges;
    // For a destination that is not a register or latch the filter is already the whole chain, so
    // one failed search is final.
    if (TDB_EDGE* edge = group.find_edge_with_source(netlist, this, kind_dependent(*dst_node, TDB_EDGE_FANIN_ASYNCH)))
        return edge;
    if (!dst_node->is_reg_or_latch()) return nullptr;
    // A register's chain is searched once per type, in the order asynch, clock, synch. If several
    // edges join the two nodes, that order decides which type is returned.
    if (TDB_EDGE* edge = group.find_edge_with_source(netlist, this, TDB_EDGE_FANIN_CLOCK)) return edge;
    return group.find_edge_with_source(netlist, this, TDB_EDGE_FANIN_SYNCH);
}

// ---------------------------------------------------------------- walks, sizes, emptiness
TDB_EDGE_ITER TDB_NODE::begin_fanin() const { return typed_iter(*this, TDB_EDGE_FANIN_ASYNCH); }
TDB_EDGE_ITER TDB_NODE::begin_synch_edges() const { return typed_iter(*this, TDB_EDGE_FANIN_SYNCH); }
TDB_EDGE_ITER TDB_NODE::begin_clock_edges() const { return typed_iter(*this, TDB_EDGE_FANIN_CLOCK); }
TDB_EDGE_ITER TDB_NODE::begin_all_fanin() const {
    // Starts at the head with no filter, so a register's asynch, synch and clock edges all appear
    // in one walk.
    return TDB_EDGE_ITER(tdbg_current_netlist(), m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ANY, true);
}
TDB_EDGE_ITER TDB_NODE::begin_fanout() const {
    return TDB_EDGE_ITER(tdbg_current_netlist(), m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false);
}
TDB_TYPED_EDGE_LITE_ITER TDB_NODE::begin_fanin_lite() const { return typed_lite(*this, TDB_EDGE_FANIN_ASYNCH); }
TDB_TYPED_EDGE_LITE_ITER TDB_NODE::begin_synch_edges_lite() const { return typed_lite(*this, TDB_EDGE_FANIN_SYNCH); }
TDB_TYPED_EDGE_LITE_ITER TDB_NODE::begin_clock_edges_lite() const { return typed_lite(*this, TDB_EDGE_FANIN_CLOCK); }
TDB_EDGE_LITE_ITER TDB_NODE::begin_all_fanin_lite() const {
    return TDB_EDGE_LITE_ITER{tdbg_current_netlist(), m_fanin_edges.m_first_edge};
}
TDB_EDGE_LITE_ITER TDB_NODE::begin_fanout_lite() const {
    return TDB_EDGE_LITE_ITER{tdbg_current_netlist(), m_fanout_edges.m_first_edge};
}
// A register with two clock edges and one synch edge, each type adjacent, gives 0 here, 1 for
// synch and 2 for clock. A node of another kind with three fan-in edges gives 3 from all three
// functions, so their sum is not its fan-in count.
int TDB_NODE::fanin_edges_size() const { return typed_size(*this, TDB_EDGE_FANIN_ASYNCH); }
int TDB_NODE::deprecated_synch_edges_size() const { return typed_size(*this, TDB_EDGE_FANIN_SYNCH); }
int TDB_NODE::deprecated_clock_edges_size() const { return typed_size(*this, TDB_EDGE_FANIN_CLOCK); }
// Emptiness is derived from the size, so each test walks the whole run; the three tests also agree
// with one another on a node that is not a register or latch.
bool TDB_NODE::fanin_edges_empty() const { return fanin_edges_size() == 0; }
bool TDB_NODE::synch_edges_empty() const { return deprecated_synch_edges_size() == 0; }
bool TDB_NODE::clock_edges_empty() const { return deprecated_clock_edges_size() == 0; }
