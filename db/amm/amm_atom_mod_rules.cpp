// The masks of the operations, the decisions, the flag writers and the
// netlist rule passes that build the flag table.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/cache_aligned_allocator.h>
#include <tbb/concurrent_vector.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include "db/amm/amm_atom_mod_manager_impl.h"
#include "db/amm/amm_atom_walk.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "suite/cut/cut_atom_util.h"
#include "suite/cut/cut_lcell_util.h"
#include "platform/dev/dsym.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

// Builds a table from output terminal to rule flags and decides from it whether an operation may
// modify a terminal, an atom or a group of atoms. build_atom_mod_info creates the table, settles
// the timing state and runs the rule passes, which add flags by OR. A decision then reads the
// terminal's flags, removes those the operation ignores, reports the rest, removes the ones that
// merely warn and refuses if something is left. The table must therefore exist before decide is
// called. The two assignment passes scan atoms on TBB workers but write the table on the calling
// thread.
MEM_INITIALIZER s_mem_initializer("AMM");

[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", "db/amm/amm_atom_mod_rules", line);
}

// A flag set written as "2-5,7,13-15".
constexpr AMM_FLAGS flags_of(std::string_view text) {
    // The text may hold only digits, '-' and ',', since the loop advances over nothing else, and
    // numbers must stay below 64. For "2-5,7" the first round sets bits 2 to 5 (60), skips the
    // comma, and the second adds bit 7 (128), giving 188.
    unsigned long long word = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned first = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') first = first * 10 + unsigned(text[i++] - '0');
        // A single number is a range of length one; a '-' replaces the upper end.
        unsigned last = first;
        if (i < text.size() && text[i] == '-') {
            ++i;
            last = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') last = last * 10 + unsigned(text[i++] - '0');
        }
        // The shifted one must be 64 bits wide, because flags reach 39.
        for (unsigned n = first; n <= last; ++n) word |= 1ull << n;
        if (i < text.size() && text[i] == ',') ++i;
    }
    return AMM_FLAGS(word);
}

// Flag 0 lies outside, so neither the ignore mask nor the warning mask can remove it in decide.
constexpr AMM_FLAGS s_rule_flags = flags_of("1-39");  // the flags a mask may hold

// How an operation treats ALWAYS_ALLOW.
enum class ALWAYS : char { HONOURED, HONOURED_WARNS, IGNORED };

// One operation with all settings at their defaults: the flags that refuse it
// (neither warning nor error), its error and warning flags, its treatment of
// ALWAYS_ALLOW, and what changes for a registered output terminal (flags that
// also refuse, that also warn, that no longer refuse).
struct OP_ROW {
    // A rule flag named in none of the three sets is ignored by the operation. Row 21 lists only
    // 32 as an error, so every other rule flag is ignored there.
    AMM_FLAGS refusing, error, warning;
    ALWAYS always_allow;
    AMM_FLAGS reg_refusing, reg_warning, reg_not_refusing;
};

// The values are listed in the order of the OP_ROW fields, so a change to that struct must be
// repeated here.
constexpr OP_ROW row(const char* refusing, const char* error, const char* warning, ALWAYS always,
                     const char* reg_refusing = "", const char* reg_warning = "", const char* reg_not_refusing = "") {
    return {flags_of(refusing),     flags_of(error),       flags_of(warning),         always,
            flags_of(reg_refusing), flags_of(reg_warning), flags_of(reg_not_refusing)};
}

constexpr ALWAYS H = ALWAYS::HONOURED, W = ALWAYS::HONOURED_WARNS, I = ALWAYS::IGNORED;

// The index is the operation number, so rows cannot be reordered. In row 1, flag 29 is ignored for
// a combinational output but refuses a registered one, while flags 7, 17 and 35 begin to warn.
constexpr OP_ROW s_ops[AMM_OP_MAX] = {
    /*  0 */ row("2-39", "", "", H),
    /*  1 */ row("32", "5,8,9,18,19,30", "4,11-16,25-28,37", I, "29", "7,17,35"),
    /*  2 */ row("2,8,13-15,18-20,25-28,30,32,39", "5,9", "4,7,37", W, "", "11,12,17,35"),
    /*  3 */ row("2,4,5,7-9,13-15,18,19,25-30,32,39", "", "", H, "11,12,17,35,37"),
    /*  4 */ row("2,4,5,7-9,13-15,18,19,27-30,32,39", "", "", H, "11,17"),
    /*  5 */ row("2-6,8-10,13-15,20,25-28,30-33,35,37-39", "", "", H),
    /*  6 */ row("2-6,8,10,13-15,20,25-28,30-33,35,37-39", "", "", H),
    /*  7 */ row("2,4,5,7-9,13-15,18-20,25-30,32,33,39", "", "", H, "17,35,37"),
    /*  8 */ row("2-5,7-9,11-15,17,19,20,25-28,30,32,33,37,39", "", "", H, "10,18,29,35", "", "11,12"),
    /*  9 */ row("2-5,7-9,11-15,17,19,20,26,27,30,32,33,37,39", "", "", H),
    /* 10 */ row("2-5,13-15,20,30,39", "", "", H),
    /* 11 */ row("2-5,7-9,13-15,19,20,25-30,32,33,37,39", "", "", H, "11,35"),
    /* 12 */ row("13-15,25-28", "", "", I),
    /* 13 */ row("2,3,13-15,26,27", "", "", H),
    /* 14 */ row("2-5,26-28,39", "", "", H),
    /* 15 */ row("13-16", "", "", I),
    /* 16 */ row("4,5,8,9,13-15,18,19,25-28,30,32,39", "2", "", H, "17,35,37"),
    /* 17 */ row("2-5,8,9,13-16,30,32,39", "", "", H),
    /* 18 */ row("", "13-16", "", I),
    /* 19 */ row("", "25,28", "", I),
    /* 20 */ row("", "26,27", "", I),
    /* 21 */ row("", "32", "", I),
    /* 22 */ row("", "13-15,25-28", "", I),
    /* 23 */ row("", "13-15", "", I),
    /* 24 */ row("", "13,14", "", I),
    /* 25 */ row("", "13,14", "", I),
    /* 26 */ row("", "13", "", I),
    /* 27 */ row("2-4,13-16", "", "", H),
    /* 28 */ row("2-5,7,8,13-17,30,32,39", "", "", H, "2-39"),
    /* 29 */ row("2,4,5,7,9,13-15,18,19,25-30,32,39", "", "", H, "11,12,17,35,37"),
    /* 30 */ row("4,5,8,9,13-15,18,19,30,32,39", "2", "", H, "17,35,37"),
    /* 31 */ row("2,4,5,7-9,13-15,18,19,25-30,32,39", "", "", H, "11,17,35,37"),
    /* 32 */ row("2,4,5,7-9,13-15,18,19,27-30,32,39", "", "", H, "11,17"),
    /* 33 */ row("2,13-16,35", "", "", H),
    /* 34 */ row("2,13-16", "", "", H),
    /* 35 */ row("2-39", "", "", H),
    /* 36 */ row("2,13-16", "", "", H),
    /* 37 */ row("2-5,26-28,39", "", "", H),
    /* 38 */ row("2,4,5,8,17,25-28", "", "", H),
    /* 39 */ row("32,39", "5,18,19,30", "11-16,25-28", I, "29", "7,17"),
    /* 40 */ row("32,39", "", "11-16,25-28", I, "29", "7,17"),
    /* 41 */ row("2-6,8,10,25-28,30-32,35,37-39", "", "", H),
    /* 42 */ row("2-5,13-15,20,30,37,39", "", "", H),
};

