// CDB_ATOM_BOUNDARY_PORT: the atom that stands for one port of a netlist at
// its boundary.
//
// Inside the child netlist of a blackbox (cdb_atom_blackbox.h) the boundary
// port whose instance unit name equals a blackbox port name carries that
// port's signal across the boundary:
//
//   parent netlist                      child netlist
//   driver -> [bb input "p"]   ==   [port "p"] output (DB_OPORT_DATAOUT, 0) -> logic
//   logic <- [bb output "q"]   ==   logic -> input (DB_IPORT_DATAIN, 0) [port "q"]
//
// The direction is three of the atom's bits: CDB_ATOM_BITS_IS_INPUT (an input
// port, one output terminal), CDB_ATOM_BITS_IS_OUTPUT (an output port, one
// input terminal) and CDB_ATOM_BITS_IS_BIDIR (both). The creator sets the
// bit, creates the terminal(s) and places them in slot 0:
//
//     auto* p = new CDB_ATOM_BOUNDARY_PORT(name_p);        // unit name "p"
//     p->set_bit(CDB_ATOM_BITS_IS_INPUT);
//     CDB_ATOM_OTERM* o = p->create_output_term(DB_OPORT_DATAOUT);
//     p->set_output_term_by_type(o, DB_OPORT_DATAOUT, 0);
//     child.add_node(p);                                    // findable by child.get_boundary_port("p")
//
// The FLATTEN walks (cdb_atom_hier.h, cdb_atom_iterators.h) cross from a
// blackbox terminal to the matching port terminal and back; they show the
// boundary ports of the netlist a walk starts in and hide those of child
// netlists.
#pragma once

#include <cstdint>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_port_base.h"

class CDB_ATOM_BOUNDARY_PORT : public CDB_ATOM_PORT_BASE {
  public:
    static constexpr CDB_ATOM_TYPE ATOM_TYPE = CDB_ATOM_BOUNDARY_PORT_ENUM;
    static constexpr CDB_ATOM_BASIC_TYPE BASIC_TYPE = CDB_ATOM_BASIC_BOUNDARY_PORT_ENUM;
    // The terminal types of a boundary port's terminals (literal index 0).
    static constexpr DB_OUTPUT_PORT_TYPE OUTPUT_TYPE = DB_OPORT_DATAOUT;
    static constexpr DB_INPUT_PORT_TYPE INPUT_TYPE = DB_IPORT_DATAIN;
    // Atom bits 4, 5, 6, 41, 49, 51 and 53.
    static const ATOM_BITS CDB_ATOM_BOUNDARY_PORT_LEGAL_BITS;

    // A port with a fresh id, one empty input and one empty output slot and
    // every flag clear; fires NODE_CREATED.
    explicit CDB_ATOM_BOUNDARY_PORT(HDB_INSTANCE_NAME* name);
    CDB_ATOM_BOUNDARY_PORT();
    // Fires NODE_DELETED.
    ~CDB_ATOM_BOUNDARY_PORT() override;

    // A new, default-constructed port in zero-filled storage; the caller owns
    // it (release with delete).
    static CDB_ATOM_BOUNDARY_PORT* create_node();

    // ---- port flags (all false after construction and in a clone)
    bool get_is_internal_port() const { return m_is_internal_port; }
    void set_is_internal_port(bool value) { m_is_internal_port = value; }
    bool get_is_top_level_io() const { return m_is_top_level_io; }
    void set_is_top_level_io(bool value) { m_is_top_level_io = value; }
    bool get_is_gnd_port() const { return m_is_gnd_port; }
    void set_is_gnd_port(bool value) { m_is_gnd_port = value; }
    bool get_is_sld_port() const { return m_is_sld_port; }
    void set_is_sld_port(bool value) { m_is_sld_port = value; }
    bool get_is_ocp_port() const { return m_is_ocp_port; }
    void set_is_ocp_port(bool value) { m_is_ocp_port = value; }
    bool get_is_global_port() const { return m_is_global_port; }
    void set_is_global_port(bool value) { m_is_global_port = value; }
    std::uint32_t get_dup_name_id() const { return m_dup_name_id; }
    void set_dup_name_id(std::uint32_t name_id) { m_dup_name_id = name_id; }
    std::int32_t get_default_pin_value() const { return m_default_pin_value; }
    void set_default_pin_value(std::int32_t value) { m_default_pin_value = value; }

    // ---- the atom interface
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override;
    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) override;
    // The given type, unchanged.
    DB_INPUT_PORT_TYPE get_wysiwyg_input_type(DB_INPUT_PORT_TYPE type) override;
    DB_OUTPUT_PORT_TYPE get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE type) override;
    bool is_port() const override;
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override;
    // Input: bit 4 or 6; output: bit 5 or 6; bidirectional: bit 6.
    bool is_input() const override;
    bool is_output() const override;
    bool is_bidir() const override;
    CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port() override;
    const CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port() const override;
    CDB_ATOM_TYPE get_atom_type() const override;
    CDB_ATOM_BASIC_TYPE get_basic_type() const override;
    // The output terminal (DB_OPORT_DATAOUT, literal 0); null for an output port.
    CDB_ATOM_OTERM* get_preferred_oterm() override;
    void dump_node(std::ostream& os) const override;
    void dump_expr(std::ostream& os, int depth) const override;
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override;
    const ATOM_BITS& get_legal_bits() const override;

    // ---- added by the class
    // The base atom's clone set-up only: the clone's port flags, duplicate-
    // name id and default pin value stay 0.
    virtual void initialize_clone(MEM_SEGMENT* segment, CDB_ATOM_BOUNDARY_PORT* clone,
                                  CDB_NET_NODE::CLONE_TYPE clone_type);
    using CDB_ATOM_NODE::initialize_clone;

    // The class's persistence entry (registered by the atom persistence).
    static const PDB_CLASS_THUNK<CDB_ATOM_BOUNDARY_PORT> s_thunk;
    // The stored form: the atom part, then the port flags (cdb_atom_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

  private:
    void clear_port_members();

    std::uint8_t m_is_internal_port : 1;
    std::uint8_t m_is_top_level_io : 1;
    std::uint8_t m_is_gnd_port : 1;
    std::uint8_t m_is_sld_port : 1;
    std::uint8_t m_is_ocp_port : 1;
    std::uint8_t m_is_global_port : 1;
    std::uint32_t m_dup_name_id;
    std::int32_t m_default_pin_value;
};
