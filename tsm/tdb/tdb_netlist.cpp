// The timing netlist: construction, node and edge creation and deletion,
// lookups, bulk resets and capacity.
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_manager.h"

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_storage_pdb.h"

#include <algorithm>

// Builds and edits the graph of timing nodes and edges and keeps its per-id annotations in step.
// Creation takes an id from m_nodes or m_edges, fills the record, links an edge into the chains at
// both ends and then notifies the callback manager. Deletion notifies while the record still
// exists, clears annotations kept under the id and frees the id last, because it will be handed
// out again. delete_node removes its edges through delete_edge, which leaves the storage part to
// tmp_delete_edge_helper. The bulk passes walk the id space from 0 and skip ids not in use, for
// which the lookups return null.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Switches read once when the library is loaded.
const bool s_dump_sorted_netlists = cfg_is_on("tdb_dump_sorted_netlists", false);
const bool s_debug_memory = cfg_is_on("tdb_debug_memory", false);
const bool s_always_use_partial_permutation = cfg_is_on("tdb_always_use_partial_permutation", false);
const bool s_debug_top_level_port_heuristic = cfg_is_on("tdb_debug_top_level_port_heuristic", false);

// What the notifier asks of a netlist.
class NETLIST_VIEW final : public TDB_CALLBACK_NETLIST_VIEW {
  public:
    explicit NETLIST_VIEW(TDB_NETLIST* netlist) : m_netlist(netlist) {}

    // The atom id doubles as the index into the cell table, so no search is needed; a null atom
    // gives a null cell.
    TDB_NETLIST_CELL* get_cell_from_atom(const CDB_ATOM_NODE* atom) override {
        return atom != nullptr ? m_netlist->get_cell_from_atom_id(static_cast<int>(atom->get_id())) : nullptr;
    }
    // Replaces the contents of `node_ids`, whereas get_fanin_and_fanout_edge_ids appends to its
    // vector.
    void get_cell_node_ids(const TDB_NETLIST_CELL* cell, std::vector<int>& node_ids) override {
        node_ids = cell->get_nodes();
    }
    TDB_NODE* find_node(int id) override { return m_netlist->get_node(id); }
    TDB_EDGE* find_edge(int id) override { return m_netlist->get_edge(id); }
    int get_node_id(const TDB_NODE* node) override { return node->get_debug_id(); }
    int get_edge_id(const TDB_EDGE* edge) override { return edge->get_debug_id(); }
    // Fan-in ids come first, then fan-out ids, added behind whatever the vector already holds. An
    // edge from a node to itself sits in both chains and is listed twice.
    void get_fanin_and_fanout_edge_ids(const TDB_NODE* node, std::vector<int>& edge_ids) override {
        for (TDB_EDGE_ITER it = node->begin_all_fanin(m_netlist); !it.at_end(); ++it) edge_ids.push_back(it.get_id());
        for (TDB_EDGE_ITER it = node->begin_fanout(m_netlist); !it.at_end(); ++it) edge_ids.push_back(it.get_id());
    }
    TDB_NODE* get_src_node(const TDB_EDGE* edge) override { return edge->get_src_node(m_netlist); }
    TDB_NODE* get_dst_node(const TDB_EDGE* edge) override { return edge->get_dst_node(m_netlist); }
    bool is_ic_edge(const TDB_EDGE* edge) override { return edge->get_delay_element() == TDB_IC; }
    std::string get_node_name(const TDB_NODE* node) override { return node->get_string_name(m_netlist); }
    TDB_EDGE_DELAYS_PS get_all_delays(TDB_EDGE* edge, TDB_CORNER* corner) override {
        return edge->get_all_delays(corner);
    }
    void set_delay_changed() override { m_netlist->m_delay_changed = true; }

  private:
    TDB_NETLIST* m_netlist;
};

// Handed to the TDB_NOTIFICATION_STATE base, which is constructed before the netlist's own
// members. The view's constructor must therefore do no more than store the pointer.
std::unique_ptr<TDB_CALLBACK_NETLIST_VIEW> make_view(TDB_NETLIST* netlist) {
    return std::make_unique<NETLIST_VIEW>(netlist);
}

}  // namespace