// The settings that change the masks or the decision: read once per process.
struct DECISION_SETTINGS {
    // Makes flags 2 and 3 ignored for every operation, whatever its row says.
    bool allow_mod_of_user_dont_touch = cfg_is_on("allow_mod_of_user_dont_touch", false);
    bool skip_timing_analysis = cfg_is_on("fsac_ff_regpack_skip_timing_analysis", false);
    // Lets decide go on with a table built without timing checks.
    bool lenient = cfg_is_on("use_lenient_amm", false);
    bool always_allow = cfg_is_on("amm_dangerous_always_allow", false);
    bool verbose_debug = cfg_is_on("amm_verbose_debug", false);
};
const DECISION_SETTINGS& settings() {
    // A function-local static is initialised at the first call, once even with several threads.
    // Configuration changes after that call are not seen.
    static const DECISION_SETTINGS s_settings;
    return s_settings;
}

std::string short_hpath(const HDB_INSTANCE_NAME* name) {
    std::string path;
    if (name != nullptr) name->get_short_hpath(path, static_cast<HDB_HPATH_FORMAT_TYPE>(0));
    return path;
}

// Whether `atom` implements the input port type numbered `type`; numbers
// beyond the device's port types are implemented by no atom.
bool implements_input(const CDB_ATOM_NODE* atom, int type) {
    // The bound is tested before the cast, so that process_atoms_in_carry_or_casc_chain can probe
    // fixed numbers such as 170 on a device with fewer port types.
    return type >= 0 && type < dsym_get_max_enum<DB_INPUT_PORT_TYPE>() &&
           atom->implements(static_cast<DB_INPUT_PORT_TYPE>(type));
}
bool implements_output(const CDB_ATOM_NODE* atom, int type) {
    return type >= 0 && type < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() &&
           atom->implements(static_cast<DB_OUTPUT_PORT_TYPE>(type));
}

// A global-network type other than 0, 1, 3 and 4.
bool is_global(unsigned global_type) {
    return global_type != 0 && global_type != 1 && global_type != 3 && global_type != 4;
}

// The transient atom mark of the asynchronous-signal pass.
constexpr std::uint32_t ASYNC_MARK = 16;

// The assignment that keeps a user logic cell free of the user's don't-touch rule.
constexpr auto ACF_KEEP_SYN_ONLY = ACF_VARIABLE_TYPE_ENUM(644);

// Whether the switch `variable` is assigned on exactly `name` and true.
bool bool_option_is_true(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable) {
    // A missing name, a missing assignment and an assignment that is off all give false;
    // bool_option is the variant that tells unset from off.
    if (name == nullptr) return false;
    const auto* option = HDB_DERIVED_OPTION<std::string>::get_single_option(name, variable, true);
    return option != nullptr && HDB_OPTION::is_true_text(option->get_value());
}

// Whether a combinational cell carries keep_syn_only: on the name of its
// preferred output terminal, else on its own name when that differs.
bool amm_lcell_has_keep_syn_only_assignment(CDB_ATOM_NODE* atom) {
    if (!atom->is_lcell_comb()) return false;
    const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
    const HDB_INSTANCE_NAME* oterm_name = preferred != nullptr ? preferred->get_instance_name() : nullptr;
    if (bool_option_is_true(oterm_name, ACF_KEEP_SYN_ONLY)) return true;
    const HDB_INSTANCE_NAME* atom_name = atom->get_instance_name();
    // When both names are the same object the lookup above has already answered, so it is not
    // repeated.
    if (oterm_name == atom_name || atom_name == nullptr) return false;
    return bool_option_is_true(atom_name, ACF_KEEP_SYN_ONLY);
}

}  // namespace

// ================================================================ flags

AMM_FLAGS AMM_ATOM_MOD_MANAGER_IMPL::get_atom_mod_result(const CDB_ATOM_OTERM* oterm) const {
    if (oterm == nullptr) fail("oterm", __LINE__);
    // No table, an empty table and an unknown terminal all read as no flags. decide rules out the
    // missing table itself, so that it cannot pass for permission.
    if (m_data == nullptr || m_data->m_oterm_info.empty()) return AMM_FLAGS();
    auto it = m_data->m_oterm_info.find(oterm_key(oterm));
    return it == m_data->m_oterm_info.end() ? AMM_FLAGS() : it->second;
}

AMM_FLAGS AMM_ATOM_MOD_MANAGER_IMPL::get_atom_mod_result_for_debug(CDB_ATOM_OTERM* oterm) const {
    // Unlike the plain getter, this insists on a built table.
    if (m_data == nullptr) fail("m_data", __LINE__);
    return get_atom_mod_result(oterm);
}

void AMM_ATOM_MOD_MANAGER_IMPL::set_atom_mod_flags(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_FLAG flag) {
    // A number outside the flags would be a bit that no mask ever removes.
    if (!(flag >= 0)) fail("flag >= 0", __LINE__);
    if (!(flag < AMM_FLAG_MAX)) fail("flag < AMM_FLAG_MAX", __LINE__);
    AMM_FLAGS flags;
    flags.set(static_cast<unsigned>(flag));
    set_atom_mod_flags(oterm, flags);
}

void AMM_ATOM_MOD_MANAGER_IMPL::set_atom_mod_flags(const CDB_ATOM_OTERM* oterm, AMM_FLAGS flags) {
    if (oterm == nullptr) fail("oterm", __LINE__);
    // The first write creates an empty entry and later ones add to it. Nothing is removed here, so
    // the passes may set flags on the same terminal in whatever order they run.
    m_data->m_oterm_info[oterm_key(oterm)] |= flags;
}

void AMM_ATOM_MOD_MANAGER_IMPL::set_atom_mod_flags_for_atom(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_FLAG flag) {
    if (atom == nullptr) fail("atom", __LINE__);
    // The table knows output terminals only, so a flag for the whole atom is copied to each of
    // them. An atom without outputs leaves no trace.
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) set_atom_mod_flags(oterm, flag);
}

void AMM_ATOM_MOD_MANAGER_IMPL::set_atom_mod_flags_for_atom(const CDB_ATOM_NODE* atom, AMM_FLAGS flags) {
    if (atom == nullptr) fail("atom", __LINE__);
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) set_atom_mod_flags(oterm, flags);
}

// ================================================================ masks

