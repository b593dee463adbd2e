// Atoms: construction and destruction, terminal slots, lookups by port type,
// ids, flags, gates, names, and the unit's load-time set-up (memory scope,
// settings read once, the atom notifier's holder).
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/cdb_atom/cdb_atom_settings.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/fstr/fstr.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/mem/mem_initializer.h"

// Implements the core of an atom: its life, its terminals, its id, flags, gates and names. Inputs
// and outputs sit in two slot arrays, ordered slots first, where the port number is the index,
// then unordered ones that are searched by port type and literal index. Calls by type go through
// one shared template, which turns the type into a port number and ends in the slot setters; these
// check that the atom may change and notify observers around the change. Ids come from a
// process-wide counter, and a process-wide ban decides whether callers may alter ids or reset that
// counter.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

// ---------------------------------------------------------------- load-time set-up
// The settings below are read in this order when the library is loaded.
namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// When on, a lookup by port type in a short array scans the terminals and does not consult the
// atom type's port table.
const bool s_allow_linear_search_in_get_port_type = cfg_is_on("get_port_type_linear_search", true);
const bool s_cdb_atom_placement_log = cfg_is_on("cdb_atom_placement_log", false);
// A negative setting is raised to 0 before the cast; converted directly it would become a huge
// unsigned limit, and every array would count as short. With the default of 16, an atom with 16
// inputs is scanned and one with 17 goes through the port table.
const unsigned s_max_size_for_linear_search =
    static_cast<unsigned>(std::max(0, cfg_get_int_value("get_port_type_max_size_for_linear_search", 16)));

}  // namespace

DEV_PART_ENUM CDB_ATOM_NODE::s_dev_part = DEV_PART_INVALID;

namespace {

// Read once at load, so changing the setting later does not affect the debug lines of this unit.
const bool s_cdb_verbose = cfg_is_on("cdb_verbose", false);

// The atom notifier, created on first use and deleted at exit.
CDB_ATOM_NOTIFIER* s_notifier = nullptr;
// Its destructor runs at exit. The pointer is cleared after the delete so that get_notifier cannot
// return a dangling notifier.
struct NOTIFIER_OWNER {
    ~NOTIFIER_OWNER() {
        delete s_notifier;
        s_notifier = nullptr;
    }
} s_notifier_owner;

// The ban on id changes, and whether the first reset_next_id read its setting.
bool s_cdb_forbid_atom_id_manipulation = false;
// Keeps reset_next_id from reading the setting a second time. It stays false while the ban is
// already on, because the setting is not consulted then.
bool s_forbid_setting_read_by_reset_next_id = false;

}  // namespace

// These accessors expose constants computed when this unit's static objects are set up. Called
// from another unit's static set-up they may still answer false or 0, since the order between
// units is not fixed.
bool cdb_atom_linear_port_type_search_enabled() { return s_allow_linear_search_in_get_port_type; }
unsigned cdb_atom_linear_port_type_search_max_size() { return s_max_size_for_linear_search; }
bool cdb_atom_verbose() { return s_cdb_verbose; }
bool cdb_atom_placement_log_enabled() { return s_cdb_atom_placement_log; }

// The next id to hand out. The constructor that takes terminal counts and reset_id each take the
// current value and step it, so unless the counter is moved first, the first atom gets id 0.
CDB_ATOM_ID CDB_ATOM_NODE::s_next_id = 0;
DEV_FAMILY_ENUM CDB_ATOM_NODE::s_dev_family = DEV_FAMILY_INVALID;

// Works even for a call made while static objects of other units are being built: the null pointer
// is constant-initialized before any constructor runs, so the first caller finds null and creates
// the notifier.
CDB_ATOM_NOTIFIER& CDB_ATOM_NODE::get_notifier() {
    if (s_notifier == nullptr) s_notifier = new CDB_ATOM_NOTIFIER();
    return *s_notifier;
}

// The line is passed in, so the report carries the line the caller names and not one in this
// function.
void cdb_atom_report_read_only_atom(int line) {
    MSG_INTERNAL_ERROR::report("CDB Atom is read-only.", "CDB_ATOM", "h/cdb_atom_netlist_sys", line);
}

void cdb_atom_report_bad_input_position(unsigned position, std::size_t size) {
    MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf("Failed to get iterm. Port position %d  > fanin size %lu", position,
                                                   static_cast<unsigned long>(size)),
                               "CDB_ATOM", "h/cdb_atom_netlist_sys", __LINE__);
}

void cdb_atom_report_bad_output_position(unsigned position, std::size_t size) {
    MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf("Failed to get oterm. Port position %d  > fanout size %lu", position,
                                                   static_cast<unsigned long>(size)),
                               "CDB_ATOM", "h/cdb_atom_netlist_sys", __LINE__);
}

// ---------------------------------------------------------------- helpers
namespace {

// Turns a port symbol into its enum value for the symbol overloads below. A symbol with no enum
// counterpart fails the check instead of yielding some default type.
DB_INPUT_PORT_TYPE input_type_of(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port) {
    const boost::optional<DB_INPUT_PORT_TYPE> type = dsym_symbol_to_enum(port);
    CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
    return *type;
}

DB_OUTPUT_PORT_TYPE output_type_of(KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> port) {
    const boost::optional<DB_OUTPUT_PORT_TYPE> type = dsym_symbol_to_enum(port);
    CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
    return *type;
}

}  // namespace

