// libtiming_graph: the edge operations on the current netlist and its
// current corner.
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdbg/tdbg_graph.h"
#include "tsm/tdbg/tdbg_check.h"

// Supplies the TDB_EDGE overloads that take no netlist or corner: they fetch the current one
// through tdbg_current_netlist or tdbg_current_corner and pass it to the explicit overload, or to
// the set_or_add functions, that does the work. The edge-end getters instead look up the node ids
// stored in the edge in the current netlist and go from there to nodes and terminals. Nothing is
// cached here, so an edge answers for whatever netlist and corner are current at the call. The
// edge must therefore belong to the current netlist, since its ids mean nothing in another one.
#define TDBG_SOURCE_UNIT "tsm/tdbg/tdbg_edge"

namespace {

MEM_INITIALIZER s_mem_initializer("TDBG");

// The live node of an id in the current netlist; null for -1 or a dead id.
TDB_NODE* live_node(int id) { return id == TDB_ILLEGAL_ID ? nullptr : tdbg_current_netlist()->get_node(id); }

// The node of an edge end that must be live (-1 gives null).
const TDB_NODE* end_node(int id) {
    // An unset end is an ordinary answer and is settled before any lookup. Any other id that finds
    // no node is an internal error here, whereas live_node returns null for it.
    if (id == TDB_ILLEGAL_ID) return nullptr;
    const TDB_NODE* node = tdbg_current_netlist()->get_node(id);
    TDBG_CHECK(node != nullptr, "node != nullptr");
    return node;
}

CDB_ATOM_OTERM* oterm_of(int id) {
    const TDB_NODE* node = end_node(id);
    // Null does not tell the caller whether the end is unset, the node has no info, or the info
    // holds no output terminal.
    return node != nullptr && node->get_info() != nullptr ? node->get_info()->get_oterm() : nullptr;
}

CDB_ATOM_ITERM* iterm_of(int id) {
    const TDB_NODE* node = end_node(id);
    // Only a node marked TDB_IPIN_FLAG is asked for an input terminal; oterm_of has no such test
    // and asks any node that has info.
    if (node == nullptr || !node->test_flags(TDB_IPIN_FLAG) || node->get_info() == nullptr) return nullptr;
    return node->get_info()->get_iterm();
}

}  // namespace

// ---------------------------------------------------------------- forwarded with the netlist
TDB_EDGE* TDB_EDGE::clone(TDB_NODE* src, TDB_NODE* dst) {
    return clone(tdbg_current_netlist(), src, dst, TDB_EDGE_FANIN_ANY);
}
void TDB_EDGE::swap_src_node(TDB_NODE* new_node) { swap_src_node(tdbg_current_netlist(), new_node); }
void TDB_EDGE::swap_dst_node(TDB_NODE* new_node, TDB_EDGE_FANIN_TYPE type) {
    swap_dst_node(tdbg_current_netlist(), new_node, type);
}
void TDB_EDGE::set_unateness(CDB_UNATENESS_ENUM unateness) { set_unateness(tdbg_current_netlist(), unateness); }
bool TDB_EDGE::is_for_tdc() const { return is_for_tdc(tdbg_current_netlist()); }
DB_INPUT_PORT_TYPE TDB_EDGE::deprecated_get_input_type() const {
    return deprecated_get_input_type(tdbg_current_netlist());
}
std::string TDB_EDGE::get_src_name() const { return get_src_name(tdbg_current_netlist()); }
std::string TDB_EDGE::get_dst_name() const { return get_dst_name(tdbg_current_netlist()); }

