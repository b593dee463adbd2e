// Inline accessors of the routing-element nodes and atoms.
//
// The classes are declared in db/cdb_re/cdb_re_sys.h, which includes this
// header at the end of its node section, so every unit that sees the
// declarations also sees these bodies. Only the small answers live here:
// flags, counts, the terminal iterators and positions, the atom pointer and
// the fixed answers of the node queries. Everything that walks terminals or
// changes the arrays is in db/cdb_re/cdb_re_node.cpp and cdb_re_atom.cpp.
//
// Failed checks are internal errors of the module "CDB_RE" reported by the
// unit "h/cdb_re_gen_sys".
#pragma once

#include <climits>

#include "db/cdb_re/cdb_re_sys.h"
#include "platform/msg/msg_internal_error.h"

#define CDB_RE_GEN_CHECK(condition, text)                                                 \
    do {                                                                                  \
        if (!(condition)) [[unlikely]] {                                                  \
            ::MSG_INTERNAL_ERROR::report((text), "CDB_RE", "h/cdb_re_gen_sys", __LINE__); \
        }                                                                                 \
    } while (false)

// ---------------------------------------------------------------- node: fixed answers
inline CDB_ATOM_NODE* CDB_RE_NODE::get_atom() const { return nullptr; }
inline HDB_INSTANCE_NAME* CDB_RE_NODE::get_instance_name() const { return nullptr; }
inline bool CDB_RE_NODE::is_src_or_dest() const { return false; }
inline int CDB_RE_NODE::get_number_of_loads() { return 1; }
inline bool CDB_RE_NODE::is_an_interconnect() const { return false; }
inline bool CDB_RE_NODE::is_an_atom() const { return false; }

// A node that is no atom cannot be cast to one; one that is answers none here
// (its own class answers itself).
inline CDB_RE_ATOM* CDB_RE_NODE::cast_to_atom() {
    CDB_RE_GEN_CHECK(is_an_atom(), "is_an_atom()");
    return nullptr;
}
inline const CDB_RE_ATOM* CDB_RE_NODE::cast_to_atom() const {
    CDB_RE_GEN_CHECK(is_an_atom(), "is_an_atom()");
    return nullptr;
}

inline void CDB_RE_NODE::set_output_term(CDB_RE_OBJECT* oterm, unsigned int position) {
    set_unordered_output_term(oterm, position);
}

// ---------------------------------------------------------------- atom: flags
inline bool CDB_RE_ATOM::test_flags(CDB_RE_FLAG_TYPE flags) const { return (m_flags & flags) != 0; }
inline void CDB_RE_ATOM::clear_flags(CDB_RE_FLAG_TYPE flags) { m_flags = static_cast<std::uint16_t>(m_flags & ~flags); }
inline void CDB_RE_ATOM::set_flags(CDB_RE_FLAG_TYPE flags) { m_flags = static_cast<std::uint16_t>(m_flags | flags); }

// ---------------------------------------------------------------- atom: fixed answers
inline CDB_ATOM_NODE* CDB_RE_ATOM::get_atom() const { return m_atom; }
inline HDB_INSTANCE_NAME* CDB_RE_ATOM::get_instance_name() const { return nullptr; }
inline bool CDB_RE_ATOM::is_src_or_dest() const { return true; }
inline int CDB_RE_ATOM::get_number_of_loads() { return 1; }
inline bool CDB_RE_ATOM::is_an_interconnect() const { return false; }
inline bool CDB_RE_ATOM::is_an_atom() const { return true; }
inline CDB_RE_ATOM* CDB_RE_ATOM::cast_to_atom() { return this; }
inline const CDB_RE_ATOM* CDB_RE_ATOM::cast_to_atom() const { return this; }
inline void CDB_RE_ATOM::accept_visitor(CDB_RE_VISITOR* visitor) { visitor->visit_atom(this); }
inline CDB_ATOM_ID CDB_RE_ATOM::get_atom_id() const { return m_atom_id; }

// ---------------------------------------------------------------- atom: terminal positions
inline unsigned CDB_RE_ATOM::get_input_count() const { return m_elements_in_iterm_list; }
inline unsigned CDB_RE_ATOM::get_output_count() const { return m_elements_in_oterm_list; }

// The position of `term` among the terminals [it, end) as the iterator counts
// them; UINT_MAX when they do not hold it.
inline unsigned cdb_re_position_of(CDB_RE_TERM_ITERATOR it, const CDB_RE_TERM_ITERATOR& end,
                                   const CDB_RE_OBJECT* term) {
    for (unsigned position = 0; !(it == end); ++it, ++position) {
        if (*it == term) return position;
    }
    return UINT_MAX;
}

inline CDB_RE_TERM_ITERATOR CDB_RE_ATOM::begin_iterm() const { return CDB_RE_TERM_ITERATOR(m_iterm_list, 0); }
inline CDB_RE_TERM_ITERATOR CDB_RE_ATOM::end_iterm() const {
    return CDB_RE_TERM_ITERATOR(m_iterm_list, m_elements_in_iterm_list);
}
inline CDB_RE_TERM_ITERATOR CDB_RE_ATOM::begin_oterm() const { return CDB_RE_TERM_ITERATOR(m_oterm_list, 0); }
inline CDB_RE_TERM_ITERATOR CDB_RE_ATOM::end_oterm() const {
    return CDB_RE_TERM_ITERATOR(m_oterm_list, m_elements_in_oterm_list);
}

inline CDB_RE_OBJECT* CDB_RE_ATOM::get_input_term(unsigned int position) const {
    CDB_RE_GEN_CHECK(position < m_elements_in_iterm_list, "position < m_elements_in_iterm_list");
    return m_iterm_list[position];
}
inline CDB_RE_OBJECT* CDB_RE_ATOM::get_output_term(unsigned int position) const {
    CDB_RE_GEN_CHECK(position < m_elements_in_oterm_list, "position < m_elements_in_oterm_list");
    return m_oterm_list[position];
}
inline CDB_RE_OBJECT* CDB_RE_ATOM::get_first_output_term() const {
    CDB_RE_GEN_CHECK(m_elements_in_oterm_list >= 1, "m_elements_in_oterm_list>=1");
    return m_oterm_list[0];
}

// ---------------------------------------------------------------- custom-type atom
inline CDB_RE_TYPE CDB_RE_CUSTOM_TYPE_GID_ATOM::get_re_type() const { return m_override_re_type; }

#undef CDB_RE_GEN_CHECK
