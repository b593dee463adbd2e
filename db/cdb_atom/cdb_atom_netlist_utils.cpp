// Netlist utilities: fanout and fanin counting of terminals and atoms.
//
// Counts in the LOCAL and RAW styles come from the per-terminal counter and
// the stored list; the other styles walk CDB_ATOM_FANOUT_ITERATOR, so they
// follow its crossing of hierarchy boundaries. Threshold tests stop walking
// as soon as the answer is known. The distinct-atom counts mark the atoms
// they have counted with COUNT_MARK (bit 0 of the atom's flags) instead of
// keeping a set, and clear the marks again in a second walk.
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

}  // namespace

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

using CONST_FANOUT_ITERATOR = CDB_ATOM_FANOUT_ITERATOR<true>;

bool is_tied_to_constant(const CDB_ATOM_ITERM* iterm) {
    return iterm->is_connected(true) && iterm->get_source_raw() == nullptr;
}

// The members a fanout iterator yields.
int count_members(CONST_FANOUT_ITERATOR iter) {
    int count = 0;
    for (; !iter.at_end(); ++iter) ++count;
    return count;
}

// Walks the members of `oterm` in `style` while `more(count)` holds; returns
// the number walked.
template <typename MORE>
int count_members_while(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE style, MORE more) {
    int count = 0;
    for (CONST_FANOUT_ITERATOR iter(oterm, style); more(count) && !iter.at_end(); ++iter) ++count;
    return count;
}

// Counts the atoms of the members of `range` whose COUNT_MARK is clear and
// sets it.
template <typename RANGE>
int count_and_mark_atoms(const RANGE& range) {
    int count = 0;
    for (const CDB_ATOM_ITERM* const iterm : range) {
        CDB_ATOM_NODE* const atom = iterm->get_my_node();
        if (atom == nullptr || (atom->get_flags() & CDB_ATOM_NODE::COUNT_MARK) != 0) continue;
        atom->set_flags(CDB_ATOM_NODE::COUNT_MARK);
        ++count;
    }
    return count;
}

template <typename RANGE>
void clear_atom_marks(const RANGE& range) {
    for (const CDB_ATOM_ITERM* const iterm : range) {
        CDB_ATOM_NODE* const atom = iterm->get_my_node();
        if (atom != nullptr) atom->clear_flags(CDB_ATOM_NODE::COUNT_MARK);
    }
}

// The non-virtual count of the LOCAL style.
int local_count(const CDB_ATOM_OTERM* oterm) { return oterm->is_virtual() ? 0 : oterm->get_num_non_virtual_fanouts(); }

}  // namespace

// ---------------------------------------------------------------- output terminals
CDB_ATOM_OTERM::CONST_FANOUT_RANGE CDB_ATOM_OTERM::cfanout(CDB_TRAVERSE style) const { return fanout(style); }

int CDB_ATOM_OTERM::get_number_of_local_fanouts(bool with_virtual) const {
    if (!with_virtual) return local_count(this);
    int count = 0;
    for (const CDB_ATOM_ITERM* member = m_first_iterm; member != nullptr; member = member->m_next_fanout) ++count;
    return count;
}

bool CDB_ATOM_OTERM::has_fanout_greater_than(int limit, CDB_TRAVERSE style) const {
    if (style == CDB_TRAVERSE::LOCAL) return local_count(this) > limit;
    return count_members_while(this, style, [limit](int count) { return count <= limit; }) > limit;
}

bool CDB_ATOM_OTERM::has_fanout_exactly(int limit, CDB_TRAVERSE style) const {
    if (style == CDB_TRAVERSE::LOCAL) return local_count(this) == limit;
    return count_members_while(this, style, [limit](int count) { return count <= limit; }) == limit;
}

bool CDB_ATOM_OTERM::has_fanout_less_than(int limit, CDB_TRAVERSE style) const {
    if (style == CDB_TRAVERSE::LOCAL) return local_count(this) < limit;
    return count_members_while(this, style, [limit](int count) { return count < limit; }) < limit;
}

int CDB_ATOM_OTERM::count_flatten_fanouts() const {
    return count_members(CONST_FANOUT_ITERATOR(this, CDB_TRAVERSE::FLATTEN));
}

int CDB_ATOM_OTERM::get_number_of_fanout_nodes(CDB_TRAVERSE style) const {
    const int count = count_and_mark_atoms(fanout(style));
    clear_atom_marks(fanout(style));
    return count;
}

