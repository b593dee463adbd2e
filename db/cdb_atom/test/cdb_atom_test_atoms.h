// Test atoms and helpers shared by the atom netlist tests.
//
// TEST_ATOM is an atom of one of the device database's synthetic atom types;
// its ordered slot counts come from that type's port table, so slot
// positions follow the table (a register: clk 0, d 1, ena 2, aclr 3, sclr 4;
// q output 0). Its port properties are configurable per test.
//
// The event log that records notifications is in cdb_atom_event_log.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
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

class TEST_ATOM : public CDB_ATOM_NODE {
  public:
    explicit TEST_ATOM(CDB_ATOM_TYPE type)
        : CDB_ATOM_NODE(CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(type).get_num_ordered_iports(),
                        CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(type).get_num_ordered_oports()),
          m_type(type) {}
    // An atom of `type` with explicit ordered slot counts.
    TEST_ATOM(CDB_ATOM_TYPE type, unsigned inputs, unsigned outputs) : CDB_ATOM_NODE(inputs, outputs), m_type(type) {}

    // The symbol forms stay visible beside the overrides.
    CDB_ATOM_NODE_USING_PORT_QUERIES_BY_SYMBOL

    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new TEST_ATOM(m_type);
    }
    bool is_active_high(DB_INPUT_PORT_TYPE type) const override { return m_active_low.count(type) == 0; }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool floats_high(DB_INPUT_PORT_TYPE) const override { return false; }
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return false; }
    CDB_ATOM_TYPE get_atom_type() const override { return m_type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(m_type); }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return get_single_oterm(true); }
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override { visitor->default_visit(this); }
    const ATOM_BITS& get_legal_bits() const override { return legal_bits(); }
    bool is_ff() const override { return m_type == CDB_ATOM_WYVERNEL_FF_ENUM; }
    const CDB_ATOM_DEFINITION* get_atom_definition() const override {
        return CDB_ATOM_DEFINITIONS::get_instance().get_definition(dsym_enum_to_symbol(m_type).get_symbol());
    }

    void set_active_low(DB_INPUT_PORT_TYPE type) { m_active_low.insert(type); }

    // Every bit but 7 is legal for test atoms.
    static const ATOM_BITS& legal_bits() {
        static const ATOM_BITS bits = [] {
            ATOM_BITS b;
            for (int i = 0; i < 56; ++i) {
                if (i != 7) b.set(static_cast<CDB_ATOM_BITS_ENUM>(i));
            }
            return b;
        }();
        return bits;
    }

  private:
    CDB_ATOM_TYPE m_type;
    std::set<DB_INPUT_PORT_TYPE> m_active_low;
};

// A register with its q output in slot 0 and, when asked, its d input in
// slot 1 (used as DB_IPORT_DATAIN).
inline TEST_ATOM* make_ff(bool with_d = true) {
    auto* ff = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_OTERM* q = ff->create_output_term(DB_OPORT_REGOUT);
    ff->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    if (with_d) {
        CDB_ATOM_ITERM* d = ff->create_input_term(DB_IPORT_DATAIN);
        d->set_usage_as(DB_IPORT_DATAIN);
        ff->set_input_term_by_type(d, DB_IPORT_DATAIN, 0);
    }
    return ff;
}

// The input of `atom` used as `type` (literal index 0).
inline CDB_ATOM_ITERM* in(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type) {
    return atom->get_input_term_by_type(type, 0);
}
inline CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom) { return atom->get_output_term(0); }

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
