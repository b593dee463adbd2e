// The atom modification utility: state, modes, the permission protocol,
// observers, debug names and the fanout dump.
#include "db/amm/amm_atom_mod_utility_impl.h"

#include <unordered_set>

#include "db/amm/amm_atom_mod_manager.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";

// Marked as not returning, so a function may end in a call to it without a return value, as
// should_return does, and the code after a failed check may rely on the condition. The string form
// serves text composed at run time.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}
[[noreturn]] void fail(const std::string& condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}

}  // namespace

// Indexed directly by the algorithm's enumeration value, so the order of the entries must follow
// the enumeration. Value 1 gives "Manual Logic Duplication"; the last entry, index 10, lies
// outside the range init accepts.
const char* const AMM_ALGORITHM_TYPE_STRINGS[AMM_ALGORITHM_NUM_TYPES + 1] = {"Unknown Algorithm",
                                                                             "Manual Logic Duplication",
                                                                             "Fitter Periphery Placement",
                                                                             "Fitter Register Packing",
                                                                             "Fitter MAC Merging",
                                                                             "Fitter Lutram Conversion",
                                                                             "Fitter RAM Merging",
                                                                             "HiPi Retiming",
                                                                             "Fitter PRF",
                                                                             "Fitter Misc",
                                                                             "INVALID_ALGORITHM_NAME"};

// Observers need to override only the symbol form, since this one converts and forwards to it. An
// override in a derived class hides this overload by name, so calls with an enumeration value go
// through a base pointer, as in invoke_callbacks.
void AMM_UTILITY_CALLBACK::on_action(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                                     AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE port) {
    on_action(atom, other, algorithm, action, dsym_enum_to_symbol(port));
}

// ---------------------------------------------------------------- comparator

AMM_GENERIC_PARAMETER_COMPARATOR::AMM_GENERIC_PARAMETER_COMPARATOR()
    : CUT_COMPARE_ATOMS("amm_atom_mod_utility_debug", nullptr, nullptr, nullptr, nullptr, nullptr) {}

// Enumeration parameter 1 and boolean parameter 0 say nothing about what
// the atom does; unsigned parameters hold ids and counts of the atom itself.
bool AMM_GENERIC_PARAMETER_COMPARATOR::is_valid_for_compare(CDB_ATOM_TYPE, CGA_ENUM_DATA_ENUM id) {
    return static_cast<int>(id) != 1;
}
bool AMM_GENERIC_PARAMETER_COMPARATOR::is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM id) {
    return static_cast<int>(id) != 0;
}
// Two atoms that differ only in unsigned or HDB id parameters are not told apart by them: both
// forms refuse whatever the id.
bool AMM_GENERIC_PARAMETER_COMPARATOR::is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM) { return false; }
bool AMM_GENERIC_PARAMETER_COMPARATOR::is_valid_for_compare(CDB_ATOM_TYPE, CGA_HDBID_DATA_ENUM) { return false; }

// ---------------------------------------------------------------- construction

AMM_ATOM_MOD_UTILITY_IMPL::AMM_ATOM_MOD_UTILITY_IMPL(e_AMM_ALGORITHM_TYPE_ENUM algorithm, CDB_ATOM_NETLIST* netlist,
                                                     AMM_ATOM_MOD_MANAGER* manager, bool khd, DEV_FAMILY_ENUM family) {
    // The family of a netlist whose namespace names a chip is the chip's.
    if (netlist != nullptr) {
        HDB_NAMESPACE* name_space = netlist->get_namespace();
        // A given netlist must have a namespace, even when the caller also names a family. Only a
        // null netlist skips the lookup.
        if (name_space == nullptr) fail("m_namespace != nullptr", __LINE__);
        const HDB_CHIP* chip = name_space->get_chip();
        // Without a chip, or with a chip whose device is not set, the caller's family stands.
        if (chip != nullptr && chip->get_device() != DEV_DEVICE_INVALID) {
            const DEV_FAMILY_ENUM fam = dev_get_family_of_device(chip->get_device());
            if (fam == DEV_FAMILY_INVALID || fam == DEV_FAMILY_MAX) {
                fail("fam != DEV_FAMILY_INVALID && fam != DEV_FAMILY_MAX", __LINE__);
            }
            family = fam;
        }
    }
    // The family has to be settled by now, because init hands it to the ground cell creator.
    init(algorithm, family, netlist, manager, khd);
}