// ---------------------------------------------------------------- construction
CDB_ATOM_NODE::CDB_ATOM_NODE(unsigned input_count, unsigned output_count)
    : m_wysiwyg(false),
      m_user_lcell(false),
      m_is_signal_probe_sink(false),
      m_user_inserted(false),
      m_powers_up(false),
      m_pci_io(false),
      m_slow_slew_rate(false),
      m_turbo(false),
      m_tmp_name(false),
      m_atom_info(false),
      m_id(s_next_id++),
      m_name_id(0),
      m_location_index(0xFFFFFFFFu),
      m_location_x(-1.0f),
      m_location_y(-1.0f),
      m_location_element(0),
      m_netlist(nullptr),
      m_reserved(0),
      m_fixed_input_count(static_cast<std::uint16_t>(input_count)),
      m_fixed_output_count(static_cast<std::uint16_t>(output_count)),
      m_flags(0),
      m_num_a2c_constraints(0),
      m_num_a2c_port_constraints(0),
      m_is_virtual(false) {
    // The ordered slots exist from the start and hold null. The arrays are sized from the stored
    // 16-bit counts, not from the arguments, so the array length and the ordered count agree.
    if (m_fixed_input_count != 0) m_fanin.resize(m_fixed_input_count, nullptr);
    if (m_fixed_output_count != 0) m_fanout.resize(m_fixed_output_count, nullptr);
    if (s_cdb_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Created atom %u", m_id);
}

// Builds an empty shell: it takes the invalid id and leaves the id counter alone, so no id is used
// up. It has no slots until cga_init supplies the counts. Its location fields start at 0, whereas
// the other constructor starts them at 0xFFFFFFFF and -1, so the two kinds of new atom do not
// compare alike.
CDB_ATOM_NODE::CDB_ATOM_NODE()
    : m_wysiwyg(false),
      m_user_lcell(false),
      m_is_signal_probe_sink(false),
      m_user_inserted(false),
      m_powers_up(false),
      m_pci_io(false),
      m_slow_slew_rate(false),
      m_turbo(false),
      m_tmp_name(false),
      m_atom_info(false),
      m_id(CDB_ATOM_INVALID_ID),
      m_name_id(0),
      m_location_index(0),
      m_location_x(0.0f),
      m_location_y(0.0f),
      m_location_element(0),
      m_netlist(nullptr),
      m_reserved(0),
      m_fixed_input_count(0),
      m_fixed_output_count(0),
      m_flags(0),
      m_num_a2c_constraints(0),
      m_num_a2c_port_constraints(0),
      m_is_virtual(false) {}

// The atom must have left its netlist before it is deleted. It owns its gates and terminals and
// deletes them here, so pointers to them kept elsewhere become invalid. The constraint check runs
// first, while the atom is still whole.
CDB_ATOM_NODE::~CDB_ATOM_NODE() {
    cdb_atom_check_unconstrained_at_destruction(this);
    CDB_ATOM_CHECK(!get_parent_netlist(), "!get_parent_netlist()");
    for (CDB_SGATE_NODE* gate : m_gate_list) {
        CDB_ATOM_CHECK(gate != nullptr, "*sgate_iter != 0");
        delete gate;
    }
    m_gate_list.clear();
    for (std::size_t i = 0; i < m_fanin.size(); ++i) {
        CDB_ATOM_ITERM* const iterm = m_fanin[i];
        if (iterm != nullptr) {
            // The slot is emptied before the delete, so code that looks at the atom while the
            // terminal is being destroyed finds null here and not a dying terminal.
            m_fanin[i] = nullptr;
            delete iterm;
        }
    }
    for (std::size_t i = 0; i < m_fanout.size(); ++i) {
        CDB_ATOM_OTERM* const oterm = m_fanout[i];
        if (oterm != nullptr) {
            m_fanout[i] = nullptr;
            delete oterm;
        }
    }
    m_fixed_input_count = 0;
    m_fixed_output_count = 0;
    m_flags = 0;
    reset_trait_values();
}

// ---------------------------------------------------------------- terminal creation
CDB_ATOM_ITERM* CDB_ATOM_NODE::create_input_term(DB_INPUT_PORT_TYPE type) {
    // The terminal is built with the enum's maximum as a placeholder and gets its real type
    // through set_port_type; the unique_ptr frees it if that call throws. The result names this
    // atom as its node but sits in no slot yet: the caller owns it until it is placed.
    std::unique_ptr<CDB_ATOM_ITERM> iterm(new CDB_ATOM_ITERM(this, dsym_get_max_enum<DB_INPUT_PORT_TYPE>()));
    iterm->set_port_type(type);
    return iterm.release();
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::create_input_term(INPUT_PORT_SYMBOL port) {
    check_is_modifiable_or_die();
    return new CDB_ATOM_ITERM(this, port);
}

// The memory segment argument is ignored. The terminal comes from new like those of the other
// overloads, and is handed back through the result pointer without being placed in a slot.
void CDB_ATOM_NODE::create_input_term(MEM_SEGMENT*, CDB_ATOM_ITERM** result, CDB_ATOM_NODE* owner,
                                      DB_INPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    *result = new CDB_ATOM_ITERM(owner, type);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::create_output_term(DB_OUTPUT_PORT_TYPE type) {
    std::unique_ptr<CDB_ATOM_OTERM> oterm(new CDB_ATOM_OTERM(this, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()));
    oterm->set_port_type(type);
    return oterm.release();
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::create_output_term(OUTPUT_PORT_SYMBOL port) {
    check_is_modifiable_or_die();
    return new CDB_ATOM_OTERM(this, port);
}

void CDB_ATOM_NODE::create_output_term(MEM_SEGMENT*, CDB_ATOM_OTERM** result, CDB_ATOM_NODE* owner,
                                       DB_OUTPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    *result = new CDB_ATOM_OTERM(owner, type);
}

// ---------------------------------------------------------------- slots
void CDB_ATOM_NODE::grow_input_array(unsigned size) {
    // Only grows: a size at or below the current length changes nothing, so no terminal is cut
    // off. New slots hold null. Growth may move the array, so references to slots taken before the
    // call must not be used after it.
    if (size <= m_fanin.size()) return;
    m_fanin.reserve(size);
    m_fanin.resize(size, nullptr);
}

void CDB_ATOM_NODE::grow_output_array(unsigned size) {
    if (size <= m_fanout.size()) return;
    m_fanout.reserve(size);
    m_fanout.resize(size, nullptr);
}

// Closes the gap, so terminals behind the position move down by one: after erasing slot 2 of 5,
// the terminal from slot 3 is in slot 2. The erased terminal is neither deleted nor announced to
// observers; both are left to the caller.
void CDB_ATOM_NODE::erase_input_slot(unsigned position) { m_fanin.erase(m_fanin.begin() + position); }
void CDB_ATOM_NODE::erase_output_slot(unsigned position) { m_fanout.erase(m_fanout.begin() + position); }

namespace {

// Replacing the content of a terminal slot tells observers, in this order:
// PRE_REMOVED(old), PRE_ADDED(new), the change, POST_REMOVED(old), POST_ADDED(new).
template <typename PRE_REMOVED, typename PRE_ADDED, typename POST_REMOVED, typename POST_ADDED, typename TERM>
void cdb_atom_replace_slot(CDB_ATOM_NODE& atom, TERM*& slot, TERM* term) {
    // The old terminal is remembered because observers still hear about it after the slot is
    // overwritten. It is not deleted, so whoever replaces it must keep track of it. The slot is a
    // reference into the atom's array, so an observer must not resize that array during these
    // calls. Replacing null with null emits nothing.
    TERM* const old = slot;
    if (old != nullptr) cdb_atom_emit<PRE_REMOVED>(atom, *old);
    if (term != nullptr) cdb_atom_emit<PRE_ADDED>(atom, *term);
    slot = term;
    if (old != nullptr) cdb_atom_emit<POST_REMOVED>(atom, *old);
    if (term != nullptr) cdb_atom_emit<POST_ADDED>(atom, *term);
}

void cdb_atom_replace_input_slot(CDB_ATOM_NODE& atom, CDB_ATOM_ITERM*& slot, CDB_ATOM_ITERM* iterm) {
    cdb_atom_replace_slot<CDB_ATOM_OBS::PRE_ITERM_REMOVED, CDB_ATOM_OBS::PRE_ITERM_ADDED,
                          CDB_ATOM_OBS::POST_ITERM_REMOVED, CDB_ATOM_OBS::POST_ITERM_ADDED>(atom, slot, iterm);
}

void cdb_atom_replace_output_slot(CDB_ATOM_NODE& atom, CDB_ATOM_OTERM*& slot, CDB_ATOM_OTERM* oterm) {
    cdb_atom_replace_slot<CDB_ATOM_OBS::PRE_OTERM_REMOVED, CDB_ATOM_OBS::PRE_OTERM_ADDED,
                          CDB_ATOM_OBS::POST_OTERM_REMOVED, CDB_ATOM_OBS::POST_OTERM_ADDED>(atom, slot, oterm);
}

}  // namespace

// Fills an ordered slot, or empties it when given null. The terminal must have been created for
// this atom, because placing it does not change its node pointer.
void CDB_ATOM_NODE::set_ordered_input_term(CDB_ATOM_ITERM* iterm, unsigned position) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(iterm == nullptr || iterm->m_node == this, "new_input_term->m_node == this");
    CDB_ATOM_CHECK(position < m_fixed_input_count, "Adding a fixed input term to a node at an illegal position");
    // Removals may have shortened the array below its ordered slots.
    grow_input_array(position + 1);
    // The slot reference is formed only after the array has grown, since growing may move the
    // slots.
    cdb_atom_replace_input_slot(*this, m_fanin[position], iterm);
}

// Accepts any position and grows the array to reach it: position 7 in an array of 5 gives length
// 8, with slots 5 and 6 null. It has no limit tied to the ordered count, which lets the by-type
// code use it for ordered slots as well.
void CDB_ATOM_NODE::set_unordered_input_term(CDB_ATOM_ITERM* iterm, unsigned position) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(iterm == nullptr || iterm->m_node == this, "new_input_term->m_node == this");
    grow_input_array(position + 1);
    cdb_atom_replace_input_slot(*this, m_fanin[position], iterm);
}

void CDB_ATOM_NODE::set_unordered_output_term(CDB_ATOM_OTERM* oterm, unsigned position) {
    // Guarded like its input twin: placing a terminal changes the atom.
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(oterm == nullptr || oterm->m_node == this, "new_output_term->m_node == this");
    grow_output_array(position + 1);
    cdb_atom_replace_output_slot(*this, m_fanout[position], oterm);
}

// Appends one null slot and returns its index, which is the former count: with 3 slots it returns
// 3 and leaves 4. Observers hear nothing, because no terminal has been added yet.
unsigned CDB_ATOM_NODE::resize_unordered_input_array() {
    const unsigned position = get_input_count();
    m_fanin.reserve(position + 1);
    m_fanin.push_back(nullptr);
    CDB_ATOM_CHECK(m_fanin[position] == nullptr, "m_fanin[position] == 0");
    return position;
}

unsigned CDB_ATOM_NODE::resize_unordered_output_array() {
    const unsigned position = get_output_count();
    m_fanout.reserve(position + 1);
    m_fanout.push_back(nullptr);
    CDB_ATOM_CHECK(m_fanout[position] == nullptr, "m_fanout[position] == 0");
    return position;
}

// Always appends, even when an earlier slot is free; the by-type setter is the one that reuses
// free slots. Observers get the first notification while the array still has its old length.
CDB_ATOM_ITERM* CDB_ATOM_NODE::insert_unordered_fanin_term(CDB_ATOM_ITERM* iterm) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(iterm != nullptr, "new_iterm != 0");
    cdb_atom_emit<CDB_ATOM_OBS::PRE_ITERM_ADDED>(*this, *iterm);
    const unsigned position = resize_unordered_input_array();
    m_fanin[position] = iterm;
    cdb_atom_emit<CDB_ATOM_OBS::POST_ITERM_ADDED>(*this, *iterm);
    return iterm;
}

// Appends like its input twin, but the slot is created before the first notification, so observers
// of that one already see the extra null slot in the count.
CDB_ATOM_OTERM* CDB_ATOM_NODE::insert_unordered_fanout_term(CDB_ATOM_OTERM* oterm) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(oterm != nullptr, "new_oterm != 0");
    const unsigned position = resize_unordered_output_array();
    cdb_atom_emit<CDB_ATOM_OBS::PRE_OTERM_ADDED>(*this, *oterm);
    m_fanout[position] = oterm;
    cdb_atom_emit<CDB_ATOM_OBS::POST_OTERM_ADDED>(*this, *oterm);
    return oterm;
}

