// The synthesis information of a netlist: maximum-fanout constraints,
// attributes and register permissions from the user's assignments, the
// dynamic flags of depth-first walks, and the stored form of the record.
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_mast_report.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_option.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/sgate/cdb_sgate_registers.h"
#include "platform/sgate/synth_settings.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist_synth_info"

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using HIGH_SPEED_REGISTER_MAP_THUNK =
    PDB_STL_CLASS_THUNK<CDB_ATOM_NETLIST_SYNTH_INFO::HIGH_SPEED_REGISTER_MAP, CDB_SEGMENT>;

// Settings read once, when the library is loaded.
const bool s_dont_merge_preserved_regs = !cfg_is_on("cdb_atom_merge_preserved_regs", false);
// The setting is worded as a refusal, so it is negated here. While it reads on, both the preserve
// rule and the merge rule skip the synchronizer variable 1094 entirely.
const bool s_protect_sync_regs = !cfg_is_on("cdb_atom_dont_protect_sync_regs", true);
// Either setting alone is enough, and the second is not read when the first is on. When this is
// true, the prune rule answers "allowed" for every atom and the preserve rule no longer looks at
// variable 557.
const bool s_ignore_no_prune =
    cfg_is_on("cdb_atom_disable_noprune_support", false) ? true : cfg_is_on("synth_ignore_noprune_for_preserve", false);
const bool s_dff_flags_verbose = cfg_is_on("opt_dff_flags_verbose", false);

// The assignment variables the rules read.
constexpr int VAR_MERGE_214 = 214;
constexpr int VAR_MERGE_215 = 215;
constexpr int VAR_NOT_GATE_PUSH = 410;
constexpr int VAR_MERGE_415 = 415;
constexpr int VAR_PRESERVE = 447;
constexpr int VAR_MAX_FANOUT = 526;
constexpr int VAR_NO_MAX_FANOUT = 551;
constexpr int VAR_NO_PRUNE = 557;
constexpr int VAR_DONT_MERGE = 579;
constexpr int VAR_SYNCHRONIZER = 1094;
constexpr int SYNCHRONIZER_VALUE_A = 293;
constexpr int SYNCHRONIZER_VALUE_B = 294;

constexpr DB_OUTPUT_PORT_TYPE REGISTER_OUTPUT = DB_OUTPUT_PORT_TYPE(10);

// A boolean assignment on the name: absent (or not a boolean text) is empty.
std::optional<bool> bool_option(const HDB_INSTANCE_NAME* name, int variable) {
    // The result has three states, so a caller can tell an explicit "off" from no assignment at
    // all. The merge, prune and not-gate-push rules depend on that difference.
    const HDB_DERIVED_OPTION<std::string>* const option =
        HDB_DERIVED_OPTION<std::string>::get_single_option(name, ACF_VARIABLE_TYPE_ENUM(variable), true);
    if (option == nullptr) return std::nullopt;
    std::string text = option->get_value();
    // Only the ASCII letters A to Z are lowered, independent of locale, so "On" and "TRUE" both
    // match below. Nothing is trimmed: " on" with a leading blank matches neither list and comes
    // back empty, as if unassigned.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (text == "on" || text == "true" || text == "yes" || text == "1") return true;
    if (text == "off" || text == "false" || text == "no" || text == "0") return false;
    return std::nullopt;
}

// Absent and unrecognized texts both fold into false here. Use this only for variables where
// silence means "no"; a rule whose default is "yes" must call bool_option and choose its own
// fallback.
bool is_on(const HDB_INSTANCE_NAME* name, int variable) { return bool_option(name, variable).value_or(false); }

std::optional<int> int_option(const HDB_INSTANCE_NAME* name, int variable) {
    const HDB_DERIVED_OPTION<int>* const option =
        HDB_DERIVED_OPTION<int>::get_single_option(name, ACF_VARIABLE_TYPE_ENUM(variable), true);
    if (option == nullptr) return std::nullopt;
    return option->get_value();
}

