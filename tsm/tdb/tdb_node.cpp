// Timing nodes and edges: the fan-in and fan-out chains, edge walks, edge
// relinking (clone, new source or destination) and the classifiers.
#include "tsm/tdb/tdb_node.h"

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_check.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

// Keeps each timing edge in two doubly linked chains, one hanging from its source node and one
// from its destination, and answers queries about nodes by walking them. The links are edge ids
// looked up in the netlist, so walks and edits take the netlist as an argument. The fan-in chain
// is kept sorted by fan-in type, and the typed walks depend on that order to find and end their
// run. Moving an edge to another node goes through both groups' remove and add, then tells the
// callback manager. Port type codes decide the fan-in type, and the last functions transfer the
// records member by member.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_node"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

bool in(std::initializer_list<int> codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Input port types of clock inputs and of asynchronous inputs.
bool is_clock_port_type(int p) {
    // No code appears both here and in the asynchronous list, so the order in which the classifier
    // tests them does not affect its result. A code moved from one list to the other must be taken
    // out of the first.
    return in(
        {7, 21, 34, 35, 36, 46, 67, 68, 71, 84, 85, 96, 97, 111, 122, 182, 200, 203, 274, 359, 362, 367, 368, 383, 384},
        p);
}
bool is_asynch_port_type(int p) { return in({0, 1, 6, 27, 39, 40, 86, 87, 98, 99, 183, 209, 375, 376, 382}, p); }

// The fan-in type of an input port type; `node_form` also counts 73 as
// asynchronous.
TDB_EDGE_FANIN_TYPE classify_port_type(int p, bool node_form) {
    // Whatever neither list names counts as synchronous. Code 73 is in neither list, so it gives
    // ASYNCH with node_form set and SYNCH without it.
    if (is_clock_port_type(p)) return TDB_EDGE_FANIN_CLOCK;
    if (is_asynch_port_type(p) || (node_form && p == 73)) return TDB_EDGE_FANIN_ASYNCH;
    return TDB_EDGE_FANIN_SYNCH;
}

}  // namespace

// ---------------------------------------------------------------- fan-out chain
void TDB_FANOUT_EDGE_GROUP::add_edge(TDB_NETLIST* netlist, TDB_EDGE* edge) {
    TDB_CHECK(edge != 0, "edge != 0");
    // The edge must not be in another fan-out chain at this point, because both of its links are
    // overwritten. Adding edge 9 to the chain 5, 8 gives 9, 5, 8. The caller sets m_src_node; only
    // the links are handled here.
    edge->m_fanout_prev_edge = TDB_ILLEGAL_ID;
    edge->m_fanout_next_edge = m_first_edge;
    if (TDB_EDGE* old_first = netlist->get_edge(m_first_edge)) old_first->m_fanout_prev_edge = edge->m_id;
    m_first_edge = edge->m_id;
}

// Expects an edge of this very chain: the neighbours are found through the edge's own links, and
// membership is not checked. Removing 8 from 5, 8, 2 makes 2 point back to 5 and 5 point on to 2.
void TDB_FANOUT_EDGE_GROUP::remove_edge(TDB_NETLIST* netlist, TDB_EDGE* edge) {
    if (edge == nullptr || m_first_edge == TDB_ILLEGAL_ID) return;
    // The head has to move while the edge still holds its next link, which is cleared at the end.
    if (m_first_edge == edge->m_id) m_first_edge = edge->m_fanout_next_edge;
    if (TDB_EDGE* next = netlist->get_edge(edge->m_fanout_next_edge))
        next->m_fanout_prev_edge = edge->m_fanout_prev_edge;
    if (TDB_EDGE* prev = netlist->get_edge(edge->m_fanout_prev_edge))
        prev->m_fanout_next_edge = edge->m_fanout_next_edge;
    // With both links cleared, the edge can join another chain, and a repeated removal finds no
    // neighbours to change. A walk standing on this edge would end here, so callers that remove
    // while walking collect the ids first.
    edge->m_fanout_next_edge = TDB_ILLEGAL_ID;
    edge->m_fanout_prev_edge = TDB_ILLEGAL_ID;
}

// Counts by walking the chain, so the cost grows with the fan-out. An empty chain gives 0.
int TDB_FANOUT_EDGE_GROUP::size(const TDB_NETLIST* netlist) const {
    int n = 0;
    for (TDB_EDGE* e = netlist->get_edge(m_first_edge); e != nullptr; e = netlist->get_edge(e->m_fanout_next_edge)) ++n;
    return n;
}

