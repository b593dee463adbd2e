// The manager's lifecycle and bookkeeping, saved states, clones, partition
// flags and dumps.
#include "db/amm/amm_atom_mod_manager_impl.h"

#include <cstdio>
#include <fstream>

#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_atom_walk.h"
#include "db/amm/amm_post_fit_checker.h"
#include "ktl/ktl_tokenizer.h"
#include "suite/cut/cut_atom_util.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/cut/cut_util.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

// Keeps one process-wide manager, and separate ones made from disk, around a table that maps a
// packed output-terminal key to a set of flags. The constructor reads the settings and scans the
// netlist for atoms that already have a location; the flag table hangs off m_data and may be
// absent. The clone updates and the partition pass write flags through set_atom_mod_flags and its
// per-atom form, and saved states are copies of the whole table. Restoring, refreshing partition
// flags and reading input-terminal records need m_data and stop with an internal error without it.
MEM_INITIALIZER s_mem_initializer("AMM");

// Owned here: create fills it and destroy deletes it. A manager from create_from_disk is not
// recorded, so get does not return it.
AMM_ATOM_MOD_MANAGER* singleton_atom_mod = nullptr;

// Callers count on this not returning: many tests are followed directly by a dereference of the
// pointer just checked. The condition is plain report text and may use another name than the code,
// as "v" for info in set_iterm_info.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", "db/amm/amm_atom_mod_manager_impl", line);
}

// Indexed directly by flag value, so the order must match the flag enum and the user texts below.
// A string left out would shift the later names and leave a null at the end.
constexpr const char* l_flag_names[AMM_FLAG_MAX] = {
    "DEFAULT",
    "ALWAYS_ALLOW",
    "USER_DONT_TOUCH",
    "PRESERVE",
    "GENERAL_DONT_TOUCH",
    "VIO",
    "DRIVES_IO",
    "DRIVES_GLOBAL",
    "DRIVES_CLOCK",
    "UNSUPPORTED_ATOM",
    "DRIVES_OTHER_CLOCK_DOMAIN",
    "HAS_ASYNC_DATA_OR_LOAD",
    "HAS_ASYNC_CLEAR",
    "POST_FIT_ATOM_W_LOCATION_AND_ROUTING_AND_TILE",
    "POST_FIT_ATOM_W_LOCATION_AND_ROUTING",
    "POST_FIT_ATOM_W_LOCATION",
    "POST_FIT_ATOM",
    "DRIVES_ASYNC_SIGNALS",
    "CARRY_CHAIN",
    "CASCADE_CHAIN",
    "LOCATION_CONSTRAINT",
    "FIRM_HIERARCHY_INPUT_PORT",
    "FIRM_HIERARCHY_OUTPUT_PORT",
    "INPUT_TO_FIRM_HIERARCHY",
    "OUTPUT_OF_FIRM_HIERARCHY",
    "PARTITION_INPUT_PORT",
    "PARTITION_OUTPUT_PORT",
    "INPUT_TO_PARTITION",
    "OUTPUT_OF_PARTITION",
    "ORVANDEL_EXTENDED_LUT",
    "IS_LATCH",
    "TRANSITIVE_DRIVES_ASYNC_SIGNALS",
    "ECO_MODIFIED",
    "LUTRAM_REGISTER",
    "TRANSITIVELY_DRIVEN_BY_IO",
    "IS_SYNCHRONIZATION_REGISTER_STA_ONLY",
    "DESTINATION_OF_ASYNCHRONOUS_TRANSFER_TAN_ONLY",
    "HAS_TIMING_ASSIGNMENT",
    "DONT_RETIME",
    "PRESERVE_FOR_DEBUG",
};

// One text per flag: PRESERVE_FOR_DEBUG has no user text of its own and
// answers the empty text.
constexpr const char* s_amm_flag_user_strs[AMM_FLAG_MAX] = {
    "Default",
    "Always allow",
    "User don't touch rule",
    "User flag preserve",
    "Don't touch",
    "Virtual IO",
    "Drives IO directly",
    "Drives global signal",
    "Drives clock signal",
    "Unsupported atom",
    "Drives other clock domain",
    "Has asynchronous data or load",
    "Has asynchronous clear",
    "Location and routing were preserved from last fit",
    "Location and routing were preserved from last fit",
    "Location was preserved from last fit",
    "Preserved from last fit",
    "Drives an asynchronous signal",
    "Carry chain",
    "Cascade chain",
    "Location constraint",
    "Part of firm hierarchy",
    "Part of firm hierarchy",
    "Input to firm hierarchy",
    "Output of firm hierarchy",
    "Partition input port",
    "Partition output port",
    "Input to a partition",
    "Output from a partition",
    "Extended LUT",
    "Latch",
    "Transitively drives asynchronous signal",
    "Engineering Change Order (ECO) modified",
    "LUTRAM register",
    "Transitively driven by an IO",
    "Synchronization register",
    "Destination of asynchronous transfer",
    "Has timing assignment",
    "Cannot be retimed",
    "",
};