bool is_synchronizer_value(int value) { return value == SYNCHRONIZER_VALUE_A || value == SYNCHRONIZER_VALUE_B; }

// The name the permission rules read: that of the atom's single output.
const HDB_INSTANCE_NAME* rule_name_of(const CDB_ATOM_NODE* node) {
    CDB_ATOM_CHECK(node != nullptr, "node != NULL");
    const CDB_ATOM_OTERM* const oterm = node->get_single_oterm(false);
    // A missing single output and an unnamed output both end as a null name, so the one check
    // below covers both. The output therefore has to be named before any of the four permission
    // rules runs, which is why set_dff_flags_from_assignments calls named_register_output first.
    const HDB_INSTANCE_NAME* const iname = oterm != nullptr ? oterm->get_instance_name() : nullptr;
    CDB_ATOM_CHECK(iname != nullptr, "iname");
    return iname;
}

// The register output (port type 10, index 0), named after its atom when it
// has no name of its own. Null name: the caller decides.
CDB_ATOM_OTERM* named_register_output(CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME** iname) {
    // Despite being a lookup, this can change the netlist: an unnamed output receives the atom's
    // name as a side effect.
    CDB_ATOM_OTERM* const atom_oterm = atom->get_output_term_by_type(REGISTER_OUTPUT, 0);
    CDB_ATOM_CHECK(atom_oterm != nullptr, "atom_oterm != 0");
    HDB_INSTANCE_NAME* name = atom_oterm->get_instance_name();
    if (name == nullptr) {
        name = atom->get_instance_name();
        if (name != nullptr) atom_oterm->set_instance_name(name);
        // The name is read back from the output, so the caller gets what the output holds after
        // the set and not the pointer that was passed in. It stays null when the atom has no name
        // either.
        name = atom_oterm->get_instance_name();
    }
    *iname = name;
    return atom_oterm;
}

void check_register(const CDB_ATOM_NODE* atom, const char* null_text) {
    // null_text is only the text reported for a null atom, letting each caller keep its own
    // wording; the register test has a fixed text.
    CDB_ATOM_CHECK(atom != nullptr, null_text);
    CDB_ATOM_CHECK(cdb_atom_is_a_register(atom), "cdb_atom_is_a_register(atom)");
}

std::uint32_t name_id_of(const CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    const std::uint32_t name_id = atom->get_instance_name_id();
    // Attribute records are keyed by this id, so id 0 is refused before it can become a key that
    // unnamed atoms would share. Two atoms with the same name id share one record.
    CDB_ATOM_CHECK(name_id != 0, "name_id != 0");
    return name_id;
}

}  // namespace

// ---------------------------------------------------------------- free functions
bool cdb_atom_is_a_register(const CDB_ATOM_NODE* node) {
    CDB_ATOM_CHECK(node != nullptr, "node != NULL");
    return node->is_syn_ff() || node->is_ff();
}

bool cdb_atom_get_preserve_assignment(CDB_ATOM_NODE* node) {
    // The name is fetched before the global switch is tested, so an atom without a named single
    // output fails the check even when preserve assignments are being ignored.
    const HDB_INSTANCE_NAME* const iname = rule_name_of(node);
    // This switch overrides everything below it, including the no-prune and synchronizer cases.
    if (synth_ignore_preserve_is_on()) return false;
    if (is_on(iname, VAR_PRESERVE)) return true;
    // A no-prune assignment implies preserve as well. With 447 absent and 557 "on", the answer is
    // true, unless no-prune assignments are being ignored.
    if (!s_ignore_no_prune && is_on(iname, VAR_NO_PRUNE)) return true;
    if (!s_protect_sync_regs) return false;
    const std::optional<int> sync = int_option(iname, VAR_SYNCHRONIZER);
    // A register whose variable 1094 is 293 or 294 is preserved without any explicit preserve
    // assignment; any other value, or none, gives false.
    return sync.has_value() && is_synchronizer_value(*sync);
}

