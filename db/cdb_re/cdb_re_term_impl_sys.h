// The bodies the input and output terminals of the routing-element netlist
// share (CDB_RE_ITERM_IMPL, CDB_RE_OTERM_IMPL), written once over a direction
// trait. Included by cdb_re_iterm_impl.cpp and cdb_re_oterm_impl.cpp only.
//
// A terminal's position is its place among its node's terminals of its
// direction. Its equivalent atom terminal is found through the node's wrapped
// atom: on a generic atom at the same position, else by port type. A fixed
// port (its port number below the atom's ordered count) and a port of a
// variable list differ by direction, which is the one rule the trait names
// (fixed_port_term): an input takes the atom's terminal at its port number,
// an output looks its type up with literal index 0.
//
// Failed checks report as the direction's own unit (SOURCE_UNIT), with the
// texts "Dangling ITERM"/"Dangling OTERM" and "atom_iterm != 0"/"atom_oterm != 0".
#pragma once

#include <climits>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_sys.h"

template <typename TERM>
struct CDB_RE_TERM_DIRECTION;

template <>
struct CDB_RE_TERM_DIRECTION<CDB_RE_ITERM_IMPL> {
    using port_type = DB_INPUT_PORT_TYPE;
    using atom_term_type = CDB_ATOM_ITERM;
    static constexpr const char* SOURCE_UNIT = "db/cdb_re/cdb_re_iterm_impl";
    static constexpr const char* DANGLING = "Dangling ITERM";
    static constexpr const char* NO_ATOM_TERM = "atom_iterm != 0";

    static port_type port_type_of(const CDB_RE_ITERM_IMPL& term) { return term.get_input_port_type(); }
    static atom_term_type* equivalent_atom_term(const CDB_RE_ITERM_IMPL& term) {
        return term.get_equivalent_atom_iterm();
    }
    static CDB_RE_TERM_ITERATOR begin(const CDB_RE_NODE& node) { return node.begin_iterm(); }
    static CDB_RE_TERM_ITERATOR end(const CDB_RE_NODE& node) { return node.end_iterm(); }
    static atom_term_type* term_at(const CDB_ATOM_NODE& atom, unsigned position) {
        return atom.get_input_term(position);
    }
    static unsigned port_number(const CDB_ATOM_NODE& atom, port_type type) { return atom.get_input_port_number(type); }
    static unsigned fixed_port_count(const CDB_ATOM_NODE& atom) { return atom.get_ordered_input_count(); }
    static atom_term_type* term_by_type(const CDB_ATOM_NODE& atom, port_type type, unsigned short literal_index) {
        return atom.get_input_term_by_type(type, literal_index);
    }
    // An atom input is global unless its global type is one of 0, 1, 3, 4.
    static bool atom_term_is_global(const CDB_ATOM_ITERM& atom_term) {
        switch (atom_term.get_global_type()) {
            case 0:
            case 1:
            case 3:
            case 4:
                return false;
            default:
                return true;
        }
    }
    // A fixed input is the atom's terminal at its port number, whatever the
    // literal index; the atom must implement the type.
    static atom_term_type* fixed_port_term(const CDB_ATOM_NODE& atom, port_type type, unsigned number,
                                           unsigned short /*literal_index*/) {
        if (!atom.implements(type)) [[unlikely]] {
            ::MSG_INTERNAL_ERROR::report("implements(type)", CDB_RE_MODULE_TAG, SOURCE_UNIT, __LINE__);
        }
        return atom.get_input_term(number);
    }
};

template <>
struct CDB_RE_TERM_DIRECTION<CDB_RE_OTERM_IMPL> {
    using port_type = DB_OUTPUT_PORT_TYPE;
    using atom_term_type = CDB_ATOM_OTERM;
    static constexpr const char* SOURCE_UNIT = "db/cdb_re/cdb_re_oterm_impl";
    static constexpr const char* DANGLING = "Dangling OTERM";
    static constexpr const char* NO_ATOM_TERM = "atom_oterm != 0";

