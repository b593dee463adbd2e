// A small timing netlist with real nets for the netlist's tests: two
// buffers between the ports of a top block, unit arcs, RC nets.
//
//     dcalc_netlist_test::BUFFERS b;
//     b.netlist->set_output_cap(b.id("o1"), load, 0);
//     DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ceff = b.ceff("U/z");
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"

namespace dcalc_netlist_test {

inline DCALC_TIMING_EDGE_PIN_ID own_pin(DCALC_TIMING_BLOCK_INFO* m, const char* name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(m->create_str_id(name)));
}

inline DCALC_TIMING_EDGE_PIN_ID sub_pin(DCALC_TIMING_BLOCK_INFO* m, const char* sub, const char* name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(m->create_str_id(sub)),
                                    DCALC_TIMING_PIN_ID(m->create_str_id(name)));
}

// The modules of the block: top (input i, outputs o1 and o2) holds buffers
// U and V (a -> z), wired i -> U/a, U/z -> V/a and U/z -> o1 (o2 is wired to
// nothing). Returns the buffer's module.
inline DCALC_TIMING_BLOCK_INFO* add_buffers_block(DCALC_TIMING_MODULES& model) {
    DCALC_TIMING_BLOCK_INFO* buf = model.create_module("buf");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    buf->create_pin(own_pin(buf, "a").m_pin, DCALC_PIN_TYPE_INPUT, true);
    buf->create_pin(own_pin(buf, "z").m_pin, DCALC_PIN_TYPE_OUTPUT, true);
    buf->add_edge(own_pin(buf, "a"), own_pin(buf, "z"), CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    top->create_pin(own_pin(top, "i").m_pin, DCALC_PIN_TYPE_INPUT, false);
    for (const char* p : {"o1", "o2"}) top->create_pin(own_pin(top, p).m_pin, DCALC_PIN_TYPE_OUTPUT, false);
    top->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("U")));
    top->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("V")));
    for (const auto& [from, to] : {std::pair{own_pin(top, "i"), sub_pin(top, "U", "a")},
                                   std::pair{sub_pin(top, "U", "z"), sub_pin(top, "V", "a")},
                                   std::pair{sub_pin(top, "U", "z"), own_pin(top, "o1")}}) {
        top->add_edge(from, to, CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
    }
    return buf;
}

// The block (add_buffers_block) with unit arcs and RC nets (1 pF per
// pin node, 1 kOhm between each two). `receiver_caps` adds current-source
// receiver capacitances to the buffer's arc: the first for the listed
// waveforms, the second for both.
struct BUFFERS {
    explicit BUFFERS(int family = 0, std::initializer_list<DCALC_WAVEFORM_TYPE_ENUM> receiver_caps = {})
        : model("lab", "rel", DEV_FAMILY_ENUM(family), "key") {
        DCALC_TIMING_BLOCK_INFO* buf = add_buffers_block(model);
        buf->set_liberty_module(true);
        pcm.build_dummy_arcs_and_nets(&model);
        DCALC_PER_CORNER_TIMING_ARCS& arcs = pcm.m_per_corner_timing_arcs[buf->get_id().get_int_data()];
        const DCALC_TIMING_DELAY_FLOAT cap1(0.25f), cap2(0.75f);
        for (const DCALC_WAVEFORM_TYPE_ENUM rf : receiver_caps) {
            arcs.set_templated_delay_data(arcs.m_edge_data, 0, &cap1, rf, {DELAY_COMPONENT_RECEIVER_CAP1, true, true});
        }
        if (receiver_caps.size() != 0) {
            for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                arcs.set_templated_delay_data(arcs.m_edge_data, 0, &cap2, rf,
                                              {DELAY_COMPONENT_RECEIVER_CAP2, true, true});
            }
        }
        netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(&pcm, nullptr);
    }
    DCALC_PORT_ID id(const char* pin) const { return model.get_pin_inst_id(std::string("top/") + pin); }
    const DCALC_TIMING_PIN_HANDLE* handle(const char* pin) const { return model.get_pin_instance(id(pin)); }
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ceff(
        const char* driver, const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& itt = DEFAULT_TRANSITION_TIMES) const {
        DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> out;
        TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
        netlist->get_effective_net_cap(handle(driver), itt, nullptr, CDB_POS_UNATE, out, mvs, 0);
        return out;
    }

    DCALC_TIMING_MODULES model;
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist;
};

}  // namespace dcalc_netlist_test
