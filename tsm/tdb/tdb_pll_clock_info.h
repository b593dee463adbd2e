// PLL clock information of a timing netlist.
//
// Model
// -----
// A TDB_PLL_CLOCK_INFO tells how a clock that a PLL makes derives from the
// PLL's input clock (period factors, duty cycle, phase offset, base offset),
// the PLL's delay and lock range, its atom and the source output terminal,
// soft-CDR settings, and the input clocks, each named by the timing edge
// that carries it (edge id -1 for none; at most one entry per edge).
//
// TDB_PLL_CLOCK_INFO_MANAGER keeps one netlist's records as (node id,
// record) pairs in a vector (a node may have several), and two indexes that
// work while `tdb_discard_pll_clock_info_on_deleted_edge` is on (read once
// at load; default on):
//   m_edge_id_to_pll_clk_info_index_hash          input-clock edge id -> record index,
//                                                 filled by add_pll_clk_info
//   m_node_to_invalid_pll_clk_info_atom_id_hash   the outdated entries: node id ->
//                                                 PLL atom id of each record dropped
//                                                 because an input-clock edge went
// Deleting an edge drops, through the edge index, every record whose clock
// came in over it and leaves an outdated entry for each; a client collects
// the PLL atoms of those (get_and_clear_atoms_for_each_outdated_pll_clk_info)
// to rebuild their information, and adding a record for a node forgets the
// node's outdated entries. Removal by index moves the last pair into the
// gap and rewrites the index entries of the two records involved. Deleting
// a node removes its records and its outdated entries.
//
// Merge and renumbering carry both indexes along: edge keys through the
// edge mapper or permutation (-1 stays -1), record indexes offset by the
// records held before a merge, outdated node keys through the node mapper
// or permutation.
//
//     TDB_PLL_CLOCK_INFO info;
//     info.pll_atom_id = pll_atom->get_id();
//     mgr.add_pll_clk_info(node, info);
//     mgr.get_pll_clk_info(node, infos);        // every record of the node, in order
//     mgr.on_deleted_edge(edge_id);             // (from the netlist) drops dependent records
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/dev/dsym.h"
#include "platform/gen/big_fraction.h"
#include "platform/gen/big_time.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_fractional_delay.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_permutation.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CMP_FACADE;

class TDB_PLL_CLOCK_INFO {
  public:
    // Adds an input clock (edge id -1 for a null edge) with the period as the
    // frequency's compute_period leaves it, replacing the edge's entry.
    void add_in_clk_period(const TDB_EDGE* edge, int period, BIG_FREQUENCY frequency);
    // Adds an input clock without a period (-2147483647, the invalid
    // frequency) and marks the record; a null edge is an internal error.
    void add_in_clk_without_period(const TDB_EDGE* edge);
    // The period of the edge's input clock; -2147483647 when none.
    int get_in_clk_period(const TDB_EDGE* edge) const;
    std::size_t get_in_clk_period_vec_size() const { return m_in_clk_period_vec.size(); }

    // Names the source output terminal (a null terminal changes nothing).
    void link_to_source_oterm(const CDB_ATOM_OTERM* oterm);
    // The linked output terminal in the facade's chip atom netlist; null when
    // unlinked or when any link of the way is missing.
    CDB_ATOM_OTERM* get_source_oterm(const CMP_FACADE* facade) const;
    bool is_linked_to_source_oterm() const {
        return !(output_port_type == dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() && atom_id == 0 && literal_index == 0);
    }

    // One element "pll" with a child "pll_clock" per input clock on a live
    // edge. Node id -1 is the readable form of the netlist dump: no node and
    // atom ids, edge ends as node names.
    void write_xml(std::ostream& os, const TDB_NETLIST* netlist, int node_id) const;

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_PLL_CLOCK_INFO> s_thunk;

