// The implementation of the atom modification utility (see
// amm_atom_mod_utility.h for the model).
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/amm/amm_atom_mod_utility.h"
#include "platform/cga/cga_interface.h"
#include "suite/cut/cut_atom_util.h"
#include "suite/cut/cut_compare_atoms.h"

// The comparator merging uses: which parameters take part when two atoms are
// compared.
class AMM_GENERIC_PARAMETER_COMPARATOR : public CUT_COMPARE_ATOMS {
  public:
    AMM_GENERIC_PARAMETER_COMPARATOR();
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
    // The enum type of the id picks the overload, so each of these four answers for one kind of
    // parameter. Declaring them here would hide the base class's overloads of the same name; the
    // using declaration above keeps the other kinds callable through this class.
    bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_DATA_ENUM id) override;
    bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_BOOL_DATA_ENUM id) override;
    bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_DATA_ENUM id) override;
    bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_HDBID_DATA_ENUM id) override;
};

// Declared ahead because the ground creator below stores a pointer to the utility before that
// class is defined. A pointer member needs no more than this, while code that calls the utility
// needs the full class.
class AMM_ATOM_MOD_UTILITY_IMPL;

// The duplicate of `orig` among the duplicates made in one call.
CDB_ATOM_NODE* find_duplicate_from_orig(CDB_ATOM_NODE* orig, const std::map<CDB_ATOM_NODE*, unsigned int>& atom_idx_map,
                                        const std::vector<CDB_ATOM_NODE*>& duplicates);
// The inputs of `atom` whose own source is `oterm`, in the atom's input order.
std::vector<CDB_ATOM_ITERM*> get_list_of_iterms_driven_by_oterm_on_node(CDB_ATOM_OTERM* oterm, CDB_ATOM_NODE* atom);

// The ground supplier of the utility: the ground cell is the atom that owns
// its netlist's ground output terminal.
class AMM_NATIVE_GND_LCELL_CREATOR : public AMM_UTIL_GND_LCELL_CREATOR {
  public:
    // Stores both arguments and calls nothing on the utility, so it can run even while the utility
    // is still under construction. The pointer is not owned here, and holding it does not extend
    // the utility's life.
    AMM_NATIVE_GND_LCELL_CREATOR(AMM_ATOM_MOD_UTILITY_IMPL* utility, DEV_FAMILY_ENUM family)
        : m_utility(utility), m_family(family) {}
    // When this creator is installed, route_from_ground calls it with the atom whose input is to
    // be grounded and uses the terminal as the source of the new connection. A null answer ends
    // there in an internal error.
    CDB_ATOM_OTERM* get_gnd_oterm(CDB_ATOM_NODE* atom) override;
    bool is_gnd_lcell(CDB_ATOM_NODE* atom) override;
    // A new ground cell of the netlist: a logic cell whose table is 0.
    CDB_ATOM_NODE* create_gnd_lcell(CDB_ATOM_NETLIST* netlist);

  private:
    AMM_ATOM_MOD_UTILITY_IMPL* m_utility;
    DEV_FAMILY_ENUM m_family;
};

// Edits atoms, terminals and parameters of a netlist for one algorithm. The input connection edits
// share a pattern: complete and check an AMM_CONNECTION, ask can_modify, let should_return end the
// call in test mode, and only then touch the netlist and tell the observers. The connect, copy,
// move, swap and ground forms gather arguments for connect_iterm_internal, so a rule added there
// reaches them all. Modes such as test mode and khd mode stay set between calls.
class AMM_ATOM_MOD_UTILITY_IMPL : public AMM_ATOM_MOD_UTILITY {
  public:
    AMM_ATOM_MOD_UTILITY_IMPL(e_AMM_ALGORITHM_TYPE_ENUM algorithm, CDB_ATOM_NETLIST* netlist,
                              AMM_ATOM_MOD_MANAGER* manager, bool khd, DEV_FAMILY_ENUM family);
    ~AMM_ATOM_MOD_UTILITY_IMPL() override;
    // A member-wise copy would leave two utilities holding the same owned dumper and the same raw
    // pointers. Deleting the copy operations also means that no move operations are generated, so
    // the object stays where it was built and is handed around by pointer or reference.
    AMM_ATOM_MOD_UTILITY_IMPL(const AMM_ATOM_MOD_UTILITY_IMPL&) = delete;
    AMM_ATOM_MOD_UTILITY_IMPL& operator=(const AMM_ATOM_MOD_UTILITY_IMPL&) = delete;