bool TDB_FANOUT_EDGE_GROUP::found(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const {
    for (TDB_EDGE* e = netlist->get_edge(m_first_edge); e != nullptr; e = netlist->get_edge(e->m_fanout_next_edge))
        if (e == edge) return true;
    return false;
}

// Returns the first match in chain order when several edges lead to the same node. A null node
// matches nothing and gives null.
TDB_EDGE* TDB_FANOUT_EDGE_GROUP::find_edge_with_destination(const TDB_NETLIST* netlist, const TDB_NODE* node) const {
    for (TDB_EDGE* e = netlist->get_edge(m_first_edge); e != nullptr; e = netlist->get_edge(e->m_fanout_next_edge))
        if (node != nullptr && e->m_dst_node == node->m_id) return e;
    return nullptr;
}

void TDB_FANOUT_EDGE_GROUP::reset_slack(TDB_NETLIST* netlist) {
    for (TDB_EDGE* e = netlist->get_edge(m_first_edge); e != nullptr; e = netlist->get_edge(e->m_fanout_next_edge)) {
        // This is the largest 32-bit signed integer, the top of the slack field's range.
        e->m_wc_slack = 2147483647;
        e->m_slack_ratio = 1.0f;
    }
}

// ---------------------------------------------------------------- fan-in chain
void TDB_FANIN_EDGE_GROUP::add_edge(TDB_NETLIST* netlist, TDB_EDGE* edge) {
    TDB_CHECK(edge != 0, "edge != 0");
    const TDB_EDGE_FANIN_TYPE t = edge->get_fanin_type();
    TDB_EDGE* first = netlist->get_edge(m_first_edge);
    if (first == nullptr) {
        edge->m_fanin_next_edge = TDB_ILLEGAL_ID;
        edge->m_fanin_prev_edge = TDB_ILLEGAL_ID;
        m_first_edge = edge->m_id;
        return;
    }
    // Using >= rather than > puts a new edge ahead of those of its own type. Code that wants a
    // given order within a type therefore adds the edges in reverse.
    if (first->get_fanin_type() >= t) {
        edge->m_fanin_next_edge = first->m_id;
        edge->m_fanin_prev_edge = TDB_ILLEGAL_ID;
        first->m_fanin_prev_edge = edge->m_id;
        m_first_edge = edge->m_id;
        return;
    }
    TDB_EDGE* current = first;
    // The head's type is below t here, so the loop moves on at least once before it can stop at a
    // later edge.
    while (current->get_fanin_type() < t) {
        TDB_EDGE* next = netlist->get_edge(current->m_fanin_next_edge);
        if (next == nullptr) {  // append after the last edge
            edge->m_fanin_next_edge = TDB_ILLEGAL_ID;
            edge->m_fanin_prev_edge = current->m_id;
            current->m_fanin_next_edge = edge->m_id;
            return;
        }
        current = next;
    }
    // In front of the first edge of type >= t, after its predecessor.
    TDB_EDGE* prev = netlist->get_edge(current->m_fanin_prev_edge);
    // The predecessor exists because the loop has left the head behind, so the head id of the
    // group stays as it is.
    edge->m_fanin_next_edge = current->m_id;
    edge->m_fanin_prev_edge = prev->m_id;
    prev->m_fanin_next_edge = edge->m_id;
    current->m_fanin_prev_edge = edge->m_id;
}

// Taking an edge out cannot disturb the type order of the rest, so no search is needed. As on the
// fan-out side, the edge must belong to this group, or another group's head could be left pointing
// at it.
void TDB_FANIN_EDGE_GROUP::remove_edge(TDB_NETLIST* netlist, TDB_EDGE* edge) {
    if (edge == nullptr || m_first_edge == TDB_ILLEGAL_ID) return;
    if (m_first_edge == edge->m_id) m_first_edge = edge->m_fanin_next_edge;
    if (TDB_EDGE* next = netlist->get_edge(edge->m_fanin_next_edge)) next->m_fanin_prev_edge = edge->m_fanin_prev_edge;
    if (TDB_EDGE* prev = netlist->get_edge(edge->m_fanin_prev_edge)) prev->m_fanin_next_edge = edge->m_fanin_next_edge;
    edge->m_fanin_next_edge = TDB_ILLEGAL_ID;
    edge->m_fanin_prev_edge = TDB_ILLEGAL_ID;
}

// Looks only at edges of the given type, so an edge that is in the chain under another type is
// reported as not found. TDB_EDGE_FANIN_ANY searches the whole chain.
bool TDB_FANIN_EDGE_GROUP::found(const TDB_NETLIST* netlist, const TDB_EDGE* edge, TDB_EDGE_FANIN_TYPE type) const {
    for (TDB_EDGE_ITER it(netlist, m_first_edge, type, true); !it.at_end(); ++it)
        if (*it == edge) return true;
    return false;
}

TDB_EDGE* TDB_FANIN_EDGE_GROUP::find_edge_with_source(const TDB_NETLIST* netlist, const TDB_NODE* node,
                                                      TDB_EDGE_FANIN_TYPE type) const {
    for (TDB_EDGE_ITER it(netlist, m_first_edge, type, true); !it.at_end(); ++it)
        if (node != nullptr && (*it)->m_src_node == node->m_id) return *it;
    return nullptr;
}

int TDB_FANIN_EDGE_GROUP::size(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const {
    int n = 0;
    for (TDB_EDGE_ITER it(netlist, m_first_edge, type, true); !it.at_end(); ++it) ++n;
    return n;
}

void TDB_FANIN_EDGE_GROUP::reset_slack(TDB_NETLIST* netlist) {
    // Follows the raw links rather than a typed walk, so edges of every fan-in type are reset.
    for (TDB_EDGE* e = netlist->get_edge(m_first_edge); e != nullptr; e = netlist->get_edge(e->m_fanin_next_edge)) {
        e->m_wc_slack = 2147483647;
        e->m_slack_ratio = 1.0f;
    }
}

// ---------------------------------------------------------------- edge walks
TDB_EDGE_ITER::TDB_EDGE_ITER(const TDB_NETLIST* netlist, int id, TDB_EDGE_FANIN_TYPE type, bool fanin)
    : m_netlist(netlist), m_id(id), m_type(type), m_fanin(fanin) {
    // A fan-in walk may have to skip to the first edge of its type; m_id is passed by reference
    // and moved there, or set to the illegal id if there is none. For a fan-out walk the type has
    // no effect, as that chain is not sorted by type.
    if (m_fanin) find_first_fanin_edge_of_type(netlist, m_id, type);
}

TDB_EDGE* TDB_EDGE_ITER::operator*() const { return m_netlist != nullptr ? m_netlist->get_edge(m_id) : nullptr; }

TDB_EDGE_ITER& TDB_EDGE_ITER::operator++() {
    const TDB_EDGE* edge = **this;
    // Covers both a walk that has already ended and an edge that no longer exists under the
    // current id; advancing then just ends the walk.
    if (edge == nullptr) {
        m_id = TDB_ILLEGAL_ID;
        return *this;
    }
    m_id = m_fanin ? edge->m_fanin_next_edge : edge->m_fanout_next_edge;
    if (m_fanin && m_type != TDB_EDGE_FANIN_ANY) {
        const TDB_EDGE* next = **this;
        // Edges of one type sit next to each other, so the first edge of another type ends the
        // walk.
        if (next == nullptr || next->get_fanin_type() != m_type) m_id = TDB_ILLEGAL_ID;
    }
    return *this;
}

// Leaves the id alone for an empty chain or for TDB_EDGE_FANIN_ANY. Otherwise the id becomes that
// of the first matching edge or the illegal id. In a chain with types 1, 1, 3, a search for 2
// stops at the 3 without reading further.
void TDB_EDGE_ITER::find_first_fanin_edge_of_type(const TDB_NETLIST* netlist, int& id, TDB_EDGE_FANIN_TYPE type) {
    if (id == TDB_ILLEGAL_ID || type == TDB_EDGE_FANIN_ANY) return;
    for (const TDB_EDGE* e = netlist->get_edge(id); e != nullptr; e = netlist->get_edge(e->m_fanin_next_edge)) {
        if (e->get_fanin_type() == type) {
            id = e->m_id;
            return;
        }
        if (e->get_fanin_type() > type) break;  // sorted: no edge of the type follows
    }
    id = TDB_ILLEGAL_ID;
}

// ---------------------------------------------------------------- nodes
void TDB_NODE::reset(TDB_NETLIST* netlist) {
    clear_flags(TDB_RESET_FLAG);
    // Only the fan-in side is reset. An edge has one set of fan-in links, so resetting each
    // destination node reaches its edges without going through the sources too.
    m_fanin_edges.reset_slack(netlist);
}

void TDB_NODE::reset_slack(TDB_NETLIST* netlist) { m_fanin_edges.reset_slack(netlist); }

bool TDB_NODE::is_bidir() const {
    if (!test_flags(TDB_PIN_FLAG) || m_info.get() == nullptr) return false;
    const HDB_INSTANCE_NAME* iname = m_info->get_iname();
    return iname != nullptr && iname->check_flag(16);
}

// Nodes without STA information are sorted out first. An input or output node is a port unless it
// carries both the STA-created and the BPORT flag; in that case it takes the type stored in its
// STA information, and the register test is not reached. Registers and latches that are not ports
// report the buried type.
TDB_NODE_TYPE TDB_NODE::get_sta_type() const {
    const STA_NODE_INFO* sta = m_info.get() != nullptr ? m_info->cast_to_sta_info() : nullptr;
    if (sta == nullptr) return TDB_NON_STA_TYPE;
    if (test_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG)) {
        if (!(test_flags(TDB_STA_CREATED_FLAG) && test_flags(TDB_BPORT_FLAG))) return TDB_PORT_TYPE;
    } else if (is_reg_or_latch()) {
        return TDB_BURIED_TYPE;
    }
    return sta->get_sta_type();
}

TDB_EDGE_ITER TDB_NODE::begin_fanout(const TDB_NETLIST* netlist) const {
    return TDB_EDGE_ITER(netlist, m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false);
}

TDB_EDGE_ITER TDB_NODE::begin_all_fanin(const TDB_NETLIST* netlist) const {
    return TDB_EDGE_ITER(netlist, m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ANY, true);
}

TDB_EDGE_ITER TDB_NODE::begin_typed_fanin(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const {
    // Only registers and latches separate their fan-in by type. On other nodes the requested type
    // is dropped, so the clock, synchronous and plain fan-in walks all visit the same full chain,
    // and running all three would visit each edge three times.
    return TDB_EDGE_ITER(netlist, m_fanin_edges.m_first_edge, is_reg_or_latch() ? type : TDB_EDGE_FANIN_ANY, true);
}

TDB_EDGE_ITER TDB_NODE::begin_clock_edges(const TDB_NETLIST* netlist) const {
    return begin_typed_fanin(netlist, TDB_EDGE_FANIN_CLOCK);
}
TDB_EDGE_ITER TDB_NODE::begin_synch_edges(const TDB_NETLIST* netlist) const {
    return begin_typed_fanin(netlist, TDB_EDGE_FANIN_SYNCH);
}
TDB_EDGE_ITER TDB_NODE::begin_fanin(const TDB_NETLIST* netlist) const {
    // On a register or latch, plain fan-in means the asynchronous edges only; begin_all_fanin
    // gives the whole chain for every node.
    return begin_typed_fanin(netlist, TDB_EDGE_FANIN_ASYNCH);
}

// Generates size, membership and source lookup for one fan-in type, with the same rule as the
// typed walks. A register with one clock, one asynchronous and four synchronous edges gives sizes
// 1, 1 and 4, while a combinational node with three edges gives 3 for each of them.
#define TDB_TYPED_FANIN_QUERIES(SIZE, FOUND, FIND, TYPE)                                                         \
    int TDB_NODE::SIZE(const TDB_NETLIST* netlist) const {                                                       \
        return m_fanin_edges.size(netlist, is_reg_or_latch() ? TYPE : TDB_EDGE_FANIN_ANY);                       \
    }                                                                                                            \
    bool TDB_NODE::FOUND(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const {                               \
        return m_fanin_edges.found(netlist, edge, is_reg_or_latch() ? TYPE : TDB_EDGE_FANIN_ANY);                \
    }                                                                                                            \
    TDB_EDGE* TDB_NODE::FIND(const TDB_NETLIST* netlist, const TDB_NODE* src) const {                            \
        return m_fanin_edges.find_edge_with_source(netlist, src, is_reg_or_latch() ? TYPE : TDB_EDGE_FANIN_ANY); \
    }
TDB_TYPED_FANIN_QUERIES(fanin_edges_size, fanin_edges_found, fanin_edges_find_edge_with_source, TDB_EDGE_FANIN_ASYNCH)
TDB_TYPED_FANIN_QUERIES(deprecated_clock_edges_size, clock_edges_found, clock_edges_find_edge_with_source,
                        TDB_EDGE_FANIN_CLOCK)
TDB_TYPED_FANIN_QUERIES(deprecated_synch_edges_size, synch_edges_found, synch_edges_find_edge_with_source,
                        TDB_EDGE_FANIN_SYNCH)
#undef TDB_TYPED_FANIN_QUERIES

TDB_EDGE_FANIN_TYPE TDB_NODE::deprecated_get_edge_fanin_type(const TDB_NETLIST*) const {
    const CDB_ATOM_ITERM* iterm = test_flags(TDB_IPIN_FLAG) && m_info.get() != nullptr ? m_info->get_iterm() : nullptr;
    // Without a terminal the input has no port type: the device database's
    // "none" (its largest code) is a synchronous input, whatever number the
    // database gives it.
    if (iterm == nullptr) return TDB_EDGE_FANIN_SYNCH;
    // This form treats port type 73 as asynchronous, unlike the lookup by input type on the edge
    // class.
    return classify_port_type(iterm->get_port_type(), true);
}

bool TDB_NODE_SET_COMPARE::operator()(const TDB_NODE* l, const TDB_NODE* r) const {
    TDB_CHECK((l != 0) && (r != 0), "(l != 0) && (r != 0)");
    // Orders nodes by descending id, and two nodes with equal ids count as the same element. An id
    // must not change while its node sits in a container ordered this way, or lookups there go
    // wrong.
    return l->m_id > r->m_id;
}

// Keeps m_nodes in three sections: input pins with an input terminal before m_first_output, nodes
// with an output terminal and no pin flag before m_first_buried, and the rest after that. With two
// inputs, one output and one other node, the marks are 2 and 3. A new input goes in at index 2 and
// makes them 3 and 4; a new output goes in at index 3 and makes them 2 and 4.
void TDB_NETLIST_CELL::add_node_to_cell(TDB_NETLIST* netlist, int node_id) {
    const TDB_NODE* node = netlist->get_node(node_id);
    TDB_CHECK(node != 0, "node != 0");
    const TDB_NODE_INFO* r = node->get_info();
    const bool has_iterm = r != nullptr && r->get_iterm() != nullptr;
    const bool has_oterm = r != nullptr && r->get_oterm() != nullptr;
    if (node->test_flags(TDB_IPIN_FLAG) && has_iterm) {
        if (has_oterm)
            MSG_INTERNAL_ERROR::report("Node has both iterm and oterm set", "TDB", "tsm/tdb/tdb_node", __LINE__);
        m_nodes.insert(m_nodes.begin() + m_first_output, node_id);
        // Both marks move, because the insertion shifts the output section and everything behind
        // it by one.
        ++m_first_output;
        ++m_first_buried;
    } else if (has_oterm && !node->test_flags(TDB_PIN_FLAG)) {
        m_nodes.insert(m_nodes.begin() + m_first_buried, node_id);
        ++m_first_buried;
    } else {
        m_nodes.push_back(node_id);
    }
}

void TDB_NETLIST_CELL::remove_node_from_cell(int node_id) {
    const auto it = std::find(m_nodes.begin(), m_nodes.end(), node_id);
    if (it == m_nodes.end()) return;
    const int p = static_cast<int>(it - m_nodes.begin());
    m_nodes.erase(it);
    // A mark moves down only if the erased index lies before it. With marks 2 and 3, erasing index
    // 0 gives 1 and 2, erasing index 2 gives 2 and 2, and erasing index 3 changes neither, since
    // that node was already in the last section.
    if (m_first_output > p) --m_first_output;
    if (m_first_buried > p) --m_first_buried;
}

// ---------------------------------------------------------------- edges
TDB_NODE* TDB_EDGE::get_src_node(const TDB_NETLIST* netlist) const { return netlist->get_node(m_src_node); }
TDB_NODE* TDB_EDGE::get_dst_node(const TDB_NETLIST* netlist) const { return netlist->get_node(m_dst_node); }

std::string TDB_EDGE::get_src_name(const TDB_NETLIST* netlist) const {
    const TDB_NODE* node = m_src_node == TDB_ILLEGAL_ID ? nullptr : get_src_node(netlist);
    return node != nullptr ? node->get_string_name(netlist) : std::string();
}

std::string TDB_EDGE::get_dst_name(const TDB_NETLIST* netlist) const {
    const TDB_NODE* node = m_dst_node == TDB_ILLEGAL_ID ? nullptr : get_dst_node(netlist);
    return node != nullptr ? node->get_string_name(netlist) : std::string();
}

// Creates an edge between the given nodes and copies this edge's flags and its delays in every
// corner. TDB_EDGE_FANIN_ANY as the type means keeping this edge's own fan-in type.
TDB_EDGE* TDB_EDGE::clone(TDB_NETLIST* netlist, TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type) {
    TDB_CHECK(netlist != 0, "netlist != 0");
    const int source_id = m_id;
    TDB_EDGE* copy =
        netlist->create_edge_internal(src, dst, type == TDB_EDGE_FANIN_ANY ? get_fanin_type() : type, TDB_ILLEGAL_ID);
    // Creating the edge may have grown the edge store's pages, never moved them.
    const TDB_EDGE* self = netlist->get_edge(source_id);
    copy->m_flags = self->m_flags;
    // An edge with a second delay slot gives its copy a slot of its own, so
    // the copy's FR and RF delays are its own too.
    const int non_unate_id = self->m_non_unate_delay_id;
    // One slot id serves all corners, so it is taken once before the loop rather than in each
    // corner.
    if (non_unate_id != TDB_ILLEGAL_ID) copy->m_non_unate_delay_id = netlist->m_edges_non_unate_free_list.take();
    for (const auto& [model, corner] : netlist->get_corner_mgr()->get_corners()) {
        corner->m_edge_delays[copy->m_id] = corner->m_edge_delays[source_id];
        if (non_unate_id == TDB_ILLEGAL_ID) continue;
        auto& second = corner->m_edge_non_unate_delays;
        // Sized for the larger of the two ids, because a corner's vector may be too short even for
        // the source slot. Ids 3 and 7 need 8 elements. The resize must come before the copy, as
        // it can move the elements.
        const auto needed = static_cast<std::size_t>(std::max(non_unate_id, copy->m_non_unate_delay_id)) + 1;
        if (second.size() < needed) second.resize(needed);
        second[copy->m_non_unate_delay_id] = second[non_unate_id];
    }
    return copy;
}

void TDB_EDGE::swap_src_node(TDB_NETLIST* netlist, TDB_NODE* new_node) {
    TDB_NODE* prev_node = get_src_node(netlist);
    TDB_CHECK(prev_node, "prev_node");
    TDB_CHECK(new_node, "new_node");
    // The edge must leave the old chain before it joins the new one: both use the same pair of
    // links, and adding overwrites them. Passing the current source again just moves the edge to
    // the front of its chain.
    prev_node->m_fanout_edges.remove_edge(netlist, this);
    m_src_node = new_node->m_id;
    new_node->m_fanout_edges.add_edge(netlist, this);
    // Sent after the relinking, so a listener sees the edge at its new source and gets the old one
    // as an argument.
    if (TDB_CALLBACK_MGR* mgr = netlist->get_callback_mgr()) mgr->notify_edge_swap_src_node(this, prev_node);
}

void TDB_EDGE::swap_dst_node(TDB_NETLIST* netlist, TDB_NODE* new_node, TDB_EDGE_FANIN_TYPE type) {
    TDB_NODE* prev_node = get_dst_node(netlist);
    TDB_CHECK(prev_node, "prev_node");
    TDB_CHECK(new_node, "new_node");
    prev_node->m_fanin_edges.remove_edge(netlist, this);
    m_dst_node = new_node->m_id;
    // The type has to be set between the removal and the insertion. Changed earlier, it would
    // break the order of the old chain; changed later, the edge would be placed by its old type.
    set_fanin_type(type);
    new_node->m_fanin_edges.add_edge(netlist, this);
    if (TDB_CALLBACK_MGR* mgr = netlist->get_callback_mgr()) mgr->notify_edge_swap_dst_node(this, prev_node);
}

bool TDB_EDGE::is_for_tdc(const TDB_NETLIST* netlist) const {
    // The missing destination is ruled out before the lookup, so such an edge returns false
    // instead of failing the check below.
    if (test_flags(TDB_EDGE_ADDED_TPD_FLAG) || m_dst_node == TDB_ILLEGAL_ID) return false;
    const TDB_NODE* dst = get_dst_node(netlist);
    TDB_CHECK(dst, "dst");
    if (dst->test_flags(TDB_BPORT_FLAG) || !dst->test_flags(TDB_IPIN_FLAG)) return false;
    return dst->get_info() != nullptr && dst->get_info()->get_iterm() != nullptr;
}

// Reads the port type from the input terminal of the edge's source node and folds related codes
// into one. Most clock codes become 7, 1 and 27 become 27, and the other asynchronous codes except
// 0, together with 73, become 6. So 200 gives 7, while 21 and 0 come back unchanged.
DB_INPUT_PORT_TYPE TDB_EDGE::deprecated_get_input_type(const TDB_NETLIST* netlist) const {
    const TDB_NODE* src = m_src_node == TDB_ILLEGAL_ID ? nullptr : get_src_node(netlist);
    const CDB_ATOM_ITERM* iterm = src != nullptr && src->test_flags(TDB_IPIN_FLAG) && src->get_info() != nullptr
                                      ? src->get_info()->get_iterm()
                                      : nullptr;
    if (iterm == nullptr) return DB_MAX_INPUT_PORT_TYPE;
    const int p = iterm->get_port_type();
    if (is_clock_port_type(p) && p != 21 && p != 34 && p != 46) return static_cast<DB_INPUT_PORT_TYPE>(7);
    if (p == 1 || p == 27) return static_cast<DB_INPUT_PORT_TYPE>(27);
    if (in({6, 39, 40, 73, 86, 87, 98, 99, 183, 209, 375, 376, 382}, p)) return static_cast<DB_INPUT_PORT_TYPE>(6);
    return static_cast<DB_INPUT_PORT_TYPE>(p);
}

TDB_EDGE_FANIN_TYPE TDB_EDGE::deprecated_get_edge_fanin_type_for_input_type(DB_INPUT_PORT_TYPE port_type) {
    // Takes 73 as synchronous when it is passed directly. A code that went through
    // deprecated_get_input_type arrives as 6 instead, which is asynchronous.
    return classify_port_type(port_type, false);
}

const char* tdb_delay_element_string(TDB_DELAY_ELEMENT_ENUM element) {
    switch (element) {
        case TDB_IC:
            return "IC";
        case TDB_CELL:
            return "CELL";
    }
    // Reached for a value that matches no case. Leaving out a default label lets compilers warn
    // when an enumerator is not handled.
    return "???";
}

// ---------------------------------------------------------------- stored forms
void TDB_FANIN_EDGE_GROUP::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // The head id is all the group itself holds; the rest of the chain lives in the links stored
    // with the edges.
    PDB_XFR_MEMBER(segment, m_first_edge);
    segment.end_object();
}

void TDB_FANOUT_EDGE_GROUP::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_first_edge);
    segment.end_object();
}