// ---------------------------------------------------------------- forwarded with the corner
int TDB_EDGE::get_delay(TDB_MAXMIN mm, TDB_DELAY_EDGE e) const { return get_delay(mm, e, tdbg_current_corner()); }
// Without a delay edge from the caller, TDB_UNDEF is passed on; the one-value forms of set_delay
// and add_delay do the same.
int TDB_EDGE::get_delay(TDB_MAXMIN mm) const { return get_delay(mm, TDB_UNDEF, tdbg_current_corner()); }
void TDB_EDGE::set_delay(int value, TDB_MAXMIN mm, TDB_DELAY_EDGE e) {
    // set_delay and add_delay share this worker and differ only in the flag: false to set, true to
    // add.
    set_or_add_delay(value, mm, e, false, tdbg_current_corner());
}
void TDB_EDGE::set_delay(int value, TDB_MAXMIN mm) {
    set_or_add_delay(value, mm, TDB_UNDEF, false, tdbg_current_corner());
}
void TDB_EDGE::add_delay(int value, TDB_MAXMIN mm, TDB_DELAY_EDGE e) {
    set_or_add_delay(value, mm, e, true, tdbg_current_corner());
}
void TDB_EDGE::add_delay(int value, TDB_MAXMIN mm) {
    set_or_add_delay(value, mm, TDB_UNDEF, true, tdbg_current_corner());
}

void TDB_EDGE::set_4_delays(int max_rise, int min_rise, int max_fall, int min_fall) {
    TDB_NETLIST* netlist = tdbg_current_netlist();
    TDB_CORNER* corner = netlist->get_current_internal_corner();
    // Netlist and corner are fetched in two steps so that a missing corner is reported under its
    // own text, distinct from the missing-netlist error raised by tdbg_current_netlist.
    if (corner == nullptr) {
        MSG_INTERNAL_ERROR::report("TDB_NODE::m_netlist->get_current_internal_corner()", "TDBG", "tsm/tdbg/tdbg_edge",
                                   __LINE__);
    }
    // Four plain ints go through in the order max rise, min rise, max fall, min fall, so a swapped
    // pair still compiles. get_4_delays uses the same order.
    set_4_delays(max_rise, min_rise, max_fall, min_fall, corner);
}
void TDB_EDGE::get_4_delays(int& max_rise, int& min_rise, int& max_fall, int& min_fall) const {
    get_4_delays(max_rise, min_rise, max_fall, min_fall, tdbg_current_corner());
}
void TDB_EDGE::set_all_delays(const TDB_EDGE_DELAYS_PS& delays) {
    set_or_add_all_delays(delays, false, tdbg_current_corner());
}
void TDB_EDGE::add_all_delays(const TDB_EDGE_DELAYS_PS& delays) {
    set_or_add_all_delays(delays, true, tdbg_current_corner());
}
TDB_EDGE_DELAYS_PS TDB_EDGE::get_all_delays() const { return get_all_delays(tdbg_current_corner()); }
void TDB_EDGE::clear_delay() { clear_delay(tdbg_current_corner()); }
std::ostream& TDB_EDGE::dump_delay(std::ostream& out) const { return dump_delay(out, tdbg_current_corner()); }
std::string TDB_EDGE::get_string_name() const { return get_string_name(tdbg_current_corner()); }
TDB_EDGE_MIN_MAX_SPREAD TDB_EDGE::get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type) const {
    return get_min_max_spread_for_type(type, tdbg_current_corner());
}
void TDB_EDGE::set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type, const TDB_EDGE_MIN_MAX_SPREAD& spread) const {
    set_min_max_spread_for_type(type, spread, tdbg_current_corner());
}

// ---------------------------------------------------------------- edge ends
TDB_NODE* TDB_EDGE::get_src_node() const { return live_node(m_src_node); }
TDB_NODE* TDB_EDGE::get_dst_node() const { return live_node(m_dst_node); }
CDB_ATOM_ITERM* TDB_EDGE::get_src_iterm() const { return iterm_of(m_src_node); }
CDB_ATOM_ITERM* TDB_EDGE::get_dst_iterm() const { return iterm_of(m_dst_node); }
CDB_ATOM_OTERM* TDB_EDGE::get_src_oterm() const { return oterm_of(m_src_node); }
CDB_ATOM_OTERM* TDB_EDGE::get_dst_oterm() const { return oterm_of(m_dst_node); }
CDB_ATOM_ITERM* TDB_EDGE::get_iterm() const {
    // Flag bit 1 keeps the edge out of input-terminal queries.
    if (test_flags(TDB_EDGE_ADDED_TPD_FLAG)) return nullptr;
    // The input terminal of an edge is the one at its destination end, so this is null as well
    // when that node is not an input pin.
    return get_dst_iterm();
}
