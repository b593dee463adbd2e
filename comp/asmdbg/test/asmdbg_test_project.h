// Test projects of the debug flows, written through the design-database
// stand-in: a folder with the revision's settings file and a committed
// design whose atom netlist holds the pins below.
//
//     asmdbg_test::write_fixture_project(dir);              // the pin fixture, on SYN_J300_C1
//     asmdbg_test::PROJECT_WRITER w(dir, "SYN_B200_C1");    // a project of one's own
//     w.add_pin(w.top(), "lonely", asmdbg_test::PIN_KIND::INPUT, 1050);
//     w.commit();
//
// The pin fixture (location index = the pad's global id, see
// platform/dev/dev_pad_info.h):
//   in_a       input   1     bonded                  -> PIN_B1
//   out_b      output  2     bonded                  -> PIN_C1
//   io_c       bidir   3     bonded                  -> PIN_D1
//   pre:nb~buf input   14    bonded flag false       -> "nb", Not Bonded Pin
//   nv         output  15    bonded flag not valid   -> Not Bonded Pin
//   raw_in     input   6     drives boundary port "port_x" -> named "port_x"
//   raw_out    output  7     fed by boundary port "port_y" -> named "port_y"
//   clk_ZOLTRA_DCLK~0 input 8  left out
//   uib_a, uib_b input 1000, 1001  micro-bump pads without a pad: skipped
// and a plain register, which is no pin. (The stored form keeps no child
// netlists below blackboxes: pins inside a blackbox are tested in memory.)
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "suite/cut/cut_atom_io.h"
#include "suite/fam/fam_atom_factory.h"
#include "suite/khd/khd.h"

namespace asmdbg_test {

enum class PIN_KIND { INPUT, OUTPUT, BIDIR, NONE };

class PROJECT_WRITER {
  public:
    PROJECT_WRITER(std::filesystem::path const& dir, std::string const& part = "SYN_J300_C1",
                   std::string const& revision = "top")
        : m_dir(std::filesystem::absolute(dir)), m_facade(m_dir.string(), revision, revision) {
        std::filesystem::create_directories(m_dir);
        DEV_PART_MANAGER parts;
        DEV_FAMILY_ENUM const family = parts.get_family_of(parts.get_part_enum_by_string(part));
        std::ofstream(m_dir / (revision + ".ksf"))
            << "FAMILY=" << dstr_get_user_string(family) << "\nDEVICE=" << part << "\n";
        KHD_ROOT::get().bind_facade(&m_facade);
        m_db = KHD_ROOT::get().get_design("")->get_database();
        m_db->set_compiled_for(revision, family, part);
        m_db->get_current_view()->get_revision_namespace()->set_compile_status(4, true);
        m_top = std::make_unique<CDB_ATOM_NETLIST>();
        m_top->set_namespace(m_db->get_design_namespace());
        m_netlist = m_top.get();
    }
    ~PROJECT_WRITER() {
        KHD_ROOT::get().reset();
        m_top.reset();
        m_children.clear();
        for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it) delete *it;
    }
    PROJECT_WRITER(PROJECT_WRITER const&) = delete;
    PROJECT_WRITER& operator=(PROJECT_WRITER const&) = delete;

    CDB_ATOM_NETLIST* top() const { return m_netlist; }
    std::filesystem::path const& dir() const { return m_dir; }
    // The project text a command line names it by.
    std::string project() const { return (m_dir / m_facade.get_revision_name()).string(); }