// The netlist's unit registers the entries of its node and edge stores.
TDB_STORAGE_PDB_CHUNKED_VECTOR(TDB_NODE)
TDB_STORAGE_PDB_CHUNKED_VECTOR(TDB_EDGE)
TDB_STORAGE_PDB_PAGED_VECTOR(TDB_RE_HOP_DELAYS::RE_DELAY, 8)

// ---------------------------------------------------------------- construction
TDB_NETLIST::TDB_NETLIST() : TDB_NOTIFICATION_STATE(this, &make_view) {
    m_pll_clock_info_mgr = new TDB_PLL_CLOCK_INFO_MANAGER;
    m_jitter_info_mgr = new TDB_JITTER_INFO_MANAGER;
    m_design_snapshot_mgr = new TDB_DESIGN_SNAPSHOT_MANAGER;
    m_convert_latches_log = new TDB_CONVERT_LATCHES_LOG;
    m_re_hop_mgr = new TDB_RE_HOP_MANAGER;
    m_corner_mgr = new TDB_CORNER_MANAGER;
    // The hop store and the corner manager each get a pointer back to this netlist, so neither may
    // outlive it; the destructor deletes both.
    m_re_hop_mgr->m_netlist = this;
    // A new netlist starts with one default corner, so create_new_empty_edge has a delay table to
    // extend from the first edge on.
    m_corner_mgr->insert_default_corner();
    m_corner_mgr->set_netlist(this);
    TDB_CHECK(m_pll_clock_info_mgr, "m_pll_clock_info_mgr");
    TDB_CHECK(m_jitter_info_mgr, "m_jitter_info_mgr");
    TDB_CHECK(m_design_snapshot_mgr, "m_design_snapshot_mgr");
    TDB_CHECK(m_convert_latches_log, "m_convert_latches_log");
    TDB_CHECK(m_corner_mgr, "m_corner_mgr");
    // These two settings are asked for at each construction, unlike the s_ switches above, which
    // are read once at load.
    m_debug = cfg_is_on("tan_debug", false);
    m_in_retimer_mode = cfg_is_on("pti_force_retimer_mode", false);
    m_manager = &TDB_MANAGER::get();
}

// A copy starts with empty members and no owned stores; the assignment
// fills them from the source.
TDB_NETLIST::TDB_NETLIST(const TDB_NETLIST& src) : PDB_OBJECT(src), TDB_NOTIFICATION_STATE(this, &make_view) {
    *this = src;
}

TDB_NETLIST::~TDB_NETLIST() {
    // Observers hear of the deletion first, while the nodes, edges and stores can still be looked
    // up.
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_netlist_delete();
    // std::exchange leaves each member null. delete_nodes, called below, relies on this: it tests
    // m_corner_mgr and skips the corner clean-up once the manager is gone.
    delete std::exchange(m_pll_clock_info_mgr, nullptr);
    delete std::exchange(m_jitter_info_mgr, nullptr);
    delete std::exchange(m_re_hop_mgr, nullptr);
    delete std::exchange(m_design_snapshot_mgr, nullptr);
    delete std::exchange(m_convert_latches_log, nullptr);
    delete std::exchange(m_corner_mgr, nullptr);
    // The notifier goes with TDB_NOTIFICATION_STATE, which no longer calls
    // into the stores destroyed above.
    // A netlist whose read failed may hold damaged edge chains: it is only freed.
    if (!m_read_unchecked) reset_nodes();
    delete_nodes();
    // The netlist owns its cells; slots of atoms without a cell are null, which delete accepts.
    for (TDB_NETLIST_CELL*& cell : m_atom_id_to_cell) delete std::exchange(cell, nullptr);
    m_atom_id_to_cell.clear();
    m_re_gid_to_tdb_node_hash.clear();
    m_tdb_node_to_re_gid_hash.clear();
    m_manager = nullptr;
}