bool cdb_atom_get_merge_allowed_assignment(CDB_ATOM_NODE* node) {
    const HDB_INSTANCE_NAME* const iname = rule_name_of(node);
    // The tests run from here as a series of vetoes: the first one that matches forbids merging,
    // and merging is allowed only when none does.
    if (is_on(iname, VAR_DONT_MERGE)) return false;
    const std::optional<bool> merge = bool_option(iname, VAR_MERGE_415);
    // Variable 415 has the opposite sense to its neighbours: only an explicit "off" forbids
    // merging. Absent, unrecognized or "on" simply moves on to the next test, so "on" does not
    // override a later veto.
    if (merge.has_value() && !*merge) return false;
    if (is_on(iname, VAR_MERGE_214)) return false;
    if (is_on(iname, VAR_MERGE_215)) return false;
    // A preserved register is kept from merging only while preserve assignments count and the
    // setting has not opened such registers to merging. Variable 447 is read last, after both
    // global conditions hold.
    if (!synth_ignore_preserve_is_on() && s_dont_merge_preserved_regs && is_on(iname, VAR_PRESERVE)) {
        return false;
    }
    if (!s_protect_sync_regs) return true;
    // Unlike in the preserve rule, the global ignore-preserve switch does not bypass this test.
    // With protection on, a value of 293 forbids merging, while 292 or no value allows it.
    const std::optional<int> sync = int_option(iname, VAR_SYNCHRONIZER);
    return !(sync.has_value() && is_synchronizer_value(*sync));
}

bool cdb_atom_get_prune_allowed_assignment(CDB_ATOM_NODE* node) {
    const HDB_INSTANCE_NAME* const iname = rule_name_of(node);
    if (s_ignore_no_prune) return true;
    const std::optional<bool> no_prune = bool_option(iname, VAR_NO_PRUNE);
    // Pruning is the default: only a recognized "on" for variable 557 forbids it, so an absent or
    // unrecognized text counts as allowed.
    return !no_prune.has_value() || !*no_prune;
}

bool cdb_atom_get_not_gate_push_allowed_assignment(CDB_ATOM_NODE* node) {
    const HDB_INSTANCE_NAME* const iname = rule_name_of(node);
    // Allowed unless the user explicitly switches it off; an unrecognized text also falls back to
    // true.
    return bool_option(iname, VAR_NOT_GATE_PUSH).value_or(true);
}

// ---------------------------------------------------------------- flag clearer
CDB_ATOM_NETLIST_FLAG_CLEARER::~CDB_ATOM_NETLIST_FLAG_CLEARER() = default;

void CDB_ATOM_NETLIST_FLAG_CLEARER::clear(const GEN_DYN_FLAG& flag) {
    if (m_netlist == nullptr) return;
    // A child netlist is walked once per blackbox that leads to it; the seen
    // set only stops a hierarchy that leads back into itself from walking
    // forever (clearing again changes nothing).
    std::vector<CDB_ATOM_NETLIST*> stack{m_netlist};
    // The starting netlist is entered at once, so a blackbox that leads back to it does not push
    // it again.
    std::unordered_set<const CDB_ATOM_NETLIST*> on_path{m_netlist};
    // The inverted mask keeps every bit except those of the flag. For a mask of 0x4, keep is
    // 0xFFFFFFFB, so other flags held in the same word survive the clearing.
    const std::uint32_t keep = ~flag.get_mask();
    while (!stack.empty()) {
        CDB_ATOM_NETLIST* const netlist = stack.back();
        stack.pop_back();
        for (CDB_ATOM_NODE* const atom : netlist->get_node_list()) {
            if (atom == nullptr) continue;
            if (atom->is_box()) {
                CDB_ATOM_NETLIST* const child = atom->cast_to_blackbox()->get_child_netlist();
                // insert().second is true only the first time a child is met, and nothing is
                // removed from the set during the walk. A child reached through two blackboxes is
                // therefore pushed once per call, and the loop must end.
                if (child != nullptr && on_path.insert(child).second) stack.push_back(child);
            }
            for (CDB_ATOM_OTERM* const oterm : atom->oterms()) {
                if (oterm != nullptr) oterm->create_synth_data()->m_dyn_flags &= keep;
            }
        }
    }
}

