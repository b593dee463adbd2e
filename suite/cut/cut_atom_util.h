// Atom questions of the compiler utilities.
//
//     if (!CUT_ATOM_UTIL::is_placeable_by_fitter(atom)) ...
//     if (CUT_ATOM_UTIL::is_clear_iterm_sclear(clear)) ...
//     CUT_ATOM_DUMPER(chip_entry).dump_atom_netlist("netlist.dump", netlist, true);
//     (latch descriptions of atoms: cut_lcell_util.h)
//
// Header-only: it asks the atom's own kind predicates, so the core platform
// library does not link the atom netlist.
#pragma once

#include <atomic>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/khd/cdb_chip_db_entry.h"

class CUT_ATOM_UTIL {
  public:
    // Whether the fitter places atoms of this kind: every atom but the
    // hierarchy atoms (blackboxes and design boundary ports), which stand for
    // no resource of the die.
    static bool is_placeable_by_fitter(const CDB_ATOM_NODE* atom) {
        return atom != nullptr && !atom->is_box() && !atom->is_port();
    }
    // Whether a clear input terminal is used as a synchronous clear (its usage
    // is the synchronous-clear port type).
    static bool is_clear_iterm_sclear(const CDB_ATOM_ITERM* iterm) {
        return iterm != nullptr && iterm->is_used_as(DB_IPORT_SCLR);
    }

    // Whether the atom is a register marked as a hyper-register: on the
    // synthetic die a register is so marked when the placer put it on a
    // routing element (its location index has the routing-element bit and
    // is not the unplaced value).
    static bool is_hipi_marked_reg(const CDB_ATOM_NODE* atom) {
        if (atom == nullptr || !atom->is_ff()) return false;
        const unsigned location = atom->get_location_index();
        return (location & 0x80000000u) != 0 && location != 0xFFFFFFFFu;
    }
    // Whether the atom is a hyper-register used as a latch: a hyper-register
    // that set_latch_mark marked (the marks are process-wide; marking and
    // reading may happen from several threads).
    static bool is_latch_marked_reg(const CDB_ATOM_NODE* atom) {
        if (!is_hipi_marked_reg(atom)) return false;
        // With no mark at all, the usual case, readers on many threads do
        // not meet on the lock.
        if (latch_mark_count().load(std::memory_order_acquire) == 0) return false;
        const std::shared_lock<std::shared_mutex> lock(latch_marks_mutex());
        return latch_marks().count(atom) != 0;
    }
    static void set_latch_mark(const CDB_ATOM_NODE* atom, bool marked) {
        const std::unique_lock<std::shared_mutex> lock(latch_marks_mutex());
        if (marked) {
            latch_marks().insert(atom);
        } else {
            latch_marks().erase(atom);
        }
        latch_mark_count().store(latch_marks().size(), std::memory_order_release);
    }

  private:
    static std::unordered_set<const CDB_ATOM_NODE*>& latch_marks() {
        static std::unordered_set<const CDB_ATOM_NODE*> s_marks;
        return s_marks;
    }
    static std::shared_mutex& latch_marks_mutex() {
        static std::shared_mutex s_mutex;
        return s_mutex;
    }
    // The number of marks, written under the mutex.
    static std::atomic<std::size_t>& latch_mark_count() {
        static std::atomic<std::size_t> s_count{0};
        return s_count;
    }
};

// A text dump of an atom netlist for debugging, one line per atom (id, atom
// type, hierarchical path) followed by one line per output terminal (port
// type, literal index, number of fanouts):
//
//     # atom netlist of SYN_J300_C1
//     3	12	top|reg
//     	oterm 5[0]	2
//
// With `recurse` the child netlists of blackboxes follow their parent netlist.
// dump_atom writes the lines of one atom alone, as the netlist dump does.
class CUT_ATOM_DUMPER {
  public:
    explicit CUT_ATOM_DUMPER(const CDB_CHIP_DB_ENTRY* chip_entry) : m_chip_entry(chip_entry) {}

    // False when the file cannot be written.
    bool dump_atom_netlist(const std::string& filename, CDB_ATOM_NETLIST* netlist, bool recurse) const {
        std::ofstream out(filename, std::ios::out | std::ios::trunc);
        if (!out) return false;
        return dump_atom_netlist(out, netlist, recurse);
    }

    // False when the stream fails.
    bool dump_atom_netlist(std::ostream& out, CDB_ATOM_NETLIST* netlist, bool recurse) const {
        out << "# atom netlist of " << (m_chip_entry != nullptr ? m_chip_entry->get_device_name() : std::string())
            << '\n';
        std::vector<CDB_ATOM_NETLIST*> stack;
        if (netlist != nullptr) stack.push_back(netlist);
        while (!stack.empty()) {
            CDB_ATOM_NETLIST* current = stack.back();
            stack.pop_back();
            for (CDB_ATOM_NODE* atom : current->nodes(CDB_TRAVERSE::RAW)) {
                if (recurse && atom->is_box()) {
                    if (CDB_ATOM_NETLIST* child = atom->cast_to_blackbox()->get_child_netlist()) stack.push_back(child);
                }
                dump_atom(out, atom);
            }
        }
        return static_cast<bool>(out);
    }

    // The atom's line and the lines of its output terminals; nothing for null.
    void dump_atom(std::ostream& out, CDB_ATOM_NODE* atom) const {
        if (atom == nullptr) return;
        out << atom->get_id() << '\t' << static_cast<int>(atom->get_atom_type()) << '\t' << atom->get_string_hpath()
            << '\n';
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            std::size_t fanouts = 0;
            for ([[maybe_unused]] const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::RAW)) ++fanouts;
            out << "\toterm " << static_cast<int>(oterm->get_any_usage_as()) << '[' << oterm->get_literal_index()
                << "]\t" << fanouts << '\n';
        }
    }

  private:
    const CDB_CHIP_DB_ENTRY* m_chip_entry;
};