void AMM_ATOM_MOD_MANAGER_IMPL::get_masks_for_op(e_AMM_ATOM_MOD_OPS op, bool is_registered, AMM_FLAGS* ignore,
                                                 AMM_FLAGS* warning, AMM_FLAGS* error) const {
    // Derives the three masks from the operation's row, then the terminal's kind, then the
    // settings. The ignore mask is the complement of the others, so it must come after every
    // change to them.
    if (op < 0 || op >= AMM_OP_MAX) fail("Unsupported AMM_ATOM_MOD_OP!", __LINE__);
    // Operation 9 is defined for unregistered terminals only and operation 17 for registered ones
    // only; the caller must keep to this.
    if (op == 9 && is_registered)
        fail("Should never encounter a register during FSYN LOG fanin delete nodes!", __LINE__);
    if (op == 17 && !is_registered) fail("is_register", __LINE__);
    const OP_ROW& r = s_ops[op];
    AMM_FLAGS refusing = r.refusing, err = r.error, warn = r.warning;
    ALWAYS always = r.always_allow;
    if (is_registered) {
        refusing |= r.reg_refusing;
        warn |= r.reg_warning;
        // Removal comes after the additions and so wins. Operation 8 on a register gains 10, 18,
        // 29 and 35 and loses 11 and 12, which then count as ignored.
        refusing &= ~r.reg_not_refusing;
        if (op == 35) {
            // A register replaces the row's full set 2-39 by these four flags, and flag 1 loses
            // its effect.
            refusing = flags_of("25,28,35,37");
            always = ALWAYS::IGNORED;
        }
        // With this manager setting, operation 4 also refuses registers that have an asynchronous
        // clear.
        if (op == 4 && m_aclr_bus_regpacking_dups) refusing.set(AMM_FLAG_HAS_ASYNC_CLEAR);
    }
    // Migration-rule checks would make POST_FIT_ATOM_W_LOCATION an error of
    // operation 25 on devices with migratable parts; the synthetic devices
    // have no migration info.
    const DECISION_SETTINGS& s = settings();
    if (s.skip_timing_analysis) {
        static constexpr AMM_FLAGS s_timing = flags_of("6,8,35,37");
        static constexpr int s_ops_skipping[] = {2, 3, 4, 7, 16, 29, 30, 31, 32, 33, 34};
        if (std::find(std::begin(s_ops_skipping), std::end(s_ops_skipping), op) != std::end(s_ops_skipping)) {
            // Taking the timing flags out of all three sets is what turns them into ignored flags
            // in the complement below. For operation 2, flag 8 stops refusing and flags 35 and 37
            // stop warning.
            refusing &= ~s_timing;
            err &= ~s_timing;
            warn &= ~s_timing;
        }
    }
    // For operation 21 this gives 1-39 without 32.
    AMM_FLAGS ign = s_rule_flags & ~(refusing | err | warn);
    // No row lists flag 1, so the complement contains it at this point, and an operation that
    // honours it must take it out again.
    if (always == ALWAYS::HONOURED) ign.clear(AMM_FLAG_ALWAYS_ALLOW);
    if (always == ALWAYS::HONOURED_WARNS) {
        ign.clear(AMM_FLAG_ALWAYS_ALLOW);
        warn.set(AMM_FLAG_ALWAYS_ALLOW);
    }
    // Added after the complement, so flags 2 and 3 may stand in the ignore mask and in another
    // mask at once. decide applies the ignore mask first, which makes ignoring win.
    if (s.allow_mod_of_user_dont_touch) ign |= flags_of("2,3");
    *ignore = ign;
    *warning = warn;
    *error = err;
}

AMM_FLAGS AMM_ATOM_MOD_MANAGER_IMPL::get_result_masks_for_op(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                             AMM_FLAGS* ignore, AMM_FLAGS* warning,
                                                             AMM_FLAGS* error) const {
    if (oterm == nullptr) fail("oterm", __LINE__);
    if (ignore == nullptr) fail("ignore_mask_ptr", __LINE__);
    if (warning == nullptr) fail("warning_mask_ptr", __LINE__);
    if (error == nullptr) fail("error_mask_ptr", __LINE__);
    AMM_FLAGS flags = get_atom_mod_result(oterm);
    // The override can only narrow: it hides recorded flags and adds none.
    if (m_override_active) flags &= m_override_mask;
    get_masks_for_op(op, oterm->is_registered(), ignore, warning, error);
    return flags;
}

// ================================================================ decisions

bool AMM_ATOM_MOD_MANAGER_IMPL::atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                               const char* op_name, AMM_FLAGS* result, MSG_LIST* msgs,
                                                               bool info) const {
    return decide(oterm, op, op_name, result, msgs, info);
}

// The one place where a terminal is judged; the atom and vector forms end up here too. The order
// of the steps matters: ignored flags go first, messages come next, and warnings go last so that
// they are still explained.
bool AMM_ATOM_MOD_MANAGER_IMPL::decide(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* op_name,
                                       AMM_FLAGS* result, MSG_LIST* msgs, bool info) const {
    const DECISION_SETTINGS& s = settings();
    if (m_data == nullptr) fail("m_data", __LINE__);
    AMM_FLAGS ignore, warning, error;
    AMM_FLAGS flags = get_result_masks_for_op(oterm, op, &ignore, &warning, &error);
    // In the TDB_LITE state the timing passes have not run, so a missing timing flag proves
    // nothing. Except for operation 0 or with the lenient switch, an operation that does not
    // ignore those flags is stopped instead of being answered wrongly.
    if (m_tdb_state == TDB_LITE && op != 0 && !s.lenient && !AMM_ATOM_MOD_TDB_CHECKS::check_ignore_mask(&ignore)) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "WARNING: atom mod was not built with TDB netlist but is being used for op %d which doesn't "
                        "ignore TDB flags!",
                        static_cast<int>(op));
        fail(
            "Error: AMM was not built with TDB netlist but is being used for an operation which doesn't ignore TDB "
            "flags",
            __LINE__);
    }
    flags &= ~(ignore & s_rule_flags);
    if (flags.test(AMM_FLAG_ALWAYS_ALLOW)) {
        // With the dangerous switch on, ALWAYS_ALLOW clears every flag unless
        // an error flag is present; then it lifts USER_DONT_TOUCH only, as
        // without the switch.
        if (s.always_allow && (flags & error).none()) {
            flags.clear_all();
        } else {
            flags.clear(AMM_FLAG_USER_DONT_TOUCH);
        }
    }
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    const bool modifiable = atom->is_modifiable();
    // Set after the ignore mask, so that an unmodifiable atom is explained to the user even for
    // operations that ignore post-fit atoms.
    if (!modifiable) flags.set(AMM_FLAG_POST_FIT_ATOM);
    post_user_messages(oterm, op_name, flags, error, warning, msgs, info);
    flags &= ~(warning & s_rule_flags);
    // ALWAYS_ALLOW is a permission, so left in place it would count as a reason to refuse.
    flags.clear(AMM_FLAG_ALWAYS_ALLOW);
    // The caller gets only the flags that refuse; ignored and warning flags are gone by now.
    if (result != nullptr) *result = flags;
    if (s.verbose_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM_VERBOSE: %d => %d %d (%s)", flags.none() ? 1 : 0,
                        static_cast<int>(atom->get_id()), static_cast<int>(oterm->get_any_usage_as()),
                        short_hpath(oterm->get_instance_name()).c_str());
        for (unsigned n = 1; n < AMM_FLAG_MAX; ++n) {
            if (flags.test(n)) msg_vdebug_impl(MSG_D_LEVEL_2, "\t%s", get_flag_name(e_AMM_ATOM_MOD_FLAG(n)));
        }
    }
    // The atom is asked again because the warning mask may have removed the post-fit flag set
    // above. Row 1 warns on 16, for example, which would leave no flags for an unmodifiable atom.
    return flags.none() ? modifiable : false;
}

bool AMM_ATOM_MOD_MANAGER_IMPL::atom_mod_allowed_for_operation(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op,
                                                               const char* op_name, AMM_FLAGS* result, MSG_LIST* msgs,
                                                               bool info) const {
    if (atom == nullptr) fail("atom", __LINE__);
    bool allowed = true;
    AMM_FLAGS all;
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
        AMM_FLAGS flags;
        // decide stands left of && so that it runs for every terminal even after a refusal;
        // otherwise messages and flags of later terminals would be missing. An atom without
        // outputs is allowed.
        allowed = decide(oterm, op, op_name, &flags, msgs, info) && allowed;
        all |= flags;
    }
    if (result != nullptr) *result = all;
    return allowed;
}

