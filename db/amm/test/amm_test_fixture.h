// A small design for the manager's tests: atoms of chosen kinds in one
// netlist, each output terminal named "top|<name>" so that messages and dumps
// can name it, and a fresh manager per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/amm/amm_atom_mod_manager_impl.h"
#include "db/amm/amm_drl.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

namespace amm_test {

enum class KIND { LUT, FF, CLKBUF, RAM, LUTRAM, OBUF };

// An atom that answers the kind predicates of its KIND; a register's outputs
// are registered, the others' are not.
class ATOM final : public cdb_atom_test::TEST_ATOM {
  public:
    ATOM(KIND kind, unsigned inputs, unsigned outputs)
        : TEST_ATOM(kind == KIND::FF ? CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, inputs, outputs,
                    cdb_atom_test::TEST_ATOM_KIND::BARE),
          m_kind(kind) {}
    bool is_lcell_comb() const override { return m_kind == KIND::LUT; }
    bool is_ff() const override { return m_kind == KIND::FF; }
    bool is_clkbuf() const override { return m_kind == KIND::CLKBUF; }
    bool is_io_obuf() const override { return m_kind == KIND::OBUF; }
    bool is_lutram() const override { return m_kind == KIND::LUTRAM; }
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return m_kind == KIND::FF; }
    // Its inputs sit in the ordered slots in the order they were given.
    unsigned short get_input_port_number(DB_INPUT_PORT_TYPE type) const override {
        const int slot = input_slot(type);
        return slot < 0 ? static_cast<unsigned short>(65535) : static_cast<unsigned short>(slot);
    }
    bool implements(DB_OUTPUT_PORT_TYPE) const override { return true; }
    using TEST_ATOM::get_input_port_number;
    using TEST_ATOM::implements;

    int input_slot(DB_INPUT_PORT_TYPE type) const {
        for (unsigned i = 0; i < m_inputs.size(); ++i)
            if (m_inputs[i] == type) return static_cast<int>(i);
        return -1;
    }
    std::vector<DB_INPUT_PORT_TYPE> m_inputs;

  private:
    KIND m_kind;
};

class AmmFixture : public ::testing::Test {
  protected:
    AmmFixture() { netlist.set_namespace(ns.get()); }
    void TearDown() override {
        AMM_ATOM_MOD_MANAGER::destroy();
        cfg_clear_all();
    }

    // An atom of `kind` with the given input usages and one output
    // (register output for a register) named "top|<name>".
    ATOM* add(KIND kind, const char* name, std::vector<DB_INPUT_PORT_TYPE> inputs = {}) {
        auto* atom = new ATOM(kind, static_cast<unsigned>(inputs.size()), 1);
        atom->m_inputs = inputs;
        atom->create_atom_info();
        netlist.add_node(atom);
        CDB_ATOM_OTERM* out = atom->create_output_term(kind == KIND::FF ? DB_OPORT_REGOUT : DB_OPORT_COMBOUT);
        atom->set_unordered_output_term(out, 0);
        for (unsigned k = 0; k < inputs.size(); ++k) {
            CDB_ATOM_ITERM* in = atom->create_input_term(inputs[k]);
            in->set_usage_as(inputs[k]);
            atom->set_ordered_input_term(in, k);
        }
        HDB_INSTANCE_NAME* iname =
            HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), name, 0, 0, ns->get_source_components(), true);
        atom->set_instance_name(iname);
        out->set_instance_name(iname);
        return atom;
    }
    static CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom) { return atom->get_output_term(0); }
    static CDB_ATOM_ITERM* in(ATOM* atom, DB_INPUT_PORT_TYPE type) {
        return atom->get_input_term(static_cast<unsigned>(atom->input_slot(type)));
    }
    static void connect(CDB_ATOM_NODE* from, ATOM* to, DB_INPUT_PORT_TYPE type) {
        out(from)->insert_fanout(in(to, type));
    }

    AMM_ATOM_MOD_MANAGER_IMPL* create(AMM_FLOW_ENUM flow = AMM_FLOW_GENERAL) {
        return static_cast<AMM_ATOM_MOD_MANAGER_IMPL*>(amm_create(flow, &netlist));
    }
    // A manager with an empty flag table (no rule has run).
    AMM_ATOM_MOD_MANAGER_IMPL* create_built() {
        AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
        amm->build_atom_mod_info(false);
        return amm;
    }

    static AMM_FLAGS flags(std::initializer_list<int> values) {
        AMM_FLAGS f;
        for (int v : values) f.set(static_cast<unsigned>(v));
        return f;
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
};

}  // namespace amm_test