// ---------------------------------------------------------------- by type
// Placing, replacing and finding a terminal by its port type is one body for
// both sides of an atom (cdb_atom_by_type below); the side trait names the
// terminal, its port types, the atom's slots and ordered count, the texts of
// the checks, and what a port type that the atom does not have does.
template <typename TERM>
struct CDB_ATOM_TERM_SIDE;

template <>
struct CDB_ATOM_TERM_SIDE<CDB_ATOM_ITERM> {
    using TERM = CDB_ATOM_ITERM;
    using PORT_TYPE = DB_INPUT_PORT_TYPE;
    using PORT_SYMBOL = CDB_ATOM_NODE::INPUT_PORT_SYMBOL;

    static TERM* at(const CDB_ATOM_NODE& atom, unsigned position) { return atom.get_input_term(position); }
    static unsigned ordered_count(const CDB_ATOM_NODE& atom) { return atom.get_ordered_input_count(); }
    static unsigned count(const CDB_ATOM_NODE& atom) { return atom.get_input_count(); }
    template <typename PORT>
    static unsigned port_number(const CDB_ATOM_NODE& atom, PORT port) {
        return atom.get_input_port_number(port);
    }
    // The unordered setter takes ordered positions too, so this one call serves both kinds of slot
    // and brings the modifiable check, the owner check and the notifications with it.
    static void place(CDB_ATOM_NODE& atom, TERM* term, unsigned position) {
        atom.set_unordered_input_term(term, position);
    }

    static constexpr const char* s_used_as_text = "new_iterm->is_used_as(type)";
    static constexpr const char* s_replace_used_as_text = "(new_iterm == 0) || (new_iterm->is_used_as(type))";
    static constexpr const char* s_replace_ordered_text = "iterm_location < get_ordered_input_count()";

    // A lookup of an input port type the atom does not have names the type
    // and the atom type.
    static void check_port_of_lookup(const CDB_ATOM_NODE& atom, PORT_TYPE type, unsigned port) {
        // CDB_ILLEGAL_PORT is the answer for a type missing from the atom type's table. Without
        // this test the number would pass for an unordered port, and the search would end in a
        // plain null that hides the wrong type.
        if (port == CDB_ILLEGAL_PORT) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("%s is not supported for %s.",
                                              DBS_TRANSLATOR().get_debug_string_name(type),
                                              atom.get_atom_type_debug_string()));
        }
    }
};

template <>
struct CDB_ATOM_TERM_SIDE<CDB_ATOM_OTERM> {
    using TERM = CDB_ATOM_OTERM;
    using PORT_TYPE = DB_OUTPUT_PORT_TYPE;
    using PORT_SYMBOL = CDB_ATOM_NODE::OUTPUT_PORT_SYMBOL;

    static TERM* at(const CDB_ATOM_NODE& atom, unsigned position) { return atom.get_output_term(position); }
    static unsigned ordered_count(const CDB_ATOM_NODE& atom) { return atom.get_ordered_output_count(); }
    static unsigned count(const CDB_ATOM_NODE& atom) { return atom.get_output_count(); }
    template <typename PORT>
    static unsigned port_number(const CDB_ATOM_NODE& atom, PORT port) {
        return atom.get_output_port_number(port);
    }
    static void place(CDB_ATOM_NODE& atom, TERM* term, unsigned position) {
        atom.set_unordered_output_term(term, position);
    }

    static constexpr const char* s_used_as_text = "new_oterm->is_used_as(type)";
    static constexpr const char* s_replace_used_as_text = "(new_oterm == 0) || (new_oterm->is_used_as(type))";
    static constexpr const char* s_replace_ordered_text = "oterm_location < get_ordered_output_count()";

    // A lookup of an output port type the atom does not have is a failed check.
    static void check_port_of_lookup(const CDB_ATOM_NODE&, PORT_TYPE, unsigned port) {
        CDB_ATOM_CHECK(port != CDB_ILLEGAL_PORT, "oterm_location != CDB_ILLEGAL_PORT");
    }
};

namespace {

// Holds no state; its functions work on the atom they are given. A port number below the ordered
// count is itself the slot index, and any higher one only says that the port is unordered. With 4
// ordered inputs, number 2 means slot 2, while number 6 means a search that starts at slot 4.
template <typename TERM>
struct cdb_atom_by_type {
    using SIDE = CDB_ATOM_TERM_SIDE<TERM>;
    using PORT_TYPE = typename SIDE::PORT_TYPE;
    using PORT_SYMBOL = typename SIDE::PORT_SYMBOL;