bool AMM_ATOM_MOD_MANAGER_IMPL::atom_mod_allowed_for_operation(const std::vector<CDB_ATOM_NODE*>* atoms,
                                                               e_AMM_ATOM_MOD_OPS op, const char* op_name,
                                                               AMM_FLAGS* result, MSG_LIST* msgs, bool info) const {
    if (atoms == nullptr) fail("atoms", __LINE__);
    bool allowed = true;
    AMM_FLAGS all;
    for (const CDB_ATOM_NODE* atom : *atoms) {
        if (atom == nullptr) fail("atom", __LINE__);
        AMM_FLAGS flags;
        // The call comes first here too, so that each atom is reported and contributes to the
        // union.
        allowed = atom_mod_allowed_for_operation(atom, op, op_name, &flags, msgs, info) && allowed;
        all |= flags;
    }
    if (result != nullptr) *result = all;
    // The partition test posts nothing and sets no flag, so a refusal with an empty result can
    // mean that the atoms lie in different netlists.
    return allowed && atoms_belong_to_compatible_partitions(atoms, nullptr);
}

// Adds to counts without clearing it, so the caller supplies a zeroed array with at least
// AMM_FLAG_MAX entries. A flag is counted once per output terminal, not once per atom.
void AMM_ATOM_MOD_MANAGER_IMPL::profile_atom_mod_info(CDB_ATOM_NODE* atom, int* counts) const {
    if (atom == nullptr) fail("atom", __LINE__);
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
        AMM_FLAGS ignore, warning, error;
        // Uses the masks of operation 7 and repeats the mask steps of decide without messages, the
        // dangerous switch or the test for modifiable atoms.
        AMM_FLAGS flags = get_result_masks_for_op(oterm, e_AMM_ATOM_MOD_OPS(7), &ignore, &warning, &error);
        flags &= ~(ignore & s_rule_flags);
        if (flags.test(AMM_FLAG_ALWAYS_ALLOW)) flags.clear(AMM_FLAG_USER_DONT_TOUCH);
        flags &= ~(warning & s_rule_flags);
        flags.clear(AMM_FLAG_ALWAYS_ALLOW);
        for (unsigned n = 1; n < AMM_FLAG_MAX; ++n) {
            if (flags.test(n)) ++counts[n];
        }
    }
}

// True when all input terminals that have a source share the same one. Null entries and
// unconnected terminals are passed over, so an empty list is compatible.
bool AMM_ATOM_MOD_MANAGER_IMPL::iterms_have_compatible_boundary_ports(const std::vector<CDB_ATOM_ITERM*>* iterms,
                                                                      const char*, bool raw) const {
    if (iterms == nullptr) fail("iterms", __LINE__);
    const CDB_ATOM_OTERM* reference = nullptr;
    for (const CDB_ATOM_ITERM* iterm : *iterms) {
        if (iterm == nullptr) continue;
        // The traversal mode decides what counts as the source, so one list can give different
        // answers with raw on and off.
        const CDB_ATOM_OTERM* source = iterm->get_source(raw ? CDB_TRAVERSE::RAW : CDB_TRAVERSE::LOCAL);
        if (source == nullptr) continue;
        if (reference == nullptr) {
            reference = source;
        } else if (source != reference) {
            return false;
        }
    }
    return true;
}

bool AMM_ATOM_MOD_MANAGER_IMPL::connection_has_preserved_routing(const CDB_ATOM_ITERM* iterm) const {
    if (iterm == nullptr) fail("iterm", __LINE__);
    const CDB_ATOM_OTERM* source = iterm->get_source_flatten_w_virtual();
    if (source == nullptr) return false;
    const CDB_ATOM_NODE* dest_node = iterm->get_my_node();
    if (dest_node == nullptr) fail("dest_node", __LINE__);
    const CDB_ATOM_NODE* src_node = source->get_my_node();
    if (src_node == nullptr) fail("src_node", __LINE__);
    auto post_fit = [](const CDB_ATOM_NODE* a) {
        // The bit is tested only where it is legal for the kind of atom; elsewhere the atom counts
        // as not post-fit.
        return a->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && a->test_bit(CDB_ATOM_BITS_POST_FIT);
    };
    if (!post_fit(src_node) || !post_fit(dest_node)) return false;
    // The comparison is strict: an atom preserved at the location level alone does not keep its
    // routing. Both ends must qualify.
    return get_atom_mod_preserve_info(static_cast<int>(src_node->get_id())) > AMM_PRESERVE_LOCATION &&
           get_atom_mod_preserve_info(static_cast<int>(dest_node->get_id())) > AMM_PRESERVE_LOCATION;
}

// ================================================================ building

void AMM_ATOM_MOD_MANAGER_IMPL::build_atom_mod_info(bool use_timing_netlist) {
    GEN_PROFILE_BIN_SCOPE bin("AMM", "build_atom_mod_info");
    // A second build on top of an existing table is refused; update_atom_mod_lite_info destroys
    // the old one first.
    if (m_data != nullptr) fail("m_data == NULL", __LINE__);
    m_data = new AMM_ATOM_MOD_DB();
    if (m_tdb_state == TDB_OFF) {
        // Without timing data every atom gets all timing flags, so operations that respect them
        // refuse rather than guess.
        assert_timing_flags_for_all_atoms();
    } else if (!use_timing_netlist) {
        // No timing flags are written in this state; decide relies on it to stop operations that
        // need them.
        m_tdb_state = TDB_LITE;
    } else {
        // Set before the checks run, because they receive this manager; the state is tested again
        // afterwards, and if it has become TDB_OFF the timing flags are set on all atoms.
        m_tdb_state = TDB_FULL;
        {
            AMM_ATOM_MOD_TDB_CHECKS checks(this, m_atom_netlist);
            checks.work();
        }
        if (m_tdb_state == TDB_OFF) assert_timing_flags_for_all_atoms();
    }
    process_atom_mod_lite_rules();
    post_build_debug_atom_mod_info();
}

void AMM_ATOM_MOD_MANAGER_IMPL::update_atom_mod_lite_info() {
    GEN_PROFILE_BIN_SCOPE bin("AMM", "update_atom_mod_lite_info");
    // With timing-aware data in place the timing flags are kept and refreshed, and only the lite
    // rules are run again.
    if (m_data != nullptr && aware_of_tdb_netlist_rules()) {
        AMM_ATOM_MOD_TDB_CHECKS checks(this, m_atom_netlist);
        // Must come before the lite rules: they raise m_max_atom_id through note_atom_id, while
        // this call needs the highest id of the previous run.
        checks.update(m_max_atom_id);
        // The passes only add flags, so without this step a rule that no longer applies would
        // leave its old flag behind.
        clear_atom_mod_lite_flags();
        process_atom_mod_lite_rules();
        post_build_debug_atom_mod_info();
        return;
    }
    // build_atom_mod_info insists on a null table, so the old one goes first. The rebuild uses no
    // timing netlist: TDB_OFF stays as it is and other states become TDB_LITE.
    destroy_atom_mod_info();
    build_atom_mod_info(false);
}