    // ---- modes, reasons, results, observers
    void add_callback(AMM_UTILITY_CALLBACK* callback, bool owned) override;
    // In test mode connect_iterm and disconnect_iterm run their argument checks, then return the
    // permission answer and leave the netlist as it was. A malformed request still ends in an
    // internal error. The mode lasts until it is switched off.
    void set_test_mode(bool test_mode) override { m_test_mode = test_mode; }
    void set_reason(e_AMM_ATOM_MOD_OPS op, const char* suffix) override;
    void set_result_ptr(AMM_MGR_RESULT* result) override;
    // With the mode on, connect_iterm_internal reports an internal error when the atom of an
    // existing source terminal and the destination atom have different parent netlists. The
    // connecting form that skips the permission check does not skip this one.
    void set_khd_mode(bool khd) override { m_is_khd = khd; }
    void reset_duplication_suffix() { m_duplication_suffix = "_Duplicate"; }

    // ---- atoms
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name,
                               CDB_ATOM_HIERARCHY* hierarchy, int unused) override;
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                               int unused) override;
    CDB_ATOM_NODE* create_atom(CDB_ATOM_TYPE type, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name,
                               CDB_ATOM_NETLIST* netlist) override;
    CDB_ATOM_NODE* create_atom(CDB_ATOM_TYPE type, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                               CDB_ATOM_NETLIST* netlist) override;
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name,
                               CDB_ATOM_NETLIST* netlist) override;
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                               CDB_ATOM_NETLIST* netlist) override;
    // This form and the one taking a name and a netlist differ only in the types of the last two
    // pointers. A call that passes a bare nullptr for both fits either and does not compile, so
    // pass at least one typed pointer.
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port, CDB_ATOM_NODE* base,
                               const char* ext) override;
    CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, CDB_ATOM_NODE* base,
                               const char* ext) override;
    CDB_ATOM_NODE* create_atom_internal(CDB_ATOM_NODE* atom, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                                        CDB_ATOM_NETLIST* netlist);

    // ---- output terminals
    bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                      HDB_INSTANCE_NAME* name) override;
    bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, PORT_SYMBOL port, unsigned short index,
                      HDB_INSTANCE_NAME* name) override;
    bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, const char* ext, DB_OUTPUT_PORT_TYPE port,
                      unsigned short index) override;
    bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, const char* ext, PORT_SYMBOL port,
                      unsigned short index) override;
    bool delete_oterm(CDB_ATOM_OTERM* oterm, bool allow_preferred, AMM_CONSTRAINT_STRATEGY strategy) override;

    // ---- input connections
    void describe_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION& cnct) override;
    // `cnct` is both input and output: fields left unset on either side are filled in from the
    // terminals given, even when the call stops in test mode. The source is an output terminal, or
    // a constant with no source atom, or an atom with port type and index, whose output terminal
    // is created if missing. The destination input must not be connected yet. False comes back
    // only as the permission answer in test mode.
    bool connect_iterm(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr) override;
    // A null or unconnected input counts as done: the answer is true and `description` is left
    // untouched. Otherwise the description is written before permission is settled, so a test-mode
    // caller receives it even when the answer is false.
    bool disconnect_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION* description) override;
    // Leaves out can_modify only. The checks on the description, the test for an input already
    // connected and the khd partition check still apply. So does the early return in test mode,
    // where the answer is then true.
    bool connect_iterm_violate_kic_and_probably_crash(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr) override;
    bool disconnect_iterm_violate_kic_and_probably_crash(CDB_ATOM_ITERM* iterm, AMM_CONNECTION* description) override;
    // Answers true with nothing moved when the source atom is null or its input is missing or
    // unconnected. Otherwise inversion and delay settings travel with the connection to an input
    // that must be free, and the constraints follow from the old input to the new one.
    bool move_iterm(CDB_ATOM_NODE* src, DB_INPUT_PORT_TYPE sport, unsigned short sidx, CDB_ATOM_NODE* dst,
                    DB_INPUT_PORT_TYPE dport, unsigned short didx) override;
    // Leaving `port` at the unset marker keeps the original port and index, and `idx` is then
    // ignored: an input at index 2 copied with port unset and idx 5 lands on index 2 of `dst`. A
    // null input answers true, while one that exists but is unconnected stops in describe_iterm.
    bool copy_iterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE port, unsigned short idx) override;
    // Looks the input up and forwards to the form above, so a missing input is a silent success
    // while a null `from_atom` is an internal error.
    bool copy_iterm(CDB_ATOM_NODE* from_atom, DB_INPUT_PORT_TYPE port, unsigned short idx, CDB_ATOM_NODE* dst,
                    DB_INPUT_PORT_TYPE port2, unsigned short idx2) override;
    // Both inputs have to be connected, to an output or to a constant, since each is described
    // before the exchange. Use the atom and port form below when one side may be empty.
    bool swap_iterms(CDB_ATOM_ITERM* a, CDB_ATOM_ITERM* b) override;
    // Chooses by what is connected: two connected inputs are exchanged, a single one is moved to
    // the empty side, and with none the answer is true and nothing changes.
    bool swap_iterms(CDB_ATOM_NODE* atom_a, DB_INPUT_PORT_TYPE port_a, unsigned short idx_a, CDB_ATOM_NODE* atom_b,
                     DB_INPUT_PORT_TYPE port_b, unsigned short idx_b) override;
    bool connect_ports(CDB_ATOM_NODE* src, DB_OUTPUT_PORT_TYPE oport, CDB_ATOM_NODE* dst,
                       DB_INPUT_PORT_TYPE iport) override;
    // Names the source by atom and port rather than by terminal, so the output terminal need not
    // exist beforehand. connect_iterm_internal creates it once permission is settled.
    bool connect_ports(CDB_ATOM_NODE* src, DB_OUTPUT_PORT_TYPE oport, unsigned short oidx, CDB_ATOM_NODE* dst,
                       DB_INPUT_PORT_TYPE iport, unsigned short iidx) override;
    // The input has to be unconnected on entry, because the ground connection is made by the
    // ordinary connect_iterm, which refuses to replace a source.
    bool route_from_ground(CDB_ATOM_ITERM* iterm) override;
    // `ports` holds `count` entries, and each entry stands for all indices of that port. There is
    // no answer to return, so a refused disconnect becomes an internal error.
    void disconnect_iport_bundle(CDB_ATOM_NODE* atom, unsigned long count, const DB_INPUT_PORT_TYPE* ports) override;
    // `oports` and `iports` are parallel arrays of `count` entries: entry i of one is wired to
    // entry i of the other, index by index. The width comes from the destination's input port.
    void connect_iport_bundle(CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst, unsigned long count,
                              const DB_OUTPUT_PORT_TYPE* oports, const DB_INPUT_PORT_TYPE* iports) override;
    bool violate_kic_replace_source_with_buffer_and_probably_crash(CDB_ATOM_ITERM* iterm,
                                                                   CDB_ATOM_OTERM* buffer_output) override;
    bool disconnect_all_iterms(CDB_ATOM_NODE* atom) override;
    // The port stays the same on both atoms and only the index changes, for example from `sidx` 1
    // to `didx` 3. A missing or unconnected source input is passed over silently.
    void copy_iterm_from_src(DB_INPUT_PORT_TYPE port, const CDB_ATOM_NODE* src, unsigned short sidx, CDB_ATOM_NODE* dst,
                             unsigned short didx);
    // With `notify` off the observers hear nothing of the edit; move_iterm and swap_iterms use
    // that for their connecting steps. `violate_kic` takes the place of the permission answer.
    // `iterm_ptr` receives the terminal, found or newly created, and must be null in test mode,
    // where the call ends before a terminal is made.
    bool connect_iterm_internal(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr, bool notify,
                                bool ignore_existing_connections, bool violate_kic);
    // With `notify` on, the observers are told about the atom that owns the input. The former
    // source atom is not reported, whereas connecting reports both ends.
    bool disconnect_iterm_internal(CDB_ATOM_ITERM* iterm, AMM_CONNECTION* description, bool notify, bool violate_kic);

    // ---- deletion
    bool delete_atom(CDB_ATOM_NODE* atom, bool defer, AMM_CONSTRAINT_STRATEGY strategy) override;
    void delete_flagged_atoms() override;
    bool delete_disconnected_iterms(const std::vector<CDB_ATOM_NODE*>& atoms, DB_INPUT_PORT_TYPE port_type,
                                    AMM_CONSTRAINT_STRATEGY strategy) override;
    // The common atom deletion (also of merging, with `merged`).
    bool delete_atom_internal(CDB_ATOM_NODE* atom, bool merged, CDB_ATOM_NODE* survivor, bool defer,
                              AMM_CONSTRAINT_STRATEGY strategy);
    // Hands out the utility's own list, not a copy. Later changes to the list show through the
    // reference and can invalidate iterators, so copy it before a loop that may flag or delete
    // atoms.
    const std::vector<CDB_ATOM_NODE*>& get_flagged_atoms() const { return m_flagged_atoms; }

    // ---- merging
    bool merge_atoms(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* dst_atom,
                     CDB_ATOM_NODE** merged) override;
    bool merge_atoms(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) override;
    bool merge_atoms_if_legal(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) override;
    // Whether the atoms may merge; a null `*dst_atom_ptr` receives the chosen
    // survivor, and a refusal leaves its text in `*failure_reason`.
    bool check_if_atoms_are_legal_to_merge(const std::vector<CDB_ATOM_NODE*>& atoms, const char** failure_reason,
                                           CDB_ATOM_NODE** dst_atom_ptr);
    void perform_atom_merge(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* dst_atom,
                            CDB_ATOM_NODE** chosen_dst_atom_ptr);
    // The atom whose preferred output has the shortest (then lowest) path.
    CDB_ATOM_NODE* get_best_atom_to_preserve(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    // The partition check alone: the manager's answer for the list and the
    // utility's algorithm name.
    bool atoms_are_kic_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    bool atoms_are_same_type(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    // The comparator's answer (settings check, no message sink); a list of
    // fewer than two atoms is equivalent.
    bool atoms_have_equivalent_cga_params(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    bool atoms_have_equivalent_cga_params(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2) const;
    bool atoms_are_connected_in_parallel(const std::vector<CDB_ATOM_NODE*>& atoms) const;
    bool atoms_are_connected_in_parallel(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2) const;
    bool merge_fanins(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, bool trusted);
    bool merge_fanouts(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, bool trusted);

    // ---- source changes
    bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_OTERM* old_oterm,
                              CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted) override;
    bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_OTERM* new_oterm,
                              bool* old_oterm_deleted) override;
    bool change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm,
                             bool* old_oterm_deleted) override;
    bool change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted) override;
    bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_NODE* new_src_atom) override;
    bool change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* new_src_atom) override;
    bool adopt_fanout(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm, CDB_ATOM_NODE* only_atom) override;
    bool adopt_fanout(CDB_ATOM_NODE* old_atom, DB_OUTPUT_PORT_TYPE old_port, unsigned short old_idx,
                      CDB_ATOM_NODE* new_atom, DB_OUTPUT_PORT_TYPE new_port, unsigned short new_idx,
                      CDB_ATOM_NODE* only_atom) override;
    bool adopt_fanout(CDB_ATOM_NODE* old_atom, DB_OUTPUT_PORT_TYPE old_port, CDB_ATOM_NODE* new_atom,
                      DB_OUTPUT_PORT_TYPE new_port, CDB_ATOM_NODE* only_atom) override;
    bool migrate_fanout(CDB_ATOM_NODE* orig_src_atom, DB_OUTPUT_PORT_TYPE port, CDB_ATOM_NODE* new_src_atom,
                        CDB_ATOM_NODE* dst_atom) override;
    bool change_iterms_source_khd(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_OTERM* old_oterm,
                                  CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted);
    // Which inputs of `old_oterm`'s own fanout move so that the asked inputs
    // end up moved; false (with `message`) when a boundary input feeds asked
    // and unasked inputs alike.
    bool verify_iterms_source_can_be_changed_and_get_local_iterms(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                                  CDB_ATOM_OTERM* old_oterm,
                                                                  std::vector<CDB_ATOM_ITERM*>& local_iterm_vec,
                                                                  const char** message);

    // ---- duplication
    bool duplicate_atom(CDB_ATOM_NODE* orig, CDB_ATOM_NODE** dup_out, HDB_INSTANCE_NAME* name) override;
    bool duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& originals, std::vector<CDB_ATOM_NODE*>& duplicates,
                         const std::vector<CDB_ATOM_ITERM*>& fanout_iterms,
                         std::vector<HDB_INSTANCE_NAME*>* names) override;
    bool duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& originals, std::vector<CDB_ATOM_NODE*>& duplicates,
                         const std::vector<CDB_ATOM_NODE*>& fanout_atoms, bool only_with_fanout) override;
    bool clone_oterm(CDB_ATOM_OTERM** new_out, CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type,
                     unsigned short index, bool move_fanout) override;
    void duplicate_iterms(CDB_ATOM_NODE* orig, CDB_ATOM_NODE* dup) override;
    // One duplicate of `orig`, named `name` (or by the duplication suffix).
    CDB_ATOM_NODE* clone_single_atom(CDB_ATOM_NODE* orig, HDB_INSTANCE_NAME* name);
    void set_netlist_for_atom_internal(CDB_ATOM_NODE* atom, CDB_ATOM_NETLIST* netlist);

    // ---- parameters
    bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) override;
    bool set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned int value) override;
    bool set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, KTL_BOOL_VECTOR value) override;
    bool set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) override;
    bool set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) override;
    bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, KTL_BOOL_VECTOR value) override;
    bool set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const std::string& value) override;
    bool set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned int value) override;
    bool set_physical_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs,
                              bool only_used_inputs) override;
    bool set_logical_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs) override;
    bool set_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs, bool logical,
                     bool only_used_inputs) override;
    // Copies every parameter the source has to the destination, of the same
    // atom type; asks nothing.
    void clone_cga_properties(CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst);

    // ---- ground cell
    void set_external_amm_ground_creator(AMM_UTIL_GND_LCELL_CREATOR* creator) override;
    bool is_gnd_lcell(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_OTERM* get_gnd_oterm(CDB_ATOM_NODE* atom) override;

    // ---- names
    HDB_INSTANCE_NAME* create_unique_synthesized_name(HDB_INSTANCE_NAME* name, const char* ext,
                                                      bool reuse_user_entered) override;
    HDB_INSTANCE_NAME* create_unique_synthesized_name(CDB_ATOM_NODE* atom, const char* ext, bool reuse_user_entered);
    HDB_INSTANCE_NAME* create_unique_synthesized_name(CDB_ATOM_OTERM* oterm, const char* ext, bool reuse_user_entered);
    bool is_user_entered_name(HDB_INSTANCE_NAME* name) const;
    // Being const promises only that the utility itself stays unchanged; the name is passed by
    // non-const pointer and is open to change.
    void clear_user_entered_name_flag(HDB_INSTANCE_NAME* name) const;
    bool is_derived_iname(HDB_INSTANCE_NAME* base, HDB_INSTANCE_NAME* candidate) const;

    // ---- port questions
    DB_INPUT_PORT_TYPE get_usage(CDB_ATOM_ITERM* iterm) const;
    // connect_iterm_internal compares this answer, not the terminal's port type, with the
    // requested `oport_type`, and uses it to fill in a type left unset.
    DB_OUTPUT_PORT_TYPE get_usage(CDB_ATOM_OTERM* oterm) const;
    bool is_ordered(CDB_ATOM_OTERM* oterm) const;
    bool is_ordered(CDB_ATOM_ITERM* iterm) const;
    // Decides how connect_iterm_internal attaches a new input. On an ordered port it accepts index
    // 0 only and puts the terminal in its slot by usage; otherwise it stores the index on the
    // terminal and adds it to the unordered inputs.
    bool is_ordered(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
    bool is_ordered(CDB_ATOM_NODE* atom, KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port) const;
    bool is_ordered(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
    bool is_ordered(CDB_ATOM_NODE* atom, PORT_SYMBOL port) const;
    bool is_legal_to_duplicate(CDB_ATOM_NODE* atom) const;

    // ---- permission and refusal
    bool can_modify(CDB_ATOM_NODE* atom);
    bool can_modify(CDB_ATOM_OTERM* oterm);
    bool can_modify(const std::vector<CDB_ATOM_NODE*>* atoms);
    // True when the caller returns at once with the permission answer (test
    // mode); false when it goes on; a refusal outside test mode does not return.
    bool should_return(bool allowed, const char* what, CDB_ATOM_NODE* atom);

    // ---- observers
    void invoke_callbacks(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_ATOM_MOD_ACTION_ENUM action,
                          DB_OUTPUT_PORT_TYPE port);
    void invoke_callbacks(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_ATOM_MOD_ACTION_ENUM action, PORT_SYMBOL port);
    void invoke_callbacks(CDB_ATOM_ITERM* iterm, AMM_ATOM_MOD_ACTION_ENUM action);
    void invoke_callbacks(CDB_ATOM_OTERM* oterm, AMM_ATOM_MOD_ACTION_ENUM action);

    // ---- debug names and the fanout dump
    static std::string get_iterm_debug_name(CDB_ATOM_ITERM* iterm);
    static std::string get_oterm_debug_name(CDB_ATOM_OTERM* oterm);
    // Cuts or pads `text` to width - 1 characters, then appends `pad` once.
    static void pad_string(std::string& text, const char* pad, int width);
    // Posts one debug line per fanout input of `oterm`, following hierarchy
    // boundaries into the terminals that continue them.
    static void debug_dump_oterm_fanout(CDB_ATOM_OTERM* oterm, int depth);

    // ---- state, for the client's inspection
    bool is_test_mode() const { return m_test_mode; }
    bool is_khd_mode() const { return m_is_khd; }
    e_AMM_ATOM_MOD_OPS get_reason() const { return m_reason; }
    const std::string& get_duplication_suffix() const { return m_duplication_suffix; }
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    const char* get_algorithm_name() const { return m_algorithm_name; }
    CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }
    const std::string& get_debug_filename() const { return m_debug_filename; }

  private:
    // Takes the same five values as the constructor but in another order, with the family second
    // instead of last. Check the order when adding a parameter to either.
    void init(e_AMM_ALGORITHM_TYPE_ENUM algorithm, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* netlist,
              AMM_ATOM_MOD_MANAGER* manager, bool khd);
    // Only declared here, so it can be used just where its definition is visible too. `write` is a
    // forwarding reference, which lets a caller pass a temporary lambda for the step that differs
    // between kinds of parameter.
    template <typename ID, typename VALUE, typename WRITE>
    bool set_parameter(CDB_ATOM_NODE* atom, ID id, const VALUE& value, const char* refusal, WRITE&& write);

    // init() is an ordinary function and can only assign, so these in-class initialisers give the
    // pointers null and the flags false until something sets them. Give a new pointer or flag an
    // initialiser as well, or it starts with an indeterminate value.
    bool m_debug = false;
    bool m_debug_dump = false;
    std::string m_debug_filename;
    std::ofstream m_dump_stream;
    CUT_ATOM_DUMPER* m_atom_dumper = nullptr;  // owned; only with the dump on
    DEV_FAMILY_ENUM m_family{};
    // Passed along with each notification that connect_iterm_internal sends, so an observer can
    // tell which algorithm made the edit.
    e_AMM_ALGORITHM_TYPE_ENUM m_algorithm_type = AMM_ALGORITHM_NONE;
    // A bare pointer, not a copy: the text it points to has to stay alive as long as the utility
    // may use it.
    const char* m_algorithm_name = nullptr;
    AMM_ATOM_MOD_MANAGER* m_amm_mod_manager = nullptr;
    // Each observer is paired with its ownership flag. Notifications go out in the order of this
    // vector, and connect_iterm_internal walks it directly, so an observer must not add another
    // one from inside on_action.
    std::vector<std::pair<AMM_UTILITY_CALLBACK*, bool>> m_callbacks;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    AMM_GENERIC_PARAMETER_COMPARATOR* m_comparator = nullptr;
    e_AMM_ATOM_MOD_OPS m_reason = AMM_UTILITY_DEFAULT_REASON;
    // Read by the connection edits on each call rather than captured at the start of a sequence,
    // so changing it between two related edits changes how the second behaves.
    bool m_test_mode = false;
    AMM_FLAGS* m_result_flags = nullptr;
    std::vector<MSG_POST*>* m_result_messages = nullptr;
    std::string m_duplication_suffix;
    bool m_is_khd = false;
    // route_from_ground calls through this pointer without a null test, so a creator has to be in
    // place before an input is routed from ground.
    AMM_UTIL_GND_LCELL_CREATOR* m_gnd_creator = nullptr;
    // Belongs to the pointer above: whenever the creator is replaced, the two have to change
    // together, or the flag describes the wrong object.
    bool m_owns_gnd_creator = false;
    std::vector<CDB_ATOM_NODE*> m_flagged_atoms;
};
