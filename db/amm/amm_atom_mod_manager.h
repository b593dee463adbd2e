// The atom modification manager: may an optimisation modify or duplicate
// this atom, or this output terminal of it, with this operation?
//
// Model
// =====
// Rule flags
//   The manager keeps one set of rule flags (AMM_FLAGS, bit n = flag n of
//   e_AMM_ATOM_MOD_FLAG) per output terminal of every atom of one design:
//   facts such as "drives a clock", "part of a carry chain", "the user asked
//   not to touch it", "placed by the previous fit". build_atom_mod_info fills
//   the table from the netlist, the user's assignments and the previous fit;
//   a terminal without an entry has no flags.
// Operations and masks
//   Each of the 43 operations (e_AMM_ATOM_MOD_OPS, 0 to 42) splits the flags
//   into ignored, warning and error flags; every flag that is neither
//   ignored nor a warning stands against the operation. ALWAYS_ALLOW lifts
//   USER_DONT_TOUCH where the operation honours it. An atom that belongs to a
//   read-only netlist is never modifiable.
// Messages
//   Given an operation name, a refusal (or, with the info choice, the choice
//   to leave an atom alone) is explained by one user message per flag; the
//   caller may collect them in a vector instead (it then owns and posts them).
// Saved states
//   The flag table can be saved, restored once and discarded by position.
//
// Who owns what
//   One manager per process (create/destroy, or the C entry points of
//   amm_drl.h); it does not own the netlist. A manager made by
//   create_from_disk is not the process-wide instance: its caller deletes it.
//
// Usage
// =====
//     AMM_ATOM_MOD_MANAGER* amm = AMM_ATOM_MOD_MANAGER::create(AMM_FLOW_GENERAL, &netlist);
//     amm->build_atom_mod_info(false);                       // without the timing netlist
//     AMM_FLAGS why;
//     if (amm->atom_mod_allowed_for_operation(atom, e_AMM_ATOM_MOD_OPS(10), "register packing", &why,
//                                             nullptr, false)) { ... }
//     AMM_ATOM_MOD_MANAGER::destroy();
//
// Errors
//   Every failure is an internal error (module "AMM"): a null argument, an
//   operation above 42, a flag outside 0 to 39, a second instance, building
//   twice, and an operation that needs timing flags asked of a manager built
//   without the timing netlist.
//
// Threads
//   The manager is used from one thread at a time; decisions are const and
//   may run in parallel while nobody changes the flags.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "db/amm/amm_atom_mod_utility.h"
#include "db/amm/amm_fwd.h"
#include "db/cdb_atom/cdb_atom_fwd.h"
#include "ktl/ktl_fwd.h"
#include "platform/dev/dev_fwd.h"

class FIO_PATH;
class MSG_POST;
template <typename T>
class GEN_ATTR;

class AMM_ATOM_MOD_MANAGER {
  public:
    using MSG_LIST = std::vector<MSG_POST*>;
    using ATTR_LIST = std::list<GEN_ATTR<CDB_ATOM_NODE>*>;
    using PARTITION_ID_MAP = KTL_HASH_LITE<int, int>;

