// Input terminals: construction, port and usage, delay chains, inversion,
// connection to a source, tie-offs and the source queries.
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dsym.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

DB_INPUT_PORT_TYPE input_type_of(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port) {
    const boost::optional<DB_INPUT_PORT_TYPE> type = dsym_symbol_to_enum(port);
    CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
    return *type;
}

void check_delay_chain_type(DB_DELAY_CHAIN_TYPE type) {
    CDB_ATOM_CHECK(type == DB_DELAY_CHAIN_INPUT, "Invalid delay chain type");
}

}  // namespace

// ---------------------------------------------------------------- construction
CDB_ATOM_ITERM::CDB_ATOM_ITERM(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type)
    : m_node(atom),
      m_port_symbol(dsym_enum_to_symbol(type)),
      m_port_usage_set(type),
      m_global_type(0),
      m_invert(false),
      m_connected(false),
      m_special_asm_iterm(false),
      m_connected_to_delay_chain(false),
      m_has_user_delay_chain(false),
      m_use_delay_chain(false),
      m_use_delay_chain_index(0),
      m_currently_unused_space(0),
      m_literal_index(0) {
    init_virtual_flag();
}

CDB_ATOM_ITERM::CDB_ATOM_ITERM(CDB_ATOM_NODE* atom, PORT_SYMBOL port)
    : m_node(atom),
      m_port_symbol(port),
      m_port_usage_set(input_type_of(port)),
      m_global_type(0),
      m_invert(false),
      m_connected(false),
      m_special_asm_iterm(false),
      m_connected_to_delay_chain(false),
      m_has_user_delay_chain(false),
      m_use_delay_chain(false),
      m_use_delay_chain_index(0),
      m_currently_unused_space(0),
      m_literal_index(0) {
    init_virtual_flag();
}

void CDB_ATOM_ITERM::init_virtual_flag() {
    m_is_virtual = false;
    const CDB_ATOM_DEFINITION* const definition = m_node != nullptr ? m_node->get_atom_definition() : nullptr;
    if (definition == nullptr) return;
    const CDB_ATOM_DEFINITION_PORTS* const ports = definition->get_port_definitions();
    CDB_ATOM_CHECK(ports != nullptr, "port_defs != nullptr");
    const CDB_ATOM_PORT_DEFINITION* const port = ports->find_input_port(m_port_symbol);
    m_is_virtual = port != nullptr && port->get_is_virtual();
}

CDB_ATOM_ITERM::~CDB_ATOM_ITERM() {
    if (CDB_CONSTRAINTS_MGR::get()->has_pairs(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(this)))) {
        {
            std::ofstream out("_cdb_constraints.failure", std::ios::out | std::ios::trunc);
            CDB_CONSTRAINTS_MGR::get()->dump(out);
        }
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom iterm [id:%d port:%s] deleted with unhandled constraints.",
                                          m_node != nullptr ? m_node->get_id() : CDB_ATOM_INVALID_ID,
                                          m_port_symbol.cname()));
    }
    if (m_source_oterm != nullptr) disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    m_invert = false;
    m_connected = false;
    m_node = nullptr;
    m_prev_fanout = nullptr;
    m_next_fanout = nullptr;
    m_flags = 0;
    m_a2c_mapping.clear();
    m_a2c_mapping.shrink_to_fit();
    reset_trait_values();
}

// ---------------------------------------------------------------- port and usage
DB_INPUT_PORT_TYPE CDB_ATOM_ITERM::get_port_type() const { return input_type_of(m_port_symbol); }

void CDB_ATOM_ITERM::set_port_type(DB_INPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    m_port_symbol = dsym_enum_to_symbol(type);
}

void CDB_ATOM_ITERM::set_port_type(PORT_SYMBOL port) {
    check_is_modifiable_or_die();
    m_port_symbol = port;
}

bool CDB_ATOM_ITERM::is_used_as(PORT_SYMBOL port) const { return is_used_as(input_type_of(port)); }

void CDB_ATOM_ITERM::set_usage_as(DB_INPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    m_port_usage_set = type;
}

void CDB_ATOM_ITERM::set_usage_as(PORT_SYMBOL port) { set_usage_as(input_type_of(port)); }

void CDB_ATOM_ITERM::clear_usage_as(DB_INPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    if (m_port_usage_set == type) m_port_usage_set = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
}