// A null name gives an empty path, so the dumps can print a terminal without a name instead of
// failing.
std::string short_hpath(const HDB_INSTANCE_NAME* name) {
    std::string path;
    if (name != nullptr) name->get_short_hpath(path, static_cast<HDB_HPATH_FORMAT_TYPE>(0));
    return path;
}

}  // namespace

// ================================================================ the instance

AMM_ATOM_MOD_MANAGER* AMM_ATOM_MOD_MANAGER::create(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist) {
    // A second create without a destroy in between is an internal error, since overwriting the
    // pointer would leave the first manager without an owner.
    if (singleton_atom_mod != nullptr) fail("singleton_atom_mod == nullptr", __LINE__);
    // The pointer is set once the constructor has returned, so code that runs during construction
    // cannot reach the manager through get yet.
    singleton_atom_mod = new AMM_ATOM_MOD_MANAGER_IMPL(flow, netlist);
    // CUT_UTIL is given the same pointer; the destructor resets it, which keeps the two in step.
    CUT_UTIL::set_atom_mod_manager(singleton_atom_mod);
    return singleton_atom_mod;
}

// The result belongs to the caller and is not made the singleton, so it can exist beside the
// manager from create. With a null path it comes back without a netlist, a preserve map or a
// post-fit checker.
AMM_ATOM_MOD_MANAGER* AMM_ATOM_MOD_MANAGER::create_from_disk(const char* path) {
    auto* manager = new AMM_ATOM_MOD_MANAGER_IMPL(AMM_FLOW_FROM_DISK, nullptr);
    if (path != nullptr) {
        // Loading is not supported: this reports and does not return.
        try {
            manager->load_cached_mod_info(path);
        } catch (...) {
            // If the error report leaves by an exception, nothing else holds the new manager yet,
            // so it is deleted before the exception travels on.
            delete manager;
            throw;
        }
    }
    return manager;
}

// With allow_null true, null is a normal answer for code that may run before create or after
// destroy. With false, a missing manager is reported and null is not returned.
AMM_ATOM_MOD_MANAGER* AMM_ATOM_MOD_MANAGER::get(bool allow_null) {
    if (!allow_null && singleton_atom_mod == nullptr) fail("singleton_atom_mod", __LINE__);
    return singleton_atom_mod;
}

void AMM_ATOM_MOD_MANAGER::destroy() {
    if (singleton_atom_mod == nullptr) return;
    delete singleton_atom_mod;  // the destructor clears the pointer
    singleton_atom_mod = nullptr;
}

// ================================================================ construction

AMM_ATOM_MOD_MANAGER_IMPL::AMM_ATOM_MOD_MANAGER_IMPL(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist) {
    // The settings in this constructor are read once per manager; changing one later has no effect
    // on an object that already exists.
    m_verbose = cfg_is_on("amm_atom_mod_verbose", false);
    m_strict_migration = cfg_is_on("kid_use_strict_migration_rules", true);
    m_aclr_bus_regpacking_dups = cfg_is_on("amm_disable_aclr_bus_regpacking_dups", false);
    // The setting can only switch updates off, as the member starts true. With it false, the two
    // clone methods leave the flag table unchanged.
    if (cfg_is_on("amm_disable_incremental_update", false)) m_incremental_update = false;
    m_tdb_state = TDB_LITE;
    m_override_active = false;

    // Every token that reads as a flag number 1 to 39 (characters after the
    // number do not matter) is taken out of the override mask; others are skipped.
    const std::string override_text = cfg_get_value("amm_dangerous_override");
    if (!override_text.empty()) {
        KTL_TOKENIZER tokenizer(", ", false, "", "", "", false);
        std::vector<std::string> tokens;
        tokenizer.tokenize(override_text, tokens);
        for (const std::string& token : tokens) {
            int n = 0;
            // sscanf takes the leading number: of the tokens 4, 12abc, 0, 40 and x, the first two
            // clear bits 4 and 12, 0 and 40 are out of range, and x holds no number. Flag 0
            // therefore cannot be taken out of the mask.
            if (std::sscanf(token.c_str(), "%d", &n) != 1 || n < 1 || n >= AMM_FLAG_MAX) continue;
            if (!m_override_active) {
                // The mask is filled at the first accepted token and loses one bit per listed flag
                // after that. Filling it again on a later token would undo the earlier clears. A
                // text without a valid number leaves the override inactive.
                set_all_flags(m_override_mask);
                m_override_active = true;
            }
            m_override_mask.clear(static_cast<unsigned>(n));
        }
    }
    cache_permanent_info(flow, netlist);
}