    // An ordered port takes its own slot (literal index 0 only); any other
    // port takes the first free unordered slot and keeps the literal index.
    static void set(CDB_ATOM_NODE& atom, TERM* term, PORT_TYPE type, unsigned short literal_index) {
        // Must come first: a type the atom lacks yields CDB_ILLEGAL_PORT, which would otherwise be
        // treated as an unordered port and given a slot.
        CDB_ATOM_CHECK(atom.implements(type), "implements(type)");
        CDB_ATOM_CHECK(term != nullptr && term->is_used_as(type), SIDE::s_used_as_text);
        const unsigned port = SIDE::port_number(atom, type);
        if (port < SIDE::ordered_count(atom)) {
            CDB_ATOM_CHECK(literal_index == 0, "unordered_index == 0");
            SIDE::place(atom, term, port);
            return;
        }
        // The array is not grown here. A free slot must already exist, for example one appended by
        // resize_unordered_input_array; when all unordered slots are taken, the loop runs out and
        // the call fails.
        for (unsigned i = SIDE::ordered_count(atom); i < SIDE::count(atom); ++i) {
            if (SIDE::at(atom, i) == nullptr) {
                SIDE::place(atom, term, i);
                // Assigned after placing, so observers notified by the placement still see the
                // literal index the terminal had before.
                term->set_literal_index(literal_index);
                return;
            }
        }
        CDB_ATOM_FAIL("placed");
    }

    // Only an ordered port's slot can be replaced (with null as well).
    static void replace(CDB_ATOM_NODE& atom, TERM* term, PORT_TYPE type) {
        CDB_ATOM_CHECK(atom.implements(type), "implements(type)");
        CDB_ATOM_CHECK(term == nullptr || term->is_used_as(type), SIDE::s_replace_used_as_text);
        const unsigned port = SIDE::port_number(atom, type);
        // A port type alone does not single out an unordered terminal, since several may share the
        // type and differ only in literal index. The displaced terminal is not deleted.
        CDB_ATOM_CHECK(port < SIDE::ordered_count(atom), SIDE::s_replace_ordered_text);
        SIDE::place(atom, term, port);
    }

    // The terminal of an ordered port in its slot, else the unordered
    // terminal used as the port with the literal index.
    template <typename PORT>
    static TERM* find_at_port(const CDB_ATOM_NODE& atom, PORT port, unsigned number, unsigned short literal_index) {
        if (number < SIDE::ordered_count(atom)) {
            // Removals can leave the array shorter than the ordered count, so the number is also
            // tested against the real length.
            TERM* const term = number < SIDE::count(atom) ? SIDE::at(atom, number) : nullptr;
            // Removals also shift terminals down, so an ordered slot may hold a terminal of
            // another port; that counts as not found. The literal index plays no part for ordered
            // ports.
            return term != nullptr && term->is_used_as(port) ? term : nullptr;
        }
        // The first match wins, so a second terminal with the same port and literal index is not
        // reached.
        for (unsigned i = SIDE::ordered_count(atom); i < SIDE::count(atom); ++i) {
            TERM* const term = SIDE::at(atom, i);
            if (term != nullptr && term->get_literal_index() == literal_index && term->is_used_as(port)) return term;
        }
        return nullptr;
    }

    // Small arrays are searched from the start when the setting allows it.
    static TERM* get(const CDB_ATOM_NODE& atom, PORT_TYPE type, unsigned short literal_index) {
        const unsigned count = SIDE::count(atom);
        // The scan covers ordered and unordered slots alike and compares both type and literal
        // index. It answers null when nothing matches, without asking whether the atom type has
        // the port at all; only the table path below turns that into a failure.
        if (s_allow_linear_search_in_get_port_type && count <= s_max_size_for_linear_search) {
            for (unsigned i = 0; i < count; ++i) {
                TERM* const term = SIDE::at(atom, i);
                if (term != nullptr && term->is_used_as(type) && term->get_literal_index() == literal_index) {
                    return term;
                }
            }
            return nullptr;
        }
        const unsigned port = SIDE::port_number(atom, type);
        SIDE::check_port_of_lookup(atom, type, port);
        return find_at_port(atom, type, port, literal_index);
    }

    static TERM* get(const CDB_ATOM_NODE& atom, PORT_SYMBOL port, unsigned short literal_index) {
        // The symbol form always goes through the port table, whatever the array length, and
        // refuses a port the atom lacks before its number is used.
        if (!atom.implements(port)) {
            CDB_ATOM_FAIL(
                ZOLTRA::fmt_sprintf("%s is not supported for %s.", port.cname(), atom.get_atom_type_debug_string()));
        }
        return find_at_port(atom, port, SIDE::port_number(atom, port), literal_index);
    }
};

}  // namespace

void CDB_ATOM_NODE::set_input_term_by_type(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE type,
                                           unsigned short literal_index) {
    cdb_atom_by_type<CDB_ATOM_ITERM>::set(*this, iterm, type, literal_index);
}

void CDB_ATOM_NODE::set_output_term_by_type(CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE type,
                                            unsigned short literal_index) {
    cdb_atom_by_type<CDB_ATOM_OTERM>::set(*this, oterm, type, literal_index);
}

void CDB_ATOM_NODE::replace_input_term_by_type(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE type) {
    cdb_atom_by_type<CDB_ATOM_ITERM>::replace(*this, iterm, type);
}

void CDB_ATOM_NODE::replace_output_term_by_type(CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE type) {
    cdb_atom_by_type<CDB_ATOM_OTERM>::replace(*this, oterm, type);
}

// The symbol overloads translate the port first and then follow the enum path, so the checks and
// slot choice are the same. A symbol without an enum value fails in the translation, before the
// atom is touched.
void CDB_ATOM_NODE::set_input_term_by_type(CDB_ATOM_ITERM* iterm, INPUT_PORT_SYMBOL port,
                                           unsigned short literal_index) {
    set_input_term_by_type(iterm, input_type_of(port), literal_index);
}

void CDB_ATOM_NODE::replace_input_term_by_type(CDB_ATOM_ITERM* iterm, INPUT_PORT_SYMBOL port) {
    replace_input_term_by_type(iterm, input_type_of(port));
}

void CDB_ATOM_NODE::replace_output_term_by_type(CDB_ATOM_OTERM* oterm, OUTPUT_PORT_SYMBOL port) {
    replace_output_term_by_type(oterm, output_type_of(port));
}

void CDB_ATOM_NODE::set_output_term_by_type(CDB_ATOM_OTERM* oterm, OUTPUT_PORT_SYMBOL port,
                                            unsigned short literal_index) {
    set_output_term_by_type(oterm, output_type_of(port), literal_index);
}

// ---------------------------------------------------------------- removal
void CDB_ATOM_NODE::remove_unordered_fanin_term(CDB_ATOM_OTERM* source, bool all) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(source != nullptr, "source_oterm != 0");
    // Each round searches again from slot 0, because the erase has moved later slots down and
    // observers have run in between. With `all` it goes on until no input is fed by the source;
    // otherwise it stops after the first. Finding none is not an error.
    for (;;) {
        unsigned position = 0;
        while (position < get_input_count() &&
               (m_fanin[position] == nullptr || m_fanin[position]->m_source_oterm != source)) {
            ++position;
        }
        if (position == get_input_count()) return;
        CDB_ATOM_ITERM* const iterm = m_fanin[position];
        cdb_atom_emit<CDB_ATOM_OBS::PRE_ITERM_REMOVED>(*this, *iterm);
        // The input leaves the source's fanout before it is deleted; otherwise the source would
        // keep a pointer to a freed terminal.
        source->delete_fanout(iterm, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
        erase_input_slot(position);
        cdb_atom_emit<CDB_ATOM_OBS::POST_ITERM_REMOVED>(*this, *iterm);
        // Comes last because the observers notified just above receive the terminal by reference.
        delete iterm;
        if (!all) return;
    }
}