// ---------------------------------------------------------------- nodes
TDB_NODE* TDB_NETLIST::create_node(TDB_NODE_OBJ_TYPE type, TDB_NODE_INFO* info, int cell_id, bool use_id, int id) {
    // Checked before an id is taken, so a refused type leaves the node store unchanged.
    if (type != TDB_NODE_OBJ_COMB && type != TDB_NODE_OBJ_REG && type != TDB_NODE_OBJ_PIN) {
        delete info;  // the record was handed over: it goes even when the node is refused
        TDB_FAIL("Unrecognized node object type");
    }
    if (use_id && !(id >= 0)) {
        delete info;
        TDB_FAIL("id >= 0");
    }
    TDB_NODE& node = use_id ? m_nodes.alloc_at(id) : m_nodes.alloc();
    node.m_info.reset(info);
    node.m_cell_id = cell_id;
    // A register must not also count as a latch, so that flag is cleared before the register flag
    // is set. A TDB_NODE_OBJ_COMB node gets no flag here.
    if (type == TDB_NODE_OBJ_REG) {
        node.clear_flags(TDB_LATCH_FLAG);
        node.set_flags(TDB_REG_FLAG);
    } else if (type == TDB_NODE_OBJ_PIN) {
        node.set_flags(TDB_PIN_FLAG);
    }
    m_structure_changed = true;
    // Sent last, so observers see the node with its info, cell id and flags in place.
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_node_create(&node);
    return &node;
}

// The two loops fetch the head of the chain anew each time, because delete_edge unlinks the edge
// just handled; they end when the head id names no edge. An edge from the node to itself goes in
// the first loop and is no longer found by the second.
void TDB_NETLIST::delete_node(TDB_NODE* node, bool remove_from_cell) {
    TDB_CHECK(node != NULL, "node != NULL");
    while (TDB_EDGE* edge = get_edge(node->m_fanin_edges.m_first_edge)) delete_edge(edge);
    while (TDB_EDGE* edge = get_edge(node->m_fanout_edges.m_first_edge)) delete_edge(edge);
    // The edges are gone by now, but the node's record is intact and observers can still read it.
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_node_delete(node);
    const int id = node->m_id;
    // With `remove_from_cell` false the id stays in the cell's node list. The caller then has to
    // drop it before the id is reused, or the cell would list an unrelated node.
    if (remove_from_cell) {
        if (TDB_NETLIST_CELL* cell = get_cell_from_tdb_node(node)) cell->remove_node_from_cell(id);
    }
    m_pll_clock_info_mgr->erase_pll_clk_info_for_node(node);
    if (auto it = m_tdb_node_to_re_gid_hash.find(id); it != m_tdb_node_to_re_gid_hash.end()) {
        // Copied before the erase, which invalidates `it`; the second map is keyed by this value.
        const unsigned gid = it->second;
        m_tdb_node_to_re_gid_hash.erase(id);
        m_re_gid_to_tdb_node_hash.erase(gid);
    }
    m_jitter_info_mgr->erase_jitter_for_node(id);
    // Any node may hold micro delays: the next node with this id must not
    // inherit them. Borrow entries belong to registers; a latch-log entry
    // of any node goes, since the id is handed out again.
    const bool is_register = node->is_reg_or_latch();
    for (const auto& pair : m_corner_mgr->get_corners()) {
        pair.second->m_reg_delays.erase(id);
        if (is_register) pair.second->m_borrow_db.erase_node(id);
    }
    m_convert_latches_log->m_entries.erase(static_cast<unsigned>(id));
    // Freed after the cell lookup and the register test, both of which read the node's record.
    m_nodes.free(id);
    m_structure_changed = true;
}

void TDB_NETLIST::delete_nodes() {
    GEN_PROFILE_BIN_SCOPE bin("TDB", "TDB_NETLIST::delete_nodes");
    m_nodes.clear();
    m_edges.clear();
    // The destructor calls this after deleting the corner manager, so a null manager is a normal
    // case.
    if (m_corner_mgr != nullptr && m_corner_mgr->get_current_corner_ptr() != nullptr) {
        TDB_CORNER* current = m_corner_mgr->get_current_corner_ptr();
        current->m_reg_delays.clear();
        current->m_detailed_timing_mgr.m_detailed_graphs.clear();
        current->m_borrow_db.clear();
    }
}

// A linear scan that may build a name per node, so its cost grows with the id space. The flag test
// comes first to spare building names of excluded nodes.
TDB_NODE* TDB_NETLIST::find_node(const std::string& name, unsigned mask) const {
    for (int id = 0; id < m_nodes.size(); ++id) {
        TDB_NODE* node = get_node(id);
        if (node != nullptr && !node->test_flags(mask) && node->get_string_name(this) == name) return node;
    }
    return nullptr;
}