// Sets up what outlives the flag table: the netlist pointer, the preserve levels and the post-fit
// checker. destroy_atom_mod_info leaves these in place.
void AMM_ATOM_MOD_MANAGER_IMPL::cache_permanent_info(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist) {
    GEN_PROFILE_BIN_SCOPE bin("AMM", "AMM_ATOM_MOD_MANAGER_IMPL::cache_permanent_info");
    m_atom_netlist = netlist;
    // A manager made from disk stops here, so its preserve lookups answer AMM_PRESERVE_NONE and
    // its dont-touch calls report an error.
    if (flow == AMM_FLOW_FROM_DISK) return;
    // Takes both the ECO flow and the setting, which is on by default. A located atom is then
    // recorded as keeping routing and tile too, without a look at its actual routing.
    const bool routing_for_eco = cfg_is_on("force_routing_atom_preserve_info_for_eco", true) && flow == AMM_FLOW_ECO;
    if (m_atom_preserve_map != nullptr) fail("m_atom_preserve_map == NULL", __LINE__);
    m_atom_preserve_map = new PRESERVE_MAP(60);

    // At most one of located and tiled grows in a run, because routing_for_eco is fixed
    // beforehand. Three located atoms among ten give located 0, tiled 3, total 10 in the ECO case,
    // and located 3, tiled 0 otherwise.
    int located = 0, tiled = 0, total = 0;
    if (flow != AMM_FLOW_NO_PRESERVE_INFO && netlist != nullptr) {
        AMM::for_each_atom(netlist, [&](CDB_ATOM_NODE* atom) {
            ++total;
            e_AMM_ATOM_MOD_PRESERVE_LEVEL level = AMM_PRESERVE_NONE;
            // An index of ~0u marks an atom without a previous location. Such an atom still gets
            // an entry, at AMM_PRESERVE_NONE.
            if (atom->get_location_index() != ~0u) {
                level = routing_for_eco ? AMM_PRESERVE_LOCATION_ROUTING_AND_TILE : AMM_PRESERVE_LOCATION;
                ++(routing_for_eco ? tiled : located);
            }
            (*m_atom_preserve_map)[static_cast<int>(atom->get_id())] = level;
        });
    }
    // Both counts also stay 0 when the flow asks for no preserve info or the netlist is null. From
    // here on a null map stands for "nothing preserved": lookups answer AMM_PRESERVE_NONE, while
    // set_atom_mod_preserve_info reports an error.
    if (located == 0 && tiled == 0) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "cache_permanent_info(): No atoms with previous location or routing were found!");
        delete m_atom_preserve_map;
        m_atom_preserve_map = nullptr;
    } else {
        // The second number is fixed at 0 because the scan assigns no level for location and
        // routing without tile.
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "cache_permanent_info(): Cached %d/%d/%d atoms with previous location/routing/tile (%d total "
                        "atoms)",
                        located, 0, tiled, total);
    }
    if (m_post_fit_checker != nullptr) fail("m_post_fit_checker == NULL", __LINE__);
    // Built even when the map was dropped, so the dont-touch methods work without preserved atoms.
    // The checker receives this while the constructor is still running; the netlist and the map
    // are already settled by then.
    m_post_fit_checker = new AMM_POST_FIT_CHECKER(this);
}

AMM_ATOM_MOD_MANAGER_IMPL::~AMM_ATOM_MOD_MANAGER_IMPL() {
    // Both pointers are compared with this because a manager made from disk may die while the
    // singleton lives on. They are cleared first so that other code cannot fetch an object whose
    // tables are already gone.
    if (CUT_UTIL::get_atom_mod_manager() == this) CUT_UTIL::set_atom_mod_manager(nullptr);
    if (singleton_atom_mod == this) singleton_atom_mod = nullptr;
    destroy_atom_mod_info();
    // Not through the virtual table: the object is being destroyed.
    AMM_ATOM_MOD_MANAGER_IMPL::discard_all_saved_atom_mod_infos();
    delete m_atom_preserve_map;
    delete m_post_fit_checker;
}

// ================================================================ bookkeeping