void AMM_ATOM_MOD_MANAGER_IMPL::note_atom_id(const CDB_ATOM_NODE* atom) {
    m_max_atom_id = std::max<std::uint32_t>(m_max_atom_id, atom->get_id());
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_atom_mod_lite_rules() {
    // Besides its flags, this pass records the highest atom id for a later update.
    process_atoms_with_dt_flag();
    process_virtual_ios();
    process_signal_probe_pins();
    process_all_atoms_with_dont_touch_csf_option();
    process_all_atoms_with_reg_preserve_csf_assignment();
    process_atoms_that_drive_globals();
    process_atoms_that_drive_async_signals();
    process_registers_with_non_global_async_signals();
    process_all_unsupported_atoms();
    process_atoms_in_carry_or_casc_chain();
    process_atoms_on_partition_boundaries();
    process_all_post_fit_atoms();
    process_registers_packed_into_lutrams();
    // Custom rules come last and receive the manager itself, so they work on a table that already
    // holds the built-in flags.
    if (!cfg_is_on("amm_ignore_custom_rules", false)) {
        for (AMM_CUSTOM_RULE* rule : m_custom_rules) {
            if (rule == nullptr) fail("r", __LINE__);
            rule->apply(this);
        }
    }
}

void AMM_ATOM_MOD_MANAGER_IMPL::assert_timing_flags_for_all_atoms() {
    const AMM_FLAGS mask = AMM_ATOM_MOD_TDB_CHECKS::get_timing_mask();
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) { set_atom_mod_flags_for_atom(atom, mask); });
}

bool AMM_ATOM_MOD_MANAGER_IMPL::is_atom_type_supported(CDB_ATOM_NODE* atom) const {
    if (atom == nullptr) fail("atom", __LINE__);
    // Every register counts as one of the logic-array modes: the atoms of
    // this system carry no mode symbol.
    return atom->is_lcell_comb() || atom->is_ff();
}

