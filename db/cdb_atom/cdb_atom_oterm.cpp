// Output terminals: construction, port, inversion, the fanout list and its
// operations, synthesis data and delay chains.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hut_util.h"

// Keeps each output's sinks in a doubly linked list threaded through the input terminals
// themselves, with head, tail and a count of the non-virtual members held here. Inserting,
// deleting and adopting sinks must keep links, source pointers and count in step, and they
// announce the change to observers before and after it. Global signal handling spans both ends:
// two flags on the output and a global type on each sink. Queries about registers, lutmasks and
// delay chains are passed on to the owning atom, which has to be set.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

#include "db/cdb_atom/cdb_atom_term_sys.h"

// ---------------------------------------------------------------- construction
CDB_ATOM_OTERM::CDB_ATOM_OTERM(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type)
    : CDB_ATOM_OTERM(atom, dsym_enum_to_symbol(type)) {}

// The enumeration constructor delegates here, so both forms run the same steps. Node and port are
// stored before init_virtual_flag(), which receives the whole terminal.
CDB_ATOM_OTERM::CDB_ATOM_OTERM(CDB_ATOM_NODE* atom, PORT_SYMBOL port) : m_node(atom), m_port_symbol(port) {
    check_is_modifiable_or_die_header();
    init_virtual_flag();
}

void CDB_ATOM_OTERM::init_virtual_flag() { CDB_ATOM_TERM_BODY::init_virtual_flag(*this); }

CDB_ATOM_OTERM::~CDB_ATOM_OTERM() {
    // Comes first, while the terminal is still complete: an output that still carries constraints
    // must not be destroyed.
    cdb_atom_check_unconstrained_at_destruction(this);
    m_synth_data.reset();
    CDB_ATOM_CHECK(m_num_non_virtual_fanouts >= 0, "m_num_non_virtual_fanouts >= 0");
    CDB_ATOM_ITERM* iterm = m_first_iterm;
    while (iterm != nullptr) {
        // The successor is saved before the disconnect, because removing a sink from its list
        // clears that sink's links (see delete_fanout). The output's own fields are reset only
        // after the last sink is detached.
        CDB_ATOM_ITERM* const next = iterm->m_next_fanout;
        iterm->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
        iterm = next;
    }
    m_invert = false;
    m_first_iterm = nullptr;
    m_last_iterm = nullptr;
    m_node = nullptr;
    m_flags = 0;
    m_a2c_mapping.clear();
    m_a2c_mapping.shrink_to_fit();
    reset_trait_values();
}

// ---------------------------------------------------------------- port
DB_OUTPUT_PORT_TYPE CDB_ATOM_OTERM::get_port_type() const {
    // The symbol is the stored form of the port; the enumerator is worked out from it at each
    // call.
    return CDB_ATOM_TERM_BODY::type_of<CDB_ATOM_OTERM>(m_port_symbol);
}

void CDB_ATOM_OTERM::set_port_type(DB_OUTPUT_PORT_TYPE type) {
    CDB_ATOM_TERM_BODY::set_port_symbol(*this, dsym_enum_to_symbol(type));
}

void CDB_ATOM_OTERM::set_port_type(PORT_SYMBOL port) { CDB_ATOM_TERM_BODY::set_port_symbol(*this, port); }

bool CDB_ATOM_OTERM::is_used_as(DB_OUTPUT_PORT_TYPE type) const { return get_port_type() == type; }

unsigned CDB_ATOM_OTERM::get_port_index() const { return CDB_ATOM_TERM_BODY::port_index(*this); }

// ---------------------------------------------------------------- flags and inversion
void CDB_ATOM_OTERM::set_flags(std::uint32_t mask) { CDB_ATOM_TERM_BODY::set_flags(*this, mask); }

void CDB_ATOM_OTERM::clear_flags(std::uint32_t mask) { CDB_ATOM_TERM_BODY::clear_flags(*this, mask); }

void CDB_ATOM_OTERM::set_invert() { CDB_ATOM_TERM_BODY::set_invert(*this, true); }

void CDB_ATOM_OTERM::clear_invert() { CDB_ATOM_TERM_BODY::set_invert(*this, false); }

bool CDB_ATOM_OTERM::invert() { return CDB_ATOM_TERM_BODY::invert(*this); }