    static port_type port_type_of(const CDB_RE_OTERM_IMPL& term) { return term.get_output_port_type(); }
    static atom_term_type* equivalent_atom_term(const CDB_RE_OTERM_IMPL& term) {
        return term.get_equivalent_atom_oterm();
    }
    static CDB_RE_TERM_ITERATOR begin(const CDB_RE_NODE& node) { return node.begin_oterm(); }
    static CDB_RE_TERM_ITERATOR end(const CDB_RE_NODE& node) { return node.end_oterm(); }
    static atom_term_type* term_at(const CDB_ATOM_NODE& atom, unsigned position) {
        return atom.get_output_term(position);
    }
    static unsigned port_number(const CDB_ATOM_NODE& atom, port_type type) { return atom.get_output_port_number(type); }
    static unsigned fixed_port_count(const CDB_ATOM_NODE& atom) { return atom.get_ordered_output_count(); }
    static atom_term_type* term_by_type(const CDB_ATOM_NODE& atom, port_type type, unsigned short literal_index) {
        return atom.get_output_term_by_type(type, literal_index);
    }
    static bool atom_term_is_global(const CDB_ATOM_OTERM& atom_term) { return atom_term.is_global(); }
    // A fixed output is looked up by type with literal index 0, not the
    // terminal's own.
    static atom_term_type* fixed_port_term(const CDB_ATOM_NODE& atom, port_type type, unsigned /*number*/,
                                           unsigned short /*literal_index*/) {
        return atom.get_output_term_by_type(type, 0);
    }
};

// The failed check of a shared body, reported as the direction's unit.
#define CDB_RE_TERM_CHECK(DIR, condition, text)                                                  \
    do {                                                                                         \
        if (!(condition)) [[unlikely]] {                                                         \
            ::MSG_INTERNAL_ERROR::report((text), CDB_RE_MODULE_TAG, DIR::SOURCE_UNIT, __LINE__); \
        }                                                                                        \
    } while (false)

// The terminal's position among its node's terminals of its direction.
template <typename TERM>
unsigned cdb_re_term_port_index(const TERM& term, const CDB_RE_NODE* node) {
    using DIR = CDB_RE_TERM_DIRECTION<TERM>;
    CDB_RE_TERM_CHECK(DIR, node != nullptr, "m_node != 0");
    const unsigned position = cdb_re_position_of(DIR::begin(*node), DIR::end(*node), &term);
    CDB_RE_TERM_CHECK(DIR, position != UINT_MAX, DIR::DANGLING);
    return position;
}

// The atom terminal the routing-element terminal stands for.
template <typename TERM>
typename CDB_RE_TERM_DIRECTION<TERM>::atom_term_type* cdb_re_equivalent_atom_term(const TERM& term,
                                                                                  unsigned short literal_index) {
    using DIR = CDB_RE_TERM_DIRECTION<TERM>;
    const CDB_RE_NODE* const re_node = term.get_my_node();
    CDB_RE_TERM_CHECK(DIR, re_node != nullptr, "re_node != 0");
    const CDB_ATOM_NODE* const atom_node = re_node->get_atom();
    CDB_RE_TERM_CHECK(DIR, atom_node != nullptr, "atom_node != 0");

    typename DIR::atom_term_type* atom_term = nullptr;
    if (atom_node->is_generic()) {
        // Positions of a generic atom's routing-element mirror are its own.
        atom_term = DIR::term_at(*atom_node, term.get_port_index());
    } else {
        const typename DIR::port_type type = DIR::port_type_of(term);
        const unsigned number = DIR::port_number(*atom_node, type);
        atom_term = number < DIR::fixed_port_count(*atom_node)
                        ? DIR::fixed_port_term(*atom_node, type, number, literal_index)
                        : DIR::term_by_type(*atom_node, type, literal_index);
    }
    CDB_RE_TERM_CHECK(DIR, atom_term != nullptr, DIR::NO_ATOM_TERM);
    return atom_term;
}

// Whether the terminal is of `type`, or its equivalent atom terminal is used as it.
template <typename TERM>
bool cdb_re_term_is_used_as(const TERM& term, typename CDB_RE_TERM_DIRECTION<TERM>::port_type type) {
    using DIR = CDB_RE_TERM_DIRECTION<TERM>;
    if (DIR::port_type_of(term) == type) return true;
    return DIR::equivalent_atom_term(term)->is_used_as(type);
}

// Whether the equivalent atom terminal is global (by the direction's rule).
template <typename TERM>
bool cdb_re_term_is_global(const TERM& term) {
    using DIR = CDB_RE_TERM_DIRECTION<TERM>;
    return DIR::atom_term_is_global(*DIR::equivalent_atom_term(term));
}

// The usage of the equivalent atom terminal.
template <typename TERM>
typename CDB_RE_TERM_DIRECTION<TERM>::port_type cdb_re_term_any_usage_as(const TERM& term) {
    return CDB_RE_TERM_DIRECTION<TERM>::equivalent_atom_term(term)->get_any_usage_as();
}

#undef CDB_RE_TERM_CHECK