    virtual ~AMM_ATOM_MOD_MANAGER() = default;
    virtual AMM_ATOM_MOD_UTILITY* create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                                                          DEV_FAMILY_ENUM family) = 0;
    virtual bool set_quiet(bool quiet) = 0;
    virtual bool is_quiet() const = 0;
    virtual bool atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* op_name,
                                                AMM_FLAGS* result, MSG_LIST* msgs, bool info) const = 0;
    virtual bool atom_mod_allowed_for_operation(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, const char* op_name,
                                                AMM_FLAGS* result, MSG_LIST* msgs, bool info) const = 0;
    virtual bool atom_mod_allowed_for_operation(const std::vector<CDB_ATOM_NODE*>* atoms, e_AMM_ATOM_MOD_OPS op,
                                                const char* op_name, AMM_FLAGS* result, MSG_LIST* msgs,
                                                bool info) const = 0;
    virtual void profile_atom_mod_info(CDB_ATOM_NODE* atom, int* counts) const = 0;
    virtual bool atoms_belong_to_compatible_partitions(const std::vector<CDB_ATOM_NODE*>* atoms,
                                                       const char* op_name) const = 0;
    virtual bool iterms_have_compatible_boundary_ports(const std::vector<CDB_ATOM_ITERM*>* iterms, const char* op_name,
                                                       bool raw) const = 0;
    virtual bool update_partition_boundary_info() = 0;
    virtual void dump_atom_mod_info(const FIO_PATH& path) const = 0;
    virtual void build_atom_mod_info(bool use_timing_netlist) = 0;
    virtual void destroy_atom_mod_info() = 0;
    virtual bool is_atom_mod_info_loaded() const = 0;
    virtual int save_atom_mod_info() = 0;
    virtual void restore_atom_mod_info(int position) = 0;
    virtual void discard_saved_atom_mod_info(int position) = 0;
    virtual void discard_all_saved_atom_mod_infos() = 0;
    virtual void verify_dont_touch() const = 0;
    virtual void build_dont_touch_verification_sets() = 0;
    virtual void set_atom_mod_flags_for_atom(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_FLAG flag) = 0;
    virtual void set_atom_mod_flags(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_FLAG flag) = 0;
    virtual e_AMM_ATOM_MOD_PRESERVE_LEVEL get_atom_mod_preserve_info(int atom_id) const = 0;
    virtual void set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level) = 0;
    virtual void load_cached_mod_info(const char* path) = 0;
    virtual void write_cached_mod_info(const char* path) = 0;
    virtual bool connection_has_preserved_routing(const CDB_ATOM_ITERM* iterm) const = 0;
    virtual void cache_tdc_off() = 0;
    virtual bool aware_of_tdb_netlist_rules() const = 0;
    virtual void register_custom_rule(AMM_CUSTOM_RULE* rule) = 0;
    virtual void update_atom_mod_lite_info() = 0;
    virtual void update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* clone, CDB_ATOM_NODE* source) = 0;
    virtual void update_atom_mod_info_for_duplicated_oterm(CDB_ATOM_OTERM* clone, CDB_ATOM_OTERM* source) = 0;
    virtual AMM_FLAGS get_atom_mod_result_for_debug(CDB_ATOM_OTERM* oterm) const = 0;
    virtual void write_db_for_partition(const std::string& partition, CDB_ATOM_NETLIST* netlist,
                                        const PARTITION_ID_MAP* id_map) = 0;
    virtual void read_db_for_partition(const std::string& partition, CDB_ATOM_NETLIST* netlist,
                                       const PARTITION_ID_MAP* id_map) = 0;
    virtual AMM_ITERM_INFO* get_iterm_info(CDB_ATOM_ITERM* iterm) = 0;
    virtual void set_iterm_info(CDB_ATOM_ITERM* iterm, AMM_ITERM_INFO* info) = 0;
    virtual void add_atom_attr(GEN_ATTR<CDB_ATOM_NODE>* attr) = 0;
    virtual void delete_atom_attr(GEN_ATTR<CDB_ATOM_NODE>* attr) = 0;
    virtual ATTR_LIST* get_attr_list() = 0;
    virtual void update_atom_mod_tdb_info() = 0;

    // The process-wide instance: made by create (an internal error while one
    // exists), answered by get (null only when `allow_null`), deleted by destroy.
    static AMM_ATOM_MOD_MANAGER* create(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist);
    static AMM_ATOM_MOD_MANAGER* create_from_disk(const char* path);
    static AMM_ATOM_MOD_MANAGER* get(bool allow_null);
    static void destroy();
};

// A rule that a client adds to the rule passes; it runs last, in
// registration order, and sets flags through the manager it is handed.
class AMM_CUSTOM_RULE {
  public:
    virtual ~AMM_CUSTOM_RULE() = default;
    virtual void apply(AMM_ATOM_MOD_MANAGER* manager) = 0;
};