CDB_ATOM_VALID_ITERM_ITER CDB_ATOM_NODE::remove_unordered_fanin_term(CDB_ATOM_VALID_ITERM_ITER pos) {
    check_is_modifiable_or_die();
    // The iterator must belong to this atom and point at a filled slot. One kept from before
    // another removal may now point at a different terminal, which this check cannot tell.
    CDB_ATOM_CHECK(pos.m_node == this && pos.m_index < get_input_count() && m_fanin[pos.m_index] != nullptr,
                   "Invalid iterator");
    CDB_ATOM_ITERM* const iterm = m_fanin[pos.m_index];
    cdb_atom_emit<CDB_ATOM_OBS::PRE_ITERM_REMOVED>(*this, *iterm);
    // An input without a source output, such as one tied to VCC, has no fanout to leave and is
    // removed all the same.
    if (iterm->m_source_oterm != nullptr) {
        iterm->m_source_oterm->delete_fanout(iterm, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    }
    erase_input_slot(pos.m_index);
    cdb_atom_emit<CDB_ATOM_OBS::POST_ITERM_REMOVED>(*this, *iterm);
    delete iterm;
    // The erase moved the next terminal into the same index, so the walk resumes there without
    // stepping on. After removing slot 2, the former slot 3 is visited next; skip_null passes over
    // empty slots.
    CDB_ATOM_VALID_ITERM_ITER next(this, pos.m_index);
    next.skip_null();
    return next;
}

CDB_ATOM_VALID_OTERM_ITER CDB_ATOM_NODE::remove_unordered_fanout_term(CDB_ATOM_VALID_OTERM_ITER pos) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(pos.m_node == this && pos.m_index < get_output_count() && m_fanout[pos.m_index] != nullptr,
                   "Invalid iterator");
    CDB_ATOM_OTERM* const oterm = m_fanout[pos.m_index];
    // Inputs fed by this output keep a pointer to it, so an output that still has fanout is
    // refused. Disconnect its inputs first.
    CDB_ATOM_CHECK(oterm->m_first_iterm == nullptr, "Can't delete an OTERM with fanout");
    cdb_atom_emit<CDB_ATOM_OBS::PRE_OTERM_REMOVED>(*this, *oterm);
    erase_output_slot(pos.m_index);
    cdb_atom_emit<CDB_ATOM_OBS::POST_OTERM_REMOVED>(*this, *oterm);
    delete oterm;
    CDB_ATOM_VALID_OTERM_ITER next(this, pos.m_index);
    next.skip_null();
    return next;
}