void CDB_ATOM_ITERM::clear_usage_as(PORT_SYMBOL port) { clear_usage_as(input_type_of(port)); }

CDB_ATOM_ITERM::PORT_SYMBOL CDB_ATOM_ITERM::get_any_usage_as_symbol() const {
    if (m_node != nullptr && m_node->is_ff()) return dsym_enum_to_symbol(m_port_usage_set);
    return m_port_symbol;
}

unsigned CDB_ATOM_ITERM::get_port_index() const {
    if (m_node != nullptr) {
        for (unsigned i = 0; i < m_node->get_input_count(); ++i) {
            if (m_node->m_fanin[i] == this) return i;
        }
    }
    CDB_ATOM_FAIL("Dangling ITERM");
}

// ---------------------------------------------------------------- flags
void CDB_ATOM_ITERM::set_flags(std::uint32_t mask) {
    check_is_modifiable_or_die_header();
    m_flags |= mask;
}

void CDB_ATOM_ITERM::clear_flags(std::uint32_t mask) {
    check_is_modifiable_or_die_header();
    m_flags &= ~mask;
}

void CDB_ATOM_ITERM::set_special_asm_iterm(bool value) {
    check_is_modifiable_or_die();
    m_special_asm_iterm = value;
}

// ---------------------------------------------------------------- inversion
void CDB_ATOM_ITERM::set_invert() {
    check_is_modifiable_or_die_header();
    if (m_invert) return;
    if (m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*m_node);
    m_invert = true;
}

void CDB_ATOM_ITERM::clear_invert() {
    check_is_modifiable_or_die_header();
    if (!m_invert) return;
    if (m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*m_node);
    m_invert = false;
}

bool CDB_ATOM_ITERM::invert() {
    check_is_modifiable_or_die_header();
    m_invert = !m_invert;
    if (m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*m_node);
    return m_invert;
}

// ---------------------------------------------------------------- delay chains
void CDB_ATOM_ITERM::set_connected_to_delay_chain(DB_DELAY_CHAIN_TYPE type, bool value) {
    check_delay_chain_type(type);
    check_is_modifiable_or_die();
    m_connected_to_delay_chain = value;
    if (m_use_delay_chain) m_use_delay_chain = value;
}

void CDB_ATOM_ITERM::set_delay_chain_index(DB_DELAY_CHAIN_TYPE type, int index) {
    check_delay_chain_type(type);
    check_is_modifiable_or_die();
    m_use_delay_chain_index = static_cast<unsigned>(index) & 1u;
    m_use_delay_chain = true;
}

void CDB_ATOM_ITERM::set_user_delay_chain(DB_DELAY_CHAIN_TYPE type, bool value) {
    check_delay_chain_type(type);
    check_is_modifiable_or_die();
    m_has_user_delay_chain = value;
}

void CDB_ATOM_ITERM::reset_delay_chain(DB_DELAY_CHAIN_TYPE type) {
    check_delay_chain_type(type);
    m_use_delay_chain = false;
    m_use_delay_chain_index = 0;
}

DB_DELAY_VALUE_TYPE CDB_ATOM_ITERM::get_delay_chain(DB_DELAY_CHAIN_TYPE type, bool through_virtual) const {
    check_delay_chain_type(type);
    const CDB_ATOM_OTERM* const source =
        through_virtual ? get_source_flatten_w_virtual() : get_source(CDB_TRAVERSE::FLATTEN);
    if (source == nullptr || !m_connected_to_delay_chain) return DB_DELAY_VALUE_0;
    return source->get_delay_chain(type, static_cast<int>(m_use_delay_chain_index));
}

// ---------------------------------------------------------------- connection
void CDB_ATOM_ITERM::set_source(CDB_ATOM_OTERM* source) {
    check_virtual_connection(source);
    m_source_oterm = source;
    m_connected = source != nullptr;
}

void CDB_ATOM_ITERM::check_virtual_connection(const CDB_ATOM_OTERM* source) const {
    if (source != nullptr && source->is_virtual() != m_is_virtual) {
        if (source->is_virtual() && cdb_is_hierarchical(m_node)) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Attempting to create virtual connection from virtual oterm to hier "
                                              "atom: %s -> %s",
                                              source->get_string_hpath().c_str(),
                                              m_node->get_string_hpath().c_str()));
        }
        if (m_is_virtual && cdb_is_hierarchical(source->get_my_node())) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Attempting to create virtual connection from hier atom to virtual "
                                              "iterm: %s -> %s",
                                              source->get_string_hpath().c_str(),
                                              m_node != nullptr ? m_node->get_string_hpath().c_str() : ""));
        }
    }
}