int CDB_ATOM_OTERM::get_number_of_none_signalprobe_fanout(bool with_virtual) const {
    int count = 0;
    for (const CDB_ATOM_ITERM* const iterm :
         with_virtual ? fanout_flatten_w_virtual() : fanout(CDB_TRAVERSE::FLATTEN)) {
        CDB_ATOM_NODE* const atom = iterm->get_my_node();
        if (atom != nullptr && !atom->is_signal_probe_sink()) ++count;
    }
    return count;
}

bool cdb_is_connected(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE style) {
    return oterm != nullptr && oterm->has_fanout(style);
}

// ---------------------------------------------------------------- atoms: fanout
int CDB_ATOM_NODE::get_number_of_fanout(CDB_TRAVERSE style) const {
    int count = 0;
    for (const CDB_ATOM_OTERM* const oterm : coterms()) {
        switch (style) {
            case CDB_TRAVERSE::LOCAL:
                count += oterm->get_number_of_local_fanouts(false);
                break;
            case CDB_TRAVERSE::RAW:
                count += oterm->get_number_of_local_fanouts(true);
                break;
            case CDB_TRAVERSE::FLATTEN:
                count += oterm->count_flatten_fanouts();
                break;
            default:
                // Not a style: what a fanout iterator built with the value
                // yields (nothing for a virtual terminal).
                count += count_members(CONST_FANOUT_ITERATOR(oterm, style));
                break;
        }
    }
    return count;
}

bool CDB_ATOM_NODE::has_fanout(CDB_TRAVERSE style) const {
    for (const CDB_ATOM_OTERM* const oterm : coterms()) {
        if (oterm->has_fanout(style)) return true;
    }
    return false;
}

int CDB_ATOM_NODE::get_number_of_fanout_nodes(CDB_TRAVERSE style) const {
    // The fanout ranges are empty for a virtual output unless the style is
    // RAW, so virtual outputs only take part in RAW.
    int count = 0;
    for (const CDB_ATOM_OTERM* const oterm : coterms()) count += count_and_mark_atoms(oterm->fanout(style));
    for (const CDB_ATOM_OTERM* const oterm : coterms()) clear_atom_marks(oterm->fanout(style));
    return count;
}

// ---------------------------------------------------------------- atoms: fanin
int CDB_ATOM_NODE::get_number_of_fanin_nodes(bool with_virtual) const {
    const auto source_atom = [with_virtual](const CDB_ATOM_ITERM* iterm) -> CDB_ATOM_NODE* {
        if (!iterm->is_connected(with_virtual) || is_tied_to_constant(iterm)) return nullptr;
        const CDB_ATOM_OTERM* const src =
            with_virtual ? iterm->get_source_flatten_w_virtual() : iterm->get_source(CDB_TRAVERSE::FLATTEN);
        CDB_ATOM_CHECK(src != nullptr, "src");
        return src->get_my_node();
    };
    int count = 0;
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        CDB_ATOM_NODE* const atom = source_atom(iterm);
        if (atom == nullptr || (atom->m_flags & COUNT_MARK) != 0) continue;
        atom->m_flags |= COUNT_MARK;
        ++count;
    }
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        CDB_ATOM_NODE* const atom = source_atom(iterm);
        if (atom != nullptr) atom->m_flags &= ~COUNT_MARK;
    }
    return count;
}

bool CDB_ATOM_NODE::has_fanin(bool with_virtual) const {
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        if (iterm->is_connected(with_virtual)) return true;
    }
    return false;
}

bool CDB_ATOM_NODE::has_constant_fanin() const {
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        if (is_tied_to_constant(iterm)) return true;
    }
    return false;
}

bool CDB_ATOM_NODE::has_non_constant_fanin(bool with_virtual) const {
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        if (iterm->is_connected(with_virtual) && !is_tied_to_constant(iterm)) return true;
    }
    return false;
}

int CDB_ATOM_NODE::get_number_of_fanin(bool with_virtual) const {
    int count = 0;
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        if (iterm->is_connected(with_virtual)) ++count;
    }
    return count;
}

int CDB_ATOM_NODE::get_number_of_non_constant_fanin(bool with_virtual) const {
    int count = 0;
    for (const CDB_ATOM_ITERM* const iterm : citerms()) {
        if (iterm->is_connected(with_virtual) && !is_tied_to_constant(iterm)) ++count;
    }
    return count;
}
