// The signal that reaches an input terminal: what drives it (a source
// terminal, or a constant) and with which polarity. Two inputs carry the same
// signal when their signals are equal.
//
//     if (CUT_SIGNAL(a->get_input_term_by_type(port, i)).is_equal_to(CUT_SIGNAL(b->get_input_term_by_type(port, i)))) ...
//
// The signal of a missing input (null) has no driver and no presence flag;
// an input that is present has the presence flag, and the signal of an
// unconnected input equals that of another unconnected one.
//
// Header-only: it reads atoms, so the core platform library does not link
// the atom netlist.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_oterm.h"

class CUT_SIGNAL {
  public:
    static constexpr std::uint8_t PRESENT = 0x2;   // the input exists
    static constexpr std::uint8_t INVERTED = 0x4;  // the input inverts what reaches it
    static constexpr std::uint8_t CONSTANT = 0x8;  // tied to a constant (VCC, or ground when inverted)

    explicit CUT_SIGNAL(const CDB_ATOM_ITERM* iterm) {
        if (iterm == nullptr) return;
        m_flags |= PRESENT;
        m_driver = iterm->get_source(CDB_TRAVERSE::RAW);
        if (iterm->is_inverted()) m_flags |= INVERTED;
        if (m_driver == nullptr && iterm->is_connected(true)) m_flags |= CONSTANT;
    }

    const CDB_ATOM_OTERM* get_driver() const { return m_driver; }
    bool is_present() const { return (m_flags & PRESENT) != 0; }
    bool is_equal_to(const CUT_SIGNAL& other) const { return m_driver == other.m_driver && m_flags == other.m_flags; }

  private:
    const CDB_ATOM_OTERM* m_driver = nullptr;
    std::uint8_t m_flags = 0;
};