void AMM_ATOM_MOD_UTILITY_IMPL::init(e_AMM_ALGORITHM_TYPE_ENUM algorithm, DEV_FAMILY_ENUM family,
                                     CDB_ATOM_NETLIST* netlist, AMM_ATOM_MOD_MANAGER* manager, bool khd) {
    m_algorithm_type = algorithm;
    m_amm_mod_manager = manager;
    m_family = family;
    m_atom_dumper = nullptr;
    m_debug_filename.clear();
    m_netlist = netlist;
    // A new utility edits for real until set_test_mode says otherwise. The reason and suffix set
    // below equal those of set_reason(39, null).
    m_test_mode = false;
    m_reason = AMM_UTILITY_DEFAULT_REASON;
    m_result_flags = nullptr;
    m_result_messages = nullptr;
    m_is_khd = khd;
    m_duplication_suffix = "_Duplicate";
    // can_modify calls the manager without a null check of its own, so a missing one is refused
    // here.
    if (m_amm_mod_manager == nullptr) fail("m_amm_mod_manager", __LINE__);
    // Must come before the name lookup below, which uses the value as an array index: 9 passes as
    // "Fitter Misc", 10 ends the run.
    if (!(algorithm >= 0 && algorithm < AMM_ALGORITHM_NUM_TYPES)) {
        fail("m_algorithm_type < AMM_ALGORITHM_NUM_TYPES", __LINE__);
    }
    m_algorithm_name = AMM_ALGORITHM_TYPE_STRINGS[algorithm];

    m_debug = cfg_is_on("amm_atom_mod_utility_debug", false);
    m_debug_dump = cfg_is_on("amm_atom_mod_utility_debug_dump", false);
    if (m_debug_dump) {
        m_debug_filename = cfg_get_string_value("amm_atom_mod_utility_debug_filename", "");
        if (m_debug_filename.empty()) m_debug_filename = "amm_utility.dump";
        // Truncation means that a later utility opening the same file name starts the dump afresh.
        m_dump_stream.open(m_debug_filename, std::ios::out | std::ios::trunc);
        if (!m_dump_stream.is_open()) {
            // A dump file that can't be opened is only reported. Construction goes on, and the
            // dumper is still made.
            msg_vdebug_impl(MSG_D_LEVEL_2, "Couldn't open file %s for writing.", m_debug_filename.c_str());
        } else {
            m_dump_stream << std::endl;
            m_dump_stream << "AMM_ATOM_MOD_UTILITY_IMPL constructor" << std::endl;
        }
        // The atom descriptions of the dump are written for the current chip.
        HDB_NAME_MGR* hdb_mgr = hdb_get_current_name_mgr();
        if (hdb_mgr == nullptr) fail("hdb_mgr", __LINE__);
        const HDB_NAMESPACE* cap_inst = hdb_mgr->get_cap_namespace();
        if (cap_inst == nullptr) fail("cap_inst", __LINE__);
        CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
        if (db_entries == nullptr) fail("db_entries", __LINE__);
        const CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry();
        if (chip_entry == nullptr) fail("chip_entry", __LINE__);
        // Made only when the dump is on. Otherwise the pointer stays null, which the destructor's
        // delete accepts.
        m_atom_dumper = new CUT_ATOM_DUMPER(chip_entry);
    }

    m_comparator = new AMM_GENERIC_PARAMETER_COMPARATOR();
    // Built last, since it receives this utility and its family and so finds the modes, reason and
    // manager already set.
    m_gnd_creator = new AMM_NATIVE_GND_LCELL_CREATOR(this, m_family);
    // Says whether the destructor deletes the ground cell creator; a creator that belongs to
    // someone else must not be held with this flag set.
    m_owns_gnd_creator = true;
}

AMM_ATOM_MOD_UTILITY_IMPL::~AMM_ATOM_MOD_UTILITY_IMPL() {
    delete m_atom_dumper;
    m_atom_dumper = nullptr;
    delete m_comparator;
    m_comparator = nullptr;
    // A callback registered more than once is deleted once.
    std::unordered_set<AMM_UTILITY_CALLBACK*> deleted;
    for (auto& [callback, owned] : m_callbacks) {
        // insert reports true only for a pointer not yet in the set, so a second owned entry of
        // the same callback is passed over. One owned registration is enough for deletion, even if
        // the same callback was also registered as not owned.
        if (owned && callback != nullptr && deleted.insert(callback).second) delete callback;
        callback = nullptr;
    }
    if (m_owns_gnd_creator) {
        delete m_gnd_creator;
        m_gnd_creator = nullptr;
        m_owns_gnd_creator = false;
    }
}

