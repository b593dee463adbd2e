// TDB_NETLIST: the timing netlist of one chip.
//
// Model
// -----
// The graph of timing nodes and edges (tdb_node.h) lives in two id stores
// (m_nodes, m_edges: records by value, ids reused smallest first). Around it
// the netlist owns the stores that annotate the graph: the cells that group
// the nodes of one atom (m_atom_id_to_cell, indexed by atom id), the corners
// with their delays (m_corner_mgr), PLL clock and jitter information,
// routing-hop trees, the latch conversion log, design-snapshot names and the
// routing-element maps. It keeps all of them consistent when nodes and edges
// come and go, and tells its observers (tdb_callback_sys.h) of every change.
//
// Invariants
// - Every edge in use has a source and a destination node in use and is
//   linked into the source's fan-out chain and the destination's fan-in chain.
// - Deleting a node deletes its fan-in edges, then its fan-out edges, then
//   the node, and drops the node's and the edges' entries from every store.
// - Every corner's edge-delay table covers every edge id handed out.
// - The routing-element maps hold both directions of each pair.
//
// Usage
// -----
//     TDB_NETLIST netlist;                                     // one default corner
//     TDB_NODE* a = netlist.create_node(TDB_NODE_OBJ_PIN, info_a, cell, false, -1);
//     TDB_NODE* r = netlist.create_node(TDB_NODE_OBJ_REG, info_r, cell, false, -1);
//     TDB_EDGE* e = netlist.create_edge_internal(a, r, TDB_EDGE_FANIN_SYNCH, -1);
//     e->set_or_add_delay(250, TDB_MAX, TDB_RR, false, netlist.get_current_internal_corner());
//     netlist.delete_node(r, true);                            // e goes first
//
// One thread edits a netlist at a time; delay setters of different edges may
// run on several threads (their notifications are serialised by the notifier).
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_callback_sys.h"
#include "tsm/tdb/tdb_cdb_link.h"
#include "tsm/tdb/tdb_chunked_vector.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_design_snapshot_manager.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_node_info.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <vector>

class FIO_PATH;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_ATOM_NODE;
class CDB_ATOM_NETLIST;
class CDB_RE_ROUTING;
class CDB_SGATE_OTERM;
class HDB_NAMESPACE;

// A node and the block port it stands for (-1 for none).
using NODE_PORT_PAIR = std::pair<TDB_NODE*, std::int64_t>;

// Seconds (single precision, -3.0e38 unset) to picoseconds, rounded half
// away from zero (the unset value becomes TDB_UNSET_DELAY), and back.
int tdb_convert_seconds_to_delay(float seconds);
float tdb_convert_delay_to_seconds(int delay);

class TDB_NETLIST : public PDB_OBJECT, public TDB_NOTIFICATION_STATE {
  public:
    TDB_NETLIST();
    ~TDB_NETLIST();
    // A deep copy: own pages, cells, records and stores; observers are not
    // copied (a copy starts without any, assignment keeps this netlist's).
    TDB_NETLIST(const TDB_NETLIST& src);
    TDB_NETLIST& operator=(const TDB_NETLIST& src);
    // True when both netlists print the same text dump in the corner of the
    // timing model of this netlist's current corner.
    bool operator==(const TDB_NETLIST& other) const;

    // ------------------------------------------------------------ nodes
    // Creates a node (the next free id, or `id` with `use_id`) owning
    // `info`, of cell `cell_id`; not added to the cell's node list here.
    TDB_NODE* create_node(TDB_NODE_OBJ_TYPE type, TDB_NODE_INFO* info, int cell_id, bool use_id, int id);
    // Deletes the node's fan-in edges, its fan-out edges, then the node.
    void delete_node(TDB_NODE* node, bool remove_from_cell);
    // Deletes every node and edge at once, telling nobody.
    void delete_nodes();
    // The first node in id order without a bit of `mask` whose name is `name`.
    TDB_NODE* find_node(const std::string& name, unsigned mask) const;
    TDB_NODE* find_node(const HDB_INSTANCE_NAME* iname, unsigned mask) const;
    // The node of an id in use; with a mask other than 0xFFFFFFFF only when
    // it has a bit of the mask.
    TDB_NODE* find_node(int id, unsigned mask = 0xFFFFFFFFu) const;
    void mark_node_as_dup(const TDB_NODE* kept, TDB_NODE* duplicate);
    void mark_edge_as_dup(const TDB_EDGE* kept, TDB_EDGE* duplicate);

