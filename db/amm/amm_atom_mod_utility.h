// The atom modification utility: how an optimisation edits the atom netlist
// under the atom modification manager's rules.
//
// Model
// =====
// Client and reason
//   One utility serves one client algorithm (e_AMM_ALGORITHM_TYPE_ENUM, named
//   by AMM_ALGORITHM_TYPE_STRINGS). The client states the operation it edits
//   for (set_reason, default 39) and may hand in a result record
//   (AMM_MGR_RESULT) where refusals leave their rule flags and messages.
// Permission
//   Every edit first asks the manager, quietly, whether the atoms or terminals
//   it changes may change for the stated reason. In test mode the edit only
//   answers that question and changes nothing. Outside test mode a refusal
//   posts the collected messages and ends the run with an internal error
//   "<what> (atom: <id>)"; an allowed edit goes on.
// Observers
//   AMM_UTILITY_CALLBACK objects hear of every atom created, duplicated,
//   deleted, merged away or modified, in registration order. A callback
//   registered as owned is deleted by the utility's destructor, once however
//   often it was registered.
// Names
//   New terminals and atoms are named after the atom they belong to or were
//   made from (create_unique_synthesized_name); a name that was itself made
//   with the same extension is extended from its base again.
//
// Who owns what
//   The manager makes a utility (create_atom_mod_utility); the client owns it
//   and deletes it through this interface. The utility owns neither the
//   netlist nor the manager.
//
// Usage
// =====
//     AMM_ATOM_MOD_UTILITY* util = manager->create_atom_mod_utility(algorithm, family);
//     AMM_MGR_RESULT result;
//     util->set_result_ptr(&result);
//     util->set_test_mode(true);
//     const bool may = util->set_enum_data(atom, parameter, 1);     // only asks
//     util->set_test_mode(false);
//     util->set_enum_data(atom, parameter, 1);                      // asks, then edits
//     delete util;
//
// Errors
//   Misuse of arguments is an internal error (module "AMM") with the failed
//   condition's text; none returns.
//
// Threads
//   A utility is used by one thread at a time; two utilities of one manager
//   must not ask at the same time (each question changes the manager's quiet
//   flag for its duration).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/amm/amm_fwd.h"
#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/ksym/ksym.h"

class MSG_POST;
class KTL_BOOL_VECTOR;
enum CGA_ENUM_DATA_ENUM : int;
enum CGA_UINT_DATA_ENUM : int;
enum CGA_BITVEC_DATA_ENUM : int;
enum CGA_INT_DATA_ENUM : int;
enum CGA_BOOL_DATA_ENUM : int;
enum CGA_FLAG_DATA_ENUM : int;
enum CGA_STRING_DATA_ENUM : int;
enum CGA_HDBID_DATA_ENUM : int;

// The number of client algorithms; AMM_ALGORITHM_TYPE_STRINGS has one more
// entry, "INVALID_ALGORITHM_NAME".
inline constexpr int AMM_ALGORITHM_NUM_TYPES = 10;
extern const char* const AMM_ALGORITHM_TYPE_STRINGS[AMM_ALGORITHM_NUM_TYPES + 1];

// The operation a utility states when the client names none.
inline constexpr e_AMM_ATOM_MOD_OPS AMM_UTILITY_DEFAULT_REASON = static_cast<e_AMM_ATOM_MOD_OPS>(39);
// The only operation under which a combinational logic cell with a connected
// input of port type 2 may be duplicated.
inline constexpr e_AMM_ATOM_MOD_OPS AMM_UTILITY_DUPLICATE_WITH_PORT_2_REASON = static_cast<e_AMM_ATOM_MOD_OPS>(40);

// What a deletion does with the constraints that still name the deleted
// objects.
enum AMM_CONSTRAINT_STRATEGY : int {
    AMM_CONSTRAINT_STRATEGY_EXPECT_NONE = 0,  // they must name none of them already
    AMM_CONSTRAINT_STRATEGY_REMOVE = 1,       // the objects leave every constraint first
};