// ---------------------------------------------------------------- life
CDB_ATOM_NETLIST_SYNTH_INFO::CDB_ATOM_NETLIST_SYNTH_INFO(CDB_ATOM_NETLIST* netlist, bool is_partition, int partition_id,
                                                         int debug_counter_start_at)
    : m_is_partition(is_partition),
      m_partition_id(partition_id),
      m_debug_counter_start_at(debug_counter_start_at),
      m_netlist(netlist) {
    if (netlist != nullptr) {
        // The clearer is built first because the manager is given it, and the depth-first flags
        // come last because they are requested from the manager. With a null netlist none of the
        // three steps happens and both pointers are left alone.
        m_flag_clearer = new CDB_ATOM_NETLIST_FLAG_CLEARER(netlist);
        m_flag_mgr = new GEN_DYN_FLAG_MANAGER(m_flag_clearer);
        create_dfs_flags();
    }
}

CDB_ATOM_NETLIST_SYNTH_INFO::~CDB_ATOM_NETLIST_SYNTH_INFO() {
    m_max_fanout_map.clear();
    // The manager goes before the clearer it was constructed with, so it never outlives an object
    // it may still refer to.
    delete m_flag_mgr;
    m_flag_mgr = nullptr;
    delete m_flag_clearer;
    m_flag_clearer = nullptr;
    // This is the one record whose ownership varies: a map that a caller installed on a partition
    // is left for that caller to release. The other two records are deleted unconditionally, and
    // deleting null does nothing.
    if (m_owns_high_speed_registers) delete m_high_speed_registers;
    m_high_speed_registers = nullptr;
    delete m_mast_report_table;
    m_mast_report_table = nullptr;
    delete m_compatible_registers;
    m_compatible_registers = nullptr;
}

void CDB_ATOM_NETLIST_SYNTH_INFO::create_dfs_flags() {
    // Repeated calls are harmless: once the flags exist, a further call only verifies that the
    // clearer, the manager and all three flags are in place, and requests nothing new.
    if (m_dfs_flags_created) {
        CDB_ATOM_CHECK((m_flag_clearer != 0) && (m_flag_mgr != 0) && !m_dfs_visited.test_if_zero() &&
                           !m_dfs_sink.test_if_zero() && !m_dfs_queued.test_if_zero(),
                       "(m_flag_clearer != 0) && (m_flag_mgr != 0) && !m_dfs_visited.test_if_zero() && "
                       "!m_dfs_sink.test_if_zero() && !m_dfs_queued.test_if_zero()");
        return;
    }
    // Without a manager (an information read back) there is nothing to ask.
    CDB_ATOM_CHECK(m_flag_mgr != 0, "m_flag_mgr != 0");
    m_dfs_flags_created = true;
    m_dfs_visited = m_flag_mgr->get_flag("dfs_visited");
    m_dfs_sink = m_flag_mgr->get_flag("dfs_sink");
    m_dfs_queued = m_flag_mgr->get_flag("dfs_in_queue");
}

// ---------------------------------------------------------------- maximum fanout
bool CDB_ATOM_NETLIST_SYNTH_INFO::max_fanout_flag_set(const CDB_ATOM_NODE* atom) const {
    check_register(atom, "atom != 0");
    // This reports that a lookup result is stored, not that a limit exists. An atom recorded with
    // -1 counts as set.
    return m_max_fanout_map.find(atom->get_instance_name_id()) != m_max_fanout_map.end();
}

