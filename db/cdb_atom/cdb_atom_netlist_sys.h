// The inline parts of atoms and terminals: slot access, the valid-slot
// iterators and the modifiability guards (event emission is in
// cdb_atom_events.h). Compiled into every library that includes them; the
// reports name the unit "h/cdb_atom_netlist_sys".
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_events.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_internal_error.h"

// ---------------------------------------------------------------- guards
// The cold path of the guards.
[[noreturn]] void cdb_atom_report_read_only_atom(int line);

// The check is made on every call, so an atom that turns read-only is refused from then on; an
// atom without a parent netlist passes.
inline void CDB_ATOM_NODE::check_is_modifiable_or_die() const {
    if (!is_modifiable()) [[unlikely]]
        cdb_atom_report_read_only_atom(__LINE__);
}

// A terminal has no read-only state of its own: its atom decides, and a terminal with no atom
// passes.
inline void CDB_ATOM_ITERM::check_is_modifiable_or_die() const {
    if (m_node != nullptr) m_node->check_is_modifiable_or_die();
}

inline void CDB_ATOM_OTERM::check_is_modifiable_or_die() const {
    if (m_node != nullptr) m_node->check_is_modifiable_or_die();
}

// Whether the header guards are switched off (read once per process).
inline bool cdb_atom_skip_modifiable_check_in_header() {
    // The static is initialised by the first guard that runs, so the setting must be in place
    // before then; a later change is not seen.
    static const bool skip = cfg_is_on("cdb_skip_atom_is_modifiable_check_in_header", false);
    return skip;
}

// The switch affects this form alone; a direct call of check_is_modifiable_or_die still checks.
inline void CDB_ATOM_ITERM::check_is_modifiable_or_die_header() const {
    if (!cdb_atom_skip_modifiable_check_in_header()) check_is_modifiable_or_die();
}

inline void CDB_ATOM_OTERM::check_is_modifiable_or_die_header() const {
    if (!cdb_atom_skip_modifiable_check_in_header()) check_is_modifiable_or_die();
}

// ---------------------------------------------------------------- slots
// The cold paths of the slot accessors (formatted reports).
[[noreturn]] void cdb_atom_report_bad_input_position(unsigned position, std::size_t size);
[[noreturn]] void cdb_atom_report_bad_output_position(unsigned position, std::size_t size);

inline CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term(unsigned position) const {
    // The position is unsigned, so a negative int passed by a caller wraps to a huge value and is
    // caught here too. With an empty array, position 0 is already refused.
    if (position >= m_fanin.size()) [[unlikely]]
        cdb_atom_report_bad_input_position(position, m_fanin.size());
    return m_fanin[position];
}

inline CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term(unsigned position) const {
    if (position >= m_fanout.size()) [[unlikely]]
        cdb_atom_report_bad_output_position(position, m_fanout.size());
    return m_fanout[position];
}

// ---------------------------------------------------------------- valid-slot iterators
inline CDB_ATOM_VALID_ITERM_ITER::CDB_ATOM_VALID_ITERM_ITER(const CDB_ATOM_NODE& atom, bool begin)
    : m_node(&atom), m_index(begin ? 0u : atom.get_input_count()) {
    // Slot 0 may be null. For slots {null, A, null, B} begin settles on index 1 and end stays at
    // 4; for an empty array both are 0 and the range is empty.
    if (begin) skip_null();
}
// Leaves the index alone when its slot is filled. The bound is tested before the slot is read, so
// trailing nulls stop at the size.
inline void CDB_ATOM_VALID_ITERM_ITER::skip_null() {
    const auto& slot_list = m_node->m_fanin;
    while (m_index < slot_list.size() && slot_list[m_index] == nullptr) ++m_index;
}
// No bound check here, unlike get_input_term: the iterator must not be at the end.
inline CDB_ATOM_ITERM* CDB_ATOM_VALID_ITERM_ITER::operator*() const { return m_node->m_fanin[m_index]; }
inline CDB_ATOM_VALID_ITERM_ITER& CDB_ATOM_VALID_ITERM_ITER::operator++() {
    // The step comes first because skip_null would stay on the current filled slot. With {null, A,
    // null, B}, index 1 goes to 2 and on to 3, and then to 4, the end.
    ++m_index;
    skip_null();
    return *this;
}

inline CDB_ATOM_VALID_OTERM_ITER::CDB_ATOM_VALID_OTERM_ITER(const CDB_ATOM_NODE& atom, bool begin)
    : m_node(&atom), m_index(begin ? 0u : atom.get_output_count()) {
    if (begin) skip_null();
}
// Same rule as for inputs, over the output array.
inline void CDB_ATOM_VALID_OTERM_ITER::skip_null() {
    const auto& slot_list = m_node->m_fanout;
    while (m_index < slot_list.size() && slot_list[m_index] == nullptr) ++m_index;
}
inline CDB_ATOM_OTERM* CDB_ATOM_VALID_OTERM_ITER::operator*() const { return m_node->m_fanout[m_index]; }
inline CDB_ATOM_VALID_OTERM_ITER& CDB_ATOM_VALID_OTERM_ITER::operator++() {
    ++m_index;
    skip_null();
    return *this;
}

// The end index is fixed when the range is built. If the array shrinks during a walk, take a new
// end, since the old one lies beyond the last slot. The atom is const here, yet its terminals come
// out mutable.
inline CDB_ATOM_ITERM_RANGE CDB_ATOM_NODE::iterms() const {
    return {CDB_ATOM_VALID_ITERM_ITER(*this, true), CDB_ATOM_VALID_ITERM_ITER(*this, false)};
}
inline CDB_ATOM_CONST_ITERM_RANGE CDB_ATOM_NODE::citerms() const {
    return {CDB_ATOM_VALID_ITERM_ITER(*this, true), CDB_ATOM_VALID_ITERM_ITER(*this, false)};
}
// The range points to the atom and copies no slots, so the atom must outlive it.
inline CDB_ATOM_OTERM_RANGE CDB_ATOM_NODE::oterms() const {
    return {CDB_ATOM_VALID_OTERM_ITER(*this, true), CDB_ATOM_VALID_OTERM_ITER(*this, false)};
}
inline CDB_ATOM_CONST_OTERM_RANGE CDB_ATOM_NODE::coterms() const {
    return {CDB_ATOM_VALID_OTERM_ITER(*this, true), CDB_ATOM_VALID_OTERM_ITER(*this, false)};
}
