// The two-cell block of the builder's tests and harness as the Verilog front
// end renders it: top: in -> u1 (INV) -> n1 -> u2 (BUF) -> out.
#pragma once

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