AMM_ATOM_MOD_UTILITY* AMM_ATOM_MOD_MANAGER_IMPL::create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                                                                         DEV_FAMILY_ENUM family) {
    // A call makes a new utility bound to this manager and its netlist. No pointer to it is kept
    // here, so the caller has to hold on to the result.
    return new AMM_ATOM_MOD_UTILITY_IMPL(algorithm, m_atom_netlist, this, true, family);
}

bool AMM_ATOM_MOD_MANAGER_IMPL::set_quiet(bool quiet) {
    // The old value is returned so that a temporary change can be undone: on a new manager
    // set_quiet(true) answers false, and passing that false back restores the state.
    const bool previous = m_quiet;
    m_quiet = quiet;
    return previous;
}

void AMM_ATOM_MOD_MANAGER_IMPL::set_all_flags(AMM_FLAGS& flags) const {
    // Bit 0 is included, unlike in the dumps, which start at flag 1.
    for (unsigned n = 0; n < AMM_FLAG_MAX; ++n) flags.set(n);
}

const char* AMM_ATOM_MOD_MANAGER_IMPL::get_flag_user_string(e_AMM_ATOM_MOD_FLAG flag) const {
    // The value is used as an array index, so both ends are checked; an integer cast to the enum
    // could lie outside it.
    if (!(flag >= 0)) fail("flag >= 0", __LINE__);
    if (!(flag < AMM_FLAG_MAX)) fail("flag < AMM_FLAG_MAX", __LINE__);
    return s_amm_flag_user_strs[flag];
}

const char* AMM_ATOM_MOD_MANAGER_IMPL::get_flag_name(e_AMM_ATOM_MOD_FLAG flag) {
    // An out-of-range value answers the empty text instead of an error, so this can be called on
    // unchecked numbers, unlike get_flag_user_string.
    return flag >= 0 && flag < AMM_FLAG_MAX ? l_flag_names[flag] : "";
}

// The output flags and the input-terminal records go together, as both live in m_data. Saved
// states survive in their stack but cannot be restored until m_data exists again.
void AMM_ATOM_MOD_MANAGER_IMPL::destroy_atom_mod_info() {
    if (m_data == nullptr) return;
    delete m_data;
    m_data = nullptr;
    msg_vdebug_impl(MSG_D_LEVEL_2, "destroy_atom_mod_info...");
}

void AMM_ATOM_MOD_MANAGER_IMPL::clear_atom_mod_lite_flags() {
    const AMM_FLAGS timing = AMM_ATOM_MOD_TDB_CHECKS::get_timing_mask();
    // Keeps just the timing flags, so the other rules can be applied anew without losing timing
    // results. If the mask holds 35 but not 4, an entry with 4 and 35 is left with 35. Entries
    // stay in the table even when no flag remains, and m_data must exist.
    for (auto& entry : m_data->m_oterm_info) entry.second &= timing;
}

void AMM_ATOM_MOD_MANAGER_IMPL::register_custom_rule(AMM_CUSTOM_RULE* rule) {
    if (rule == nullptr) fail("r", __LINE__);
    // The bare pointer is stored and the destructor does not delete the rule, so the rule has to
    // outlive its use by the manager. Registering it twice stores it twice.
    m_custom_rules.push_back(rule);
}

void AMM_ATOM_MOD_MANAGER_IMPL::add_atom_attr(GEN_ATTR<CDB_ATOM_NODE>* attr) {
    if (attr == nullptr) fail("attr != 0", __LINE__);
    // There is no check for duplicates: an attribute added twice needs two delete_atom_attr calls
    // to disappear.
    m_attr_list.push_back(attr);
}

void AMM_ATOM_MOD_MANAGER_IMPL::delete_atom_attr(GEN_ATTR<CDB_ATOM_NODE>* attr) {
    for (auto it = m_attr_list.begin(); it != m_attr_list.end(); ++it) {
        // The first match is taken out of the list and the attribute object itself is not deleted.
        // Returning right after erase matters, since the iterator may no longer be valid. An
        // unknown attribute is ignored.
        if (*it == attr) {
            m_attr_list.erase(it);
            return;
        }
    }
}

e_AMM_ATOM_MOD_PRESERVE_LEVEL AMM_ATOM_MOD_MANAGER_IMPL::get_atom_mod_preserve_info(int atom_id) const {
    // No map, an empty map and an unlisted id give the same answer, so a caller cannot tell an
    // atom without a location from an unknown one.
    if (m_atom_preserve_map == nullptr || m_atom_preserve_map->empty()) return AMM_PRESERVE_NONE;
    auto it = m_atom_preserve_map->find(atom_id);
    return it == m_atom_preserve_map->end() ? AMM_PRESERVE_NONE : it->second;
}

