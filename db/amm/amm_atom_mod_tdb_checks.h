// The timing-netlist rules of the atom modification manager.
//
// Model
// -----
// Five rule flags can only be decided from the timing netlist: DRIVES_IO (a
// register feeds an output pin), DRIVES_CLOCK (an atom drives a clock, or is
// a clock source), DRIVES_OTHER_CLOCK_DOMAIN (an atom lies on a path between
// registers of crossing clock domains), IS_SYNCHRONIZATION_REGISTER_STA_ONLY
// and HAS_TIMING_ASSIGNMENT. AMM_ATOM_MOD_TDB_CHECKS computes them from the
// current timing netlist and the timing-driven-compile layer's accessories
// object and clock utility (suite/tdc), maps each finding from a timing node
// back to an atom output terminal (the node's own terminal, else a registered
// terminal within two fan-out steps inside the node's atom, else every
// terminal of the node's atom) and hands it to the manager as a flag to set.
// Flags are only ever added.
//
// The manager makes one object per run and drops it right after:
//
//     AMM_ATOM_MOD_TDB_CHECKS checks(manager, netlist);
//     checks.work();                          // every pass
//     checks.update(max_atom_id_at_build);    // or: atoms created since the build
//     checks.update_atoms_that_have_assignments();   // or: the assignment flags only
//
// The graph walks (registers feeding output pins, clock-domain crossings,
// clock drivers) keep explicit stacks, so the depth of the logic never
// reaches the thread's stack; they visit nodes and edges in the order a
// depth-first walk along the fan-in lists would. They share one mark byte
// per timing-node id (bit 0: on the current path, bit 1: visited, bit 2:
// lies on a crossing path), all zero again when work() ends.
//
// Threads: everything runs in the caller's thread except the pairwise clock
// test of the crossing walk, a TBB loop that only reads the clock list, asks
// the clock utility and appends to a concurrent vector.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/amm/amm_fwd.h"
#include "db/cdb_atom/cdb_atom_fwd.h"
#include "ktl/ktl_fwd.h"
#include "ktl/ktl_hash.h"

class TDB_EDGE;
class TDB_NETLIST;
class TDB_NODE;
class TDC_CLOCK_UTIL;

class AMM_ATOM_MOD_TDB_CHECKS {
  public:
    using ATOM_HASH = KTL_HASH<std::uint32_t, CDB_ATOM_NODE*>;
    using EDGE_SET = KTL_HASH_SET_LITE<TDB_EDGE*>;

    // Mark bits of m_node_marks.
    static constexpr std::uint8_t MARK_ON_PATH = 1;
    static constexpr std::uint8_t MARK_VISITED = 2;
    static constexpr std::uint8_t MARK_CROSSING = 4;

    // Keeps both (internal errors "m_atom_mod", "m_atom_netlist" for null)
    // and takes the timing netlist of the accessories object (null without one).
    AMM_ATOM_MOD_TDB_CHECKS(AMM_ATOM_MOD_MANAGER_IMPL* manager, CDB_ATOM_NETLIST* netlist);
    ~AMM_ATOM_MOD_TDB_CHECKS();
    AMM_ATOM_MOD_TDB_CHECKS(const AMM_ATOM_MOD_TDB_CHECKS&) = delete;
    AMM_ATOM_MOD_TDB_CHECKS& operator=(const AMM_ATOM_MOD_TDB_CHECKS&) = delete;

    // Every pass once, in order; the marks are zero afterwards.
    void work();
    // Atoms whose id is greater than `bound` are new: with
    // amm_assert_all_tdb_rules_for_new_atoms they get the whole timing mask,
    // with amm_incremental_assert_drives_clk_for_clkbufs (on by default) new
    // clock buffers get DRIVES_CLOCK. Needs no timing netlist; 0 does nothing.
    void update(unsigned bound);
    // The atom hash again, then the two assignment passes.
    void update_atoms_that_have_assignments();
    // Atom id -> atom for the whole hierarchy (the first atom of an id keeps
    // it), the node-id count and the size of the marks.
    void init_atom_hash();

    // Sets `flag` on the flag target of a timing node (see the model).
    void set_atom_mod_flags(TDB_NODE* node, e_AMM_ATOM_MOD_FLAG flag);
    // The registered output terminal that a node stands for: its own
    // terminal when registered, else one found along fan-out edges inside the
    // node's atom within `depth` steps; null when none.
    CDB_ATOM_OTERM* get_registered_oterm(TDB_NODE* node, int depth);

