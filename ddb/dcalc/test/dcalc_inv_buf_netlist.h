// The two-cell block of the builder's tests and harness as the Verilog front
// end renders it: top: in -> u1 (INV) -> n1 -> u2 (BUF) -> out; and the cells
// of its library, with the numbers each test computes by hand.
#pragma once

#include <string>

inline constexpr const char* DCALC_INV_BUF_NETLIST_TEXT = R"({_KEY_=p0}{pin=in}{direction=input}
{_KEY_=p1}{pin=out}{direction=output}
{_KEY_=i0}{cell=top}{instance=u1}{instance_type=INV}
{_KEY_=i1}{cell=top}{instance=u2}{instance_type=BUF}
{_KEY_=e0}{pin=A}{related_pin=in}{pin_instance=u1}
{_KEY_=e1}{pin=out}{related_pin=X}{related_instance=u2}
{_KEY_=e2}{pin=A}{related_pin=Y}{pin_instance=u2}{related_instance=u1}
{_KEY_=m0}{cell=top}{port={p0}}{port={p1}}{instance={i0}}{instance={i1}}{edge={e0}}{edge={e1}}{edge={e2}}
{_KEY_=c0}{cell=INV}
{_KEY_=c1}{cell=BUF}
{module={m0}}{leaf_cell={c0}}{leaf_cell={c1}}
)";

// The arc tables of the two cells: 2x2 tables over transitions 0.1, 0.2 and
// the loads `loads`, each given as its two rows.
struct DCALC_INV_BUF_TABLES {
    struct ARC {
        const char* cell_rise[2];
        const char* rise_transition[2];
        const char* cell_fall[2];
        const char* fall_transition[2];
    };
    const char* loads;  // the template's index_2, "1, 2"
    ARC inv;            // INV: A (2 units of capacitance) -> Y, negative unate
    ARC buf;            // BUF: A (3.5, rise 3, fall 4) -> X, positive unate
};

// The table template t2x2 and the cells INV and BUF, as the groups of a
// library body.
inline std::string dcalc_inv_buf_cells(const DCALC_INV_BUF_TABLES& t) {
    const std::string index = std::string("index_1 (\"0.1, 0.2\") ; index_2 (\"") + t.loads + "\")";
    const auto table = [&](const char* kind, const char* const(&rows)[2]) {
        return std::string("        ") + kind + " (t2x2) { " + index + " ; values (\"" + rows[0] + "\", \"" + rows[1] +
               "\") ; }\n";
    };
    const auto tables = [&](const DCALC_INV_BUF_TABLES::ARC& arc) {
        return table("cell_rise", arc.cell_rise) + table("rise_transition", arc.rise_transition) +
               table("cell_fall", arc.cell_fall) + table("fall_transition", arc.fall_transition);
    };
    return std::string(
               "  lu_table_template (t2x2) {\n"
               "    variable_1 : input_net_transition ;\n"
               "    variable_2 : total_output_net_capacitance ;\n"
               "    index_1 (\"0.1, 0.2\") ;\n"
               "    index_2 (\"") +
           t.loads +
           "\") ;\n"
           "  }\n"
           "  cell (INV) {\n"
           "    pin (A) { direction : input ; capacitance : 2 ; }\n"
           "    pin (Y) { direction : output ; function : \"!A\" ;\n"
           "      timing () { related_pin : \"A\" ; timing_sense : negative_unate ;\n" +
           tables(t.inv) +
           "      }\n    }\n  }\n"
           "  cell (BUF) {\n"
           "    pin (A) { direction : input ; capacitance : 3.5 ; rise_capacitance : 3 ; fall_capacitance : 4 ; }\n"
           "    pin (X) { direction : output ; function : \"A\" ;\n"
           "      timing () { related_pin : \"A\" ; timing_sense : positive_unate ;\n" +
           tables(t.buf) + "      }\n    }\n  }\n";
}