void CDB_ATOM_NETLIST_SYNTH_INFO::add_max_fanout_constraint(const CDB_ATOM_NODE* atom, int max_fanout) {
    check_register(atom, "atom != 0");
    // try_emplace never overwrites. If 20 is stored, adding 20 again returns quietly, while adding
    // 30 leaves 20 in the map and goes on to the warning and the failure. A limit cannot be
    // revised through this method.
    const auto [iter, inserted] = m_max_fanout_map.try_emplace(atom->get_instance_name_id(), max_fanout);
    if (inserted || (*iter).second == max_fanout) return;
    MSG_HACK_WARNING(CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, "cdb_atom", 0ull,
                     "Hey something is wrong. Max fanout setting doesn't match what was stored");
    CDB_ATOM_FAIL("(*iter).second == max_fanout");
}

void CDB_ATOM_NETLIST_SYNTH_INFO::set_max_fanout(CDB_ATOM_NODE* atom) {
    check_register(atom, "node != NULL");
    // The first result stands. Assignments changed after this point are not read again for this
    // atom.
    if (max_fanout_flag_set(atom)) return;
    // -1 means "looked up, no limit found". It is stored like a real limit, so later queries find
    // an entry and do not repeat the assignment lookup.
    int value = -1;
    HDB_INSTANCE_NAME* iname = nullptr;
    const CDB_ATOM_OTERM* const atom_oterm = named_register_output(atom, &iname);
    if (iname != nullptr) {
        // An output with a temporary name is not looked up in the assignments at all and keeps -1.
        if (atom_oterm->has_tmp_name()) {
            if (s_dff_flags_verbose) {
                MSG_HACK_WARNING(CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, "cdb_atom", 0ull,
                                 "Not setting max fanout for a register");
            }
        } else if (!is_on(iname, VAR_NO_MAX_FANOUT)) {
            // Variable 526 is read only when 551 does not switch the limit off, so 551 "on"
            // together with 526 set to 20 still stores -1.
            if (const std::optional<int> limit = int_option(iname, VAR_MAX_FANOUT)) value = *limit;
        }
    }
    // This runs on every path, including a missing name. has_max_fanout_constraint relies on it:
    // it expects to find an entry after calling this method.
    add_max_fanout_constraint(atom, value);
    if (s_dff_flags_verbose) {
        int limit = 0;
        // The two methods call each other, but this does not recurse: the entry was added just
        // above, so the query finds it and does not call back.
        if (has_max_fanout_constraint(atom, &limit)) {
            MSG_HACK_WARNING(CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, "cdb_atom", 0ull,
                             "Setting max fanout for a register");
        }
    }
}

bool CDB_ATOM_NETLIST_SYNTH_INFO::has_max_fanout_constraint(CDB_ATOM_NODE* atom, int* max_fanout) {
    check_register(atom, "atom != 0");
    CDB_ATOM_CHECK(max_fanout != nullptr, "max_fanout != 0");
    *max_fanout = 0;
    // The limit is derived on demand: a first query for an atom runs set_max_fanout and then
    // searches again. That can also give the register output a name, which is why the atom is not
    // const here.
    auto iter = m_max_fanout_map.find(atom->get_instance_name_id());
    if (iter == m_max_fanout_map.end()) {
        set_max_fanout(atom);
        iter = m_max_fanout_map.find(atom->get_instance_name_id());
    }
    CDB_ATOM_CHECK(iter != m_max_fanout_map.end(), "iter != m_max_fanout_map.end()");
    *max_fanout = iter->second;
    // Zero counts as a real constraint; only negative values mean none. When this returns false
    // for an atom without a limit, the output argument holds -1, not 0, so callers should test the
    // result before using it.
    return *max_fanout >= 0;
}

// ---------------------------------------------------------------- attributes
CDB_ATOM_ATTRIBUTES* CDB_ATOM_NETLIST_SYNTH_INFO::get_attributes(const CDB_ATOM_NODE* atom) const {
    const std::uint32_t name_id = name_id_of(atom);
    // The method is const but hands out a pointer through which the record can be changed, so
    // constness is dropped here. The search adds nothing: an atom without a record gives null,
    // which the flag readers treat as "not set".
    auto& hash = const_cast<ATTRIBUTES_HASH&>(m_attributes_hash);
    const auto it = hash.find(name_id);
    return it != hash.end() ? &it->second : nullptr;
}