bool AMM_ATOM_MOD_MANAGER_IMPL::atom_has_non_global_iterm_with_port_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type) {
    // An input counts only if the atom has the port, something drives it, it does not come over a
    // global network and it is not tied to a constant.
    if (!implements_input(atom, type)) return false;
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(type, 0);
    return iterm != nullptr && iterm->get_source_flatten_w_virtual() != nullptr &&
           !is_global(iterm->get_global_type()) && !iterm->is_logical_gnd() && !iterm->is_logical_vcc();
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_atoms_with_dt_flag() {
    // Asks first whether the bit exists for this kind of atom, so a bit that does not apply reads
    // as not set.
    auto has_bit = [](const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit) {
        return atom->bit_is_legal(bit) && atom->test_bit(bit);
    };
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        note_atom_id(atom);
        if (has_bit(atom, CDB_ATOM_BITS_DONT_TOUCH)) set_atom_mod_flags_for_atom(atom, AMM_FLAG_GENERAL_DONT_TOUCH);
        if (atom->is_user_lcell()) {
            // The assignment exempts a user cell from USER_DONT_TOUCH only; the other flags of
            // this pass are still set on it.
            if (amm_lcell_has_keep_syn_only_assignment(atom)) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Not setting don't touch on atom %s with keep_syn_only assignment",
                                atom->get_string_hpath().c_str());
            } else {
                set_atom_mod_flags_for_atom(atom, AMM_FLAG_USER_DONT_TOUCH);
            }
        }
        if (has_bit(atom, CDB_ATOM_BITS_EXTENDED_LUT_MODE))
            set_atom_mod_flags_for_atom(atom, AMM_FLAG_ORVANDEL_EXTENDED_LUT);
        if (const std::optional<CDB_ATOM_LATCH_INFO> latch = cut_get_atom_latch_info(atom)) {
            if (!latch->valid()) fail("valid()", __LINE__);
            // Each part of a latch built from several atoms is marked, not just an atom that is a
            // latch by itself.
            if (latch->is_latch() || latch->is_latch_head() || latch->is_latch_tail())
                set_atom_mod_flags_for_atom(atom, AMM_FLAG_IS_LATCH);
        }
        if (has_bit(atom, CDB_ATOM_BITS_ECO_MODIFIED)) set_atom_mod_flags_for_atom(atom, AMM_FLAG_ECO_MODIFIED);
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_virtual_ios() {
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) set_atom_mod_flags_for_atom(atom, AMM_FLAG_VIO);
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_signal_probe_pins() {
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (atom->is_signal_probe_sink()) set_atom_mod_flags_for_atom(atom, AMM_FLAG_GENERAL_DONT_TOUCH);
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_atoms_that_drive_globals() {
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (!is_atom_type_supported(atom)) return;
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            for (const CDB_ATOM_ITERM* sink : oterm->fanout_flatten_w_virtual()) {
                if (is_global(sink->get_global_type())) {
                    // Only the terminal that feeds the global network is marked, and one such sink
                    // is enough.
                    set_atom_mod_flags(oterm, AMM_FLAG_DRIVES_GLOBAL);
                    break;
                }
            }
        }
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_atoms_that_drive_async_signals() {
    static constexpr DB_INPUT_PORT_TYPE s_types[] = {DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_SCLR};
    // The mark lives on the atoms themselves, so remains of earlier use would make the walk skip
    // atoms. It is cleared again at the end for the next user.
    AMM::for_each_atom(m_atom_netlist, [](CDB_ATOM_NODE* atom) { atom->clear_flags(ASYNC_MARK); });
    int count = 0;
    std::vector<const CDB_ATOM_ITERM*> stack;
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        for (DB_INPUT_PORT_TYPE type : s_types) {
            const CDB_ATOM_NODE::INPUT_PORT_SYMBOL symbol = dsym_enum_to_symbol(type);
            if (!atom->implements(symbol)) continue;
            const CDB_ATOM_ITERM* start = atom->get_input_term_by_type(symbol, 0);
            if (start == nullptr) continue;
            // A clear that acts synchronously is no asynchronous signal, so its driver is not
            // marked for it.
            if (type == DB_IPORT_SCLR && CUT_ATOM_UTIL::is_clear_iterm_sclear(start)) continue;
            const CDB_ATOM_OTERM* driver = start->get_source_flatten_w_virtual();
            if (driver == nullptr) continue;
            // The direct driver is marked before the walk, since the walk skips atoms that an
            // earlier start has visited.
            set_atom_mod_flags(driver, AMM_FLAG_DRIVES_ASYNC_SIGNALS);
            // Walks backwards from the control input. If cell A feeds cell B and B feeds a
            // register's clear, B gets the direct and the transitive flag and A only the
            // transitive one.
            stack.assign(1, start);
            while (!stack.empty()) {
                const CDB_ATOM_ITERM* iterm = stack.back();
                stack.pop_back();
                if (iterm == nullptr) fail("iterm", __LINE__);
                const CDB_ATOM_OTERM* source = iterm->get_source_flatten_w_virtual();
                if (source == nullptr) continue;
                CDB_ATOM_NODE* src_atom = source->get_my_node();
                if (src_atom == nullptr) fail("src_atom", __LINE__);
                // One visit per atom bounds the work over all starts and ends the walk on
                // combinational loops.
                if ((src_atom->get_flags() & ASYNC_MARK) != 0) continue;
                src_atom->set_flags(ASYNC_MARK);
                set_atom_mod_flags(source, AMM_FLAG_TRANSITIVE_DRIVES_ASYNC_SIGNALS);
                ++count;
                // Only combinational cells and clock buffers pass the signal on. A register is
                // marked as a driver, but what lies before it is not followed.
                if (src_atom->is_lcell_comb() || src_atom->is_clkbuf()) {
                    for (const CDB_ATOM_ITERM* in : src_atom->citerms()) stack.push_back(in);
                }
            }
        }
    });
    AMM::for_each_atom(m_atom_netlist, [](CDB_ATOM_NODE* atom) { atom->clear_flags(ASYNC_MARK); });
    msg_vdebug_impl(MSG_D_LEVEL_2, "process_atoms_that_drive_async_signals(): %d", count);
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_registers_with_non_global_async_signals() {
    static constexpr std::pair<DB_INPUT_PORT_TYPE, e_AMM_ATOM_MOD_FLAG> s_pairs[] = {
        {DB_IPORT_ACLR, AMM_FLAG_HAS_ASYNC_DATA_OR_LOAD},
        {DB_IPORT_APRESET, AMM_FLAG_HAS_ASYNC_DATA_OR_LOAD},
        {DB_IPORT_SCLR, AMM_FLAG_HAS_ASYNC_CLEAR}};
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (atom->is_port() || atom->is_box() || !is_atom_type_supported(atom)) return;
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            // Returns from the call for this atom only; the walk goes on with the next one. One
            // output that is not registered ends the work on the atom.
            if (!oterm->is_registered()) return;
            for (const auto& [type, flag] : s_pairs) {
                if (!atom_has_non_global_iterm_with_port_type(atom, type)) continue;
                if (type == DB_IPORT_SCLR &&
                    CUT_ATOM_UTIL::is_clear_iterm_sclear(atom->get_input_term_by_type(type, 0)))
                    return;  // a synchronous clear ends the work on this atom
                set_atom_mod_flags(oterm, flag);
            }
        }
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_all_unsupported_atoms() {
    int count = 0;
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        // Whatever is neither a combinational logic cell nor a register gets the flag on all its
        // outputs.
        if (is_atom_type_supported(atom)) return;
        set_atom_mod_flags_for_atom(atom, AMM_FLAG_UNSUPPORTED_ATOM);
        ++count;
    });
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "There are %d non lcells", count);
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_atoms_in_carry_or_casc_chain() {
    // The first connected input decides and ends the work on the atom. Carry types stand before
    // the cascade type, so an atom with both gets the carry flag alone.
    static constexpr std::pair<int, e_AMM_ATOM_MOD_FLAG> s_inputs[] = {{2, AMM_FLAG_CARRY_CHAIN},
                                                                       {107, AMM_FLAG_CARRY_CHAIN},
                                                                       {108, AMM_FLAG_CARRY_CHAIN},
                                                                       {170, AMM_FLAG_CASCADE_CHAIN}};
    static constexpr int s_outputs[] = {0, 44, 45};
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (!is_atom_type_supported(atom)) return;
        for (const auto& [type, flag] : s_inputs) {
            if (!implements_input(atom, type)) continue;
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(type), 0);
            if (iterm != nullptr && iterm->is_connected(true)) {
                // A chain entering through an input marks the whole atom; one that leaves through
                // an output marks just that terminal further down.
                set_atom_mod_flags_for_atom(atom, flag);
                return;
            }
        }
        for (int type : s_outputs) {
            if (!implements_output(atom, type)) continue;
            CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(type), 0);
            if (oterm == nullptr) continue;
            auto fanout = oterm->fanout_flatten_w_virtual();
            // A chain output that feeds nothing is no reason to hold the atom.
            if (fanout.begin() != fanout.end()) {
                set_atom_mod_flags(oterm, AMM_FLAG_CARRY_CHAIN);
                return;
            }
        }
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_all_post_fit_atoms() {
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (!atom->test_bit(CDB_ATOM_BITS_POST_FIT)) return;
        AMM_FLAGS flags;
        flags.set(AMM_FLAG_POST_FIT_ATOM);
        // Without a map or an entry for this atom nothing is known of its preservation, and the
        // plain post-fit flag stands alone.
        if (m_atom_preserve_map != nullptr && !m_atom_preserve_map->empty()) {
            auto it = m_atom_preserve_map->find(static_cast<int>(atom->get_id()));
            if (it != m_atom_preserve_map->end()) {
                // The levels build on each other. An atom at the location-and-routing level gets
                // the plain, location and routing flags but not the tile flag.
                if (it->second >= AMM_PRESERVE_LOCATION) flags.set(AMM_FLAG_POST_FIT_ATOM_W_LOCATION);
                if (it->second >= AMM_PRESERVE_LOCATION_AND_ROUTING)
                    flags.set(AMM_FLAG_POST_FIT_ATOM_W_LOCATION_AND_ROUTING);
                if (it->second >= AMM_PRESERVE_LOCATION_ROUTING_AND_TILE)
                    flags.set(AMM_FLAG_POST_FIT_ATOM_W_LOCATION_AND_ROUTING_AND_TILE);
            }
        }
        set_atom_mod_flags_for_atom(atom, flags);
    });
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_registers_packed_into_lutrams() {
    if (cfg_is_on("amm_atom_mod_skip_lutram_register", false)) return;
    int count = 0;
    AMM::for_each_atom(m_atom_netlist, [&](CDB_ATOM_NODE* atom) {
        if (!atom->is_lutram()) return;
        for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
            // Two directions are covered: registers that feed the data input, and registers fed by
            // the LUT RAM's output below.
            if (!iterm->is_used_as(DB_IPORT_DATAIN)) continue;
            const CDB_ATOM_OTERM* source = iterm->get_source_flatten_w_virtual();
            if (source == nullptr) continue;
            const CDB_ATOM_NODE* src_node = source->get_my_node();
            if (src_node == nullptr) fail("src_node", __LINE__);
            // On this side the one driving terminal is marked, whereas a register after the LUT
            // RAM is marked on all its outputs.
            if (src_node->is_ff() && source->is_registered()) {
                set_atom_mod_flags(source, AMM_FLAG_LUTRAM_REGISTER);
                ++count;
            }
        }
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            if (!oterm->is_used_as(static_cast<DB_OUTPUT_PORT_TYPE>(3))) continue;
            for (const CDB_ATOM_ITERM* sink : oterm->fanout_flatten_w_virtual()) {
                const CDB_ATOM_NODE* dest_node = sink->get_my_node();
                if (dest_node == nullptr) fail("dest_node", __LINE__);
                if (dest_node->is_ff()) {
                    set_atom_mod_flags_for_atom(dest_node, AMM_FLAG_LUTRAM_REGISTER);
                    // Counts the times a flag is set, so a register reached over several sinks is
                    // counted more than once.
                    ++count;
                }
            }
        }
    });
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "process_registers_packed_into_lutrams(): %d", count);
}

// ================================================================ assignment passes

