// Style-aware iterators over the atoms of a netlist (CDB_ATOM_ITERATOR) and
// over the input terminals fed by one output terminal
// (CDB_ATOM_FANOUT_ITERATOR).
//
// Both carry a traversal style (CDB_TRAVERSE):
// - RAW yields every stored entry;
// - LOCAL hides virtual atoms and terminals and stays in one netlist;
// - FLATTEN walks the hierarchy depth first, as if every blackbox were
//   replaced by its child netlist; boundary crossings are never yielded, the
//   far side's atoms or fanouts are walked in their place.
// An iterator holds plain positions: any change of the lists it walks
// invalidates it (except the removals that take an iterator).
//
//     for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) ...
//     for (CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::RAW)) ...
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_netlist_sys.h"

// ---------------------------------------------------------------- fanout iterator
template <bool IS_CONST>
class CDB_ATOM_FANOUT_ITERATOR {
  public:
    using OTERM = std::conditional_t<IS_CONST, const CDB_ATOM_OTERM, CDB_ATOM_OTERM>;
    using ITERM = std::conditional_t<IS_CONST, const CDB_ATOM_ITERM, CDB_ATOM_ITERM>;
    using value_type = ITERM*;
    using difference_type = std::ptrdiff_t;

    // The current input terminal (null past the end of its list) and the
    // output terminal heading that list.
    struct RANGE {
        ITERM* it = nullptr;
        OTERM* oterm = nullptr;
        bool operator==(const RANGE& other) const { return it == other.it && oterm == other.oterm; }
    };

    // The end iterator.
    CDB_ATOM_FANOUT_ITERATOR() = default;
    // A virtual output terminal has no fanout but in the raw style, or when
    // virtual terminals are kept (`include_virtual`).
    CDB_ATOM_FANOUT_ITERATOR(OTERM* oterm, CDB_TRAVERSE style, bool include_virtual = false)
        : m_style(style), m_include_virtual(include_virtual) {
        if (oterm == nullptr) return;
        if (style != CDB_TRAVERSE::RAW && !include_virtual && oterm->is_virtual()) return;
        m_current = {oterm->get_first_fanout_raw(), oterm};
        validate();
    }

    ITERM* operator*() const { return m_current.it; }
    CDB_ATOM_FANOUT_ITERATOR& operator++() {
        incr();
        return *this;
    }
    CDB_ATOM_FANOUT_ITERATOR operator++(int) {
        CDB_ATOM_FANOUT_ITERATOR old = *this;
        incr();
        return old;
    }
    // At the end: no current terminal and nothing left on the stack.
    bool at_end() const { return m_current.it == nullptr && m_stack.empty(); }
    bool operator==(const CDB_ATOM_FANOUT_ITERATOR& other) const {
        if (at_end() || other.at_end()) return at_end() == other.at_end();
        return m_current == other.m_current && m_stack == other.m_stack;
    }

    void incr() {
        if (m_current.it == nullptr) return;
        m_current.it = m_current.it->get_next_fanout_raw();
        validate();
    }

  private:
    bool crosses_boundaries() const { return m_style != CDB_TRAVERSE::LOCAL && m_style != CDB_TRAVERSE::RAW; }

    // Enters every crossing at the current terminal whose far side has
    // fanouts.
    void descend() {
        for (;;) {
            CDB_ATOM_OTERM* const far = cdb_hier_get_equivalent_oterm(m_current.it);
            if (far == nullptr || far->get_first_fanout_raw() == nullptr) return;
            m_stack.push_back(m_current);
            m_current = {far->get_first_fanout_raw(), far};
        }
    }

