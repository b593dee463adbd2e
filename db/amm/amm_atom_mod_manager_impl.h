// The one implementation of AMM_ATOM_MOD_MANAGER (see amm_atom_mod_manager.h
// for the model): the flag table, the preserve levels of the previous fit,
// the saved states and the switches read from the settings at construction.
//
// Units: amm_atom_mod_manager_impl.cpp (lifecycle, bookkeeping, saved states,
// clones, partition flags, dumps), amm_atom_mod_rules.cpp (masks, decisions
// and rule passes), amm_atom_mod_messages.cpp (user messages).
#pragma once

#include <cstdint>
#include <vector>

#include "db/amm/amm_atom_mod_db.h"
#include "db/amm/amm_atom_mod_manager.h"
#include "db/amm/amm_atom_mod_tdb_checks.h"
#include "ktl/ktl_hash_lite_sys.h"

// Ties together a flag table for output terminals, records for input terminals, preserve levels by
// atom id and a stack of table copies. Construction fixes the netlist, the switches and the
// preserve levels; the tables in m_data come and go separately, and is_atom_mod_info_loaded tells
// whether they exist. Rule passes and setters put flags into the table, the decision methods
// answer whether an operation is allowed, and the save and restore calls swap the flags as a
// whole. Saved positions stay fixed until the stack is emptied.
class AMM_ATOM_MOD_MANAGER_IMPL final : public AMM_ATOM_MOD_MANAGER {
  public:
    using STATE = KTL_HASH_LITE<std::uint64_t, AMM_FLAGS>;
    using PRESERVE_MAP = KTL_HASH_LITE<int, e_AMM_ATOM_MOD_PRESERVE_LEVEL>;

    // Timing-rule states.
    static constexpr unsigned TDB_OFF = 0;   // timing checks switched off
    // The one state in which aware_of_tdb_netlist_rules answers true and the
    // synchronization-register debug check can run.
    static constexpr unsigned TDB_FULL = 1;  // built with the timing netlist
    static constexpr unsigned TDB_LITE = 2;  // built without it

    AMM_ATOM_MOD_MANAGER_IMPL(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist);
    ~AMM_ATOM_MOD_MANAGER_IMPL() override;

