// CDB_ATOM_PORT_BASE: what the blackbox and the boundary port share as atoms
// whose terminals are the ports of a netlist boundary.
//
// Both answer the same port properties for every port type (active high, no
// tie-offs, no programmable inversion, floating high, a floating input other
// than DB_IPORT_DATAIN may be inverted, nothing observable), have no
// registered outputs, nothing to route and no output that depends on an
// input, and share no ports. Each property is a static query of the class
// (port_floats_high, ...) and the matching atom operation answers it.
#pragma once

#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"

class CDB_ATOM_PORT_BASE : public CDB_ATOM_NODE {
  public:
    // The port-property queries by symbol stay visible beside the overrides.
    CDB_ATOM_NODE_USING_PORT_QUERIES_BY_SYMBOL
    using CDB_ATOM_NODE::need_to_route;
    using CDB_ATOM_NODE::oterm_depends_on_iterm;

    // ---- port properties of every port
    static bool port_is_active_high(DB_INPUT_PORT_TYPE type);
    static bool port_has_tie_off_vcc(DB_INPUT_PORT_TYPE type);
    static bool port_has_tie_off_gnd(DB_INPUT_PORT_TYPE type);
    static bool port_has_programmable_invert(DB_INPUT_PORT_TYPE type);
    static bool port_floats_high(DB_INPUT_PORT_TYPE type);
    static bool port_float_has_programmable_invert(DB_INPUT_PORT_TYPE type);
    static bool port_is_observable(DB_OUTPUT_PORT_TYPE type);

    // ---- the atom interface answered alike
    bool is_oterm_registered(const CDB_ATOM_OTERM* oterm) const override;
    bool is_active_high(DB_INPUT_PORT_TYPE type) const override;
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE type) const override;
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE type) const override;
    bool has_programmable_invert(DB_INPUT_PORT_TYPE type) const override;
    bool floats_high(DB_INPUT_PORT_TYPE type) const override;
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE type) const override;
    bool is_observable(DB_OUTPUT_PORT_TYPE type) const override;
    int get_max_input_type() const override;
    int get_max_output_type() const override;
    DEV_ELEMENT_ENUM get_default_dev_element() const override;
    bool need_to_route(DB_OUTPUT_PORT_TYPE type) const override;
    bool oterm_depends_on_iterm(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm) override;

    // ---- shareable ports (none)
    virtual const std::vector<DB_INPUT_PORT_TYPE>& get_shareable_input_ports() const;
    virtual const std::vector<DB_OUTPUT_PORT_TYPE>& get_shareable_output_ports() const;
    virtual const std::vector<INPUT_PORT_SYMBOL>& get_shareable_iport_symbols() const;
    virtual const std::vector<OUTPUT_PORT_SYMBOL>& get_shareable_oport_symbols() const;
    virtual int get_num_shareable_input_ports() const;
    virtual int get_num_shareable_output_ports() const;

    static const std::vector<DB_INPUT_PORT_TYPE> s_shareable_input_ports;
    static const std::vector<DB_OUTPUT_PORT_TYPE> s_shareable_output_ports;
    static const std::vector<INPUT_PORT_SYMBOL> s_shareable_iport_symbols;
    static const std::vector<OUTPUT_PORT_SYMBOL> s_shareable_oport_symbols;
    static const int s_num_shareable_input_ports = 0;
    static const int s_num_shareable_output_ports = 0;

  protected:
    CDB_ATOM_PORT_BASE(unsigned input_count, unsigned output_count) : CDB_ATOM_NODE(input_count, output_count) {}
    CDB_ATOM_PORT_BASE() : CDB_ATOM_NODE() {}
};