void AMM_ATOM_MOD_MANAGER_IMPL::set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level) {
    // The map is missing when construction found no located atom; has_preserve_map tells in
    // advance. With a map, an id not seen at construction gets a new entry and a known one is
    // overwritten.
    if (m_atom_preserve_map == nullptr) fail("m_atom_preserve_map", __LINE__);
    (*m_atom_preserve_map)[atom_id] = level;
}

void AMM_ATOM_MOD_MANAGER_IMPL::load_cached_mod_info(const char*) {
    // Loading the atom-mod info from a file is not supported.
    fail("false", __LINE__);
}

// Packs the node id into bits 0 to 31, the literal index from bit 32 and the usage into bits 48 to
// 63: id 5, index 2, usage 3 give 0x0003000200000005. The index must stay below 65536, or it runs
// into the usage bits and two terminals can share a key.
std::uint64_t AMM_ATOM_MOD_MANAGER_IMPL::oterm_key(const CDB_ATOM_OTERM* oterm) {
    const auto id = static_cast<std::int32_t>(oterm->get_my_node()->get_id());
    // The mask strips the sign extension: an id of -1 widened to 64 bits would otherwise set the
    // upper half and hide the index and usage.
    return (static_cast<std::uint64_t>(static_cast<std::int64_t>(id)) & 0xffffffffull) |
           (static_cast<std::uint64_t>(oterm->get_literal_index()) << 32) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(oterm->get_any_usage_as())) << 48);
}

// The layout is that of oterm_key, so an input and an output can have equal keys. They do not
// clash because m_iterm_info and m_oterm_info are separate tables.
std::uint64_t AMM_ATOM_MOD_MANAGER_IMPL::iterm_key(const CDB_ATOM_ITERM* iterm) {
    const auto id = static_cast<std::int32_t>(iterm->get_my_node()->get_id());
    return (static_cast<std::uint64_t>(static_cast<std::int64_t>(id)) & 0xffffffffull) |
           (static_cast<std::uint64_t>(iterm->get_literal_index()) << 32) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(iterm->get_any_usage_as())) << 48);
}

// Null means that the terminal has no record, whereas calling without loaded info is an internal
// error.
AMM_ITERM_INFO* AMM_ATOM_MOD_MANAGER_IMPL::get_iterm_info(CDB_ATOM_ITERM* iterm) {
    if (m_data == nullptr) fail("m_data", __LINE__);
    if (iterm == nullptr) fail("iterm", __LINE__);
    if (m_data->m_iterm_info.empty()) return nullptr;
    auto it = m_data->m_iterm_info.find(iterm_key(iterm));
    return it == m_data->m_iterm_info.end() ? nullptr : it->second;
}

// The first record for a terminal wins. The caller gets no sign that a later one was not taken;
// get_iterm_info shows which is stored.
void AMM_ATOM_MOD_MANAGER_IMPL::set_iterm_info(CDB_ATOM_ITERM* iterm, AMM_ITERM_INFO* info) {
    if (m_data == nullptr) fail("m_data", __LINE__);
    if (iterm == nullptr) fail("iterm", __LINE__);
    if (info == nullptr) fail("v", __LINE__);
    m_data->m_iterm_info.insert({iterm_key(iterm), info});  // an existing record stays
}

void AMM_ATOM_MOD_MANAGER_IMPL::update_atom_mod_tdb_info() {
    GEN_PROFILE_BIN_SCOPE bin("AMM", "update_atom_mod_tdb_info");
    AMM_ATOM_MOD_TDB_CHECKS checks(this, m_atom_netlist);
    checks.update_atoms_that_have_assignments();
}

// A manager made from disk has no post-fit checker.
void AMM_ATOM_MOD_MANAGER_IMPL::build_dont_touch_verification_sets() {
    if (m_post_fit_checker == nullptr) fail("m_post_fit_checker", __LINE__);
    m_post_fit_checker->build_dont_touch_sets(m_atom_netlist);
}
void AMM_ATOM_MOD_MANAGER_IMPL::verify_dont_touch() const {
    if (m_post_fit_checker == nullptr) fail("m_post_fit_checker", __LINE__);
    m_post_fit_checker->verify_dont_touch(m_atom_netlist);
}

// ================================================================ saved states

