// Per-netlist synthesis information, owned by its netlist.
//
// Model
// -----
// While synthesis optimises an atom netlist it keeps bookkeeping that is not
// part of the netlist proper, in one CDB_ATOM_NETLIST_SYNTH_INFO that the
// netlist creates on request (CDB_ATOM_NETLIST::prepare_synthesis_info, once)
// and deletes with itself:
// - the maximum-fanout constraint of each register (by the atom's name id;
//   -1 means no limit), taken once from the user's assignments and never
//   changed afterwards;
// - per-atom attributes (CDB_ATOM_ATTRIBUTES, by name id): conversion and
//   power-up marks, user and don't-touch marks, the sweep level, and the four
//   register permissions (preserve, merge, prune, not-gate push) derived once
//   from the assignments or copied from another register;
// - three dynamic flags for depth-first walks, from a flag manager whose
//   clearer (CDB_ATOM_NETLIST_FLAG_CLEARER) clears a flag on every output
//   terminal of the netlist and of the netlists below its blackboxes;
// - the compatible-register record, the high-speed-register map, a report
//   table, and whether the netlist is a partition (with its id).
//
//     netlist.prepare_synthesis_info(false, -1, 0);
//     CDB_ATOM_NETLIST_SYNTH_INFO* info = netlist.get_synthesis_info();
//     int limit = 0;
//     if (info->has_max_fanout_constraint(reg, &limit)) ...;     // reads the assignments once
//     if (info->merge_allowed(reg)) ...;
//     GEN_DYN_FLAG visited = info->get_dfs_visited();
//
// Ownership. The information owns its flag manager and clearer, the
// compatible-register record and the report table. It owns the high-speed-
// register map unless it belongs to a partition, whose map is installed by
// the caller and stays the caller's; a map that a read of the information
// created is always owned by the information that read it.
//
// Stored form: the maximum-fanout map, the attributes (without the sweep
// level), the compatible-register record, the high-speed-register map, the
// partition mark and id, the debug counter start and the report table. The
// flag manager, the clearer and the flags are not stored: an information
// read back has none. Atoms are named by name id, so an atom without a name
// (id 0) cannot have attributes; that and every other misuse is an internal
// error (module "CDB_ATOM"). No locking: one synthesis thread per netlist.
#pragma once

#include <cstdint>
#include <map>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/gen/gen_dyn_flag.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class CDB_ATOM_MAST_REPORT;
class CDB_SGATE_COMPATIBLE_REGISTERS;
class CDB_SGATE_HIGH_SPEED_REGISTER;

// The synthesis attributes of one atom: one 16-bit word of one-bit fields,
// lowest bit first; a new entry has all of them clear.
class CDB_ATOM_ATTRIBUTES : public PDB_OBJECT {
  public:
    std::uint16_t m_converted_wysiwyg : 1 = 0;
    std::uint16_t m_has_power_up_setting : 1 = 0;
    std::uint16_t m_assignments_checked : 1 = 0;  // the four permissions below are derived
    std::uint16_t m_preserve : 1 = 0;
    std::uint16_t m_not_gate_push_allowed : 1 = 0;
    std::uint16_t m_merge_allowed : 1 = 0;
    std::uint16_t m_prune_allowed : 1 = 0;
    std::uint16_t m_compatibility_checked : 1 = 0;
    std::uint16_t m_from_user : 1 = 0;
    std::uint16_t m_dont_touch : 1 = 0;
    std::uint16_t m_sweep_level_checked : 1 = 0;
    std::uint16_t m_sweep_level_1 : 1 = 0;
    std::uint16_t m_sweep_level_2 : 1 = 0;

    // Stored: the ten bits from m_converted_wysiwyg to m_dont_touch, each a
    // one-bit field; the sweep-level bits are not stored.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_ATTRIBUTES> s_thunk;
};
static_assert(sizeof(CDB_ATOM_ATTRIBUTES) == 2, "the attributes are one 16-bit word");

// Clears a dynamic flag on every output terminal of a netlist and of the
// netlists below its blackboxes (the flag lives in each terminal's synthesis
// data, created where missing). Does not own the netlist.
class CDB_ATOM_NETLIST_FLAG_CLEARER : public GEN_DYN_FLAG_CLEARER {
  public:
    explicit CDB_ATOM_NETLIST_FLAG_CLEARER(CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}
    CDB_ATOM_NETLIST_FLAG_CLEARER(const CDB_ATOM_NETLIST_FLAG_CLEARER&) = default;
    CDB_ATOM_NETLIST_FLAG_CLEARER& operator=(const CDB_ATOM_NETLIST_FLAG_CLEARER&) = default;
    ~CDB_ATOM_NETLIST_FLAG_CLEARER() override;