    // ---- passes
    void process_registers_directly_feeding_outputs();
    // The output-pin walk from `node` at `depth` (0: still in the pin's atom
    // or its output and clock buffers; 1: in the one atom beyond them).
    void recurse_to_find_registers_directly_feeding_outputs(TDB_NODE* node, int depth, EDGE_SET& visited_edges);
    void process_atoms_on_paths_crossing_clock_domains();
    void process_atoms_that_drive_clocks();
    void process_atoms_that_are_clocks();
    void process_atoms_that_are_synchronization_registers();
    void process_atoms_that_have_assignments();
    void process_cdb_constraints();

    // Flags 6, 8, 10, 35 and 37.
    static AMM_FLAGS get_timing_mask();
    // True when `ignore_mask` holds all five timing flags.
    static bool check_ignore_mask(const AMM_FLAGS* ignore_mask);

    // ---- read by the walks
    AMM_ATOM_MOD_MANAGER_IMPL* get_atom_mod() const { return m_atom_mod; }
    TDB_NETLIST* get_tdb_netlist() const { return m_tdb_netlist; }
    std::vector<std::uint8_t>& get_node_marks() { return m_node_marks; }
    int get_max_tdb_id() const { return m_max_tdb_id; }
    // The atom of an id in the hash; null when the id is not there.
    CDB_ATOM_NODE* find_atom(std::uint32_t atom_id) const;

  private:
    AMM_ATOM_MOD_MANAGER_IMPL* m_atom_mod = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    TDB_NETLIST* m_tdb_netlist = nullptr;
    std::unique_ptr<ATOM_HASH> m_atom_hash;
    std::vector<std::uint8_t> m_node_marks;
    int m_max_tdb_id = 0;
};

// Flags the combinational fan-in cone of every register's clock inputs:
// every node of another atom than the node it was reached from gets
// DRIVES_CLOCK. Each node is visited once per run.
class AMM_DRIVES_CLOCK_CHECK {
  public:
    // Internal errors "m_atom_mod", "tdc", "m_tdb_netlist", "m_tdc_clk_util".
    explicit AMM_DRIVES_CLOCK_CHECK(AMM_ATOM_MOD_TDB_CHECKS* owner);
    void work();
    // The walk from `node`, reached from a node of atom `atom_id`.
    void recurse_through_inputs(TDB_NODE* node, int atom_id);

  private:
    AMM_ATOM_MOD_TDB_CHECKS* m_atom_mod;
    TDC_CLOCK_UTIL* m_tdc_clk_util;
    TDB_NETLIST* m_tdb_netlist;
};

// Flags the synchronization registers that timing analysis reports.
class AMM_SYNCH_REGISTER_IDENTIFICATION {
  public:
    explicit AMM_SYNCH_REGISTER_IDENTIFICATION(AMM_ATOM_MOD_TDB_CHECKS* owner);
    void work();
    // Whether the design's base family flags every reported register (trait
    // 136); false without a current namespace. Reads no field of a walk.
    static bool is_supported_family();

  private:
    AMM_ATOM_MOD_TDB_CHECKS* m_atom_mod;
    TDC_CLOCK_UTIL* m_tdc_clk_util;
    TDB_NETLIST* m_tdb_netlist;
};

// Flags the registers of crossing clock domains that reach a register of a
// clock through combinational logic, and every node of another atom on such
// a path.
class AMM_CROSS_CLOCK_DOMAIN_CHECK {
  public:
    // `max_tdb_id` must be above 0 (internal error "m_max_tdb_id > 0").
    AMM_CROSS_CLOCK_DOMAIN_CHECK(AMM_ATOM_MOD_TDB_CHECKS* owner, int max_tdb_id);
    ~AMM_CROSS_CLOCK_DOMAIN_CHECK();
    void work();
    // True when `node` lies on a path from a register of another, crossing
    // clock domain to `start_register` (of clock `clock_id`, clocked from
    // `clock_oterm`).
    bool recurse_to_find_paths_crossing_clock_domains(TDB_NODE* node, TDB_NODE* start_register, int clock_id,
                                                      CDB_ATOM_OTERM* clock_oterm);

  private:
    // What the walk answers for a node without walking its fan-in; false in
    // `decided` when the node must be walked.
    bool judge_without_walk(TDB_NODE* node, TDB_NODE* start_register, int clock_id, CDB_ATOM_OTERM* clock_oterm,
                            bool& decided);

    AMM_ATOM_MOD_TDB_CHECKS* m_atom_mod;
    TDC_CLOCK_UTIL* m_tdc_clk_util;
    TDB_NETLIST* m_tdb_netlist;
    std::vector<std::unique_ptr<std::vector<int>>> m_clk_ids;  // the clocks per register node id, during work()
    int m_max_tdb_id;
};

namespace AMM {
// Whether the terminal drives anything across hierarchy boundaries,
// virtual terminals included.
bool has_fanout_flatten_with_virtual(const CDB_ATOM_OTERM& oterm);
}  // namespace AMM