CDB_ATOM_ATTRIBUTES* CDB_ATOM_NETLIST_SYNTH_INFO::get_or_create_attributes(const CDB_ATOM_NODE* atom) {
    const std::uint32_t name_id = name_id_of(atom);
    // The default record is meant only for a new key. The setters depend on getting an existing
    // record back intact, since each of them changes just its own bits.
    return &m_attributes_hash.insert_impl(name_id, CDB_ATOM_ATTRIBUTES()).first->second;
}

// The attribute flags of an atom; an atom without attributes has none set.
#define CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(name)                              \
    bool CDB_ATOM_NETLIST_SYNTH_INFO::name(const CDB_ATOM_NODE* atom) const { \
        const CDB_ATOM_ATTRIBUTES* const attr = get_attributes(atom);         \
        return attr != nullptr && attr->m_##name;                             \
    }
// Each use expands to a reader that pastes the name after "m_", so the argument must match both
// the method and the bit. Reading does not create a record.
CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(has_power_up_setting)
CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(converted_wysiwyg)
CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(compatibility_checked)
CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(sweep_level_checked)
CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(from_user)
CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG(dont_touch)
#undef CDB_ATOM_SYNTH_INFO_ATTRIBUTE_FLAG

unsigned CDB_ATOM_NETLIST_SYNTH_INFO::get_sweep_level(const CDB_ATOM_NODE* atom) const {
    const CDB_ATOM_ATTRIBUTES* const attr = get_attributes(atom);
    // Unlike the flag readers, this demands a record. A record created by some other setter gives
    // level 0 too, the same answer as a checked level of 0; sweep_level_checked tells the two
    // apart.
    CDB_ATOM_CHECK(attr != 0, "attr != 0");
    if (attr->m_sweep_level_2) return 2;
    return attr->m_sweep_level_1 ? 1 : 0;
}

void CDB_ATOM_NETLIST_SYNTH_INFO::set_has_power_up_setting(const CDB_ATOM_NODE* atom, bool value) {
    // As in the setters below, storing false still creates the record when the atom has none.
    get_or_create_attributes(atom)->m_has_power_up_setting = value;
}
void CDB_ATOM_NETLIST_SYNTH_INFO::set_converted_wysiwyg(const CDB_ATOM_NODE* atom, bool value) {
    get_or_create_attributes(atom)->m_converted_wysiwyg = value;
}
void CDB_ATOM_NETLIST_SYNTH_INFO::set_compatibility_checked(const CDB_ATOM_NODE* atom, bool value) {
    get_or_create_attributes(atom)->m_compatibility_checked = value;
}
void CDB_ATOM_NETLIST_SYNTH_INFO::set_from_user(const CDB_ATOM_NODE* atom, bool value) {
    get_or_create_attributes(atom)->m_from_user = value;
}
void CDB_ATOM_NETLIST_SYNTH_INFO::set_dont_touch(const CDB_ATOM_NODE* atom, bool value) {
    get_or_create_attributes(atom)->m_dont_touch = value;
}

void CDB_ATOM_NETLIST_SYNTH_INFO::set_sweep_level(const CDB_ATOM_NODE* atom, unsigned level) {
    CDB_ATOM_CHECK(level <= 2, "Unexpected sweep level");
    CDB_ATOM_ATTRIBUTES* const attr = get_or_create_attributes(atom);
    // Marks the level as determined, which matters most for level 0, where both level bits are
    // clear.
    attr->m_sweep_level_checked = 1;
    // Both bits are rewritten on every call, so at most one is set. Moving from level 1 to level 2
    // clears the first and sets the second, and get_sweep_level returns 2.
    attr->m_sweep_level_1 = level == 1 ? 1 : 0;
    attr->m_sweep_level_2 = level == 2 ? 1 : 0;
}