namespace {

// The assignment variables and values the assignment passes read.
constexpr auto ACF_DONT_TOUCH = ACF_VARIABLE_TYPE_ENUM(467);                  // enumerated: 88 or 89
constexpr int ACF_DONT_TOUCH_ON = 88;                                         // USER_DONT_TOUCH
constexpr int ACF_DONT_TOUCH_ALWAYS_ALLOW = 89;                               // ALWAYS_ALLOW
constexpr auto ACF_ALLOW_RETIMING = ACF_VARIABLE_TYPE_ENUM(332);              // switch
constexpr auto ACF_PRESERVE_REGISTER = ACF_VARIABLE_TYPE_ENUM(447);           // switch
constexpr auto ACF_PRESERVE_FOR_DEBUG = ACF_VARIABLE_TYPE_ENUM(1607);         // switch
constexpr auto ACF_PRESERVE_FOR_DEBUG_OUTPUT = ACF_VARIABLE_TYPE_ENUM(1608);  // switch

using INAME = const HDB_INSTANCE_NAME*;

// The namespaces of `netlist` and of every child netlist below it, the root's first.
std::vector<HDB_NAMESPACE*> get_all_namespaces(CDB_ATOM_NETLIST* netlist) {
    std::vector<HDB_NAMESPACE*> result;
    // An explicit stack replaces recursion over nested black boxes. Sibling netlists come out in
    // reverse order of being found.
    std::vector<CDB_ATOM_NETLIST*> stack{netlist};
    while (!stack.empty()) {
        CDB_ATOM_NETLIST* current = stack.back();
        stack.pop_back();
        // A black box without a child netlist is passed over.
        if (current == nullptr) continue;
        HDB_NAMESPACE* ns = current->get_namespace();
        if (ns == nullptr) fail("m_namespace != nullptr", __LINE__);
        result.push_back(ns);
        for (CDB_ATOM_NODE* bb : current->get_blackboxes()) {
            if (bb->cast_to_blackbox() == nullptr) fail("bb->cast_to_blackbox()", __LINE__);
            stack.push_back(bb->cast_to_blackbox()->get_child_netlist());
        }
    }
    return result;
}

// Calls `record(name, option)` for every option of `variable` in `ns` that
// `keep` accepts, then for every instance below each such target with the
// target's option (so inherited values come after the explicit ones); a
// name group passes its option on to its members instead.
template <typename KEEP, typename RECORD>
void expand_options(const HDB_NAMESPACE* ns, ACF_VARIABLE_TYPE_ENUM variable, KEEP&& keep, RECORD&& record) {
    // The pairs below point into this list. Its elements do not move, and it must live until the
    // last record call.
    std::list<HDB_OPTION> options;
    ns->get_all_generated_options(variable, options, true);
    std::vector<std::pair<INAME, const HDB_OPTION*>> pairs;
    for (const HDB_OPTION& option : options) {
        // Options whose target is not an instance name are dropped, as no atom could be matched to
        // them.
        if (option.cast_target_to_iname() != nullptr && keep(option))
            pairs.emplace_back(option.cast_target_to_iname(), &option);
    }
    // Fixed before the inherited pairs are appended, so that these are not taken for explicit ones
    // and expanded again.
    const std::size_t explicit_count = pairs.size();
    for (std::size_t i = 0; i < explicit_count; ++i) {
        // Children are pushed in reverse so that they are popped in their own order, each followed
        // by its subtree.
        std::vector<INAME> stack(pairs[i].first->get_children().rbegin(), pairs[i].first->get_children().rend());
        while (!stack.empty()) {
            INAME below = stack.back();
            stack.pop_back();
            pairs.emplace_back(below, pairs[i].second);
            stack.insert(stack.end(), below->get_children().rbegin(), below->get_children().rend());
        }
    }
    // A name group stands for its members: they are appended in turn (so
    // groups of groups unfold) and plain names are recorded. A group met
    // again with the same option adds nothing new, so it is unfolded once:
    // a group that contains itself ends.
    std::vector<HDB_INSTANCE_NAME*> members;
    std::set<std::pair<INAME, const HDB_OPTION*>> unfolded;
    // The vector grows while it is walked, so the size is read anew in each round and the loop
    // uses an index, not an iterator.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Copies the pair: appending members may move the vector's storage, and a reference would
        // then dangle.
        const auto [name, option] = pairs[i];
        if (!name->has_members()) {
            record(name, *option);
            continue;
        }
        // Keyed by name and option together, so the same group reached with another option is
        // still unfolded.
        if (!unfolded.insert({name, option}).second) continue;
        members.clear();
        name->get_members(members);
        for (INAME member : members) pairs.emplace_back(member, option);
    }
}

// The names on which the switch `variable` is on, in every namespace of `netlist`.
std::unordered_set<INAME> get_inames_with_bool_option(CDB_ATOM_NETLIST* netlist, ACF_VARIABLE_TYPE_ENUM variable) {
    std::unordered_set<INAME> names;
    for (const HDB_NAMESPACE* ns : get_all_namespaces(netlist)) {
        // Options that are off are filtered before the expansion: they add no name and take none
        // out.
        expand_options(
            ns, variable, [](const HDB_OPTION& o) { return o.get_bool_value(); },
            [&](INAME name, const HDB_OPTION&) { names.insert(name); });
    }
    return names;
}

// The switch `variable` assigned on exactly `name`; null when there is none.
const bool* bool_option(INAME name, ACF_VARIABLE_TYPE_ENUM variable, bool& storage) {
    // The result points to the caller's storage, so it lasts only as long as that variable. Null
    // means unset, which lets the caller keep a default.
    const auto* option = HDB_DERIVED_OPTION<std::string>::get_single_option(name, variable, true);
    if (option == nullptr) return nullptr;
    storage = HDB_OPTION::is_true_text(option->get_value());
    return &storage;
}

// Keeps the first exception of a parallel loop's bodies so that none leaves
// a task; the caller rethrows it after the loop.
class LOOP_ERROR {
  public:
    template <typename FN>
    void run(FN&& fn) noexcept {
        try {
            fn();
        } catch (...) {
            // Several workers may fail at once; the lock makes sure that one exception is kept and
            // the others are dropped.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
        }
    }
    void rethrow() const {
        // Reads without the lock, so it may be called only after the loop has ended.
        if (m_error) std::rethrow_exception(m_error);
    }

  private:
    std::mutex m_mutex;
    std::exception_ptr m_error;
};

// Runs `body` on every atom on TBB workers. The first exception a body
// throws is kept (none leaves a task) and rethrown after the loop.
template <typename BODY>
void for_each_atom_in_parallel(const std::vector<CDB_ATOM_NODE*>& atoms, const BODY& body) {
    if (atoms.empty()) return;
    // An own context keeps this loop from being tied to the cancellation of an enclosing task
    // group.
    tbb::task_group_context context;
    LOOP_ERROR error;
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, atoms.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            // Each atom is wrapped by itself, so a failing atom does not keep the others from
            // being processed. The body runs on several threads at once and must not write shared
            // data without protection.
            for (std::size_t i = range.begin(); i != range.end(); ++i) error.run([&] { body(atoms[i]); });
        },
        tbb::auto_partitioner(), context);
    error.rethrow();
}

// The atoms of the design walk, in walk order.
std::vector<CDB_ATOM_NODE*> collect_atoms(CDB_ATOM_NETLIST* netlist) {
    // The walk works by callback, while the parallel loop needs to reach atoms by index.
    std::vector<CDB_ATOM_NODE*> atoms;
    AMM::for_each_atom(netlist, [&](CDB_ATOM_NODE* atom) { atoms.push_back(atom); });
    return atoms;
}

}  // namespace