// ---------------------------------------------------------------- lookups
CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term_by_type(DB_INPUT_PORT_TYPE type, unsigned short literal_index) const {
    return cdb_atom_by_type<CDB_ATOM_ITERM>::get(*this, type, literal_index);
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term_by_type(INPUT_PORT_SYMBOL port, unsigned short literal_index) const {
    return cdb_atom_by_type<CDB_ATOM_ITERM>::get(*this, port, literal_index);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term_by_type(DB_OUTPUT_PORT_TYPE type, unsigned short literal_index) const {
    return cdb_atom_by_type<CDB_ATOM_OTERM>::get(*this, type, literal_index);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term_by_type(OUTPUT_PORT_SYMBOL port, unsigned short literal_index) const {
    return cdb_atom_by_type<CDB_ATOM_OTERM>::get(*this, port, literal_index);
}

// Reads the slot at the port's number without checking what the terminal there is used as, unlike
// the by-type lookups. The result is null when the slot is empty or lies beyond the array.
CDB_ATOM_ITERM* CDB_ATOM_NODE::get_any_input_term_at_symbol(INPUT_PORT_SYMBOL port) {
    CDB_ATOM_CHECK(implements(port), "implements(type)");
    const unsigned number = get_input_port_number(port);
    return number < get_input_count() ? m_fanin[number] : nullptr;
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::get_single_iterm(bool allow_unconnected) const {
    // Counts slots, not terminals: an atom with one empty slot passes, and then yields null when
    // unconnected inputs are allowed.
    CDB_ATOM_CHECK(get_input_count() == 1, "get_input_count() == 1");
    CDB_ATOM_ITERM* const iterm = m_fanin[0];
    if (allow_unconnected) return iterm;
    CDB_ATOM_CHECK(iterm != nullptr && iterm->is_connected(true), "cdb_is_connected(iterm, true)");
    return iterm;
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_single_oterm(bool allow_null) const {
    // The two modes differ in more than null. With allow_null, an atom with several outputs yields
    // slot 0 and one without slots yields null; without it, there must be exactly one slot and it
    // must be filled.
    if (allow_null) return m_fanout.empty() ? nullptr : m_fanout[0];
    CDB_ATOM_CHECK(get_output_count() == 1, "get_output_count() == 1");
    CDB_ATOM_CHECK(m_fanout[0] != nullptr, "oterm != 0");
    return m_fanout[0];
}

// ---------------------------------------------------------------- port numbers
unsigned short CDB_ATOM_NODE::get_input_port_number(DB_INPUT_PORT_TYPE type) const {
    const int order = CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(get_atom_type()).get_iport_order(type);
    // An order that is not legal, or that reaches CDB_ILLEGAL_PORT, is folded into that one value.
    // The range test comes before the cast, so a large order cannot be cut down to a number that
    // looks valid.
    return cdb_atom_db_port_order_is_legal(order) && order < CDB_ILLEGAL_PORT ? static_cast<unsigned short>(order)
                                                                              : CDB_ILLEGAL_PORT;
}

unsigned short CDB_ATOM_NODE::get_output_port_number(DB_OUTPUT_PORT_TYPE type) const {
    const int order = CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(get_atom_type()).get_oport_order(type);
    return cdb_atom_db_port_order_is_legal(order) && order < CDB_ILLEGAL_PORT ? static_cast<unsigned short>(order)
                                                                              : CDB_ILLEGAL_PORT;
}

DB_INPUT_PORT_TYPE CDB_ATOM_NODE::get_input_port_enum(unsigned position) const {
    return CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(get_atom_type()).get_iport_type(static_cast<int>(position));
}

DB_OUTPUT_PORT_TYPE CDB_ATOM_NODE::get_output_port_enum(unsigned position) const {
    return CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(get_atom_type()).get_oport_type(static_cast<int>(position));
}

// Defined through the port number, so the two answers cannot disagree: an atom implements exactly
// those types for which a number can be obtained.
bool CDB_ATOM_NODE::implements(DB_INPUT_PORT_TYPE type) const {
    return get_input_port_number(type) != CDB_ILLEGAL_PORT;
}
bool CDB_ATOM_NODE::implements(DB_OUTPUT_PORT_TYPE type) const {
    return get_output_port_number(type) != CDB_ILLEGAL_PORT;
}
bool CDB_ATOM_NODE::implements(INPUT_PORT_SYMBOL port) const { return implements(input_type_of(port)); }
bool CDB_ATOM_NODE::implements(OUTPUT_PORT_SYMBOL port) const { return implements(output_type_of(port)); }

unsigned short CDB_ATOM_NODE::get_input_port_number(INPUT_PORT_SYMBOL port) const {
    return get_input_port_number(input_type_of(port));
}
unsigned short CDB_ATOM_NODE::get_output_port_number(OUTPUT_PORT_SYMBOL port) const {
    return get_output_port_number(output_type_of(port));
}

bool CDB_ATOM_NODE::oterm_depends_on_iterm(CDB_ATOM_OTERM*, CDB_ATOM_ITERM*) { return true; }
bool CDB_ATOM_NODE::oterm_depends_on_iterm(const CDB_ATOM_OTERM*, DB_INPUT_PORT_TYPE, unsigned short) const {
    return false;
}

// ---------------------------------------------------------------- atom-level connections
CDB_ATOM_ITERM* CDB_ATOM_NODE::insert_unordered_fanin(CDB_ATOM_OTERM* source, bool invert) {
    CDB_ATOM_ITERM* const iterm = create_input_term(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    // Observers are told first about a terminal that is still unconnected; the closing
    // notification comes only after source and inversion are set, so it shows the finished input.
    cdb_atom_emit<CDB_ATOM_OBS::PRE_ITERM_ADDED>(*this, *iterm);
    m_fanin.push_back(iterm);
    // A null source is not an error: the input is tied to VCC instead, and a requested inversion
    // is then applied on top of that.
    if (source != nullptr) {
        source->insert_fanout(iterm);
    } else {
        iterm->set_vcc();
    }
    if (invert) iterm->invert();
    cdb_atom_emit<CDB_ATOM_OBS::POST_ITERM_ADDED>(*this, *iterm);
    return iterm;
}

// Exchanges two outputs between atoms. The terminals themselves move, so the inputs they feed keep
// their source pointers and are driven from the other atom afterwards. Both slots must be filled;
// a position past the end is treated like an empty slot and fails.
void CDB_ATOM_NODE::swap_oterm(unsigned position, CDB_ATOM_NODE* other, unsigned other_position) {
    CDB_ATOM_CHECK(other != nullptr, "other_node != 0");
    CDB_ATOM_OTERM* const mine = position < get_output_count() ? m_fanout[position] : nullptr;
    CDB_ATOM_CHECK(mine != nullptr, "my_oterm != 0");
    CDB_ATOM_OTERM* const theirs =
        other_position < other->get_output_count() ? other->m_fanout[other_position] : nullptr;
    CDB_ATOM_CHECK(theirs != nullptr, "other_oterm != 0");

    // All four announcements come before the first change and the other four after the last, so no
    // observer is called with the terminals half exchanged.
    cdb_atom_emit<CDB_ATOM_OBS::PRE_OTERM_REMOVED>(*this, *mine);
    cdb_atom_emit<CDB_ATOM_OBS::PRE_OTERM_REMOVED>(*other, *theirs);
    cdb_atom_emit<CDB_ATOM_OBS::PRE_OTERM_ADDED>(*this, *theirs);
    cdb_atom_emit<CDB_ATOM_OBS::PRE_OTERM_ADDED>(*other, *mine);

    // Each slot keeps its port type: the terminals exchange theirs (each under
    // its own atom's guard, before anything moves).
    const CDB_ATOM_OTERM::PORT_SYMBOL my_port = mine->get_port_symbol();
    // Both ports are read before either is set. If mine has port A and theirs B, setting mine to B
    // first and reading it afterwards would give B twice and lose A.
    const CDB_ATOM_OTERM::PORT_SYMBOL their_port = theirs->get_port_symbol();
    mine->set_port_type(their_port);
    theirs->set_port_type(my_port);
    m_fanout[position] = theirs;
    other->m_fanout[other_position] = mine;
    // The node pointers must change along with the slots, since the slot setters accept only
    // terminals whose node is the atom itself.
    theirs->m_node = this;
    mine->m_node = other;

    cdb_atom_emit<CDB_ATOM_OBS::POST_OTERM_REMOVED>(*this, *mine);
    cdb_atom_emit<CDB_ATOM_OBS::POST_OTERM_REMOVED>(*other, *theirs);
    cdb_atom_emit<CDB_ATOM_OBS::POST_OTERM_ADDED>(*this, *theirs);
    cdb_atom_emit<CDB_ATOM_OBS::POST_OTERM_ADDED>(*other, *mine);
}

// ---------------------------------------------------------------- netlist and guards
bool CDB_ATOM_NODE::is_modifiable() const { return m_netlist == nullptr || m_netlist->is_modifiable(); }

// Fails only when both atoms are in netlists and these differ. A null atom or an atom not yet in a
// netlist passes.
void CDB_ATOM_NODE::check_is_in_same_netlist_or_die(const CDB_ATOM_NODE* other) const {
    if (other == nullptr) return;
    if (m_netlist != nullptr && other->m_netlist != nullptr && m_netlist != other->m_netlist) {
        CDB_ATOM_FAIL("Fanout can only be added to atom in same netlist.");
    }
}

namespace {

// Set-up of VCC or ground on a hierarchy atom is refused only while the
// fitter runs (virtual atoms have no internal VCC or ground there); both
// answers are taken on the first call and kept for the process.
bool cdb_check_for_vcc_gnd_on_virtual_nodes_in_fitter() {
    static bool initialized = false;
    static bool should_check = false;
    if (!initialized) {
        should_check =
            !cfg_is_on("cdb_allow_set_vcc_on_virtual_nodes", false) && fstr_get_module_enum() == FSTR_MODULE_FITTER;
        initialized = true;
    }
    return should_check;
}

}  // namespace

void CDB_ATOM_NODE::check_is_non_hier_or_die() const {
    if (!cdb_check_for_vcc_gnd_on_virtual_nodes_in_fitter()) return;
    if (is_box() || is_port()) {
        // The atom may have no name; the message then shows an empty path instead of the lookup
        // failing inside the error report.
        const HDB_INSTANCE_NAME* const name = get_instance_name();
        const std::string path = name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
        CDB_ATOM_FAIL(
            ZOLTRA::fmt_sprintf("set_vcc/set_gnd was called on an iterm of %s. This is not supported since "
                                "virtual nodes do not have an internal vcc/gnd",
                                path.c_str()));
    }
}

// Only stores the pointer. The netlist's atom list and id map are not touched, so the caller has
// to keep them in step with it. The destructor requires the pointer to be null again.
void CDB_ATOM_NODE::set_parent_netlist(CDB_ATOM_NETLIST* netlist) { m_netlist = netlist; }

// ---------------------------------------------------------------- ids
void CDB_ATOM_NODE::set_id(CDB_ATOM_ID new_id) {
    check_is_modifiable_or_die();
    // The ban stops this path and reset_next_id. Renumbering a whole netlist (reindex_ids) calls
    // set_id_internal directly and is not stopped here.
    if (s_cdb_forbid_atom_id_manipulation) {
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Tried to change atom with ID %d to %d, but ID manipulation is forbidden",
                                          m_id, new_id));
    }
    set_id_internal(new_id, true);
}

// The netlist is told after the id has changed and receives the old one, so it can find the entry
// under its former key. An unchanged id is not reported. With notify off the caller must maintain
// the id map itself, as reindex_ids does by erasing the old entries before it assigns new ids.
void CDB_ATOM_NODE::set_id_internal(CDB_ATOM_ID new_id, bool notify) {
    CDB_ATOM_CHECK(!is_invalid_id(new_id), "!is_invalid_id(new_id)");
    const CDB_ATOM_ID old_id = m_id;
    m_id = new_id;
    if (new_id != old_id && notify && m_netlist != nullptr) m_netlist->notify_atom_id_changed(old_id, this);
}

void CDB_ATOM_NODE::reset_id() {
    if (s_cdb_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Atom ID manipulation: Caller reset atom ID from %u to %u", m_id, s_next_id);
    }
    // With id 5 and the counter at 40, the atom becomes 40 and the counter 41; id 5 is simply
    // given up.
    const CDB_ATOM_ID new_id = s_next_id++;
    set_id_internal(new_id, true);
}

void CDB_ATOM_NODE::reset_next_id(CDB_ATOM_ID id) {
    // The setting is read late, on the first call that finds the ban off, and may turn the ban on
    // right here. That also holds inside a CDB_ATOM_ALLOW_ID_MANIPULATION scope, so even there the
    // first reset can be refused.
    if (!s_forbid_setting_read_by_reset_next_id && !s_cdb_forbid_atom_id_manipulation) {
        s_cdb_forbid_atom_id_manipulation = cfg_is_on("forbid_atom_id_manipulation", false);
        s_forbid_setting_read_by_reset_next_id = true;
    }
    if (s_cdb_forbid_atom_id_manipulation) {
        // A refusal leaves only a debug line and the caller gets no status. Whoever depends on the
        // new value must compare get_next_id afterwards, as reindex_ids does.
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Atom ID manipulation: Caller tried to reset next ID from %u to %u, but was forbidden",
                        s_next_id, id);
        return;
    }
    // The counter may also go down, and ids already held by atoms could then be handed out again.
    // The caller must know that the ids from here upwards are free.
    s_next_id = id;
}

// Not subject to the ban. A value at or below the counter is ignored: with the counter at 100,
// raising to 80 leaves 100.
void CDB_ATOM_NODE::raise_next_id(CDB_ATOM_ID id) {
    if (id > s_next_id) s_next_id = id;
}

// Decides the ban anew on each call and can also lift it: it ends up off when the setting is off
// or the lock setting is on. The default here is true, while reset_next_id assumes false, so with
// nothing configured the ban begins only with this call. The lock setting is read on the first
// call only.
void CDB_ATOM_NODE::forbid_id_manipulation() {
    static const bool lock_hipi_to_re_flow = cfg_is_on("jd_lock_hipi_to_re_flow", false);
    const bool forbid = cfg_is_on("forbid_atom_id_manipulation", true);
    s_cdb_forbid_atom_id_manipulation = forbid && !lock_hipi_to_re_flow;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Atom ID manipulation: %s",
                    s_cdb_forbid_atom_id_manipulation ? "forbidden" : "allowed");
}

bool CDB_ATOM_NODE::is_id_manipulation_forbidden() { return s_cdb_forbid_atom_id_manipulation; }

CDB_ATOM_ID CDB_ATOM_NODE::get_next_id() { return s_next_id; }

// Lifts the ban for the life of the object and for the whole process, not for one atom. The old
// state is saved before it is cleared, so scopes can nest: the inner one restores "off" and the
// outer one the original ban.
CDB_ATOM_ALLOW_ID_MANIPULATION::CDB_ATOM_ALLOW_ID_MANIPULATION() : m_saved(s_cdb_forbid_atom_id_manipulation) {
    s_cdb_forbid_atom_id_manipulation = false;
    msg_vdebug_impl(MSG_D_LEVEL_2, "s_cdb_forbid_atom_id_manipulation = %d (was %d)", 0, m_saved ? 1 : 0);
}

CDB_ATOM_ALLOW_ID_MANIPULATION::~CDB_ATOM_ALLOW_ID_MANIPULATION() {
    // Overwrites whatever happened inside the scope: a ban switched on meanwhile by
    // forbid_id_manipulation or reset_next_id is replaced by the saved state.
    s_cdb_forbid_atom_id_manipulation = m_saved;
    msg_vdebug_impl(MSG_D_LEVEL_2, "s_cdb_forbid_atom_id_manipulation = %d", m_saved ? 1 : 0);
}

// ---------------------------------------------------------------- flags
bool CDB_ATOM_NODE::bit_is_legal(CDB_ATOM_BITS_ENUM bit) const { return get_legal_bits().test(bit); }

// A bit that is not legal for this atom reads as clear, so callers may test it without knowing the
// atom's type. Setting or clearing such a bit fails instead.
bool CDB_ATOM_NODE::test_bit(CDB_ATOM_BITS_ENUM bit) const { return bit_is_legal(bit) && m_atom_bits.test(bit); }

void CDB_ATOM_NODE::set_bit(CDB_ATOM_BITS_ENUM bit) {
    CDB_ATOM_CHECK(bit_is_legal(bit), "this->bit_is_legal(bit)");
    // The modifiable check applies only when the bit would change, so setting a bit that is
    // already set passes on a read-only atom. clear_bit checks in every case.
    if (!m_atom_bits.test(bit)) {
        check_is_modifiable_or_die();
        m_atom_bits.set(bit);
    }
}

void CDB_ATOM_NODE::set_bit(CDB_IO_TYPE io_type) {
    // Adds the matching direction bit and leaves the others alone: an atom marked as input and
    // then as output carries both bits unless the caller clears the first. A value outside these
    // three cases falls through to the failure.
    switch (io_type) {
        case CDB_IO_TYPE_INPUT:
            set_bit(CDB_ATOM_BITS_IS_INPUT);
            return;
        case CDB_IO_TYPE_OUTPUT:
            set_bit(CDB_ATOM_BITS_IS_OUTPUT);
            return;
        case CDB_IO_TYPE_BIDIR:
            set_bit(CDB_ATOM_BITS_IS_BIDIR);
            return;
    }
    CDB_ATOM_FAIL("Unsupported IO type!");
}

void CDB_ATOM_NODE::clear_bit(CDB_ATOM_BITS_ENUM bit) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(bit_is_legal(bit), "this->bit_is_legal(bit)");
    m_atom_bits.clear(bit);
}

// The mask goes unchanged to each terminal's clear_flags; the atom's own flags and bits stay as
// they are.
void CDB_ATOM_NODE::clear_all_term_flags(unsigned mask) {
    check_is_modifiable_or_die();
    for (CDB_ATOM_ITERM* const iterm : iterms()) iterm->clear_flags(mask);
    for (CDB_ATOM_OTERM* const oterm : oterms()) oterm->clear_flags(mask);
}

// ---------------------------------------------------------------- gates
void CDB_ATOM_NODE::insert_gate(CDB_SGATE_NODE* gate) {
    check_is_modifiable_or_die();
    // From here on the atom owns the gate and will delete it in its destructor. A gate must
    // therefore be in one atom's list only, and only once, or it would be deleted twice; a null
    // entry would fail the destructor's check.
    m_gate_list.push_back(gate);
}

void CDB_ATOM_NODE::remove_gate(CDB_SGATE_NODE* gate) {
    check_is_modifiable_or_die();
    // Takes the gate off the list without deleting it, so the caller becomes responsible for it.
    m_gate_list.remove(gate);
}

// ---------------------------------------------------------------- names
HDB_INSTANCE_NAME* CDB_ATOM_NODE::get_instance_name() const {
    // The atom holds its own name as an id, which has meaning only within a namespace: the
    // netlist's, or the global one for an atom outside any netlist. Moving the atom between the
    // two can therefore change the name that the same id stands for.
    if (m_atom_info) {
        const HDB_NAMESPACE* const name_space =
            m_netlist != nullptr ? m_netlist->get_namespace() : hdb_get_global_namespace();
        return name_space != nullptr ? name_space->get_instance_name(m_name_id) : nullptr;
    }
    // Gate-backed: the gate behind the preferred output, or the atom's only gate.
    CDB_ATOM_OTERM* const preferred = const_cast<CDB_ATOM_NODE*>(this)->get_preferred_oterm();
    const CDB_ATOM_SYNTH_DATA* const synth_data = preferred != nullptr ? preferred->get_synth_data() : nullptr;
    const CDB_SGATE_OTERM* const sgate_oterm = synth_data != nullptr ? synth_data->m_child_output : nullptr;
    // Serves as a fallback only when there is exactly one gate; with several, none can be singled
    // out.
    const CDB_SGATE_NODE* const only_gate =
        m_gate_list.size() == 1 && m_gate_list.front() != nullptr ? m_gate_list.front() : nullptr;
    // The order of choice is the gate of the child output, then the only gate, then the child
    // output's own name. Without a child output, an atom with two gates has no name and null is
    // returned.
    if (sgate_oterm == nullptr) return only_gate != nullptr ? only_gate->get_instance_name() : nullptr;
    const CDB_SGATE_NODE* const gate = sgate_oterm->get_node() != nullptr ? sgate_oterm->get_node() : only_gate;
    HDB_INSTANCE_NAME* const gate_name = gate != nullptr ? gate->get_instance_name() : nullptr;
    return gate_name != nullptr ? gate_name : sgate_oterm->get_instance_name();
}

void CDB_ATOM_NODE::set_instance_name(HDB_INSTANCE_NAME* name) {
    check_is_modifiable_or_die();
    if (name == nullptr) {
        // Id 0 stands for "no name", the same value the constructors set.
        m_name_id = 0;
    } else {
        if (m_netlist != nullptr) {
            CDB_ATOM_CHECK(name->get_namespace() != nullptr, "m_namespace != nullptr");
            // Only the id is stored, so a name from another namespace would later resolve to
            // something else or to nothing. An atom outside a netlist is not checked.
            CDB_ATOM_CHECK(name->get_namespace() == m_netlist->get_namespace(),
                           "!m_netlist || iname->get_namespace() == m_netlist->get_namespace()");
        }
        m_name_id = name->get_name_id();
    }
    // Needed for a null name too, because the caches may still lead from the old name to this
    // atom.
    if (m_netlist != nullptr) m_netlist->invalidate_name_caches();
}

std::string CDB_ATOM_NODE::get_hpath() const {
    const HDB_INSTANCE_NAME* const name = get_instance_name();
    // The name is required here; get_string_hpath is the form to use for an atom that may have
    // none.
    CDB_ATOM_CHECK(name != nullptr, "name");
    return name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
}

bool CDB_ATOM_NODE::has_temporary_name() const {
    // The name counts as temporary when either the atom or its preferred output is marked so,
    // since the name may come from that output.
    if (m_tmp_name) return true;
    const CDB_ATOM_OTERM* const preferred = const_cast<CDB_ATOM_NODE*>(this)->get_preferred_oterm();
    return preferred != nullptr && preferred->m_tmp_name;
}

std::string& CDB_ATOM_NODE::get_string_hpath(std::string* hpath) const {
    CDB_ATOM_CHECK(hpath != nullptr, "hpath != NULL");
    const HDB_INSTANCE_NAME* const name = get_instance_name();
    // Without a name, the preferred output supplies the path. If there is no such output either,
    // the string is left untouched, so a caller that passes a filled string gets its old content
    // back.
    if (name == nullptr) {
        const CDB_ATOM_OTERM* const preferred = const_cast<CDB_ATOM_NODE*>(this)->get_preferred_oterm();
        if (preferred != nullptr) preferred->get_string_hpath(hpath);
        return *hpath;
    }
    if (!has_temporary_name()) return name->get_short_hpath(*hpath, HDB_HPATH_FORMAT_SHORT);
    // A temporary name is shown as the original name with a suffix: an original path of top|a
    // gives top|a~synth.
    name->get_original_iname()->get_short_hpath(*hpath, HDB_HPATH_FORMAT_SHORT);
    hpath->append("~synth");
    return *hpath;
}

std::string CDB_ATOM_NODE::get_string_hpath() const {
    std::string hpath;
    get_string_hpath(&hpath);
    return hpath;
}

const char* CDB_ATOM_NODE::get_atom_type_debug_string() const {
    const CDB_ATOM_TYPE type = get_atom_type();
    // The enum's maximum marks an atom without a known type, so it gets a fixed text and the
    // translator is not asked.
    if (type == dsym_get_max_cdb_atom_type()) return "<unknown>";
    return DBS_TRANSLATOR().get_debug_string_name(type);
}

const char* CDB_ATOM_NODE::get_atom_basic_type_debug_string() const {
    const CDB_ATOM_BASIC_TYPE type = get_basic_type();
    if (type == dsym_get_max_cdb_atom_basic_type()) return "<unknown>";
    return DBS_TRANSLATOR().get_debug_string_name(type);
}

// ---------------------------------------------------------------- configurable-object set-up
void CDB_ATOM_NODE::cga_init(unsigned input_count, unsigned output_count) {
    // Gives an atom from the default constructor its ordered slots. It must run before terminals
    // are placed: resize to a smaller count would drop their pointers without deleting them. A
    // count of 0 leaves the array as it is.
    m_fixed_input_count = static_cast<std::uint16_t>(input_count);
    m_fixed_output_count = static_cast<std::uint16_t>(output_count);
    if (input_count != 0) m_fanin.resize(input_count, nullptr);
    if (output_count != 0) m_fanout.resize(output_count, nullptr);
}

// ---------------------------------------------------------------- device
bool CDB_ATOM_NODE::is_peripheral() const { return CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(get_atom_type()); }
bool CDB_ATOM_NODE::is_peripheral(CDB_ATOM_TYPE type) { return CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(type); }

DEV_FAMILY_ENUM CDB_ATOM_NODE::get_device_family() {
    // Once known, the family is kept for the process, so a later change of the project's
    // assignment goes unnoticed until set_device_family is called.
    if (s_dev_family != DEV_FAMILY_INVALID) return s_dev_family;
    // Not known yet: the project's family assignment, asked again on every
    // call until one is found.
    const HDB_NAME_MGR* const name_mgr = hdb_get_current_name_mgr();
    const HDB_OPTION_INTERFACE* const cap_inst = name_mgr != nullptr ? name_mgr->get_option_interface() : nullptr;
    CDB_ATOM_CHECK(cap_inst != nullptr, "cap_inst != 0");
    const HDB_DERIVED_OPTION<std::string>* const option =
        HDB_DERIVED_OPTION<std::string>::get_single_option(cap_inst, ACF_VARIABLE_FAMILY, true);
    // A missing assignment or an unknown family name leaves the cached value invalid, and the
    // caller receives DEV_FAMILY_INVALID. A missing project, by contrast, fails the check above.
    if (option != nullptr && dstr_exists_dev_family_enum_by_string(option->get_value())) {
        s_dev_family = dstr_get_dev_family_enum_by_string(option->get_value());
    }
    return s_dev_family;
}
void CDB_ATOM_NODE::set_device_family(DEV_FAMILY_ENUM family) { s_dev_family = family; }
// Unlike the family, the part is never looked up here: it stays DEV_PART_INVALID until
// set_dev_part_enum stores one.
DEV_PART_ENUM CDB_ATOM_NODE::get_dev_part_enum() { return s_dev_part; }
void CDB_ATOM_NODE::set_dev_part_enum(DEV_PART_ENUM part) { s_dev_part = part; }

void CDB_ATOM_NODE::set_routing_element(CDB_RE_NODE*) {
    CDB_ATOM_FAIL("CDB_ATOM_NODE::set_routing_element is deprecated");
}
CDB_RE_NODE* CDB_ATOM_NODE::get_routing_element() const {
    // There is no return statement, so this function relies on CDB_ATOM_FAIL not returning.
    CDB_ATOM_FAIL("CDB_ATOM_NODE::get_routing_element is deprecated");
}

CDB_LUTMASK CDB_ATOM_NODE::get_lutmask_at_port(DB_OUTPUT_PORT_TYPE type) {
    // There is no separate test for a port type the atom lacks: its number, CDB_ILLEGAL_PORT, lies
    // beyond the real slots, so the terminal comes out null and the check below fails just as for
    // an empty slot.
    const unsigned position = get_output_port_number(type);
    CDB_ATOM_OTERM* const oterm = position < get_output_count() ? m_fanout[position] : nullptr;
    CDB_ATOM_CHECK(oterm != nullptr, "atom_oterm != 0");
    return get_lutmask_at_oterm(oterm);
}