// ---------------------------------------------------------------- register permissions
void CDB_ATOM_NETLIST_SYNTH_INFO::set_dff_flags_from_assignments(CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    HDB_INSTANCE_NAME* iname = nullptr;
    // Called for its side effect as well as the name: the rules below read the name of the atom's
    // output and fail their check without one.
    named_register_output(atom, &iname);
    CDB_ATOM_CHECK(iname != 0, "iname != 0");
    CDB_ATOM_ATTRIBUTES* const attr = get_or_create_attributes(atom);
    // The permissions are settled once. A later call, even after the assignments have changed,
    // leaves the four bits as they are.
    if (attr->m_assignments_checked) return;
    attr->m_assignments_checked = 1;
    attr->m_preserve = cdb_atom_get_preserve_assignment(atom);
    attr->m_merge_allowed = cdb_atom_get_merge_allowed_assignment(atom);
    attr->m_prune_allowed = cdb_atom_get_prune_allowed_assignment(atom);
    attr->m_not_gate_push_allowed = cdb_atom_get_not_gate_push_allowed_assignment(atom);
}

void CDB_ATOM_NETLIST_SYNTH_INFO::copy_dff_assignment_flags(CDB_ATOM_NODE* atom, bool preserve, bool merge_allowed,
                                                            bool prune_allowed, bool not_gate_push_allowed) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    HDB_INSTANCE_NAME* iname = nullptr;
    named_register_output(atom, &iname);
    CDB_ATOM_CHECK(iname != 0, "iname != 0");
    CDB_ATOM_ATTRIBUTES* const attr = get_or_create_attributes(atom);
    // The same marker is shared with set_dff_flags_from_assignments, so whichever runs first wins.
    // Copied values must arrive before the first permission query on the atom, or they are dropped
    // without notice; once copied, they keep the assignments from being read.
    if (attr->m_assignments_checked) return;
    attr->m_assignments_checked = 1;
    attr->m_preserve = preserve;
    attr->m_merge_allowed = merge_allowed;
    attr->m_prune_allowed = prune_allowed;
    attr->m_not_gate_push_allowed = not_gate_push_allowed;
}

namespace {

// The derived permissions of the atom, derived first when needed.
const CDB_ATOM_ATTRIBUTES& checked_attributes(CDB_ATOM_NETLIST_SYNTH_INFO& info, CDB_ATOM_NODE* atom) {
    const CDB_ATOM_ATTRIBUTES* attr = info.get_attributes(atom);
    // A record alone is not enough: set_from_user, for example, creates one whose permission bits
    // were never derived. Only the marker says that they hold an answer.
    if (attr == nullptr || !attr->m_assignments_checked) {
        info.set_dff_flags_from_assignments(atom);
        // The record is fetched again because the pointer may have been null until the derivation
        // created it.
        attr = info.get_attributes(atom);
    }
    CDB_ATOM_CHECK(attr && attr->m_assignments_checked, "attr && attr->m_assignments_checked");
    return *attr;
}

}  // namespace

// The four permission queries are not const: a first query may derive and store all four bits and
// name the output. Later queries read the stored bit.
bool CDB_ATOM_NETLIST_SYNTH_INFO::preserve(CDB_ATOM_NODE* atom) { return checked_attributes(*this, atom).m_preserve; }
bool CDB_ATOM_NETLIST_SYNTH_INFO::merge_allowed(CDB_ATOM_NODE* atom) {
    return checked_attributes(*this, atom).m_merge_allowed;
}
bool CDB_ATOM_NETLIST_SYNTH_INFO::prune_allowed(CDB_ATOM_NODE* atom) {
    return checked_attributes(*this, atom).m_prune_allowed;
}
bool CDB_ATOM_NETLIST_SYNTH_INFO::not_gate_push_allowed(CDB_ATOM_NODE* atom) {
    return checked_attributes(*this, atom).m_not_gate_push_allowed;
}