// ---------------------------------------------------------------- modes

void AMM_ATOM_MOD_UTILITY_IMPL::add_callback(AMM_UTILITY_CALLBACK* callback, bool owned) {
    // Refusing null here lets invoke_callbacks call each entry without a check.
    if (callback == nullptr) fail("callback", __LINE__);
    // Duplicates are kept: a callback registered twice hears each action twice.
    m_callbacks.emplace_back(callback, owned);
}

void AMM_ATOM_MOD_UTILITY_IMPL::set_reason(e_AMM_ATOM_MOD_OPS op, const char* suffix) {
    m_reason = op;
    // A null suffix restores the default; it does not keep the suffix of the previous call.
    m_duplication_suffix = suffix != nullptr ? suffix : "_Duplicate";
}

void AMM_ATOM_MOD_UTILITY_IMPL::set_result_ptr(AMM_MGR_RESULT* result) {
    // These point into the client's record, so it must outlive the questions asked with it, or be
    // detached first by passing null. Both pointers are set or cleared together.
    m_result_flags = result != nullptr ? &result->m_flags : nullptr;
    m_result_messages = result != nullptr ? &result->m_messages : nullptr;
}

// ---------------------------------------------------------------- permission

bool AMM_ATOM_MOD_UTILITY_IMPL::can_modify(CDB_ATOM_NODE* atom) {
    // The previous quiet flag is kept and put back afterwards, not simply switched off, so a
    // manager that was already quiet stays quiet.
    const bool was_quiet = m_amm_mod_manager->set_quiet(true);
    const bool allowed = m_amm_mod_manager->atom_mod_allowed_for_operation(atom, m_reason, m_algorithm_name,
                                                                           m_result_flags, m_result_messages, true);
    m_amm_mod_manager->set_quiet(was_quiet);
    return allowed;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::can_modify(CDB_ATOM_OTERM* oterm) {
    const bool was_quiet = m_amm_mod_manager->set_quiet(true);
    const bool allowed = m_amm_mod_manager->atom_mod_allowed_for_operation(oterm, m_reason, m_algorithm_name,
                                                                           m_result_flags, m_result_messages, true);
    m_amm_mod_manager->set_quiet(was_quiet);
    return allowed;
}

// Asks about the whole list in one question, so a single answer covers all its atoms.
bool AMM_ATOM_MOD_UTILITY_IMPL::can_modify(const std::vector<CDB_ATOM_NODE*>* atoms) {
    const bool was_quiet = m_amm_mod_manager->set_quiet(true);
    const bool allowed = m_amm_mod_manager->atom_mod_allowed_for_operation(atoms, m_reason, m_algorithm_name,
                                                                           m_result_flags, m_result_messages, true);
    m_amm_mod_manager->set_quiet(was_quiet);
    return allowed;
}

// The result tells the caller whether to stop, not whether the edit is allowed. Test mode gives
// true for either answer, so the caller must return `allowed` itself; outside it, permission gives
// false and a refusal does not return.
bool AMM_ATOM_MOD_UTILITY_IMPL::should_return(bool allowed, const char* what, CDB_ATOM_NODE* atom) {
    if (m_test_mode) return true;
    if (allowed) return false;
    if (m_result_messages != nullptr) {
        // Posts everything in the client's record, which may include messages from earlier
        // questions, since the utility does not clear it. Without a record only the internal error
        // appears.
        for (MSG_POST* message : *m_result_messages) {
            if (message != nullptr) message->post();
        }
    }
    // -1 stands for no atom. With both arguments null the text is "Could not modify netlist (atom:
    // -1)".
    const int id = atom != nullptr ? static_cast<int>(atom->get_id()) : -1;
    fail(ZOLTRA::fmt_sprintf("%s (atom: %d)", what != nullptr ? what : "Could not modify netlist", id), __LINE__);
}

// ---------------------------------------------------------------- observers

void AMM_ATOM_MOD_UTILITY_IMPL::invoke_callbacks(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other,
                                                 AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE port) {
    if (atom == nullptr) return;
    // Observers run inside the edit, one after another, and must not register further callbacks
    // from on_action while this loop walks the list.
    for (const auto& [callback, owned] : m_callbacks) callback->on_action(atom, other, m_algorithm_type, action, port);
}

void AMM_ATOM_MOD_UTILITY_IMPL::invoke_callbacks(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other,
                                                 AMM_ATOM_MOD_ACTION_ENUM action, PORT_SYMBOL port) {
    if (atom == nullptr) return;
    for (const auto& [callback, owned] : m_callbacks) callback->on_action(atom, other, m_algorithm_type, action, port);
}

void AMM_ATOM_MOD_UTILITY_IMPL::invoke_callbacks(CDB_ATOM_ITERM* iterm, AMM_ATOM_MOD_ACTION_ENUM action) {
    if (iterm == nullptr || iterm->get_my_node() == nullptr) return;
    // An input has no output port to report, so the largest enumeration value stands for none, as
    // in AMM_CONNECTION.
    invoke_callbacks(iterm->get_my_node(), nullptr, action, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
}

void AMM_ATOM_MOD_UTILITY_IMPL::invoke_callbacks(CDB_ATOM_OTERM* oterm, AMM_ATOM_MOD_ACTION_ENUM action) {
    if (oterm == nullptr || oterm->get_my_node() == nullptr) return;
    // Unlike the input form, this one passes on the port the terminal is used as.
    invoke_callbacks(oterm->get_my_node(), nullptr, action, oterm->get_any_usage_as());
}

// ---------------------------------------------------------------- debug names and dump

std::string AMM_ATOM_MOD_UTILITY_IMPL::get_oterm_debug_name(CDB_ATOM_OTERM* oterm) {
    return "ATM# " + std::to_string(oterm->get_my_node()->get_id()) + " OUTPUT";
}

std::string AMM_ATOM_MOD_UTILITY_IMPL::get_iterm_debug_name(CDB_ATOM_ITERM* iterm) {
    std::string name = "ATM# " + std::to_string(iterm->get_my_node()->get_id()) + " ";
    // An input with an equivalent output terminal is shown as BOUND instead of by port name;
    // debug_dump_oterm_fanout follows the same link to go deeper.
    if (cdb_hier_get_equivalent_oterm(iterm) != nullptr) {
        name += "BOUND";
    } else {
        std::string port;
        name += iterm->get_wysiwyg_port_name(&port);
    }
    return name;
}

// Brings the text to exactly `width` characters, the last always a pad, so neighbouring columns
// stay apart even after clipping. `pad` must be a single character. With width 25, "ATM# 12
// OUTPUT" (14 characters) is filled to 24 and then gets one more; a text of 30 is first cut to 24.
void AMM_ATOM_MOD_UTILITY_IMPL::pad_string(std::string& text, const char* pad, int width) {
    // Checked before the conversion to an unsigned type, where a negative width would become huge.
    // Width 1 leaves just the pad.
    if (width < 1) fail("obuff.length() == pad_length - 1", __LINE__);
    const std::size_t pad_length = static_cast<std::size_t>(width);
    if (text.length() > pad_length - 1) text.resize(pad_length - 1);
    while (text.length() < pad_length - 1) text += pad;
    if (!(text.length() == pad_length - 1)) fail("obuff.length() == pad_length - 1", __LINE__);
    text += pad;
}

void AMM_ATOM_MOD_UTILITY_IMPL::debug_dump_oterm_fanout(CDB_ATOM_OTERM* oterm, int depth) {
    // One depth step is one column of 25 characters; a negative depth counts as 0.
    const std::string indent(static_cast<std::size_t>(depth > 0 ? depth * 25 : 0), ' ');
    bool first = true;
    // A terminal without fanout prints nothing, not even its own name.
    for (CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::RAW)) {
        std::string head;
        if (first) {
            head = get_oterm_debug_name(oterm);
            pad_string(head, "-", 25);
        } else {
            // 23 spaces and two characters make 25, the width of the padded driver name, so the
            // inputs line up under the first row.
            head = std::string(23, ' ') + "|-";
        }
        first = false;
        std::string tail = get_iterm_debug_name(iterm);
        pad_string(tail, " ", 25);
        const std::string line = indent + head + tail;
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s", line.c_str());
        // A row takes two columns, driver and input, hence depth + 2: the nested fanout starts at
        // character 50, just right of this row. Descent ends at inputs without an equivalent
        // output terminal.
        if (CDB_ATOM_OTERM* inside = cdb_hier_get_equivalent_oterm(iterm)) debug_dump_oterm_fanout(inside, depth + 2);
    }
}