int AMM_ATOM_MOD_MANAGER_IMPL::save_atom_mod_info() {
    // Positions count up from 0 and are not reused until the whole stack is cleared: two saves
    // give 0 and 1, and after restoring 0 the next save gives 2. Position 1 thus stays valid for
    // whoever holds it.
    const int position = static_cast<int>(m_atom_mod_info_stack.size());
    msg_vdebug_impl(MSG_D_LEVEL_2, "save-restore: saved AMM state in position %d", position);
    // A copy keeps the live table's bucket count and entries.
    m_atom_mod_info_stack.push_back(m_data != nullptr ? new STATE(m_data->m_oterm_info) : nullptr);
    return position;
}

void AMM_ATOM_MOD_MANAGER_IMPL::restore_atom_mod_info(int position) {
    if (!(position < static_cast<int>(m_atom_mod_info_stack.size()))) {
        fail("state_idx < (int)m_atom_mod_info_stack.size()", __LINE__);
    }
    // A negative position, a slot already restored or discarded (or saved
    // without info) and a manager without info have nothing to restore into
    // or from: internal errors rather than a crash.
    if (!(position >= 0)) fail("state_idx >= 0", __LINE__);
    const STATE* saved = m_atom_mod_info_stack[static_cast<std::size_t>(position)];
    if (saved == nullptr) fail("m_atom_mod_info_stack[state_idx]", __LINE__);
    if (m_data == nullptr) fail("m_data", __LINE__);
    msg_vdebug_impl(MSG_D_LEVEL_2, "save-restore: restored AMM state in position %d", position);
    // Overwrites the live table, so flags set since the save are lost. Input-terminal records are
    // not part of a saved state and stay as they are.
    m_data->m_oterm_info = *saved;
    // Deletes the copy that saved points to, so a position can be restored once; a second try
    // finds the empty slot and fails above.
    discard_saved_atom_mod_info(position);
}

void AMM_ATOM_MOD_MANAGER_IMPL::discard_saved_atom_mod_info(int position) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "save-restore: discard state at %d", position);
    if (position < 0 || position >= static_cast<int>(m_atom_mod_info_stack.size())) {
        fail("state_idx < (int)m_atom_mod_info_stack.size()", __LINE__);
    }
    // A reference, so that the null below lands in the vector itself. The slot is kept rather than
    // erased, because erasing would shift the later positions. Discarding an empty slot is
    // harmless, as delete accepts null.
    STATE*& slot = m_atom_mod_info_stack[static_cast<std::size_t>(position)];
    delete slot;
    slot = nullptr;
}

void AMM_ATOM_MOD_MANAGER_IMPL::discard_all_saved_atom_mod_infos() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "save-restore: discard all saved AMM states");
    for (int i = 0; i < static_cast<int>(m_atom_mod_info_stack.size()); ++i) discard_saved_atom_mod_info(i);
    // Numbering starts again at 0 after this, so a position handed out earlier must not be used:
    // it could name a newer state.
    m_atom_mod_info_stack.clear();
}

// ================================================================ clones

void AMM_ATOM_MOD_MANAGER_IMPL::update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* clone, CDB_ATOM_NODE* source) {
    if (source == nullptr) fail("orig", __LINE__);
    if (clone == nullptr) fail("clone", __LINE__);
    if (m_data == nullptr || !m_incremental_update) return;
    AMM_FLAGS all;
    // The union over the source's outputs is the cautious fallback for clone outputs that have no
    // counterpart.
    for (const CDB_ATOM_OTERM* s : source->coterms()) all |= get_atom_mod_result(s);
    for (const CDB_ATOM_OTERM* t : clone->coterms()) {
        const DB_OUTPUT_PORT_TYPE type = t->get_any_usage_as();
        const CDB_ATOM_OTERM* s =
            source->implements(type) ? source->get_output_term_by_type(type, t->get_literal_index()) : nullptr;
        // A clone output takes the flags of the source output with the same type and literal
        // index. If the source outputs carry {4} and {6}, a clone output without a match gets {4,
        // 6}, so no restriction is dropped.
        set_atom_mod_flags(t, s != nullptr ? get_atom_mod_result(s) : all);
    }
}

void AMM_ATOM_MOD_MANAGER_IMPL::update_atom_mod_info_for_duplicated_oterm(CDB_ATOM_OTERM* clone,
                                                                          CDB_ATOM_OTERM* source) {
    if (source == nullptr) fail("orig", __LINE__);
    if (clone == nullptr) fail("clone", __LINE__);
    if (m_data == nullptr || !m_incremental_update) return;
    set_atom_mod_flags(clone, get_atom_mod_result(source));
}

// ================================================================ partitions