// Both maps are filled before the parallel part and only read in it, which is why the workers need
// no lock for them.
void AMM_ATOM_MOD_MANAGER_IMPL::process_all_atoms_with_dont_touch_csf_option() {
    // Stays true when there is no name manager or the design root carries no assignment.
    bool retime_default = true;
    if (const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr()) {
        const HDB_NAMESPACE* cap = mgr->get_cap_namespace();
        INAME cap_inst = cap != nullptr ? cap->get_design_root(false) : nullptr;
        if (cap_inst == nullptr) fail("cap_inst", __LINE__);
        bool value = false;
        if (const bool* top = bool_option(cap_inst, ACF_ALLOW_RETIMING, value)) retime_default = *top;
    }
    std::unordered_map<INAME, int> dont_touch;
    std::unordered_map<INAME, bool> retiming;
    for (const HDB_NAMESPACE* ns : get_all_namespaces(m_atom_netlist)) {
        // A later record for the same name overwrites the earlier one, so the order in which
        // expand_options reports decides the outcome.
        expand_options(
            ns, ACF_DONT_TOUCH,
            [](const HDB_OPTION& o) {
                return o.get_enum_value() == ACF_DONT_TOUCH_ON || o.get_enum_value() == ACF_DONT_TOUCH_ALWAYS_ALLOW;
            },
            [&](INAME name, const HDB_OPTION& o) { dont_touch[name] = o.get_enum_value(); });
    }
    for (const HDB_NAMESPACE* ns : get_all_namespaces(m_atom_netlist)) {
        // Values that are off are kept as well, because they must be able to override a default
        // that is on.
        expand_options(
            ns, ACF_ALLOW_RETIMING, [](const HDB_OPTION&) { return true; },
            [&](INAME name, const HDB_OPTION& o) { retiming[name] = o.get_bool_value(); });
    }

    struct RESULT {
        // A null oterm means that the flag goes to all outputs of the atom.
        const CDB_ATOM_NODE* atom;
        const CDB_ATOM_OTERM* oterm;
        e_AMM_ATOM_MOD_FLAG flag;
    };
    // Workers append here instead of writing the flag table, whose update in set_atom_mod_flags
    // takes no lock.
    tbb::concurrent_vector<RESULT, tbb::cache_aligned_allocator<RESULT>> results;
    const std::vector<CDB_ATOM_NODE*> atoms = collect_atoms(m_atom_netlist);
    for_each_atom_in_parallel(atoms, [&](const CDB_ATOM_NODE* atom) {
        INAME atom_name = atom->get_instance_name();
        std::vector<std::pair<INAME, const CDB_ATOM_OTERM*>> names;
        if (atom_name != nullptr) names.emplace_back(atom_name, nullptr);
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            INAME name = oterm->get_instance_name();
            // A terminal that shares the atom's name is left out, since the atom's own entry
            // already covers it.
            if (name != nullptr && name != atom_name) names.emplace_back(name, oterm);
        }
        for (const auto& [name, oterm] : names) {
            auto it = dont_touch.find(name);
            // The original name is tried only when the current one has no entry, so an assignment
            // on the current name takes precedence.
            if (it == dont_touch.end()) it = dont_touch.find(name->get_original_iname());
            if (it != dont_touch.end()) {
                // The filter above let only 88 and 89 through, so whatever is not 88 is 89.
                results.push_back(
                    {atom, oterm, it->second == ACF_DONT_TOUCH_ON ? AMM_FLAG_USER_DONT_TOUCH : AMM_FLAG_ALWAYS_ALLOW});
            }
            if (atom->is_ff()) {
                const auto r = retiming.find(name);
                // Without an entry the design default applies. If the root turns retiming off, a
                // register with no entry of its own gets DONT_RETIME, and one whose entry is on
                // does not.
                if (!(r != retiming.end() ? r->second : retime_default))
                    results.push_back({atom, oterm, AMM_FLAG_DONT_RETIME});
            }
        }
    });
    unsigned dont_retime = 0;
    // The order of the results varies with the scheduling of the workers, but flags are combined
    // by OR, so the table comes out the same.
    for (const RESULT& r : results) {
        if (r.oterm == nullptr) {
            set_atom_mod_flags_for_atom(r.atom, r.flag);
        } else {
            set_atom_mod_flags(r.oterm, r.flag);
        }
        if (r.flag == AMM_FLAG_DONT_RETIME) ++dont_retime;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Found %u FFs with DONT_RETIME ACF setting", dont_retime);
}

void AMM_ATOM_MOD_MANAGER_IMPL::process_all_atoms_with_reg_preserve_csf_assignment() {
    const std::unordered_set<INAME> preserve = get_inames_with_bool_option(m_atom_netlist, ACF_PRESERVE_REGISTER);
    const std::unordered_set<INAME> debug1 = get_inames_with_bool_option(m_atom_netlist, ACF_PRESERVE_FOR_DEBUG);
    const std::unordered_set<INAME> debug2 = get_inames_with_bool_option(m_atom_netlist, ACF_PRESERVE_FOR_DEBUG_OUTPUT);
    // Names on which both debug switches are on. An output terminal needs both, while the name of
    // an atom needs only the first.
    std::unordered_set<INAME> debug12;
    for (INAME name : debug1) {
        if (debug2.count(name) != 0) debug12.insert(name);
    }
    using ATOM_RESULT = std::pair<CDB_ATOM_NODE*, e_AMM_ATOM_MOD_FLAG>;
    using OTERM_RESULT = std::pair<const CDB_ATOM_OTERM*, e_AMM_ATOM_MOD_FLAG>;
    tbb::concurrent_vector<ATOM_RESULT, tbb::cache_aligned_allocator<ATOM_RESULT>> atom_results;
    tbb::concurrent_vector<OTERM_RESULT, tbb::cache_aligned_allocator<OTERM_RESULT>> oterm_results;
    const std::vector<CDB_ATOM_NODE*> atoms = collect_atoms(m_atom_netlist);
    for_each_atom_in_parallel(atoms, [&](CDB_ATOM_NODE* atom) {
        const bool logic = atom->is_ff() || atom->is_lcell_comb();
        INAME atom_name = atom->get_instance_name();
        // A name that does not belong to this atom alone is not used to mark the whole atom; the
        // names of its outputs are still checked below.
        if (atom_name != nullptr && atom->is_instance_name_unique()) {
            if (preserve.count(atom_name) != 0) atom_results.push_back({atom, AMM_FLAG_PRESERVE});
            // The debug flag is limited to registers and combinational cells, whereas PRESERVE
            // applies to every kind of atom.
            if (logic && debug1.count(atom_name) != 0) atom_results.push_back({atom, AMM_FLAG_PRESERVE_FOR_DEBUG});
        }
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            INAME name = oterm->get_instance_name();
            if (name == nullptr) continue;
            INAME original = name->get_original_iname();
            auto in = [&](const std::unordered_set<INAME>& set) {
                // Either name is enough here, so an assignment made on the original name still
                // holds for a renamed terminal.
                return set.count(name) != 0 || set.count(original) != 0;
            };
            if (in(preserve)) oterm_results.push_back({oterm, AMM_FLAG_PRESERVE});
            if (logic && in(debug12)) oterm_results.push_back({oterm, AMM_FLAG_PRESERVE_FOR_DEBUG});
        }
    });
    // Runs after the parallel loop on the calling thread, because writing the flag table is not
    // synchronised.
    for (const ATOM_RESULT& r : atom_results) set_atom_mod_flags_for_atom(r.first, r.second);
    for (const OTERM_RESULT& r : oterm_results) set_atom_mod_flags(r.first, r.second);
}