bool CDB_ATOM_ITERM::insert_fanin(CDB_ATOM_OTERM* source) {
    check_is_modifiable_or_die();
    if (source == nullptr) return false;
    const bool inserted = source->insert_fanout(this);
    if (inserted) m_connected = true;
    return inserted;
}

void CDB_ATOM_ITERM::apply_connect_state(CDB_NET_ITERM::CONNECT_STATE state) {
    switch (state) {
        case CDB_NET_ITERM::CONNECT_STATE_VCC:
            set_vcc();
            return;
        case CDB_NET_ITERM::CONNECT_STATE_GND:
            set_gnd();
            return;
        case CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED:
            m_connected = false;
            return;
    }
    CDB_ATOM_FAIL("Invalid connection state");
}

void CDB_ATOM_ITERM::disconnect(CDB_NET_ITERM::CONNECT_STATE state) {
    check_is_modifiable_or_die();
    if (m_source_oterm != nullptr) m_source_oterm->delete_fanout(this, state);
}

void CDB_ATOM_ITERM::disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE state) {
    check_is_modifiable_or_die();
    if (m_source_oterm != nullptr) {
        m_source_oterm->delete_fanout(this, state);
    } else {
        apply_connect_state(state);
    }
}

bool CDB_ATOM_ITERM::insert_before(CDB_ATOM_ITERM* new_iterm, CDB_ATOM_OTERM* new_oterm) {
    CDB_ATOM_CHECK(new_iterm != nullptr && new_oterm != nullptr &&
                       new_iterm->get_my_node() == new_oterm->get_my_node(),
                   "new_iterm->get_my_node() == new_oterm->get_my_node()");
    if (m_node != nullptr) m_node->check_is_in_same_netlist_or_die(new_iterm->get_my_node());
    if (m_source_oterm != nullptr) m_source_oterm->insert_fanout(new_iterm);
    remove_fanin();
    return new_oterm->insert_fanout(this);
}

bool CDB_ATOM_ITERM::insert_before(CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    CDB_ATOM_ITERM* const new_iterm = atom->get_single_iterm(true);
    CDB_ATOM_CHECK(new_iterm != nullptr, "new_iterm");
    CDB_ATOM_OTERM* const new_oterm = atom->get_single_oterm(false);
    CDB_ATOM_CHECK(new_oterm != nullptr, "new_oterm");
    return insert_before(new_iterm, new_oterm);
}

void CDB_ATOM_ITERM::set_vcc() {
    check_is_modifiable_or_die();
    check_is_non_hier_or_die();
    if (m_source_oterm != nullptr) disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_VCC);
    m_connected = true;
    if (m_invert) {
        if (m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*m_node);
        m_invert = false;
    }
}

void CDB_ATOM_ITERM::set_gnd() {
    check_is_modifiable_or_die();
    set_vcc();
    invert();
}

void CDB_ATOM_ITERM::set_logical_vcc() {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    m_node->check_is_modifiable_or_die();
    if (m_node->is_active_high(m_port_usage_set)) {
        set_vcc();
    } else {
        set_gnd();
    }
}

void CDB_ATOM_ITERM::set_logical_gnd() {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    m_node->check_is_modifiable_or_die();
    if (m_node->is_active_high(m_port_usage_set)) {
        set_gnd();
    } else {
        set_vcc();
    }
}

void CDB_ATOM_ITERM::delete_me() {
    CDB_ATOM_NODE* const atom = m_node;
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    for (CDB_ATOM_VALID_ITERM_ITER it = atom->iterms().begin(); it != atom->iterms().end(); ++it) {
        if (*it == this) {
            atom->remove_unordered_fanin_term(it);
            return;
        }
    }
    CDB_ATOM_FAIL("Dangling ITERM");
}

void CDB_ATOM_ITERM::check_is_non_hier_or_die() const {
    if (m_node != nullptr) m_node->check_is_non_hier_or_die();
}