// Compares the instance name by pointer, not by text: an equal name held in another object does
// not match.
TDB_NODE* TDB_NETLIST::find_node(const HDB_INSTANCE_NAME* iname, unsigned mask) const {
    for (int id = 0; id < m_nodes.size(); ++id) {
        TDB_NODE* node = get_node(id);
        if (node != nullptr && node->get_info() != nullptr && node->get_info()->get_iname() == iname &&
            !node->test_flags(mask))
            return node;
    }
    return nullptr;
}

// The mask works the other way round from the two searches by name: there its bits exclude a node,
// here the node must have one of them. 0xFFFFFFFF switches the test off, so a node without flags
// is found too.
TDB_NODE* TDB_NETLIST::find_node(int id, unsigned mask) const {
    TDB_NODE* node = get_node(id);
    if (node == nullptr) return nullptr;
    return mask == 0xFFFFFFFFu || node->test_flags(mask) ? node : nullptr;
}

// Changes nothing in the netlist: the pair is passed to the callback manager, and without one the
// call has no effect.
void TDB_NETLIST::mark_node_as_dup(const TDB_NODE* kept, TDB_NODE* duplicate) {
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_node_marked_as_duplicate(kept, duplicate);
}

void TDB_NETLIST::mark_edge_as_dup(const TDB_EDGE* kept, TDB_EDGE* duplicate) {
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_edge_marked_as_duplicate(kept, duplicate);
}

// ---------------------------------------------------------------- edges
TDB_EDGE* TDB_NETLIST::create_new_empty_edge(int id) {
    // TDB_ILLEGAL_ID asks for the next free id; another value claims that id.
    TDB_EDGE& edge = id == TDB_ILLEGAL_ID ? m_edges.alloc() : m_edges.alloc_at(id);
    // The delay tables are indexed by edge id, so id 7 needs 8 entries: a corner with 5 grows to
    // 8, while one with 10 is left as it is.
    const auto needed = static_cast<std::size_t>(edge.m_id) + 1;
    for (const auto& pair : m_corner_mgr->get_corners()) {
        auto& delays = pair.second->m_edge_delays;
        if (delays.size() < needed) delays.resize(needed);
    }
    m_structure_changed = true;
    // A new edge brings delays nobody has evaluated yet, so both change marks are set, whereas
    // create_node sets just the structure mark.
    m_delay_changed = true;
    return &edge;
}

TDB_EDGE* TDB_NETLIST::create_edge_internal(TDB_NODE* src_node, TDB_NODE* dst_node, TDB_EDGE_FANIN_TYPE type, int id) {
    // The ends are checked first, so that a refused edge takes no id.
    TDB_CHECK(src_node != nullptr, "src_node != nullptr");
    TDB_CHECK(dst_node != nullptr, "dst_node != nullptr");
    TDB_EDGE* edge = create_new_empty_edge(id);
    // Both end ids are set before the edge joins a chain, so a chain does not hold an edge without
    // its ends.
    edge->m_src_node = src_node->m_id;
    edge->m_dst_node = dst_node->m_id;
    src_node->m_fanout_edges.add_edge(this, edge);
    // Set before the edge is added to the fan-in chain, so that add_edge there already sees its
    // fan-in type.
    edge->set_fanin_type(type);
    dst_node->m_fanin_edges.add_edge(this, edge);
    // Observers are told once both chains hold the edge and can walk to it from either end.
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_edge_create(edge);
    return edge;
}

void TDB_NETLIST::delete_edge(TDB_EDGE* edge) {
    TDB_CHECK(edge != NULL, "edge != NULL");
    TDB_NODE* src = edge->get_src_node(this);
    TDB_NODE* dst = edge->get_dst_node(this);
    // Both ends must be in use, since the edge is unlinked from their chains. An edge fresh from
    // create_new_empty_edge has not been linked by create_edge_internal and does not belong here.
    TDB_CHECK(edge->get_src_node(this), "edge->get_src_node(this)");
    TDB_CHECK(edge->get_dst_node(this), "edge->get_dst_node(this)");
    // Sent before the unlinking, so observers still find the edge in both chains and can read its
    // ends.
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_edge_delete(edge);
    src->m_fanout_edges.remove_edge(this, edge);
    dst->m_fanin_edges.remove_edge(this, edge);
    tmp_delete_edge_helper(edge);
}