    static HDB_INSTANCE_NAME* name(CDB_ATOM_NETLIST* netlist, std::string const& unit) {
        HDB_NAMESPACE* const ns = netlist->get_namespace();
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), unit.c_str(), 0, 0, ns->get_source_components(),
                                              false);
    }

    // A pin: an input buffer (or an output buffer for OUTPUT and BIDIR) named
    // `unit`, whose first output terminal has that name (DATAOUT on an input,
    // PADOUT on an output); an input also has an output terminal of port type
    // 4826, an output an input terminal of port type 3649. Placed at `location`.
    static FAM_ATOM* add_pin(CDB_ATOM_NETLIST* netlist, std::string const& unit, PIN_KIND kind, unsigned location) {
        bool const input = kind == PIN_KIND::INPUT || kind == PIN_KIND::NONE;
        auto* const pin = static_cast<FAM_ATOM*>(CDB_ATOM_FACTORY::create_node(
            input ? CDB_ATOM_WYVERNEL_IO_IBUF_ENUM : CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, false));
        pin->set_instance_name(name(netlist, unit));
        pin->create_atom_info();
        netlist->add_node(pin);
        if (kind == PIN_KIND::INPUT) pin->set_bit(CDB_ATOM_BITS_IS_INPUT);
        if (kind == PIN_KIND::OUTPUT) pin->set_bit(CDB_ATOM_BITS_IS_OUTPUT);
        if (kind == PIN_KIND::BIDIR) pin->set_bit(CDB_ATOM_BITS_IS_BIDIR);
        // The preferred output (slot 0) carries the pin's name.
        DB_OUTPUT_PORT_TYPE const preferred = input ? DB_OPORT_DATAOUT : DB_OPORT_PADOUT;
        CDB_ATOM_OTERM* const out = pin->create_output_term(preferred);
        pin->set_output_term_by_type(out, preferred, 0);
        out->set_instance_name(name(netlist, unit));
        if (input) {
            pin->insert_unordered_fanout_term(pin->create_output_term(DB_OUTPUT_PORT_TYPE(4826)));
        } else {
            CDB_ATOM_ITERM* const in = pin->create_input_term(DB_INPUT_PORT_TYPE(3649));
            in->set_usage_as(DB_INPUT_PORT_TYPE(3649));
            pin->insert_unordered_fanin_term(in);
        }
        pin->set_location(DEV_ELEMENT_IO_PAD, location);
        return pin;
    }

    // A boundary port named `unit` with an input terminal (DATAIN) and an
    // output terminal (DATAOUT, named `unit`).
    static CDB_ATOM_BOUNDARY_PORT* add_port(CDB_ATOM_NETLIST* netlist, std::string const& unit, bool input) {
        auto* const port = new CDB_ATOM_BOUNDARY_PORT();
        port->set_bit(input ? CDB_ATOM_BITS_IS_INPUT : CDB_ATOM_BITS_IS_OUTPUT);
        CDB_ATOM_OTERM* const o = port->create_output_term(DB_OPORT_DATAOUT);
        port->set_output_term_by_type(o, DB_OPORT_DATAOUT, 0);
        CDB_ATOM_ITERM* const i = port->create_input_term(DB_IPORT_DATAIN);
        i->set_usage_as(DB_IPORT_DATAIN);
        port->set_input_term_by_type(i, DB_IPORT_DATAIN, 0);
        port->set_instance_name(name(netlist, unit));
        port->create_atom_info();
        netlist->add_node(port);
        o->set_instance_name(name(netlist, unit));
        return port;
    }

    // A blackbox named `unit` with a child netlist of its own.
    CDB_ATOM_NETLIST* add_box(CDB_ATOM_NETLIST* netlist, std::string const& unit) {
        auto* const box = new CDB_ATOM_BLACKBOX();
        box->set_instance_name(name(netlist, unit));
        box->create_atom_info();
        netlist->add_node(box);
        m_namespaces.push_back(HDB_NAMESPACE::create_rooted_at(box->get_instance_name(), "top"));
        m_children.push_back(std::make_unique<CDB_ATOM_NETLIST>());
        CDB_ATOM_NETLIST* const child = m_children.back().get();
        child->set_namespace(m_namespaces.back());
        box->set_child_netlist(child);
        return child;
    }

    // Commits the design; the writer's netlist stays readable until the writer goes.
    bool commit() {
        m_db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(m_top));
        return KHD_DATABASE_UTILS(KHD_ROOT::get().get_design("")).commit_design(true);
    }

  private:
    std::filesystem::path m_dir;
    CMP_FACADE m_facade;
    KHD_DATABASE* m_db = nullptr;
    std::unique_ptr<CDB_ATOM_NETLIST> m_top;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> m_children;
    std::vector<HDB_NAMESPACE*> m_namespaces;
};

// A pin's output terminal of port type 4826 and its input terminal of port type 3649.
inline CDB_ATOM_OTERM* pin_to_core(CDB_ATOM_NODE* pin) {
    for (CDB_ATOM_OTERM* oterm : pin->oterms())
        if (oterm->get_port_type() == DB_OUTPUT_PORT_TYPE(4826)) return oterm;
    return nullptr;
}
inline CDB_ATOM_ITERM* core_to_pin(CDB_ATOM_NODE* pin) {
    for (CDB_ATOM_ITERM* iterm : pin->iterms())
        if (iterm->get_port_type() == DB_INPUT_PORT_TYPE(3649)) return iterm;
    return nullptr;
}

// Fills `w` with the pin fixture (see above).
inline void add_fixture_pins(PROJECT_WRITER& w) {
    CDB_ATOM_NETLIST* const top = w.top();
    w.add_pin(top, "in_a", PIN_KIND::INPUT, 1);
    w.add_pin(top, "out_b", PIN_KIND::OUTPUT, 2);
    w.add_pin(top, "io_c", PIN_KIND::BIDIR, 3);
    w.add_pin(top, "pre:nb~buf", PIN_KIND::INPUT, 14);
    w.add_pin(top, "nv", PIN_KIND::OUTPUT, 15);
    FAM_ATOM* const raw_in = w.add_pin(top, "raw_in", PIN_KIND::INPUT, 6);
    CDB_ATOM_BOUNDARY_PORT* const port_x = w.add_port(top, "port_x", false);
    pin_to_core(raw_in)->insert_fanout(port_x->get_input_term_by_type(DB_IPORT_DATAIN, 0));
    FAM_ATOM* const raw_out = w.add_pin(top, "raw_out", PIN_KIND::OUTPUT, 7);
    CDB_ATOM_BOUNDARY_PORT* const port_y = w.add_port(top, "port_y", true);
    port_y->get_output_term_by_type(DB_OPORT_DATAOUT, 0)->insert_fanout(core_to_pin(raw_out));
    w.add_pin(top, "clk_ZOLTRA_DCLK~0", PIN_KIND::INPUT, 8);
    w.add_pin(top, "uib_a", PIN_KIND::INPUT, 1000)->set_bit(CUT_ATOM_IO::UIB_PAD_BIT);
    w.add_pin(top, "uib_b", PIN_KIND::INPUT, 1001)->set_bit(CUT_ATOM_IO::UIB_PAD_BIT);
    auto* const reg = CDB_ATOM_FACTORY::create_node(CDB_ATOM_WYVERNEL_FF_ENUM, false);
    reg->set_instance_name(PROJECT_WRITER::name(top, "reg"));
    reg->create_atom_info();
    top->add_node(reg);
}

// Writes the pin fixture project "top" in `dir`; false when it cannot be committed.
inline bool write_fixture_project(std::filesystem::path const& dir) {
    PROJECT_WRITER w(dir);
    add_fixture_pins(w);
    return w.commit();
}

}  // namespace asmdbg_test