// ---------------------------------------------------------------- records
void CDB_ATOM_NETLIST_SYNTH_INFO::set_compatible_registers(CDB_SGATE_COMPATIBLE_REGISTERS* registers) {
    // The information takes ownership, so the old record is released here. The comparison keeps a
    // second call with the same pointer from deleting the record it is about to store; passing
    // null just releases the current one.
    if (registers != m_compatible_registers) delete m_compatible_registers;
    m_compatible_registers = registers;
}

void CDB_ATOM_NETLIST_SYNTH_INFO::set_high_speed_registers(HIGH_SPEED_REGISTER_MAP* registers) {
    // The ownership flag still describes the old map at this point, so this test has to come
    // before the flag is updated below.
    if (registers != m_high_speed_registers && m_owns_high_speed_registers) delete m_high_speed_registers;
    m_high_speed_registers = registers;
    // A partition only borrows a map installed this way, so the caller must keep it alive and
    // release it. Elsewhere the map now belongs to this information, and null is never marked as
    // owned.
    m_owns_high_speed_registers = registers != nullptr && !m_is_partition;
}

void CDB_ATOM_NETLIST_SYNTH_INFO::set_mast_report_table(CDB_ATOM_MAST_REPORT* table) {
    // Ownership passes to this information here too, with the same protection against reinstalling
    // the current table.
    if (table != m_mast_report_table) delete m_mast_report_table;
    m_mast_report_table = table;
}

// ---------------------------------------------------------------- stored form
void CDB_ATOM_ATTRIBUTES::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // The members are bit-fields, which cannot be bound to an ordinary reference, so they go
    // through a macro that is also given their width of one bit. The assignments marker is stored
    // along with the four permissions, so a record read back as settled is not derived again.
    CDB_ATOM_PDB_BITFIELD(segment, m_converted_wysiwyg, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_has_power_up_setting, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_assignments_checked, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_preserve, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_not_gate_push_allowed, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_merge_allowed, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_prune_allowed, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_compatibility_checked, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_from_user, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_dont_touch, 1);
    segment.end_object();
}

void CDB_ATOM_MAST_REPORT::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_rows);
    segment.end_object();
}

void CDB_ATOM_NETLIST_SYNTH_INFO::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // Entries of -1 are stored with the real limits, so atoms already found to have none need no
    // new lookup after a read. The netlist pointer, the flag clearer, the flag manager and the
    // depth-first flags are not transferred here.
    PDB_XFR_MEMBER(segment, m_max_fanout_map);
    PDB_XFR_MEMBER(segment, m_attributes_hash);
    PDB_XFR_MEMBER(segment, m_compatible_registers);
    segment.set_member("m_high_speed_registers", __LINE__);
    // The segment serves both directions, so steps that apply only to a read need this test. On a
    // write the borrowed map must stay in place, since it is what gets stored.
    if (segment.is_reading() && !m_owns_high_speed_registers) {
        // A map installed by a caller is not this information's to release
        // when the read replaces it.
        m_high_speed_registers = nullptr;
    }
    segment.xfr_owned_ptr(m_high_speed_registers, HIGH_SPEED_REGISTER_MAP_THUNK::s_thunk);
    // A map that the read created belongs to this information, also when it
    // turns out to be a partition's.
    if (segment.is_reading()) m_owns_high_speed_registers = m_high_speed_registers != nullptr;
    segment.set_member("m_is_partition", __LINE__);
    // The value goes in and the result is assigned back, so the same line serves both writing and
    // reading.
    m_is_partition = segment.xfr_bool_value(m_is_partition);
    PDB_XFR_MEMBER(segment, m_partition_id);
    PDB_XFR_MEMBER(segment, m_debug_counter_start_at);
    PDB_XFR_MEMBER(segment, m_mast_report_table);
    segment.end_object();
}