void TDB_NETLIST::tmp_delete_edge_helper(TDB_EDGE* edge) {
    const int id = edge->m_id;
    // Non-unate delays sit in a table of their own with separate ids. For edge 12 with non-unate
    // id 3, the loop below clears slot 12 of one table and slot 3 of the other in each corner.
    const int non_unate_id = edge->m_non_unate_delay_id;
    m_pll_clock_info_mgr->on_deleted_edge(id);
    for (const auto& pair : m_corner_mgr->get_corners()) {
        TDB_CORNER* corner = pair.second;
        corner->m_detailed_timing_mgr.m_detailed_graphs.erase(id);
        for (auto& spreads : corner->m_edge_spread_hash) spreads.erase(id);
        // The slot is reset, not removed, because the table is indexed by edge id and removal
        // would shift later edges. The next edge given this id starts with default delays.
        if (static_cast<std::size_t>(id) < corner->m_edge_delays.size()) corner->m_edge_delays[id] = TDB_EDGE_DELAY{};
        if (non_unate_id != TDB_ILLEGAL_ID &&
            static_cast<std::size_t>(non_unate_id) < corner->m_edge_non_unate_delays.size())
            corner->m_edge_non_unate_delays[non_unate_id] = TDB_EDGE_DELAY{};
    }
    // Released once, after the loop: the corners share this id, and a release inside the loop
    // would return it once per corner.
    if (non_unate_id != TDB_ILLEGAL_ID) m_edges_non_unate_free_list.release(non_unate_id);
    m_edges.free(id);
    m_structure_changed = true;
}

// ---------------------------------------------------------------- bulk operations
void TDB_NETLIST::reset_nodes() {
    GEN_PROFILE_BIN_SCOPE bin("TDB", "TDB_NETLIST::reset_nodes");
    for (int id = 0; id < m_nodes.size(); ++id)
        if (TDB_NODE* node = get_node(id)) node->reset(this);
}

// The slack values live on the edges, so this walks edges, not nodes. 2147483647 is the largest
// 32-bit int, so no computed slack can exceed it.
void TDB_NETLIST::reset_nodes_for_slack() {
    for (int id = 0; id < m_edges.size(); ++id) {
        if (TDB_EDGE* edge = get_edge(id)) {
            edge->m_wc_slack = 2147483647;
            edge->m_slack_ratio = 1.0f;
        }
    }
}

void TDB_NETLIST::clear_node_flags(unsigned mask) {
    for (int id = 0; id < m_nodes.size(); ++id)
        if (TDB_NODE* node = get_node(id)) node->clear_flags(mask);
}

void TDB_NETLIST::remove_sta_added_flags_and_created_nodes() {
    for (int id = 0; id < m_edges.size(); ++id) {
        TDB_EDGE* edge = get_edge(id);
        // The edge flag marks a cut that timing analysis made, so both bits go together. An edge
        // cut for another reason lacks the mark and stays cut.
        if (edge != nullptr && edge->test_flags(TDB_EDGE_CUT_BY_STA_FLAG))
            edge->clear_flags(TDB_EDGE_CUT_BY_STA_FLAG | TDB_EDGE_CUT_FLAG);
    }
    // Deleting a node leaves a gap and does not move other nodes, so the size taken once stays
    // valid and no id is skipped.
    const int size = m_nodes.size();
    for (int id = 0; id < size; ++id) {
        TDB_NODE* node = get_node(id);
        if (node == nullptr) continue;
        // The created flag is tested after this clearing, so it must not be part of
        // TDB_STA_MARK_FLAGS, or the nodes to delete would no longer be recognised.
        node->clear_flags(TDB_STA_MARK_FLAGS);
        if (node->test_flags(TDB_STA_CREATED_FLAG)) delete_node(node, true);
    }
}