bool CDB_ATOM_OTERM::move_invert_to_fanouts() {
    // The modifiable check precedes the early return, so the call needs a modifiable terminal even
    // if there is no inversion to move.
    check_is_modifiable_or_die();
    if (!m_invert) return false;
    // Inverting each sink as well as the source leaves the value that each sink sees unchanged.
    // The walk includes sinks reached through virtual terminals; missing one would flip its logic.
    // Returns true only if an inversion was moved.
    for (CDB_ATOM_ITERM* const iterm : fanout_flatten_w_virtual()) iterm->invert();
    invert();
    return true;
}

// ---------------------------------------------------------------- global signals
namespace {

// The sink global types 0 (none), 1, 3 and 4 do not make a sink global.
bool global_type_counts_as_global(unsigned global_type) {
    return global_type != 0 && global_type != 1 && global_type != 3 && global_type != 4;
}

// Type 2 is one of the values that global_type_counts_as_global() accepts, so a sink marked by
// set_auto_global() is later found by is_global().
constexpr unsigned CDB_ATOM_AUTO_GLOBAL_TYPE = 2;

// A usage symbol without an enumerator stops with an internal error, before the symbol overloads
// below change anything.
DB_INPUT_PORT_TYPE usage_of(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port) {
    const boost::optional<DB_INPUT_PORT_TYPE> type = dsym_symbol_to_enum(port);
    CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
    return *type;
}

}  // namespace

// An output is global for one usage, not in general: a flag must be set here and at least one sink
// of that usage must have a counting global type. With the flag set and its only clock sink at
// type 3, the answer for the clock usage is false.
bool CDB_ATOM_OTERM::is_global(DB_INPUT_PORT_TYPE usage, bool through_virtual) const {
    if (!m_is_global && !m_is_auto_global) return false;
    // The two ranges differ in whether virtual sinks are included, so the same output may give
    // different answers for the two settings of through_virtual.
    const CONST_FANOUT_RANGE sinks = through_virtual ? fanout_flatten_w_virtual() : fanout(CDB_TRAVERSE::FLATTEN);
    for (const CDB_ATOM_ITERM* const dst_iterm : sinks) {
        CDB_ATOM_CHECK(dst_iterm != nullptr, "dst_iterm != 0");
        if (dst_iterm->is_used_as(usage) && global_type_counts_as_global(dst_iterm->m_global_type)) return true;
    }
    return false;
}

// Sets the flag alone. Sink types are left as they are, so is_global() stays false until some sink
// has a counting type.
void CDB_ATOM_OTERM::set_global() {
    check_is_modifiable_or_die();
    m_is_global = true;
}

void CDB_ATOM_OTERM::clear_global(bool also_clear_sinks) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(m_is_global, "m_is_global");
    // An automatic global must first be withdrawn through clear_auto_global(); otherwise clearing
    // the sink types here would leave m_is_auto_global set with no global sink behind it.
    CDB_ATOM_CHECK(!m_is_auto_global, "!m_is_auto_global");
    if (also_clear_sinks) {
        for (CDB_ATOM_ITERM* const dst_iterm : fanout_flatten_w_virtual()) {
            CDB_ATOM_CHECK(dst_iterm != nullptr, "dst_iterm != 0");
            // Each sink is written directly, so its own modifiable check has to be made here; the
            // check on this output does not cover it.
            dst_iterm->check_is_modifiable_or_die_header();
            dst_iterm->m_global_type = 0;
        }
    }
    m_is_global = false;
}

// Marks the sinks of one usage and leaves the others alone. At least one must match: the flag is
// set only after that check, so it is not raised for a usage that nothing uses.
void CDB_ATOM_OTERM::set_auto_global(DB_INPUT_PORT_TYPE usage) {
    check_is_modifiable_or_die();
    bool found_fanout = false;
    for (CDB_ATOM_ITERM* const dst_iterm : fanout_flatten_w_virtual()) {
        CDB_ATOM_CHECK(dst_iterm != nullptr, "dst_iterm != 0");
        if (!dst_iterm->is_used_as(usage)) continue;
        dst_iterm->check_is_modifiable_or_die_header();
        dst_iterm->m_global_type = CDB_ATOM_AUTO_GLOBAL_TYPE;
        found_fanout = true;
    }
    CDB_ATOM_CHECK(found_fanout, "found_fanout");
    m_is_auto_global = true;
}

void CDB_ATOM_OTERM::set_auto_global(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> usage) {
    set_auto_global(usage_of(usage));
}