void AMM_ATOM_MOD_MANAGER_IMPL::process_atoms_on_partition_boundaries() {
    // Connected inputs of these port types never carry a partition flag.
    static constexpr int s_skipped_types[] = {1, 6, 7, 8, 30, 31, 33, 35, 36, 39, 40};
    if (m_atom_netlist == nullptr) return;  // a manager made from disk has no design to walk
    // Atoms are visited with FLATTEN, but their connections are followed with RAW, where the
    // neighbour can be a port or box node. The tests below depend on seeing those nodes.
    for (CDB_ATOM_NODE* atom : m_atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            // The type list is applied to connected inputs; an unconnected one goes on and adds no
            // flag when it has no source.
            if (iterm->is_connected(true)) {
                const int usage = iterm->get_any_usage_as();
                if (std::find(std::begin(s_skipped_types), std::end(s_skipped_types), usage) !=
                    std::end(s_skipped_types)) {
                    continue;
                }
            }
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
            const CDB_ATOM_NODE* driver = source != nullptr ? source->get_my_node() : nullptr;
            if (driver != nullptr && (driver->is_port() || driver->is_box())) {
                // The flag goes on the reading atom, not on the port or box that feeds it. If the
                // driver answers true to both tests, the port decides.
                set_atom_mod_flags_for_atom(
                    atom, driver->is_port() ? AMM_FLAG_PARTITION_INPUT_PORT : AMM_FLAG_OUTPUT_OF_PARTITION);
            }
        }
        for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
            for (CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::RAW)) {
                const CDB_ATOM_NODE* dest = sink->get_my_node();
                if (dest == nullptr) continue;
                // The two tests are independent, so an atom that drives both a port and a box gets
                // both flags.
                if (dest->is_port()) set_atom_mod_flags_for_atom(atom, AMM_FLAG_PARTITION_OUTPUT_PORT);
                if (dest->is_box()) set_atom_mod_flags_for_atom(atom, AMM_FLAG_INPUT_TO_PARTITION);
            }
        }
    }
}

bool AMM_ATOM_MOD_MANAGER_IMPL::update_partition_boundary_info() {
    if (m_data == nullptr) fail("m_data", __LINE__);
    if (m_atom_netlist == nullptr) fail("m_atom_netlist", __LINE__);
    AMM_FLAGS partition;
    // Relies on the partition flags being consecutive in the enum; in the name table they are
    // entries 25 to 28. A flag inserted between them would be wiped here too.
    for (unsigned n = AMM_FLAG_PARTITION_INPUT_PORT; n <= AMM_FLAG_OUTPUT_OF_PARTITION; ++n) partition.set(n);
    // Has to come before the pass, which adds flags but has no step that clears them. Otherwise an
    // atom no longer at a boundary would keep its old flag.
    for (auto& entry : m_data->m_oterm_info) entry.second &= ~partition;
    process_atoms_on_partition_boundaries();
    return true;
}

void AMM_ATOM_MOD_MANAGER_IMPL::write_db_for_partition(const std::string&, CDB_ATOM_NETLIST* netlist,
                                                       const PARTITION_ID_MAP*) {
    if (netlist == nullptr) fail("n", __LINE__);
    fail("false", __LINE__);  // per-partition atom-mod info is not supported
}

void AMM_ATOM_MOD_MANAGER_IMPL::read_db_for_partition(const std::string&, CDB_ATOM_NETLIST* netlist,
                                                      const PARTITION_ID_MAP*) {
    if (netlist == nullptr) fail("n", __LINE__);
    fail("false", __LINE__);  // per-partition atom-mod info is not supported
}

// ================================================================ dumps