    // Returns to the crossing a finished inner list was entered from.
    void pop() {
        m_current = m_stack.back();
        m_stack.pop_back();
        if (m_current.it == nullptr) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("m_current.it != m_current.oterm->end_raw_iterm_fanout()", "CDB_ATOM",
                                       "h/cdb_atom_oterm_sys", __LINE__);
        }
    }

    void validate() {
        if (crosses_boundaries()) {
            if (m_current.it != nullptr) {
                descend();
            } else if (!m_stack.empty()) {
                pop();
            }
        }
        for (;;) {
            if (m_current.it == nullptr) {
                if (m_stack.empty()) return;
                pop();
                continue;
            }
            if (m_style == CDB_TRAVERSE::RAW) return;
            const bool visible = !m_current.it->is_virtual() || m_include_virtual;
            const bool crossing =
                m_style == CDB_TRAVERSE::FLATTEN && cdb_hier_get_equivalent_oterm(m_current.it) != nullptr;
            if (visible && !crossing) return;
            m_current.it = m_current.it->get_next_fanout_raw();
            if (!crosses_boundaries()) continue;
            if (m_current.it != nullptr) {
                descend();
            } else if (!m_stack.empty()) {
                pop();
            }
        }
    }

    RANGE m_current;
    std::vector<RANGE> m_stack;
    CDB_TRAVERSE m_style = CDB_TRAVERSE::RAW;
    bool m_include_virtual = false;
};

// ---------------------------------------------------------------- atom iterator
template <bool IS_CONST>
class CDB_ATOM_ITERATOR {
  public:
    using NETLIST = std::conditional_t<IS_CONST, const CDB_ATOM_NETLIST, CDB_ATOM_NETLIST>;
    using LIST_ITERATOR =
        std::conditional_t<IS_CONST, CDB_ATOM_NETLIST::NODE_LIST_CONST_ITERATOR, CDB_ATOM_NETLIST::NODE_LIST_ITERATOR>;
    using value_type = std::conditional_t<IS_CONST, const CDB_ATOM_NODE*, CDB_ATOM_NODE*>;
    using difference_type = std::ptrdiff_t;

    // A position in a netlist's atom list.
    struct RANGE {
        LIST_ITERATOR it{};
        NETLIST* netlist = nullptr;
        bool operator==(const RANGE& other) const { return it == other.it && netlist == other.netlist; }
    };

    CDB_ATOM_ITERATOR() = default;
    // begin = true: the first atom the style yields; false: the end.
    CDB_ATOM_ITERATOR(NETLIST& netlist, CDB_TRAVERSE style, bool begin) : m_style(style) {
        m_current.netlist = &netlist;
        m_current.it = begin ? list_begin(&netlist) : list_end(&netlist);
        if (begin) validate();
    }

    value_type operator*() const { return *m_current.it; }
    CDB_ATOM_ITERATOR& operator++() {
        ++m_current.it;
        validate();
        return *this;
    }
    CDB_ATOM_ITERATOR operator++(int) {
        CDB_ATOM_ITERATOR old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CDB_ATOM_ITERATOR& other) const { return m_current == other.m_current; }

    const RANGE& get_current() const { return m_current; }

    void validate() {
        if (crosses_boundaries()) descend_or_pop();
        for (;;) {
            if (m_style == CDB_TRAVERSE::RAW) return;
            if (at_list_end() && m_stack.empty()) return;
            if (!at_list_end()) {
                const CDB_ATOM_NODE* const atom = *m_current.it;
                if (!atom->is_virtual()) {
                    if (m_style == CDB_TRAVERSE::LOCAL) return;
                    if (m_style != CDB_TRAVERSE::FLATTEN) return;
                    if (atom->is_box()) {
                        if (!has_walkable_child(atom)) return;
                    } else if (atom->is_port()) {
                        if (m_stack.empty()) return;
                    } else {
                        return;
                    }
                }
                ++m_current.it;
            }
            if (m_style == CDB_TRAVERSE::LOCAL) continue;
            if (!at_list_end()) {
                descend_or_pop();
            } else if (!m_stack.empty()) {
                pop();
            }
        }
    }