void CDB_ATOM_OTERM::clear_auto_global(DB_INPUT_PORT_TYPE usage) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(m_is_auto_global, "m_is_auto_global");
    // The flag is shared by all usages, so it may fall only when no sink of another usage still
    // counts as global. With a clock sink and a reset sink both at type 2, clearing the clock
    // keeps the flag; clearing the reset afterwards drops it. A remaining sink of type 3 would not
    // keep it.
    bool other_sink_is_global = false;
    for (CDB_ATOM_ITERM* const dst_iterm : fanout_flatten_w_virtual()) {
        CDB_ATOM_CHECK(dst_iterm != nullptr, "dst_iterm != 0");
        if (dst_iterm->is_used_as(usage)) {
            dst_iterm->check_is_modifiable_or_die_header();
            dst_iterm->m_global_type = 0;
        } else if (global_type_counts_as_global(dst_iterm->m_global_type)) {
            other_sink_is_global = true;
        }
    }
    if (!other_sink_is_global) m_is_auto_global = false;
}

void CDB_ATOM_OTERM::clear_auto_global(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> usage) {
    clear_auto_global(usage_of(usage));
}

// ---------------------------------------------------------------- registered outputs
bool CDB_ATOM_OTERM::is_registered() const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom_node != 0");
    // The decision belongs to the atom class. The base version stops with an internal error, so
    // this is valid only for atom kinds that override it.
    return m_node->is_oterm_registered(this);
}

std::uint64_t CDB_ATOM_OTERM::get_lutmask() const {
    // The owning atom is checked because the mask is stored with the atom; the output only
    // supplies its port.
    CDB_ATOM_CHECK(m_node != nullptr, "atom_node != 0");
    return m_node->get_lutmask_at_port(get_any_usage_as()).get_value();
}

// Stops at the first registered output. An atom without outputs gives false without asking
// is_oterm_registered(), so the base version's error appears only when there is an output to ask
// about.
bool CDB_ATOM_NODE::has_registered_oterm() const {
    for (const CDB_ATOM_OTERM* const oterm : coterms()) {
        if (oterm->is_registered()) return true;
    }
    return false;
}

// ---------------------------------------------------------------- message locations
void cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_OTERM* oterm) {
    // A null output is accepted and passed on as a null name.
    HUT_UTIL::add_iname_and_ancestors_location_to_msg(msg, oterm != nullptr ? oterm->get_instance_name() : nullptr);
}

// ---------------------------------------------------------------- fanout list
bool CDB_ATOM_OTERM::insert_fanout(CDB_ATOM_ITERM* iterm) {
    CDB_ATOM_CHECK(iterm != nullptr, "iterm != 0");
    if (m_node != nullptr) m_node->check_is_in_same_netlist_or_die(iterm->m_node);
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(iterm->m_source_oterm == nullptr, "iterm->m_source_oterm == 0");
    CDB_ATOM_CHECK(iterm->m_prev_fanout == nullptr, "iterm->m_prev_fanout == 0");
    CDB_ATOM_CHECK(iterm->m_next_fanout == nullptr, "iterm->m_next_fanout == 0");
    // Refused connections are refused before the list changes.
    iterm->check_virtual_connection(this);
    // Observers are told after all the checks, so a refused connection produces no PRE event
    // without its POST partner.
    cdb_atom_emit<CDB_ATOM_OBS::PRE_FANOUT_ADDED>(*this, *iterm);
    if (m_first_iterm == nullptr) {
        m_first_iterm = iterm;
    } else {
        iterm->m_prev_fanout = m_last_iterm;
        // The old tail is linked before m_last_iterm moves on. For an empty list, the new input
        // becomes both head and tail.
        m_last_iterm->m_next_fanout = iterm;
    }
    m_last_iterm = iterm;
    iterm->set_source(this);
    // Virtual sinks are in the list but not in the count, so the count may be zero while the list
    // is not empty.
    if (!iterm->m_is_virtual) ++m_num_non_virtual_fanouts;
    cdb_atom_emit<CDB_ATOM_OBS::POST_FANOUT_ADDED>(*this, *iterm);
    return true;
}