    // Lookups by id (null for an id not in use).
    TDB_NODE* get_node(int id) const { return const_cast<TDB_CHUNKED_VECTOR<TDB_NODE>&>(m_nodes).find(id); }
    TDB_EDGE* get_edge(int id) const { return const_cast<TDB_CHUNKED_VECTOR<TDB_EDGE>&>(m_edges).find(id); }
    int get_node_id_space() const { return m_nodes.size(); }
    int get_edge_id_space() const { return m_edges.size(); }
    int get_num_nodes() const { return m_nodes.num_used(); }
    int get_num_edges() const { return m_edges.num_used(); }

    // ------------------------------------------------------------ edges
    // Creates an edge (the next free id, or `id`) from src to dst and links
    // it into both chains.
    TDB_EDGE* create_edge_internal(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type, int id);
    // Takes an edge id and extends every corner's edge table; not linked.
    TDB_EDGE* create_new_empty_edge(int id);
    void delete_edge(TDB_EDGE* edge);
    // The storage part of edge deletion: no unlinking, no notification.
    void tmp_delete_edge_helper(TDB_EDGE* edge);

    // ------------------------------------------------------------ bulk operations
    void reset_nodes();
    void reset_nodes_for_slack();
    void clear_node_flags(unsigned mask);
    // Drops the marks timing analysis set and deletes the nodes it created.
    void remove_sta_added_flags_and_created_nodes();
    // `rebuild_ratio` in [0, 1].
    void incr_reserve(double rebuild_ratio);
    void shrink_to_fit();

    // ------------------------------------------------------------ routing hops (tdb_re_hop.cpp)
    // The hop that feeds an interconnect edge: its override, else the hop
    // that ends at the edge's input terminal; -1 when none.
    int get_re_hop_for_ic_edge(const TDB_EDGE* edge) const;
    // -1 while the hop store's m_disable_crpr is set.
    int get_re_hop_for_crpr(const TDB_EDGE* edge) const;
    // Sets the edge's hop override; -1 removes it.
    void override_re_hop_for_ic_edge(const TDB_EDGE* edge, int hop);
    TDB_RE_HOP_DELAYS& get_re_hop_delays(TDB_CORNER* corner) const {
        return m_corner_mgr->get_current_re_hop_delays(corner);
    }
    // Sets the edge's unateness (the hop's for TDB_UNKNOWN_UNATE) and four
    // delays in the corner from the hop that ends at `iterm` (zeros when it
    // has none); reports the hop id (or -1) in `hop`.
    void set_ic_delay_from_re_hops(TDB_EDGE* edge, const CDB_ATOM_ITERM* iterm, CDB_UNATENESS_ENUM unateness, int& hop,
                                   TDB_CORNER* corner);
    // The same with the hop of get_re_hop_for_ic_edge.
    void set_ic_delay_from_re_hops_xml_flow(TDB_EDGE* edge, CDB_UNATENESS_ENUM unateness, int& hop, TDB_CORNER* corner);
    // Deletes the terminal's hop tree with its delays in every corner.
    void delete_re_tree(CDB_ATOM_OTERM* oterm);
    // Replaces the terminal's hop tree by the other store's tree for it.
    void update_re_tree(CDB_ATOM_OTERM* oterm, const TDB_RE_HOP_MANAGER& other);
    // Empties the overrides, the hop store and every corner's hop delays.
    void delete_all_re_hops();

    // Block-port nodes (m_bcm_port set) reached forward from `node` inside its cell.
    void get_output_bcm_nodes(TDB_NODE* node, std::vector<NODE_PORT_PAIR>& out) const;
    // The input boundary of the region that reaches `node` backward inside
    // its cell: block-port nodes with their port, nodes fed from outside with -1.
    void get_input_cell_nodes(TDB_NODE* node, std::vector<NODE_PORT_PAIR>& out) const;
    // The candidate that drives the input terminal: from the routing where
    // it names a block port, else by the naming heuristic.
    TDB_NODE* get_driving_bcm_node(CDB_ATOM_ITERM* iterm, const std::vector<NODE_PORT_PAIR>& candidates,
                                   std::optional<CDB_ATOM_NODE*> driver) const;
    NODE_PORT_PAIR use_heuristic_to_determine_top_level_port(CDB_ATOM_NODE* driver, CDB_ATOM_ITERM* iterm,
                                                             const std::vector<NODE_PORT_PAIR>& nodes) const;

