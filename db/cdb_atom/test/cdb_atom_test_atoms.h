// Test atoms and helpers shared by the atom netlist tests.
//
// The atom classes (TEST_ATOM, STORED_ATOM) and make_ff, in and out are in
// cdb_atom_minimal_atom.h, which the benchmarks share.
//
// The event log that records notifications is in cdb_atom_event_log.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace cdb_atom_test {

// A new input terminal of `atom` used as `type`, placed by type.
inline CDB_ATOM_ITERM* add_input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type, unsigned short literal = 0) {
    CDB_ATOM_ITERM* iterm = atom->create_input_term(type);
    iterm->set_usage_as(type);
    atom->set_input_term_by_type(iterm, type, literal);
    return iterm;
}

// Adds `atom` to `netlist` with atom information and the instance name
// `name` in the hierarchy of `ns` (so that it prints by name).
inline CDB_ATOM_NODE* add_named_atom(CDB_ATOM_NETLIST& netlist, HDB_NAMESPACE& ns, CDB_ATOM_NODE* atom,
                                     const char* name) {
    netlist.add_node(atom);
    atom->create_atom_info();
    atom->set_instance_name(
        HDB_INSTANCE_NAME::create_name(ns.get_action_pt_tree(), name, 0, 0, ns.get_source_components(), true));
    return atom;
}

// A new bit `literal` of the data bus of a RAM-like atom (PORTADATAIN /
// PORTADATAOUT), in an unordered slot of its own.
inline CDB_ATOM_ITERM* add_bus_input(CDB_ATOM_NODE* atom, unsigned short literal) {
    CDB_ATOM_ITERM* iterm = atom->create_input_term(DB_IPORT_PORTADATAIN);
    iterm->set_usage_as(DB_IPORT_PORTADATAIN);
    atom->resize_unordered_input_array();
    atom->set_input_term_by_type(iterm, DB_IPORT_PORTADATAIN, literal);
    return iterm;
}
inline CDB_ATOM_OTERM* add_bus_output(CDB_ATOM_NODE* atom, unsigned short literal) {
    CDB_ATOM_OTERM* oterm = atom->create_output_term(DB_OPORT_PORTADATAOUT);
    atom->resize_unordered_output_array();
    atom->set_output_term_by_type(oterm, DB_OPORT_PORTADATAOUT, literal);
    return oterm;
}

// The members of an output's raw fanout list, following the next links.
inline std::vector<const CDB_ATOM_ITERM*> fanout_list(const CDB_ATOM_OTERM* oterm) {
    std::vector<const CDB_ATOM_ITERM*> result;
    for (const CDB_ATOM_ITERM* i = oterm->get_first_fanout_raw(); i != nullptr; i = i->get_next_fanout_raw()) {
        result.push_back(i);
    }
    return result;
}

// Checks both directions of an output's fanout list and its counter.
inline void expect_fanout_list_intact(const CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_ITERM* prev = nullptr;
    int non_virtual = 0;
    for (const CDB_ATOM_ITERM* i = oterm->get_first_fanout_raw(); i != nullptr; i = i->get_next_fanout_raw()) {
        EXPECT_EQ(i->get_prev_fanout_raw(), prev);
        EXPECT_EQ(i->get_source_raw(), oterm);
        EXPECT_TRUE(i->is_connected(true));
        if (!i->is_virtual()) ++non_virtual;
        prev = i;
    }
    EXPECT_EQ(oterm->get_last_fanout_raw(), prev);
    EXPECT_EQ(oterm->get_num_non_virtual_fanouts(), non_virtual);
}

// The condition text of the internal error `statement` raises.
#define CDB_ATOM_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "CDB_ATOM", text)

}  // namespace cdb_atom_test