// Takes the input out of the list and leaves it in the given state: ground, VCC or unconnected.
// The input must be driven by this very output.
bool CDB_ATOM_OTERM::delete_fanout(CDB_ATOM_ITERM* iterm, CDB_NET_ITERM::CONNECT_STATE state) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(iterm != nullptr && this == iterm->m_source_oterm, "this == iterm->m_source_oterm");
    // Refuse an unknown state before anything changes.
    CDB_ATOM_CHECK(state == CDB_NET_ITERM::CONNECT_STATE_GND || state == CDB_NET_ITERM::CONNECT_STATE_VCC ||
                       state == CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED,
                   "Invalid connection state");
    CDB_ATOM_CHECK(iterm->m_is_virtual || m_num_non_virtual_fanouts > 0, "m_num_non_virtual_fanouts >= 0");
    cdb_atom_emit<CDB_ATOM_OBS::PRE_FANOUT_REMOVED>(*this, *iterm);
    // Uses the same virtual test as insert_fanout(), so an input's virtual flag must not change
    // while it is connected without the count being corrected.
    if (!iterm->m_is_virtual) --m_num_non_virtual_fanouts;
    // Neighbours are joined first, then head and tail are moved if they pointed at the removed
    // input. Taking B out of A, B, C links A and C; taking out the only member leaves both ends
    // null.
    if (iterm->m_prev_fanout != nullptr) iterm->m_prev_fanout->m_next_fanout = iterm->m_next_fanout;
    if (iterm->m_next_fanout != nullptr) iterm->m_next_fanout->m_prev_fanout = iterm->m_prev_fanout;
    if (m_first_iterm == iterm) m_first_iterm = iterm->m_next_fanout;
    if (m_last_iterm == iterm) m_last_iterm = iterm->m_prev_fanout;
    iterm->set_source(nullptr);
    // insert_fanout() demands null links, so they must be cleared before the input can be
    // connected again.
    iterm->m_prev_fanout = nullptr;
    iterm->m_next_fanout = nullptr;
    // Applied once the source is gone, so the new state is set on an input that is no longer
    // driven.
    iterm->apply_connect_state(state);
    cdb_atom_emit<CDB_ATOM_OBS::POST_FANOUT_REMOVED>(*this, *iterm);
    return true;
}

// Moves the whole list of the other output to the end of this one by splicing, without
// disconnecting the sinks one by one. Sink order is kept, and with invert set each moved sink is
// inverted on the way.
void CDB_ATOM_OTERM::adopt_fanouts(CDB_ATOM_OTERM* other, bool invert) {
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(other != nullptr, "other != 0");
    // Adopting its own list would tie the tail to the head, forming a ring, and then clear both
    // ends.
    if (other == this) return;
    for (CDB_ATOM_ITERM* i = other->m_first_iterm; i != nullptr; i = i->m_next_fanout) {
        cdb_atom_emit<CDB_ATOM_OBS::PRE_FANOUT_ADDED>(*this, *i);
        cdb_atom_emit<CDB_ATOM_OBS::PRE_FANOUT_REMOVED>(*other, *i);
    }
    for (CDB_ATOM_ITERM* i = other->m_first_iterm; i != nullptr; i = i->m_next_fanout) {
        // The connection rules are tested for all sinks before any is moved: a virtual output may
        // not drive a hierarchical atom, and a non-virtual output of a hierarchical atom may not
        // drive a virtual input.
        if (m_is_virtual) {
            CDB_ATOM_CHECK(!cdb_is_hierarchical(i->get_my_node()), "!is_hierarchical(i->get_my_node())");
        } else if (cdb_is_hierarchical(m_node)) {
            CDB_ATOM_CHECK(!i->is_virtual(), "!i->is_virtual()");
        }
    }
    for (CDB_ATOM_ITERM* i = other->m_first_iterm; i != nullptr; i = i->m_next_fanout) {
        if (invert) i->invert();
        i->m_source_oterm = this;
    }
    // The other output's head is cleared below, so the start of the moved part is remembered for
    // the closing notifications.
    CDB_ATOM_ITERM* const moved_first = other->m_first_iterm;
    if (m_first_iterm == nullptr) {
        CDB_ATOM_CHECK(m_last_iterm == nullptr, "m_last_iterm == 0");
        m_first_iterm = other->m_first_iterm;
        m_last_iterm = other->m_last_iterm;
    } else {
        CDB_ATOM_CHECK(m_last_iterm != nullptr, "m_last_iterm != 0");
        if (other->m_first_iterm != nullptr) {
            CDB_ATOM_CHECK(other->m_last_iterm != nullptr, "other->m_last_iterm != 0");
            m_last_iterm->m_next_fanout = other->m_first_iterm;
            other->m_first_iterm->m_prev_fanout = m_last_iterm;
            m_last_iterm = other->m_last_iterm;
        }
    }
    // Moving does not alter a sink's virtual flag, so the counts simply add up: 2 here and 3 there
    // give 5, and the other output drops to 0.
    m_num_non_virtual_fanouts += other->m_num_non_virtual_fanouts;
    other->m_first_iterm = nullptr;
    other->m_last_iterm = nullptr;
    other->m_num_non_virtual_fanouts = 0;
    // The moved sinks form the tail of the joined list, so walking from their first member to null
    // reports exactly those and none of the earlier sinks.
    for (CDB_ATOM_ITERM* i = moved_first; i != nullptr; i = i->m_next_fanout) {
        cdb_atom_emit<CDB_ATOM_OBS::POST_FANOUT_REMOVED>(*other, *i);
        cdb_atom_emit<CDB_ATOM_OBS::POST_FANOUT_ADDED>(*this, *i);
    }
}