    // ---- the interface
    AMM_ATOM_MOD_UTILITY* create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm, DEV_FAMILY_ENUM family) override;
    bool set_quiet(bool quiet) override;
    bool is_quiet() const override { return m_quiet; }
    bool atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* op_name,
                                        AMM_FLAGS* result, MSG_LIST* msgs, bool info) const override;
    // The message list may be null: the debug pass that tries the operations calls this form
    // without one.
    bool atom_mod_allowed_for_operation(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, const char* op_name,
                                        AMM_FLAGS* result, MSG_LIST* msgs, bool info) const override;
    bool atom_mod_allowed_for_operation(const std::vector<CDB_ATOM_NODE*>* atoms, e_AMM_ATOM_MOD_OPS op,
                                        const char* op_name, AMM_FLAGS* result, MSG_LIST* msgs,
                                        bool info) const override;
    void profile_atom_mod_info(CDB_ATOM_NODE* atom, int* counts) const override;
    bool atoms_belong_to_compatible_partitions(const std::vector<CDB_ATOM_NODE*>* atoms,
                                               const char* op_name) const override;
    bool iterms_have_compatible_boundary_ports(const std::vector<CDB_ATOM_ITERM*>* iterms, const char* op_name,
                                               bool raw) const override;
    bool update_partition_boundary_info() override;
    void dump_atom_mod_info(const FIO_PATH& path) const override;
    void build_atom_mod_info(bool use_timing_netlist) override;
    void destroy_atom_mod_info() override;
    // Ask this before calls that report an internal error without tables, such as get_iterm_info
    // or update_partition_boundary_info.
    bool is_atom_mod_info_loaded() const override { return m_data != nullptr; }
    // Without loaded tables a position is still returned, but its slot holds null and can be
    // discarded, not restored.
    int save_atom_mod_info() override;
    // Works once per position and needs tables loaded both when saving and now.
    void restore_atom_mod_info(int position) override;
    void discard_saved_atom_mod_info(int position) override;
    void discard_all_saved_atom_mod_infos() override;
    void verify_dont_touch() const override;
    void build_dont_touch_verification_sets() override;
    void set_atom_mod_flags_for_atom(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_FLAG flag) override;
    void set_atom_mod_flags(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_FLAG flag) override;
    e_AMM_ATOM_MOD_PRESERVE_LEVEL get_atom_mod_preserve_info(int atom_id) const override;
    void set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level) override;
    void load_cached_mod_info(const char* path) override;
    // Does nothing and reports nothing, so a caller gets no file and no error, whereas
    // load_cached_mod_info ends in an internal error.
    void write_cached_mod_info(const char*) override {}
    bool connection_has_preserved_routing(const CDB_ATOM_ITERM* iterm) const override;
    // Changes the state alone: flags already in the table stay, timing flags included.
    // aware_of_tdb_netlist_rules answers false from here on.
    void cache_tdc_off() override { m_tdb_state = TDB_OFF; }
    bool aware_of_tdb_netlist_rules() const override { return m_tdb_state == TDB_FULL; }
    void register_custom_rule(AMM_CUSTOM_RULE* rule) override;
    void update_atom_mod_lite_info() override;
    // The clone comes first. Both parameters have the same type, so swapped arguments would
    // compile and the flags would flow from the clone to the source.
    void update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* clone, CDB_ATOM_NODE* source) override;
    void update_atom_mod_info_for_duplicated_oterm(CDB_ATOM_OTERM* clone, CDB_ATOM_OTERM* source) override;
    AMM_FLAGS get_atom_mod_result_for_debug(CDB_ATOM_OTERM* oterm) const override;
    void write_db_for_partition(const std::string& partition, CDB_ATOM_NETLIST* netlist,
                                const PARTITION_ID_MAP* id_map) override;
    void read_db_for_partition(const std::string& partition, CDB_ATOM_NETLIST* netlist,
                               const PARTITION_ID_MAP* id_map) override;
    AMM_ITERM_INFO* get_iterm_info(CDB_ATOM_ITERM* iterm) override;
    void set_iterm_info(CDB_ATOM_ITERM* iterm, AMM_ITERM_INFO* info) override;
    void add_atom_attr(GEN_ATTR<CDB_ATOM_NODE>* attr) override;
    void delete_atom_attr(GEN_ATTR<CDB_ATOM_NODE>* attr) override;
    // Hands out the live list, not a copy: changes made through the pointer change the manager,
    // and the pointer ends with it.
    ATTR_LIST* get_attr_list() override { return &m_attr_list; }
    void update_atom_mod_tdb_info() override;

    // ---- flags and masks
    void set_atom_mod_flags(const CDB_ATOM_OTERM* oterm, AMM_FLAGS flags);
    void set_atom_mod_flags_for_atom(const CDB_ATOM_NODE* atom, AMM_FLAGS flags);
    AMM_FLAGS get_atom_mod_result(const CDB_ATOM_OTERM* oterm) const;
    void get_masks_for_op(e_AMM_ATOM_MOD_OPS op, bool is_registered, AMM_FLAGS* ignore, AMM_FLAGS* warning,
                          AMM_FLAGS* error) const;
    AMM_FLAGS get_result_masks_for_op(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, AMM_FLAGS* ignore,
                                      AMM_FLAGS* warning, AMM_FLAGS* error) const;
    void set_all_flags(AMM_FLAGS& flags) const;
    const char* get_flag_user_string(e_AMM_ATOM_MOD_FLAG flag) const;
    static const char* get_flag_name(e_AMM_ATOM_MOD_FLAG flag);
    void clear_atom_mod_lite_flags();
    STATE* get_iterm_info(bool);

    // ---- messages
    void post_user_messages(const CDB_ATOM_OTERM* oterm, const char* op_name, AMM_FLAGS flags, AMM_FLAGS error_mask,
                            AMM_FLAGS warning_mask, MSG_LIST* msgs, bool info) const;
    void add_locations_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) const;

    // ---- rule passes
    void process_atom_mod_lite_rules();
    void process_atoms_with_dt_flag();
    void process_all_atoms_with_dont_touch_csf_option();
    void process_all_atoms_with_reg_preserve_csf_assignment();
    void assert_timing_flags_for_all_atoms();
    void process_virtual_ios();
    void process_signal_probe_pins();
    void process_atoms_that_drive_globals();
    void process_atoms_that_drive_async_signals();
    void process_registers_with_non_global_async_signals();
    void process_all_unsupported_atoms();
    void process_atoms_in_carry_or_casc_chain();
    void process_all_post_fit_atoms();
    void process_registers_packed_into_lutrams();
    // Adds partition flags without clearing old ones; for a refresh call
    // update_partition_boundary_info, which clears them first.
    void process_atoms_on_partition_boundaries();
    void post_build_debug_atom_mod_info();
    bool is_atom_type_supported(CDB_ATOM_NODE* atom) const;
    bool atom_has_non_global_iterm_with_port_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type);

    // ---- read by tests and the post-fit checker
    unsigned get_tdb_state() const { return m_tdb_state; }
    bool is_override_active() const { return m_override_active; }
    // Has meaning while is_override_active is true; before that the mask has not been filled.
    AMM_FLAGS get_override_mask() const { return m_override_mask; }
    // Slots can be null, for positions that were restored, discarded or saved without tables, so
    // test an element before using it.
    const std::vector<STATE*>& get_saved_states() const { return m_atom_mod_info_stack; }
    // False also means that set_atom_mod_preserve_info would report an error.
    bool has_preserve_map() const { return m_atom_preserve_map != nullptr; }
    std::uint32_t get_max_atom_id() const { return m_max_atom_id; }
    CDB_ATOM_NETLIST* get_atom_netlist() const { return m_atom_netlist; }

    // The key of an output / input terminal in the tables.
    static std::uint64_t oterm_key(const CDB_ATOM_OTERM* oterm);
    static std::uint64_t iterm_key(const CDB_ATOM_ITERM* iterm);

  private:
    void cache_permanent_info(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist);
    void note_atom_id(const CDB_ATOM_NODE* atom);
    bool decide(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* op_name, AMM_FLAGS* result,
                MSG_LIST* msgs, bool info) const;

    // Not owned: the destructor leaves the netlist alone, so it has to live as long as the manager
    // uses it. Null in a manager made from disk.
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    unsigned m_tdb_state = TDB_LITE;
    // Owned, and null while no tables are loaded; destroy_atom_mod_info deletes it and puts it
    // back to null.
    AMM_ATOM_MOD_DB* m_data = nullptr;
    // Owned. Null stands for no preserved atoms and is an expected state, not an error, for
    // lookups.
    PRESERVE_MAP* m_atom_preserve_map = nullptr;
    // Owned. Created at the end of construction, except in a manager made from disk, where it
    // stays null.
    AMM_POST_FIT_CHECKER* m_post_fit_checker = nullptr;
    // Owned copies of the output flags, indexed by the position that save_atom_mod_info returned.
    // Used slots become null and are not removed, so the other positions hold.
    std::vector<STATE*> m_atom_mod_info_stack;
    // Not owned; kept in the order of registration.
    std::vector<AMM_CUSTOM_RULE*> m_custom_rules;
    bool m_verbose = false;
    bool m_quiet = false;
    std::uint32_t m_max_atom_id = 0;
    // False makes the clone methods return without writing, so a clone gets no flags from its
    // source.
    bool m_incremental_update = true;
    bool m_strict_migration = true;
    bool m_override_active = false;
    // Starts with the full set of flags at the first valid number in the setting and then has the
    // listed flags removed.
    AMM_FLAGS m_override_mask;
    // Goes up by one at the end of post_build_debug_atom_mod_info, whether or not a dump was
    // written, and numbers the dump files.
    std::uint32_t m_build_counter = 0;
    // Holds the disabling setting as read, so true means that the setting is on.
    bool m_aclr_bus_regpacking_dups = false;
    // Holds pointers to attributes that belong to the code that added them; taking one out of the
    // list does not delete it.
    ATTR_LIST m_attr_list;
};