  private:
    static LIST_ITERATOR list_begin(NETLIST* netlist) { return netlist->m_node_list.begin(); }
    static LIST_ITERATOR list_end(NETLIST* netlist) { return netlist->m_node_list.end(); }
    bool at_list_end() const { return m_current.it == list_end(m_current.netlist); }
    bool crosses_boundaries() const { return m_style != CDB_TRAVERSE::LOCAL && m_style != CDB_TRAVERSE::RAW; }

    static CDB_ATOM_NETLIST* walkable_child(const CDB_ATOM_NODE* atom) {
        CDB_ATOM_NETLIST* const child = cdb_hier_get_child_netlist(atom);
        if (child == nullptr || child->size(CDB_TRAVERSE::LOCAL) == 0 || child->get_node_list().empty()) {
            return nullptr;
        }
        return child;
    }
    static bool has_walkable_child(const CDB_ATOM_NODE* atom) { return walkable_child(atom) != nullptr; }

    void pop() {
        m_current = m_stack.back();
        m_stack.pop_back();
        if (at_list_end()) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("m_current.it != get_atom_iterator_end(m_current.netlist)", "CDB_ATOM",
                                       "h/cdb_atom_netlist_sys", __LINE__);
        }
    }

    void descend_or_pop() {
        if (!at_list_end()) {
            for (;;) {
                const CDB_ATOM_NODE* const atom = *m_current.it;
                if (atom == nullptr) [[unlikely]] {
                    MSG_INTERNAL_ERROR::report("atom", "CDB_ATOM", "h/cdb_atom_netlist_sys", __LINE__);
                }
                if (!atom->is_box()) return;
                CDB_ATOM_NETLIST* const child = walkable_child(atom);
                if (child == nullptr) return;
                m_stack.push_back(m_current);
                m_current.netlist = child;
                m_current.it = list_begin(child);
            }
        } else if (!m_stack.empty()) {
            pop();
        }
    }

    RANGE m_current;
    std::vector<RANGE> m_stack;
    CDB_TRAVERSE m_style = CDB_TRAVERSE::RAW;
};

// ---------------------------------------------------------------- ranges
inline CDB_ATOM_OTERM::FANOUT_RANGE CDB_ATOM_OTERM::fanout(CDB_TRAVERSE style) {
    return {CDB_ATOM_FANOUT_ITERATOR<false>(this, style), CDB_ATOM_FANOUT_ITERATOR<false>()};
}
inline CDB_ATOM_OTERM::CONST_FANOUT_RANGE CDB_ATOM_OTERM::fanout(CDB_TRAVERSE style) const {
    return {CDB_ATOM_FANOUT_ITERATOR<true>(this, style), CDB_ATOM_FANOUT_ITERATOR<true>()};
}
inline CDB_ATOM_OTERM::FANOUT_RANGE CDB_ATOM_OTERM::fanout_flatten_w_virtual() {
    return {CDB_ATOM_FANOUT_ITERATOR<false>(this, CDB_TRAVERSE::FLATTEN, true), CDB_ATOM_FANOUT_ITERATOR<false>()};
}
inline CDB_ATOM_OTERM::CONST_FANOUT_RANGE CDB_ATOM_OTERM::fanout_flatten_w_virtual() const {
    return {CDB_ATOM_FANOUT_ITERATOR<true>(this, CDB_TRAVERSE::FLATTEN, true), CDB_ATOM_FANOUT_ITERATOR<true>()};
}

inline CDB_ATOM_NETLIST::ATOM_RANGE CDB_ATOM_NETLIST::nodes(CDB_TRAVERSE style) {
    return {CDB_ATOM_ITERATOR<false>(*this, style, true), CDB_ATOM_ITERATOR<false>(*this, style, false)};
}
inline CDB_ATOM_NETLIST::CONST_ATOM_RANGE CDB_ATOM_NETLIST::nodes(CDB_TRAVERSE style) const {
    return {CDB_ATOM_ITERATOR<true>(*this, style, true), CDB_ATOM_ITERATOR<true>(*this, style, false)};
}