bool CDB_ATOM_OTERM::insert_after(CDB_ATOM_ITERM* new_iterm, CDB_ATOM_OTERM* new_oterm) {
    CDB_ATOM_CHECK(new_iterm != nullptr && new_oterm != nullptr && new_iterm->get_my_node() == new_oterm->get_my_node(),
                   "new_iterm->get_my_node() == new_oterm->get_my_node()");
    if (m_node != nullptr) m_node->check_is_in_same_netlist_or_die(new_iterm->get_my_node());
    // The old sinks must move before the new input is connected. In the other order the new input
    // would be among the moved sinks, and the inserted atom would drive itself. If this output
    // drives s1 and s2, afterwards it drives just new_iterm, and new_oterm drives s1 and s2.
    new_oterm->adopt_fanouts(this, false);
    return insert_fanout(new_iterm);
}

bool CDB_ATOM_OTERM::insert_after(CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    // Looks up the one input and one output through which the signal is to pass; an atom lacking
    // either stops here, before any connection changes.
    CDB_ATOM_ITERM* const new_iterm = atom->get_single_iterm(true);
    CDB_ATOM_CHECK(new_iterm != nullptr, "new_iterm");
    CDB_ATOM_OTERM* const new_oterm = atom->get_single_oterm(false);
    CDB_ATOM_CHECK(new_oterm != nullptr, "new_oterm");
    return insert_after(new_iterm, new_oterm);
}

bool CDB_ATOM_OTERM::set_all_fanouts_constant(bool vcc) {
    // The sinks are copied first, so the second loop does not depend on list links that tying an
    // input to a constant may change.
    std::vector<CDB_ATOM_ITERM*> members;
    for (CDB_ATOM_ITERM* const iterm : fanout(CDB_TRAVERSE::RAW)) members.push_back(iterm);
    for (CDB_ATOM_ITERM* const iterm : members) {
        // Read before the constant is applied, since that call may alter the terminal; an input
        // that was inverted is then inverted after the tie.
        const bool was_inverted = iterm->is_inverted();
        if (vcc) {
            iterm->set_vcc();
        } else {
            iterm->set_gnd();
        }
        if (was_inverted) iterm->invert();
    }
    return true;
}

CDB_ATOM_ITERM* CDB_ATOM_OTERM::get_first_fanout(CDB_TRAVERSE style) const {
    // RAW returns the head of the list as it is, virtual or not, and is answered before the
    // virtual test below, so it also works on a virtual output.
    if (style == CDB_TRAVERSE::RAW) return m_first_iterm;
    if (style != CDB_TRAVERSE::LOCAL && style != CDB_TRAVERSE::FLATTEN) {
        CDB_ATOM_FAIL("traversal_style == CDB_TRAVERSE::FLATTEN");
    }
    if (m_is_virtual) return nullptr;
    if (style == CDB_TRAVERSE::LOCAL) {
        // LOCAL skips virtual sinks, so the result can be null although the list has members.
        CDB_ATOM_ITERM* first = m_first_iterm;
        while (first != nullptr && first->m_is_virtual) first = first->m_next_fanout;
        return first;
    }
    CDB_ATOM_ITERM* const answer = cdb_hier_flatten_next_member(m_first_iterm, this);
    if (answer == nullptr) return nullptr;
    // The answer must lie below this output: climbing from its source
    // through the boundary crossings has to reach this terminal.
    const CDB_ATOM_OTERM* source = answer->m_source_oterm;
    // Each step goes from a source to the matching input on the other side of a boundary and on to
    // that input's source. If the answer hangs on a boundary output whose matching input is driven
    // by this terminal, the second round reaches this terminal and the answer is accepted. Running
    // out of crossings gives null.
    while (source != nullptr && source != this) {
        const CDB_ATOM_ITERM* const crossing = cdb_hier_get_equivalent_iterm(source);
        source = crossing != nullptr ? crossing->m_source_oterm : nullptr;
    }
    return source == this ? answer : nullptr;
}

