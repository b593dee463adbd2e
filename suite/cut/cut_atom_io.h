// The I/O utility of the compiler utilities: questions about the I/O atoms
// (pins) of a design, for one device family.
//
//     CUT_ATOM_IO* io = CUT_ATOM_IO::create_util(nullptr, family, false);   // default segment
//     for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN))
//         if (atom->is_pin() && !io->is_excluded_from_pin_dump(atom)) ...;
//     if (io->is_uib_pad(atom)) ...;                 // a micro-bump pad
//     delete io;
//
// Header-only: it reads the atoms' own bits and predicates.
// - A micro-bump (UIB) pad is a pin carrying atom bit
//   CUT_ATOM_IO::UIB_PAD_BIT (bit 7, stored with the atom).
// - The per-atom exclusion answers true for the atoms a test marked
//   (mark_excluded_for_test); the synthetic families exclude no pin of their own.
// The marks are process-wide, guarded by a lock.
#pragma once

#include <mutex>
#include <unordered_set>

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/dev/dev_fwd.h"

class MEM_SEGMENT;

class CUT_ATOM_IO {
  public:
    static constexpr CDB_ATOM_BITS_ENUM UIB_PAD_BIT = CDB_ATOM_BITS_RESERVED_7;

    // The utility for `family`; `segment` (null: the default one) and `flag`
    // are not read by this stand-in. The caller owns it.
    static CUT_ATOM_IO* create_util(MEM_SEGMENT* /*segment*/, DEV_FAMILY_ENUM family, bool /*flag*/) {
        return new CUT_ATOM_IO(family);
    }

    DEV_FAMILY_ENUM get_family() const { return m_family; }

    // Whether the pin is left out of pin dumps (see above).
    bool is_excluded_from_pin_dump(const CDB_ATOM_NODE* atom) const {
        std::lock_guard<std::mutex> const lock(marks_mutex());
        return marks().count(atom) != 0;
    }

    // Whether the atom is a micro-bump pad (see above).
    bool is_uib_pad(const CDB_ATOM_NODE* atom) const { return atom != nullptr && atom->test_bit(UIB_PAD_BIT); }

    // Test API: marks (true) or unmarks an atom for the exclusion.
    static void mark_excluded_for_test(const CDB_ATOM_NODE* atom, bool excluded) {
        std::lock_guard<std::mutex> const lock(marks_mutex());
        if (excluded)
            marks().insert(atom);
        else
            marks().erase(atom);
    }
    static void clear_marks_for_test() {
        std::lock_guard<std::mutex> const lock(marks_mutex());
        marks().clear();
    }

  private:
    explicit CUT_ATOM_IO(DEV_FAMILY_ENUM family) : m_family(family) {}

    static std::mutex& marks_mutex() {
        static std::mutex s_mutex;
        return s_mutex;
    }
    static std::unordered_set<const CDB_ATOM_NODE*>& marks() {
        static std::unordered_set<const CDB_ATOM_NODE*> s_marks;
        return s_marks;
    }

    DEV_FAMILY_ENUM m_family;
};