    // ------------------------------------------------------------ cell delays (tdb_cell_delays.cpp)
    // Blends the cell-internal delays of the cell's nodes from `first` into
    // `second`: second = first * (1 - fraction) + second * fraction.
    void interpolate_delays_in_cell(int cell_id, const TDB_CORNER* first, TDB_CORNER* second, float fraction);
    // Splits a register or latch node that carries its atom's output
    // terminal into the register node and a new output node joined by a
    // cell edge; an observable terminal stays and the node only moves to the
    // end of its cell's list.
    void create_output_nodes_to_remove_node_delays(TDB_NODE* node);

    // ------------------------------------------------------------ merge (tdb_netlist_merge.cpp)
    // Merges the selected cells of `src` (cell ids = atom ids), their nodes,
    // the fan-in edges among those nodes and the selected routing-hop trees
    // (root hop ids) under new ids, with the corners and annotation stores.
    void merge(const TDB_NETLIST& src, const KTL_INT_SET_T<int, std::map<int, unsigned long long>>& cell_ids,
               const KTL_INT_SET_T<int, std::map<int, unsigned long long>>& re_hop_ids);
    // Merges everything of `src`.
    void merge(const TDB_NETLIST& src);
    // A new cell with the same node list and blocks and a copy of the record.
    static TDB_NETLIST_CELL* clone_cell(const TDB_NETLIST_CELL& src);

    // ------------------------------------------------------------ reordering (tdb_netlist_reorder.cpp)
    // Renumbers the nodes of the atoms' cells to follow each other in atom
    // order, each cell's nodes in node-list order, with the edges touching
    // them, and every store indexed by their ids. Observers are not told;
    // during a suppression the held-back edge ids follow their edges.
    void reorder_nodes_and_edges_by_cell(const std::vector<int>& atom_ids);
    template <class PERM>
    void reorder_by_cell_internal(const std::vector<int>& atom_ids);
    // The renumbering by a finalised node permutation; the cells of
    // `atom_ids` get their node lists renumbered.
    void reorder_internal(const TDB_FULL_PERMUTATION& nodes, const std::vector<int>& atom_ids);
    void reorder_internal(const TDB_PARTIAL_PERMUTATION& nodes, const std::vector<int>& atom_ids);
    // Puts every fan-in chain in (source id, edge id) order within each
    // fan-in type and every fan-out chain in (destination id, edge id) order.
    void sort_fanin_and_fanout_by_node_id();
    // Deletes the loop-breaking bypass edges and clears the component marks.
    void remove_scc();
    template <class PERM>
    void renumber_cell_nodes(const std::vector<int>& atom_ids, const PERM& nodes);
    // The canonical order (tdb_encapsulated_netlist.cpp): node ids become
    // the rank of the node's name (equal names keep their order), chains are
    // sorted by node id, hop siblings by routing-element name, corners by
    // timing model.
    void sort();

    // ------------------------------------------------------------ dumps (tdb_netlist_dump.cpp)
    // The text dump of the netlist with the delays of `corner` (option bit 2:
    // ids, bit 4: delays as floating-point values); tdb_encapsulated_netlist.cpp.
    void dump(std::ostream& out, const TDB_CORNER* corner, int options) const;
    void dump_graphviz(std::ostream& out, const TDB_CORNER* corner, bool use_names) const;
    void dump_select_graphviz(std::ostream& out, const std::string& node_name, const TDB_CORNER* corner);
    void dump_select_from_ini(std::ostream& out, const TDB_CORNER* corner);
    void dump_select_nodes_from_ini(FIO_PATH* path, const TDB_CORNER* corner);
    void dump_select_node_to_graphviz(FIO_PATH* path, const std::string& node_name, const TDB_CORNER* corner);
    // Option bit 1: a sorted copy is dumped instead; bit 8: a Graphviz file
    // with the extension "dot" beside it (bit 16: nodes by name).
    void dump_netlist(FIO_PATH* path, const TDB_CORNER* corner, int options) const;
    void dump_netlist(FIO_PATH* path) const;
    void dump_to_file(FIO_PATH* path, bool use_names) const;
    // "tdb_netlist_%d_%s.txt" (or "sorted_tdb_netlist_%d_%s.txt") in the
    // current directory, numbered across the process.
    void dump_sequential_netlist(const char* tag, const TDB_CORNER* corner, int options) const;
    // Lets every corner's detailed timing manager verify its graphs into the
    // file; true only when every corner passes (a file that cannot be opened
    // loses the text, the corners are verified all the same).
    bool verify_detailed_timing(FIO_PATH* path) const;
    // Prints the memory and composition report; returns the total bytes.
    std::size_t debug_dump_memory_usage() const;