void TDB_NODE::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_id);
    PDB_XFR_MEMBER(segment, m_flags);
    PDB_XFR_MEMBER(segment, m_fanin_edges);
    PDB_XFR_MEMBER(segment, m_fanout_edges);
    PDB_XFR_MEMBER(segment, m_info);
    PDB_XFR_MEMBER(segment, m_bcm_port);
    PDB_XFR_MEMBER(segment, m_cell_id);
    segment.end_object();
}

void TDB_EDGE::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // Holds the members that are transferred as 32-bit integers. The cast for m_flags relies on
    // that field being 32 bits wide. A new integer member needs its own row here, with a name that
    // matches the field.
    const std::pair<const char*, int*> members[] = {
        {"m_id", &m_id},
        {"m_flags", reinterpret_cast<int*>(&m_flags)},
        {"m_src_node", &m_src_node},
        {"m_dst_node", &m_dst_node},
        {"m_fanout_next_edge", &m_fanout_next_edge},
        {"m_fanin_next_edge", &m_fanin_next_edge},
        {"m_fanout_prev_edge", &m_fanout_prev_edge},
        {"m_fanin_prev_edge", &m_fanin_prev_edge},
        {"m_non_unate_delay_id", &m_non_unate_delay_id},
        {"m_wc_slack", &m_wc_slack},
    };
    for (const auto& [name, member] : members) {
        segment.set_member(name, __LINE__);
        segment.xfr_int32(member);
    }
    // Handled outside the table because it is a floating-point value and cannot go through the
    // integer transfer.
    PDB_XFR_MEMBER(segment, m_slack_ratio);
    segment.end_object();
}