// ---------------------------------------------------------------- synthesis data
CDB_ATOM_SYNTH_DATA* CDB_ATOM_OTERM::create_synth_data() {
    // Created on first use and owned by the terminal; the returned pointer is valid until
    // destroy_synth_data() or destruction.
    if (m_synth_data == nullptr) m_synth_data = std::make_unique<CDB_ATOM_SYNTH_DATA>();
    return m_synth_data.get();
}

void CDB_ATOM_OTERM::set_child_output(CDB_SGATE_OTERM* child) { create_synth_data()->m_child_output = child; }

// Reads without creating the record, so a query leaves a terminal without synthesis data as it
// was.
CDB_SGATE_OTERM* CDB_ATOM_OTERM::get_child_output() const {
    return m_synth_data != nullptr ? m_synth_data->m_child_output : nullptr;
}

void CDB_ATOM_OTERM::destroy_synth_data() { m_synth_data.reset(); }

// ---------------------------------------------------------------- delay chains
DB_DELAY_VALUE_TYPE CDB_ATOM_OTERM::get_delay_chain(DB_DELAY_CHAIN_TYPE type, int index) const {
    CDB_ATOM_CHECK(type == DB_DELAY_CHAIN_INPUT, "Invalid delay chain type");
    CDB_ATOM_CHECK(m_node != nullptr, "atom_node != 0");
    const DB_DELAY_VALUE_TYPE value = m_node->get_delay_chain(type, this, index);
    // The maximum enumerator stands for "no value" here, so callers get a real setting or an
    // internal error.
    CDB_ATOM_CHECK(value != DB_MAX_DELAY_VALUE_TYPE, "delay_value != ::DB_MAX_DELAY_VALUE_TYPE");
    return value;
}

void CDB_ATOM_OTERM::set_delay_chain(DB_DELAY_CHAIN_TYPE type, DB_DELAY_VALUE_TYPE value, int index) {
    CDB_ATOM_CHECK(type == DB_DELAY_CHAIN_INPUT, "Invalid delay chain type");
    // The value is stored by the atom, yet the modifiable check is made on the terminal before the
    // atom is asked.
    check_is_modifiable_or_die();
    CDB_ATOM_CHECK(m_node != nullptr, "atom_node != 0");
    m_node->set_delay_chain(type, value, this, index);
}

// ---------------------------------------------------------------- names
HDB_INSTANCE_NAME* CDB_ATOM_OTERM::get_instance_name() const {
    if (m_node != nullptr && m_node->is_atom_info()) {
        // With atom info, the name is an id that is looked up in the output's namespace. The
        // result may be null, on this path as on the gate-backed one, so callers have to test it.
        const HDB_NAMESPACE* const name_space = ::cdb_atom_get_namespace_for_oterm(this);
        return name_space != nullptr ? name_space->get_instance_name(m_name_id) : nullptr;
    }
    // Gate-backed: the name of the child output.
    const CDB_SGATE_OTERM* const child = m_synth_data != nullptr ? m_synth_data->m_child_output : nullptr;
    return child != nullptr ? child->get_instance_name() : nullptr;
}

std::string& CDB_ATOM_OTERM::get_string_hpath(std::string* hpath) const {
    CDB_ATOM_CHECK(hpath != nullptr, "hpath != NULL");
    const HDB_INSTANCE_NAME* const name = get_instance_name();
    // Without a name the caller's string is left untouched, so the value form below returns an
    // empty string.
    if (name == nullptr) return *hpath;
    // Either the terminal or its atom can make the name temporary. The path is then taken from the
    // original name and marked: an original path top|u1 gives top|u1~synth in the value form.
    const bool temporary = m_tmp_name || (m_node != nullptr && m_node->has_temporary_name());
    if (!temporary) return name->get_short_hpath(*hpath, HDB_HPATH_FORMAT_SHORT);
    name->get_original_iname()->get_short_hpath(*hpath, HDB_HPATH_FORMAT_SHORT);
    hpath->append("~synth");
    return *hpath;
}

std::string CDB_ATOM_OTERM::get_string_hpath() const {
    std::string hpath;
    get_string_hpath(&hpath);
    return hpath;
}