    // ------------------------------------------------------------ cells (tdb_cell.cpp)
    // Stores a cell under its id (internal checks "cell != 0",
    // "cell->get_cell_id() != -1") and announces it.
    void insert_cell(TDB_NETLIST_CELL* cell);
    // The cell of an id; none for a negative id, one beyond the table or an empty slot.
    TDB_NETLIST_CELL* get_cell_from_atom_id(int id) const;
    TDB_NETLIST_CELL* get_cell_from_cell_id(int id) const { return get_cell_from_atom_id(id); }
    TDB_NETLIST_CELL* get_cell_from_tdb_node(const TDB_NODE* node) const;
    int get_atom_id_from_tdb_node(const TDB_NODE* node) const;
    // Sets the node's cell id and adds it to the cell.
    void register_node_with_cell(TDB_NODE* node, TDB_NETLIST_CELL* cell);
    // The atom's cell, made and announced when missing.
    TDB_NETLIST_CELL* get_or_create_cell(CDB_ATOM_NODE* atom);
    // Deletes the cell's live nodes, announces the removal, frees the cell.
    void delete_cell(int id);
    // A buried node of the atom's cell named `iname` + "~" + `suffix`.
    TDB_NODE* create_buried_node(TDB_NODE_OBJ_TYPE type, CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* iname,
                                 const std::string& suffix);
    // The cap (top) instance namespace: the design database's top partition
    // when a design is current, else the current name manager's namespace.
    HDB_NAMESPACE* get_cap_inst() const;
    // Checks that `cap_inst` is get_cap_inst()'s; stores nothing.
    void set_cap_inst(HDB_NAMESPACE* cap_inst);