// One input connection as a value: what drives the input (a source
// terminal, or a constant), and the input's inversion and delay-chain
// settings, so that a connection can be taken down and rebuilt elsewhere.
struct AMM_CONNECTION {
    CDB_ATOM_NODE* src_atom = nullptr;
    DB_OUTPUT_PORT_TYPE oport_type = DB_OUTPUT_PORT_TYPE_UNSET;
    unsigned short oport_idx = 0;
    CDB_ATOM_OTERM* oterm = nullptr;
    std::int32_t aux_value = -1;  // carried along unread
    CDB_ATOM_NODE* dst_atom = nullptr;
    DB_INPUT_PORT_TYPE iport_type = DB_INPUT_PORT_TYPE_UNSET;
    DB_INPUT_PORT_TYPE iport_usage = DB_INPUT_PORT_TYPE_UNSET;
    unsigned short iport_idx = 0;
    CDB_ATOM_ITERM* iterm = nullptr;
    std::int32_t delay_setting = 0;  // the input's 5-bit signed setting
    std::int32_t delay_chain_index = -1;
    bool is_vcc = false;
    bool is_gnd = false;
    bool is_inverted = false;
    bool connected_to_delay_chain = false;
    bool use_delay_chain = false;
    bool user_delay_chain = false;

    static constexpr DB_OUTPUT_PORT_TYPE DB_OUTPUT_PORT_TYPE_UNSET = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
    static constexpr DB_INPUT_PORT_TYPE DB_INPUT_PORT_TYPE_UNSET = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
};

// What an observer is told of.
enum AMM_ATOM_MOD_ACTION_ENUM : int {
    AMM_ACTION_DUPLICATE = 0,     // atom: the new duplicate, other: its original
    AMM_ACTION_CREATE = 1,        // atom: the new atom
    AMM_ACTION_DELETE = 2,        // atom: the deleted atom
    AMM_ACTION_MODIFY = 3,        // atom: the atom whose parameters or connections changed
    AMM_ACTION_MERGE_DELETE = 4,  // atom: the atom a merge deleted, other: the survivor
};

// The client's record of refusals: the refusing rule flags of the last
// question, and every message that explained a refusal (never cleared or
// freed by the utility).
struct AMM_MGR_RESULT {
    AMM_FLAGS m_flags;
    std::vector<MSG_POST*> m_messages;
};

// An observer of the edits.
class AMM_UTILITY_CALLBACK {
  public:
    using PORT_SYMBOL = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>;

    virtual void on_action(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                           AMM_ATOM_MOD_ACTION_ENUM action, PORT_SYMBOL port) = 0;
    virtual ~AMM_UTILITY_CALLBACK() = default;
    // The port as an enumeration value; calls the symbol form.
    void on_action(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                   AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE port);
};

// The supplier of a netlist's ground logic cell.
class AMM_UTIL_GND_LCELL_CREATOR {
  public:
    virtual ~AMM_UTIL_GND_LCELL_CREATOR() = default;
    // The ground output terminal of the atom's netlist, made on first request.
    virtual CDB_ATOM_OTERM* get_gnd_oterm(CDB_ATOM_NODE* atom) = 0;
    // Whether the atom is its netlist's ground cell.
    virtual bool is_gnd_lcell(CDB_ATOM_NODE* atom) = 0;
};

// The editing interface, in its slot order. Editing operations answer true
// when the edit was made or, in test mode, when it would be allowed.
class AMM_ATOM_MOD_UTILITY {
  public:
    using PORT_SYMBOL = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>;