    std::int32_t pll_delay = 0;
    std::int32_t pll_atom_id = 2147483647;
    std::int32_t multiply_period_by = 0;
    std::int32_t divide_period_by = 0;
    BIG_FRACTION duty_cycle{0.0};
    BIG_FRACTION phase_offset_by{0.0};
    TDB_FRACTIONAL_DELAY offset_base_by;
    BIG_FREQUENCY frequency;
    std::int32_t min_lock_period = -2147483647;
    std::int32_t max_lock_period = -2147483647;
    std::string clock_name;
    std::int32_t atom_id = 0;
    DB_OUTPUT_PORT_TYPE output_port_type = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
    std::uint16_t literal_index = 0;
    std::int32_t data_width = 0;
    bool soft_cdr = false;
    std::int32_t soft_cdr_clk_uncertainty_divide_base_clk_period_by = 0;
    bool are_input_and_output_pll_clocks_cut = false;
    bool m_is_inverted = false;
    bool m_no_in_clk_period = false;
    std::vector<TDB_EDGE_CDB_TSM_DELAY_FREQ> m_in_clk_period_vec;

  private:
    void remove_in_clk(int edge_id);
};

class TDB_PLL_CLOCK_INFO_MANAGER : public PDB_OBJECT {
  public:
    using PAIR = std::pair<int, TDB_PLL_CLOCK_INFO>;

    // Appends a record for the node (null: internal error "node != 0").
    void add_pll_clk_info(const TDB_NODE* node, TDB_PLL_CLOCK_INFO info);
    // Copies of the node's records in order; none is the internal error
    // "PLL info not found" (ask pll_clk_info_exists first).
    void get_pll_clk_info(const TDB_NODE* node, std::vector<TDB_PLL_CLOCK_INFO>& out) const;
    bool pll_clk_info_exists(const TDB_NODE* node) const;
    void clear_pll_clk_info();
    bool has_outdated_pll_clk_info() const { return !m_node_to_invalid_pll_clk_info_atom_id_hash.empty(); }
    // The PLL atoms of the outdated entries that have a cell with an atom
    // (in the entries' order, repeats kept); forgets every outdated entry.
    std::vector<CDB_ATOM_NODE*> get_and_clear_atoms_for_each_outdated_pll_clk_info(TDB_NETLIST* netlist);

    // Appends the other manager's records under their new node and edge ids
    // and carries its index and outdated entries over.
    void merge(const TDB_PLL_CLOCK_INFO_MANAGER& other, const TDB_ID_MAPPER& nodes, const TDB_ID_MAPPER& edges);
    void get_memory_usage(TDB_MEMORY& report) const;
    // Removes the pair at `index` (the last pair takes its place); an index
    // outside the vector changes nothing.
    void erase_pll_clk_info_at_index(int index);
    // Removes the node's records and outdated entries (its node was
    // deleted); whether a record was removed.
    bool erase_pll_clk_info_for_node(const TDB_NODE* node);
    // Drops every record with an input clock on the edge (setting on).
    void on_deleted_edge(int edge_id);
    void reorder(const TDB_FULL_PERMUTATION& nodes, const TDB_FULL_PERMUTATION& edges);
    void reorder(const TDB_PARTIAL_PERMUTATION& nodes, const TDB_PARTIAL_PERMUTATION& edges);

    // Stored form: "m_pll_clk_info_hash" (per pair the node id and the
    // record), "m_edge_id_to_pll_clk_info_index_hash",
    // "m_node_to_invalid_pll_clk_info_atom_id_hash".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_PLL_CLOCK_INFO_MANAGER> s_thunk;

    // `tdb_discard_pll_clock_info_on_deleted_edge`, read when the library loads.
    static bool s_tdb_discard_pll_clock_info_on_deleted_edge;

    std::vector<PAIR> m_pll_clk_info_hash;
    std::unordered_multimap<int, int> m_edge_id_to_pll_clk_info_index_hash;
    std::unordered_multimap<int, int> m_node_to_invalid_pll_clk_info_atom_id_hash;

  private:
    template <class PERM>
    void reorder_ids(const PERM& nodes, const PERM& edges);
    bool erase_records_of(int node_id, bool by_index);
};