void TDB_NETLIST::incr_reserve(double rebuild_ratio) {
    TDB_CHECK(rebuild_ratio >= 0.0, "rebuild_ratio >= 0.0");
    TDB_CHECK(rebuild_ratio <= 1.0, "rebuild_ratio <= 1.0");
    // Room for growth by the given share, rounded down: 1000 cells at 0.25 ask for 1250 slots, 10
    // cells for 12. This changes the capacity, not the size, so lookups still treat the extra ids
    // as absent.
    const auto wanted = static_cast<std::size_t>(static_cast<double>(m_atom_id_to_cell.size()) * (1.0 + rebuild_ratio));
    if (wanted > m_atom_id_to_cell.capacity()) m_atom_id_to_cell.reserve(wanted);
    m_re_hop_mgr->incr_reserve(rebuild_ratio);
    m_corner_mgr->incr_reserve(rebuild_ratio);
    if (s_debug_memory) debug_dump_memory_usage();
}

// Gives back spare capacity, the counterpart of incr_reserve over the same three stores.
void TDB_NETLIST::shrink_to_fit() {
    m_atom_id_to_cell.shrink_to_fit();
    m_re_hop_mgr->shrink_to_fit();
    m_corner_mgr->shrink_to_fit();
    if (s_debug_memory) debug_dump_memory_usage();
}

// ---------------------------------------------------------------- cells
void TDB_NETLIST::insert_cell(TDB_NETLIST_CELL* cell) {
    TDB_CHECK(cell != 0, "cell != 0");
    TDB_CHECK(cell->get_cell_id() != -1, "cell->get_cell_id() != -1");
    const auto id = static_cast<std::size_t>(cell->get_cell_id());
    // Atom ids may arrive in any order: storing id 9 in a table of 4 grows it to 10 and leaves
    // slots 4 to 8 null.
    if (m_atom_id_to_cell.size() <= id) m_atom_id_to_cell.resize(id + 1, nullptr);
    // Overwrites the slot without deleting a cell already there, so the caller has to deal with an
    // earlier cell of this id first.
    m_atom_id_to_cell[id] = cell;
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_add_cell(cell);
}

TDB_NETLIST_CELL* TDB_NETLIST::get_cell_from_atom_id(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= m_atom_id_to_cell.size()) return nullptr;
    return m_atom_id_to_cell[static_cast<std::size_t>(id)];
}

TDB_NETLIST_CELL* TDB_NETLIST::get_cell_from_tdb_node(const TDB_NODE* node) const {
    TDB_CHECK(node != 0, "node != 0");
    // A node that belongs to no cell carries an id outside the table, such as -1, and yields null,
    // so callers test the result as delete_node does.
    return get_cell_from_atom_id(node->m_cell_id);
}

// ---------------------------------------------------------------- timing models
std::string TDB_NETLIST::get_timing_model() const {
    // The current corner's model wins once it is initialised. The netlist's own string serves as
    // fallback when there is no current corner or its model is not set up yet.
    const TDB_CORNER* current = m_corner_mgr->get_current_corner_ptr();
    if (current != nullptr && current->m_timing_model.is_initialized())
        return current->m_timing_model.get_debug_string();
    return m_timing_model;
}

int TDB_NETLIST::get_timing_model_type() const {
    const TDB_CORNER* current = m_corner_mgr->get_current_corner_ptr();
    // Unlike get_timing_model, there is no fallback to the stored string: without an initialised
    // model the result is DAT_INVALID_MODEL, even if m_timing_model holds text.
    return current != nullptr && current->m_timing_model.is_initialized() ? current->m_timing_model.m_type
                                                                          : DAT_INVALID_MODEL;
}

DEV_TIMING_MODEL_ENUM TDB_NETLIST::get_timing_model_corner() const {
    const TDB_CORNER* current = m_corner_mgr->get_current_corner_ptr();
    return current != nullptr && current->m_timing_model.is_initialized() ? current->m_timing_model.get_corner()
                                                                          : DEV_TIMING_MODEL_INVALID;
}

TDB_CORNER* TDB_NETLIST::get_current_internal_corner() const {
    // While this mode is on, asking for the one current corner is treated as a caller's mistake
    // and fails instead of returning a corner.
    if (m_corner_mgr->enable_ie_on_current_corner())
        TDB_FAIL("Referenced current corner with enable_ie_on_current_corner()=true");
    return m_corner_mgr->get_current_corner_ptr();
}