    virtual ~AMM_ATOM_MOD_UTILITY() = default;
    // Registers an observer; an owned one is deleted with the utility.
    virtual void add_callback(AMM_UTILITY_CALLBACK* callback, bool owned) = 0;
    virtual void set_test_mode(bool test_mode) = 0;
    // The reason of later edits and the text of duplicate names ("_Duplicate"
    // when null).
    virtual void set_reason(e_AMM_ATOM_MOD_OPS op, const char* suffix) = 0;
    // Where refusals are recorded; null records nothing.
    virtual void set_result_ptr(AMM_MGR_RESULT* result) = 0;

    // Atoms. A new atom gets an id, a netlist, a name and an output terminal
    // of `port`; observers hear AMM_ACTION_CREATE. The forms without a
    // netlist use the utility's own (the hierarchy and the int are unused).
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name,
                                       CDB_ATOM_HIERARCHY* hierarchy, int unused) = 0;
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                                       int unused) = 0;
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_TYPE type, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name,
                                       CDB_ATOM_NETLIST* netlist) = 0;
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_TYPE type, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                                       CDB_ATOM_NETLIST* netlist) = 0;
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port, HDB_INSTANCE_NAME* name,
                                       CDB_ATOM_NETLIST* netlist) = 0;
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                                       CDB_ATOM_NETLIST* netlist) = 0;
    // Named after `base` extended with `ext`, in base's netlist; null outside khd mode.
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port, CDB_ATOM_NODE* base,
                                       const char* ext) = 0;
    virtual CDB_ATOM_NODE* create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, CDB_ATOM_NODE* base,
                                       const char* ext) = 0;

    // Deletion. An atom's inputs are disconnected first; with `defer` it is
    // only flagged, and delete_flagged_atoms removes all flagged atoms.
    virtual bool delete_atom(CDB_ATOM_NODE* atom, bool defer, AMM_CONSTRAINT_STRATEGY strategy) = 0;
    virtual void delete_flagged_atoms() = 0;

    // Merging. Atoms of one type with the same signal on every input, equal
    // parameters and the same constraints are replaced by one of them (the
    // survivor): the others hand it their inputs and fanout and are deleted.
    // The list form picks the survivor (shortest output name) when none is
    // named and reports it through `merged`; an illegal merge answers false
    // in test mode and ends the run otherwise. merge_atoms_if_legal merges
    // `src_atom` into `dst_atom` only when legal and answers the legality.
    virtual bool merge_atoms(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* dst_atom,
                             CDB_ATOM_NODE** merged) = 0;
    virtual bool merge_atoms(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) = 0;
    virtual bool merge_atoms_if_legal(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) = 0;

    // Duplication. A duplicate is a clone of its original in the same
    // netlist with the original's input connections and no fanout; the forms
    // with fanout then move the named inputs to the duplicates.
    virtual bool duplicate_atom(CDB_ATOM_NODE* orig, CDB_ATOM_NODE** dup_out, HDB_INSTANCE_NAME* name) = 0;
    virtual bool duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& originals, std::vector<CDB_ATOM_NODE*>& duplicates,
                                 const std::vector<CDB_ATOM_ITERM*>& fanout_iterms,
                                 std::vector<HDB_INSTANCE_NAME*>* names) = 0;
    virtual bool duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& originals, std::vector<CDB_ATOM_NODE*>& duplicates,
                                 const std::vector<CDB_ATOM_NODE*>& fanout_atoms, bool only_with_fanout) = 0;

    // Input connections.
    virtual void describe_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION& cnct) = 0;
    // Connects the input the description names (made when missing), which
    // must be unconnected; `iterm_ptr` receives it.
    virtual bool connect_iterm(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr) = 0;
    // Leaves the input unconnected; `description` receives what it was.
    virtual bool disconnect_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION* description) = 0;
    // The same without asking the manager.
    virtual bool connect_iterm_violate_kic_and_probably_crash(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr) = 0;
    virtual bool disconnect_iterm_violate_kic_and_probably_crash(CDB_ATOM_ITERM* iterm,
                                                                 AMM_CONNECTION* description) = 0;
    // Puts the output of a buffer (basic kind 4 or 178) in place of the
    // input's source, without asking.
    virtual bool violate_kic_replace_source_with_buffer_and_probably_crash(CDB_ATOM_ITERM* iterm,
                                                                           CDB_ATOM_OTERM* buffer_output) = 0;

    // Output terminals: a new terminal of the port with the literal index,
    // placed and named (the given name, the atom's name for its preferred
    // terminal, else a name synthesized from the port). `out` receives it.
    virtual bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                              HDB_INSTANCE_NAME* name) = 0;
    virtual bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, PORT_SYMBOL port, unsigned short index,
                              HDB_INSTANCE_NAME* name) = 0;
    // The same, named by the atom's name extended with `ext`.
    virtual bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, const char* ext, DB_OUTPUT_PORT_TYPE port,
                              unsigned short index) = 0;
    virtual bool create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, const char* ext, PORT_SYMBOL port,
                              unsigned short index) = 0;
    // A terminal of (type, index) on `atom` made as a clone of `old_oterm`.
    virtual bool clone_oterm(CDB_ATOM_OTERM** new_out, CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* atom,
                             DB_OUTPUT_PORT_TYPE type, unsigned short index, bool move_fanout) = 0;
    // Deletes an output terminal without fanout (its atom's preferred one only
    // with `allow_preferred`).
    virtual bool delete_oterm(CDB_ATOM_OTERM* oterm, bool allow_preferred, AMM_CONSTRAINT_STRATEGY strategy) = 0;
    // Deletes the unconnected unordered inputs used as `port_type` (every one
    // for the largest port type value) of the atoms.
    virtual bool delete_disconnected_iterms(const std::vector<CDB_ATOM_NODE*>& atoms, DB_INPUT_PORT_TYPE port_type,
                                            AMM_CONSTRAINT_STRATEGY strategy) = 0;

    virtual bool move_iterm(CDB_ATOM_NODE* src, DB_INPUT_PORT_TYPE sport, unsigned short sidx, CDB_ATOM_NODE* dst,
                            DB_INPUT_PORT_TYPE dport, unsigned short didx) = 0;
    virtual bool copy_iterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE port, unsigned short idx) = 0;
    virtual bool copy_iterm(CDB_ATOM_NODE* from_atom, DB_INPUT_PORT_TYPE port, unsigned short idx, CDB_ATOM_NODE* dst,
                            DB_INPUT_PORT_TYPE port2, unsigned short idx2) = 0;
    virtual bool swap_iterms(CDB_ATOM_ITERM* a, CDB_ATOM_ITERM* b) = 0;
    virtual bool swap_iterms(CDB_ATOM_NODE* atom_a, DB_INPUT_PORT_TYPE port_a, unsigned short idx_a,
                             CDB_ATOM_NODE* atom_b, DB_INPUT_PORT_TYPE port_b, unsigned short idx_b) = 0;
    virtual bool connect_ports(CDB_ATOM_NODE* src, DB_OUTPUT_PORT_TYPE oport, CDB_ATOM_NODE* dst,
                               DB_INPUT_PORT_TYPE iport) = 0;
    virtual bool connect_ports(CDB_ATOM_NODE* src, DB_OUTPUT_PORT_TYPE oport, unsigned short oidx, CDB_ATOM_NODE* dst,
                               DB_INPUT_PORT_TYPE iport, unsigned short iidx) = 0;

    // Source changes. An old output terminal left without fanout is deleted
    // (unless it is its atom's preferred one); `old_oterm_deleted` tells.
    virtual bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_OTERM* old_oterm,
                                      CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted) = 0;
    virtual bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_OTERM* new_oterm,
                                      bool* old_oterm_deleted) = 0;
    virtual bool change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm,
                                     bool* old_oterm_deleted) = 0;
    virtual bool change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted) = 0;
    // To the terminals of the same port and index of another atom of the same type.
    virtual bool change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_NODE* new_src_atom) = 0;
    virtual bool change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* new_src_atom) = 0;
    // Moves the fanout of `old_oterm` (only the inputs of `only_atom`, when
    // given) to `new_oterm`.
    virtual bool adopt_fanout(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm, CDB_ATOM_NODE* only_atom) = 0;
    virtual bool adopt_fanout(CDB_ATOM_NODE* old_atom, DB_OUTPUT_PORT_TYPE old_port, unsigned short old_idx,
                              CDB_ATOM_NODE* new_atom, DB_OUTPUT_PORT_TYPE new_port, unsigned short new_idx,
                              CDB_ATOM_NODE* only_atom) = 0;
    virtual bool adopt_fanout(CDB_ATOM_NODE* old_atom, DB_OUTPUT_PORT_TYPE old_port, CDB_ATOM_NODE* new_atom,
                              DB_OUTPUT_PORT_TYPE new_port, CDB_ATOM_NODE* only_atom) = 0;

    // Parameters of an atom.
    virtual bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) = 0;
    virtual bool set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned int value) = 0;
    virtual bool set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) = 0;
    virtual bool set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) = 0;
    virtual bool set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, KTL_BOOL_VECTOR value) = 0;
    virtual bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, KTL_BOOL_VECTOR value) = 0;
    virtual bool set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const std::string& value) = 0;
    virtual bool set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned int value) = 0;
    // The table of a combinational logic cell over `num_inputs` inputs (0:
    // all the family has), repeated over the inputs above; logical tables
    // are given in logical polarity and stored in physical polarity.
    virtual bool set_physical_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs,
                                      bool only_used_inputs) = 0;
    virtual bool set_logical_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs) = 0;

    // Port bundles: every index of each port below its width on the primitive.
    virtual void disconnect_iport_bundle(CDB_ATOM_NODE* atom, unsigned long count, const DB_INPUT_PORT_TYPE* ports) = 0;
    virtual void connect_iport_bundle(CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst, unsigned long count,
                                      const DB_OUTPUT_PORT_TYPE* oports, const DB_INPUT_PORT_TYPE* iports) = 0;
    // Ties the unconnected input to its netlist's ground cell.
    virtual bool route_from_ground(CDB_ATOM_ITERM* iterm) = 0;

    // The ground cell.
    virtual void set_external_amm_ground_creator(AMM_UTIL_GND_LCELL_CREATOR* creator) = 0;
    virtual bool is_gnd_lcell(CDB_ATOM_NODE* atom) = 0;
    virtual CDB_ATOM_OTERM* get_gnd_oterm(CDB_ATOM_NODE* atom) = 0;

    // A name derived from `name` with `ext`, unique among its siblings; with
    // `reuse_user_entered` a user-entered candidate is taken over.
    virtual HDB_INSTANCE_NAME* create_unique_synthesized_name(HDB_INSTANCE_NAME* name, const char* ext,
                                                              bool reuse_user_entered) = 0;
    virtual bool disconnect_all_iterms(CDB_ATOM_NODE* atom) = 0;
    // Moves the inputs of `dst_atom` driven by `orig_src_atom`'s port to
    // `new_src_atom`.
    virtual bool migrate_fanout(CDB_ATOM_NODE* orig_src_atom, DB_OUTPUT_PORT_TYPE port, CDB_ATOM_NODE* new_src_atom,
                                CDB_ATOM_NODE* dst_atom) = 0;
    // Connects each input of `dup` like the connected inputs of `orig`.
    virtual void duplicate_iterms(CDB_ATOM_NODE* orig, CDB_ATOM_NODE* dup) = 0;
    virtual void set_khd_mode(bool khd) = 0;
    virtual bool set_lutmask(CDB_ATOM_NODE* atom, unsigned long long mask, unsigned int num_inputs, bool logical,
                             bool only_used_inputs) = 0;
};