    // ------------------------------------------------------------ atom links (tdb_links.cpp)
    // The node of a terminal (first live match in the terminal's cell), or none.
    TDB_NODE* get_tdb_node_from_iterm(const CDB_ATOM_ITERM* iterm) const;
    TDB_NODE* get_tdb_node_from_oterm(const CDB_ATOM_OTERM* oterm) const;
    // The live node whose id the gate-level output records, or none.
    TDB_NODE* get_tdb_node_from_oterm(const CDB_SGATE_OTERM* oterm) const;
    // The input-pin node of a terminal, in the cell of its atom (made when missing).
    TDB_NODE* create_node(CDB_ATOM_ITERM* iterm);
    // The output-pin node of a terminal.
    TDB_NODE* create_node(TDB_NODE_OBJ_TYPE type, CDB_ATOM_OTERM* oterm);
    // The interconnect edge arriving at the terminal's node (through cell
    // edges inside the cell), and the way back.
    TDB_EDGE* get_ic_edge_to_iterm(const CDB_ATOM_ITERM* iterm) const;
    CDB_ATOM_ITERM* get_iterm_for_ic_edge(const TDB_EDGE* ic_edge) const;
    // The cell edge arriving at the terminal's node (through interconnect
    // edges), and the way back.
    TDB_EDGE* get_cell_edge_to_iterm(const CDB_ATOM_ITERM* iterm) const;
    CDB_ATOM_ITERM* get_iterm_for_cell_edge(const TDB_EDGE* cell_edge) const;
    // The edge leaving the input terminal's node on a path inside the output
    // terminal's cell to the output terminal's node; none when there is none.
    TDB_EDGE* get_edge_between_iterm_oterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm) const;
    // Routing-element nodes: both maps; a routing element recorded twice is an internal error.
    void register_node_with_re_gid(TDB_NODE* node, unsigned re_gid);
    unsigned get_re_gid_for_node(const TDB_NODE* node) const;
    TDB_NODE* get_node_for_re_gid(unsigned re_gid) const;
    bool has_hipi_res() const { return m_re_gid_to_tdb_node_hash.size() != 0; }
    // Links of pin nodes to atom terminals around a write (tdb_cdb_link.h).
    // False (nothing written) without a name manager or for a pin node
    // without its terminal.
    bool init_tdb_cdb_links();
    void clear_tdb_cdb_links();
    // After a read: cells and nodes follow the atom netlist's (possibly new)
    // atom ids, and pin records get their terminals back.
    void update_cell_ids_and_initialize_iterm_oterm_pointers(CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING& routing);

    // ------------------------------------------------------------ persistence (tdb_netlist_pdb.cpp)
    // Writes or reads the 24 stored members in order.
    void pdb_serialize_impl(PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>& segment);
    void operator<<(PDB_BASE_SEGMENT& segment) {
        pdb_serialize_impl(segment.as<PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>>());
    }
    // Clears the links; in gate-level mode checks every cell's instance name.
    void post_process_after_pdb_write();
    // In gate-level mode checks every cell's instance name; marks the structure changed.
    void post_process_after_pdb_read();
    unsigned pdb_hash_impl() const { return 0x4c7f8ffcu; }
    static const PDB_CLASS_THUNK<TDB_NETLIST> s_thunk;

    // ------------------------------------------------------------ corners and models
    void set_dev_family_enum(DEV_FAMILY_ENUM family) { m_dev_family_enum = family; }
    std::string get_timing_model() const;
    int get_timing_model_type() const;
    DEV_TIMING_MODEL_ENUM get_timing_model_corner() const;
    TDB_CORNER* get_current_internal_corner() const;
    TDB_CORNER_MANAGER* get_corner_mgr() const { return m_corner_mgr; }
    TDB_CORNER::EDGE_DELAYS& get_edge_delays(TDB_CORNER* corner) const {
        return m_corner_mgr->get_current_edge_delays(corner);
    }
    TDB_DETAILED_TIMING_MANAGER& get_detailed_timing_manager(TDB_CORNER* corner) const {
        return m_corner_mgr->get_current_detailed_timing_manager(corner);
    }
    TDB_BORROW_DB& get_borrow_db(TDB_CORNER* corner) const { return m_corner_mgr->get_current_borrow_db(corner); }
    TDB_CORNER::REG_DELAYS& get_register_micro_delays() const { return m_corner_mgr->get_current_reg_delays(nullptr); }

    // ------------------------------------------------------------ members, in declaration order
    std::string m_name;
    std::string m_device_name;
    DEV_FAMILY_ENUM m_dev_family_enum = DEV_FAMILY_INVALID;
    std::string m_timing_model;
    TDB_MANAGER* m_manager = nullptr;
    TDB_CHUNKED_VECTOR<TDB_NODE> m_nodes;
    TDB_CHUNKED_VECTOR<TDB_EDGE> m_edges;
    TDB_FREE_LIST<int> m_edges_non_unate_free_list;
    bool m_debug = false;
    bool m_in_sgate_mode = false;
    bool m_hold_multicycle_default_one = false;
    bool m_in_retimer_mode = false;
    bool m_disable_wc_xtalk_in_dat = false;
    std::vector<TDB_NETLIST_CELL*> m_atom_id_to_cell;
    KTL_HASH_LITE<unsigned, int> m_re_gid_to_tdb_node_hash;
    KTL_HASH_LITE<int, unsigned> m_tdb_node_to_re_gid_hash;
    std::vector<TDB_CDB_LINK_TO_ITERM> m_pdb_iterm_links;
    std::vector<TDB_CDB_LINK_TO_OTERM> m_pdb_oterm_links;
    TDB_PLL_CLOCK_INFO_MANAGER* m_pll_clock_info_mgr = nullptr;
    TDB_JITTER_INFO_MANAGER* m_jitter_info_mgr = nullptr;
    TDB_RE_HOP_MANAGER* m_re_hop_mgr = nullptr;
    TDB_CONVERT_LATCHES_LOG* m_convert_latches_log = nullptr;
    TDB_CORNER_MANAGER* m_corner_mgr = nullptr;
    TDB_DESIGN_SNAPSHOT_MANAGER* m_design_snapshot_mgr = nullptr;
    KTL_HASH_LITE<int, int> m_edge_to_re_hop_override;
    bool m_structure_changed = true;
    bool m_delay_changed = true;
    // Not stored: true while a netlist being read has not passed the check of
    // its graph (tdb_netlist_pdb.cpp); its destructor then walks no edges.
    bool m_read_unchecked = false;
    // m_callback_mgr (the notifier) is TDB_NOTIFICATION_STATE's.

    // The exported change counters s_topology_change_counter and
    // s_delay_change_counter are TDB_NOTIFICATION_STATE's.
};

// Writes or reads a set of ints: the count, then the values in ascending
// order; reading appends an ascending stream at the end and refuses a
// repeated value ("size == (UINT)_set.size()").
void operator<<(std::set<int>& set, PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>& segment);