// ---------------------------------------------------------------- queries
CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source(CDB_TRAVERSE style) const {
    switch (style) {
        case CDB_TRAVERSE::RAW:
            return m_source_oterm;
        case CDB_TRAVERSE::LOCAL:
            if (m_source_oterm == nullptr || m_is_virtual || m_source_oterm->is_virtual()) return nullptr;
            return m_source_oterm;
        case CDB_TRAVERSE::FLATTEN: {
            if (m_source_oterm == nullptr) return nullptr;
            const CDB_ATOM_ITERM* crossing = cdb_hier_get_equivalent_iterm(m_source_oterm);
            if (crossing == nullptr) {
                if (m_is_virtual || m_source_oterm->is_virtual()) return nullptr;
                return m_source_oterm;
            }
            CDB_ATOM_OTERM* source = crossing->m_source_oterm;
            while (source != nullptr) {
                crossing = cdb_hier_get_equivalent_iterm(source);
                if (crossing == nullptr || crossing->m_source_oterm == nullptr) break;
                source = crossing->m_source_oterm;
            }
            return source;
        }
    }
    CDB_ATOM_FAIL("Unsupported traversal style passed to CDB_ATOM_ITERM::get_source()");
}

CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source_flatten_w_virtual() const {
    CDB_ATOM_OTERM* source = m_source_oterm;
    while (source != nullptr) {
        const CDB_ATOM_ITERM* const crossing = cdb_hier_get_equivalent_iterm(source);
        if (crossing == nullptr || crossing->m_source_oterm == nullptr) break;
        source = crossing->m_source_oterm;
    }
    return source;
}

std::pair<CDB_ATOM_NODE*, unsigned> CDB_ATOM_ITERM::get_source_and_port(CDB_TRAVERSE style) const {
    const CDB_ATOM_OTERM* const source = get_source(style);
    CDB_ATOM_CHECK(source != nullptr, "source_oterm != 0");
    CDB_ATOM_NODE* const atom = source->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "source_node != 0");
    return {atom, source->get_port_index()};
}

bool CDB_ATOM_ITERM::is_connected(bool raw) const {
    if (!raw && m_source_oterm != nullptr) return !m_is_virtual && !m_source_oterm->is_virtual();
    return m_connected;
}

CDB_ATOM_ITERM* CDB_ATOM_ITERM::get_next_fanout(CDB_TRAVERSE style) const {
    if (style == CDB_TRAVERSE::RAW) return m_next_fanout;
    if (m_source_oterm == nullptr || m_source_oterm->is_virtual()) return nullptr;
    if (style == CDB_TRAVERSE::LOCAL) {
        CDB_ATOM_ITERM* next = m_next_fanout;
        while (next != nullptr && next->m_is_virtual) next = next->m_next_fanout;
        return next;
    }
    CDB_ATOM_CHECK(style == CDB_TRAVERSE::FLATTEN, "traversal_style == CDB_TRAVERSE::FLATTEN");
    return cdb_hier_flatten_next_member(m_next_fanout, m_source_oterm);
}

bool CDB_ATOM_ITERM::is_logical_vcc() const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    if (!m_connected || m_source_oterm != nullptr) return false;
    const bool active_high = m_node->is_active_high(m_port_usage_set);
    return active_high != static_cast<bool>(m_invert);
}

bool CDB_ATOM_ITERM::is_logical_gnd() const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    if (!m_connected || m_source_oterm != nullptr) return false;
    const bool active_high = m_node->is_active_high(m_port_usage_set);
    return active_high == static_cast<bool>(m_invert);
}

bool CDB_ATOM_ITERM::is_active() const {
    if (!is_connected(true)) return false;
    if (m_source_oterm == nullptr) return is_logical_vcc();
    return true;
}

bool CDB_ATOM_ITERM::invert_for_eqn(bool flag) const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    return (static_cast<bool>(m_invert) != m_node->is_active_high(m_port_usage_set)) != flag;
}

HDB_INSTANCE_NAME* CDB_ATOM_ITERM::get_instance_name() const {
    CDB_ATOM_CHECK(m_node == nullptr || !m_node->is_atom_info(), "No longer use CDB_ATOM_ITERM::get_instance_name()");
    // Gate-backed names come from the gates inside the atom, which carry none yet.
    return nullptr;
}