    // Nothing happens without a netlist. A netlist reached through several
    // blackboxes is cleared once per blackbox.
    void clear(const GEN_DYN_FLAG& flag) override;

    CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }

  private:
    CDB_ATOM_NETLIST* m_netlist;
};

class CDB_ATOM_NETLIST_SYNTH_INFO : public PDB_OBJECT {
  public:
    using MAX_FANOUT_MAP = std::map<std::uint32_t, std::int32_t>;
    using ATTRIBUTES_HASH = KTL_HASH_LITE<std::uint32_t, CDB_ATOM_ATTRIBUTES>;
    using HIGH_SPEED_REGISTER_MAP = std::map<std::uint32_t, CDB_SGATE_HIGH_SPEED_REGISTER>;

    // With a netlist: creates the flag clearer for it, the flag manager over
    // the clearer and the three depth-first flags. Without one (the object a
    // read fills): no manager, no clearer, zero flags.
    CDB_ATOM_NETLIST_SYNTH_INFO(CDB_ATOM_NETLIST* netlist, bool is_partition, int partition_id,
                                int debug_counter_start_at);
    // The persistence entry's object: no netlist, not a partition, id -1, counter 0.
    CDB_ATOM_NETLIST_SYNTH_INFO() : CDB_ATOM_NETLIST_SYNTH_INFO(nullptr, false, -1, 0) {}
    ~CDB_ATOM_NETLIST_SYNTH_INFO();
    CDB_ATOM_NETLIST_SYNTH_INFO(const CDB_ATOM_NETLIST_SYNTH_INFO&) = delete;
    CDB_ATOM_NETLIST_SYNTH_INFO& operator=(const CDB_ATOM_NETLIST_SYNTH_INFO&) = delete;

    // Asks the manager for "dfs_visited", "dfs_sink" and "dfs_in_queue", once.
    void create_dfs_flags();

    CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }
    bool is_partition() const { return m_is_partition; }
    int get_partition_id() const { return m_partition_id; }
    int get_debug_counter_start_at() const { return m_debug_counter_start_at; }
    GEN_DYN_FLAG_MANAGER* get_flag_manager() const { return m_flag_mgr; }
    CDB_ATOM_NETLIST_FLAG_CLEARER* get_flag_clearer() const { return m_flag_clearer; }
    GEN_DYN_FLAG get_dfs_visited() const { return m_dfs_visited; }
    GEN_DYN_FLAG get_dfs_queued() const { return m_dfs_queued; }
    GEN_DYN_FLAG get_dfs_sink() const { return m_dfs_sink; }

    // 0 whenever the netlist's atom set changed (not stored).
    std::uint8_t get_atom_set_status() const { return m_atom_set_status; }
    void set_atom_set_status(std::uint8_t status) { m_atom_set_status = status; }

    // ---- maximum fanout of registers (a non-register is an internal error)
    bool max_fanout_flag_set(const CDB_ATOM_NODE* atom) const;
    // The constraint never changes: another value than the stored one is an
    // internal error.
    void add_max_fanout_constraint(const CDB_ATOM_NODE* atom, int max_fanout);
    // Takes the constraint from the assignments of the register's output
    // name, once.
    void set_max_fanout(CDB_ATOM_NODE* atom);
    // *max_fanout = the constraint (-1 for none, read on first use); true
    // when it is a limit (0 or more).
    bool has_max_fanout_constraint(CDB_ATOM_NODE* atom, int* max_fanout);
    const MAX_FANOUT_MAP& get_max_fanout_map() const { return m_max_fanout_map; }

    // ---- attributes (false / 0 / null without an entry)
    bool has_power_up_setting(const CDB_ATOM_NODE* atom) const;
    bool converted_wysiwyg(const CDB_ATOM_NODE* atom) const;
    bool compatibility_checked(const CDB_ATOM_NODE* atom) const;
    bool sweep_level_checked(const CDB_ATOM_NODE* atom) const;
    bool from_user(const CDB_ATOM_NODE* atom) const;
    bool dont_touch(const CDB_ATOM_NODE* atom) const;
    // 0, 1 or 2; an atom without an entry is an internal error.
    unsigned get_sweep_level(const CDB_ATOM_NODE* atom) const;
    CDB_ATOM_ATTRIBUTES* get_attributes(const CDB_ATOM_NODE* atom) const;
    CDB_ATOM_ATTRIBUTES* get_or_create_attributes(const CDB_ATOM_NODE* atom);
    void set_has_power_up_setting(const CDB_ATOM_NODE* atom, bool value);
    void set_converted_wysiwyg(const CDB_ATOM_NODE* atom, bool value);
    void set_compatibility_checked(const CDB_ATOM_NODE* atom, bool value);
    void set_from_user(const CDB_ATOM_NODE* atom, bool value);
    void set_dont_touch(const CDB_ATOM_NODE* atom, bool value);
    // 0, 1 or 2; another level is an internal error.
    void set_sweep_level(const CDB_ATOM_NODE* atom, unsigned level);
    const ATTRIBUTES_HASH& get_attributes_hash() const { return m_attributes_hash; }

    // ---- register permissions, derived from the assignments on first use
    bool preserve(CDB_ATOM_NODE* atom);
    bool merge_allowed(CDB_ATOM_NODE* atom);
    bool prune_allowed(CDB_ATOM_NODE* atom);
    bool not_gate_push_allowed(CDB_ATOM_NODE* atom);
    void set_dff_flags_from_assignments(CDB_ATOM_NODE* atom);
    // Takes the four permissions from the arguments unless they are derived already.
    void copy_dff_assignment_flags(CDB_ATOM_NODE* atom, bool preserve, bool merge_allowed, bool prune_allowed,
                                   bool not_gate_push_allowed);

    // ---- records kept for synthesis
    CDB_SGATE_COMPATIBLE_REGISTERS* get_compatible_registers() const { return m_compatible_registers; }
    // Takes ownership; deletes the record held before.
    void set_compatible_registers(CDB_SGATE_COMPATIBLE_REGISTERS* registers);
    HIGH_SPEED_REGISTER_MAP* get_high_speed_registers() const { return m_high_speed_registers; }
    // Installs the map: owned unless the information belongs to a partition.
    // The map held before is deleted when it was owned.
    void set_high_speed_registers(HIGH_SPEED_REGISTER_MAP* registers);
    bool owns_high_speed_registers() const { return m_owns_high_speed_registers; }
    CDB_ATOM_MAST_REPORT* get_mast_report_table() const { return m_mast_report_table; }
    // Takes ownership; deletes the table held before.
    void set_mast_report_table(CDB_ATOM_MAST_REPORT* table);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_NETLIST_SYNTH_INFO> s_thunk;

  private:
    GEN_DYN_FLAG_MANAGER* m_flag_mgr = nullptr;
    CDB_ATOM_NETLIST_FLAG_CLEARER* m_flag_clearer = nullptr;
    GEN_DYN_FLAG m_dfs_visited;
    GEN_DYN_FLAG m_dfs_queued;
    GEN_DYN_FLAG m_dfs_sink;
    MAX_FANOUT_MAP m_max_fanout_map;
    ATTRIBUTES_HASH m_attributes_hash;
    CDB_SGATE_COMPATIBLE_REGISTERS* m_compatible_registers = nullptr;
    HIGH_SPEED_REGISTER_MAP* m_high_speed_registers = nullptr;
    bool m_dfs_flags_created = false;
    bool m_is_partition;
    int m_partition_id;
    int m_debug_counter_start_at;
    CDB_ATOM_MAST_REPORT* m_mast_report_table = nullptr;
    // Whether the destructor deletes m_high_speed_registers: the map of a
    // non-partition, and any map that a read created.
    bool m_owns_high_speed_registers = false;
    CDB_ATOM_NETLIST* m_netlist;
    std::uint8_t m_atom_set_status = 0;
};

// Whether the atom is a register: a synthesis flip-flop or a flip-flop
// (a null atom is an internal error).
bool cdb_atom_is_a_register(const CDB_ATOM_NODE* node);
// The register permissions from the assignments of the atom's single output's name.
bool cdb_atom_get_preserve_assignment(CDB_ATOM_NODE* node);
bool cdb_atom_get_merge_allowed_assignment(CDB_ATOM_NODE* node);
bool cdb_atom_get_prune_allowed_assignment(CDB_ATOM_NODE* node);
bool cdb_atom_get_not_gate_push_allowed_assignment(CDB_ATOM_NODE* node);