void AMM_ATOM_MOD_MANAGER_IMPL::dump_atom_mod_info(const FIO_PATH& path) const {
    const char* separator = "\t";
    // Comma wins when both switches are on; with neither, the columns are separated by tabs.
    if (AMM::debug_switch("dump_separator_is_comma")) {
        separator = ",";
    } else if (AMM::debug_switch("dump_separator_is_space")) {
        separator = " ";
    }
    const std::string full = path.fullpath();
    msg_vdebug_impl(MSG_D_LEVEL_2, "dumping atom mod map to %s", full.c_str());
    std::ofstream out(full, std::ios::out | std::ios::trunc);
    // A dump that cannot be opened is logged and dropped, so a debugging aid does not stop the
    // flow.
    if (!out) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "could not write to \"%s\".  Read-only?", full.c_str());
        return;
    }
    // The heading tells TDB_FULL from the rest, so a manager with timing checks switched off is
    // labelled LITE as well.
    out << (m_tdb_state == TDB_FULL ? "AMM_ATOM_MOD_MANAGER (FULL - built with TDB netlist)"
                                    : "AMM_ATOM_MOD_MANAGER (LITE - built without TDB netlist!)")
        << '\n';
    for (int n = 1; n < AMM_FLAG_MAX; ++n) out << l_flag_names[n] << separator;
    out << "atom_id" << separator << "oterm_name\n\n";
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            const AMM_FLAGS flags = get_atom_mod_result(oterm);
            // Must run over the same range as the title loop, or the columns no longer line up.
            // With commas, an output carrying flags 2 and 4 starts its row with 0,1,0,1.
            for (unsigned n = 1; n < AMM_FLAG_MAX; ++n) out << (flags.test(n) ? "1" : "0") << separator;
            out << atom->get_id() << separator << short_hpath(oterm->get_instance_name()) << '\n';
        }
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::post_build_debug_atom_mod_info() {
    if (AMM::debug_switch("dump_atom_mod_info_on_build")) {
        char name[64];
        // The first call writes bpm_atom_mod_info_0.dump, the next one number 1. Even a ten-digit
        // counter fits the 64-byte buffer, which is reused for the netlist name below.
        std::snprintf(name, sizeof name, "bpm_atom_mod_info_%u.dump", m_build_counter);
        dump_atom_mod_info(FIO_PATH(std::string(name)));
        const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
        // Without a current name manager or namespace the netlist dump is skipped quietly, while a
        // missing database entry further down is an internal error.
        if (const HDB_NAMESPACE* ns = mgr != nullptr ? mgr->get_cap_namespace() : nullptr) {
            CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(ns);
            if (db_entries == nullptr) fail("db_entries", __LINE__);
            const CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry();
            if (chip_entry == nullptr) fail("chip_entry", __LINE__);
            std::snprintf(name, sizeof name, "bpm_atom_mod_netlist_%u.dump", m_build_counter);
            CUT_ATOM_DUMPER(chip_entry).dump_atom_netlist(name, m_atom_netlist, true);
        }
    }
    if (AMM::debug_switch("atom_mod_check_all_rules")) {
        AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
            for (int op = 0; op < AMM_OP_MAX; ++op) {
                if (op == 17) continue;
                AMM_FLAGS result;
                // Runs the ordinary decision for nearly the whole range of operations on the
                // visited atoms, so it is slow on large designs. The result flags are dropped and
                // the yes or no is logged.
                const bool allowed =
                    atom_mod_allowed_for_operation(atom, static_cast<e_AMM_ATOM_MOD_OPS>(op),
                                                   "amm_debug_check_all_rules_mode", &result, nullptr, true);
                msg_vdebug_impl(MSG_D_LEVEL_2, "atom_node = %d, rule = %d, is_allowed = %d",
                                static_cast<int>(atom->get_id()), op, allowed ? 1 : 0);
            }
        });
    }
    if (m_tdb_state == TDB_FULL && AMM::debug_switch("atom_mod_debug_synch_regs")) {
        int right = 0, wrong = 0;
        AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
            for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
                // Looks in the table directly, so that terminals without an entry stay out of both
                // counts.
                auto it = m_data->m_oterm_info.find(oterm_key(oterm));
                if (it == m_data->m_oterm_info.end()) continue;
                const AMM_FLAGS f = it->second;
                const bool by_io = f.test(AMM_FLAG_TRANSITIVELY_DRIVEN_BY_IO);
                const bool async = f.test(AMM_FLAG_DESTINATION_OF_ASYNCHRONOUS_TRANSFER_TAN_ONLY);
                // A flagged register counts as right if it is driven by an IO or ends an
                // asynchronous transfer; an unflagged one with either property counts as wrong. A
                // flagged register with neither is not counted.
                if (f.test(AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY)) {
                    if (by_io || async) ++right;
                } else if (by_io || async) {
                    ++wrong;
                    msg_vdebug_impl(MSG_D_LEVEL_2,
                                    "atom_node = %d, oterm name = %s, flags = %d, original flags = %d, %d",
                                    static_cast<int>(atom->get_id()), short_hpath(oterm->get_instance_name()).c_str(),
                                    0, async ? 1 : 0, by_io ? 1 : 0);
                }
            }
        });
        msg_vdebug_impl(MSG_D_LEVEL_2, "got it right %d times!!", right);
        msg_vdebug_impl(MSG_D_LEVEL_2, "got it wrong %d times!!", wrong);
    }
    // Stands outside the switches, so the number in a dump name counts calls, not dumps: number 3
    // belongs to the fourth call even if the earlier ones wrote nothing.
    ++m_build_counter;
}
