// The bodies the input and output terminals of an atom share (CDB_ATOM_ITERM,
// CDB_ATOM_OTERM), written once over a direction trait. Included by
// cdb_atom_iterm.cpp and cdb_atom_oterm.cpp only.
//
// The two terminal classes keep their own layouts and stored forms; what they
// share is the logic over the members both have (the atom, the port symbol,
// the flags, the inversion bit). A direction differs in the port-type
// namespace, where the atom's port table keeps its ports and where the atom
// keeps its slots; the trait names those, and the text a terminal in no slot
// reports ("Dangling ITERM"/"Dangling OTERM").
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dsym.h"

template <typename TERM>
struct CDB_ATOM_TERM_DIRECTION;

template <>
struct CDB_ATOM_TERM_DIRECTION<CDB_ATOM_ITERM> {
    using PORT_TYPE = DB_INPUT_PORT_TYPE;
    static constexpr const char* DANGLING = "Dangling ITERM";

    static const CDB_ATOM_PORT_DEFINITION* find_port(const CDB_ATOM_DEFINITION_PORTS& ports,
                                                     CDB_ATOM_ITERM::PORT_SYMBOL port) {
        return ports.find_input_port(port);
    }
    static unsigned slot_count(const CDB_ATOM_NODE& atom) { return atom.get_input_count(); }
    static const CDB_ATOM_ITERM* slot(const CDB_ATOM_NODE& atom, unsigned position) {
        return atom.get_input_term(position);
    }
};

template <>
struct CDB_ATOM_TERM_DIRECTION<CDB_ATOM_OTERM> {
    using PORT_TYPE = DB_OUTPUT_PORT_TYPE;
    static constexpr const char* DANGLING = "Dangling OTERM";

    static const CDB_ATOM_PORT_DEFINITION* find_port(const CDB_ATOM_DEFINITION_PORTS& ports,
                                                     CDB_ATOM_OTERM::PORT_SYMBOL port) {
        return ports.find_output_port(port);
    }
    static unsigned slot_count(const CDB_ATOM_NODE& atom) { return atom.get_output_count(); }
    static const CDB_ATOM_OTERM* slot(const CDB_ATOM_NODE& atom, unsigned position) {
        return atom.get_output_term(position);
    }
};

// A friend of both terminal classes: the shared bodies.
struct CDB_ATOM_TERM_BODY {
    // The port type a symbol names; a symbol that names none is an internal error.
    template <typename TERM>
    static typename CDB_ATOM_TERM_DIRECTION<TERM>::PORT_TYPE type_of(typename TERM::PORT_SYMBOL port) {
        const boost::optional<typename CDB_ATOM_TERM_DIRECTION<TERM>::PORT_TYPE> type = dsym_symbol_to_enum(port);
        CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
        return *type;
    }

    // Virtual when the atom's port table marks the terminal's port virtual.
    template <typename TERM>
    static void init_virtual_flag(TERM& term) {
        term.m_is_virtual = false;
        const CDB_ATOM_DEFINITION* const definition =
            term.m_node != nullptr ? term.m_node->get_atom_definition() : nullptr;
        if (definition == nullptr) return;
        const CDB_ATOM_DEFINITION_PORTS* const ports = definition->get_port_definitions();
        CDB_ATOM_CHECK(ports != nullptr, "port_defs != nullptr");
        const CDB_ATOM_PORT_DEFINITION* const port =
            CDB_ATOM_TERM_DIRECTION<TERM>::find_port(*ports, term.m_port_symbol);
        term.m_is_virtual = port != nullptr && port->get_is_virtual();
    }

    template <typename TERM>
    static void set_port_symbol(TERM& term, typename TERM::PORT_SYMBOL port) {
        term.check_is_modifiable_or_die();
        term.m_port_symbol = port;
    }

    // The slot position among the atom's terminals of the direction.
    template <typename TERM>
    static unsigned port_index(const TERM& term) {
        using DIRECTION = CDB_ATOM_TERM_DIRECTION<TERM>;
        if (term.m_node != nullptr) {
            for (unsigned i = 0; i < DIRECTION::slot_count(*term.m_node); ++i) {
                if (DIRECTION::slot(*term.m_node, i) == &term) return i;
            }
        }
        CDB_ATOM_FAIL(DIRECTION::DANGLING);
    }

    template <typename TERM>
    static void set_flags(TERM& term, std::uint32_t mask) {
        term.check_is_modifiable_or_die_header();
        term.m_flags |= mask;
    }
    template <typename TERM>
    static void clear_flags(TERM& term, std::uint32_t mask) {
        term.check_is_modifiable_or_die_header();
        term.m_flags &= ~mask;
    }

    // Sets the inversion to `on`; a change fires INVERSION_CHANGED on the atom.
    template <typename TERM>
    static void set_invert(TERM& term, bool on) {
        term.check_is_modifiable_or_die_header();
        if (bool(term.m_invert) == on) return;
        if (term.m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*term.m_node);
        term.m_invert = on;
    }
    // Toggles the inversion (always firing INVERSION_CHANGED); the new state.
    template <typename TERM>
    static bool invert(TERM& term) {
        term.check_is_modifiable_or_die_header();
        term.m_invert = !term.m_invert;
        if (term.m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*term.m_node);
        return term.m_invert;
    }
};
