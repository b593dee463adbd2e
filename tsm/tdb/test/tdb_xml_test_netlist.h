// The netlist builder shared by the XML writer and reader tests: a timing
// netlist under a name manager of its own, with ports, cells, pins, buried
// nodes, typed edges, per-corner delays and hop delays made one call each.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

class TDB_XML_TEST_NETLIST : public ::testing::Test {
  public:
    TDB_XML_TEST_NETLIST() : mgr(ns.get()) { HDB_NAME_MGR::set_current(&mgr); }
    ~TDB_XML_TEST_NETLIST() override { HDB_NAME_MGR::set_current(nullptr); }

    TDB_NODE* port(const char* name, std::uint32_t direction) {
        TDB_NODE* node = nl.create_node(TDB_NODE_OBJ_PIN, new TDB_ASCII_BURIED_INFO(&nl, name), -1, false, -1);
        node->set_flags(direction);
        return node;
    }
    TDB_NETLIST_CELL* cell(int id, const char* name) {
        std::string text = name;
        auto* cell = new TDB_NETLIST_CELL(&nl, text);
        cell->set_cell_id(id);
        nl.insert_cell(cell);
        return cell;
    }
    TDB_NODE* ipin(TDB_NETLIST_CELL* cell, const char* suffix) {
        TDB_NODE* node =
            nl.create_node(TDB_NODE_OBJ_COMB, new TDB_ASCII_IPIN_INFO(suffix), cell->get_cell_id(), false, -1);
        node->set_flags(TDB_IPIN_FLAG);
        cell->append_input_node(node->m_id);
        return node;
    }
    TDB_NODE* opin(TDB_NETLIST_CELL* cell, const char* suffix, const char* net) {
        TDB_NODE* node = nl.create_node(TDB_NODE_OBJ_COMB, new TDB_ASCII_OPIN_INFO(&nl, suffix, net),
                                        cell->get_cell_id(), false, -1);
        cell->append_output_node(node->m_id);
        return node;
    }
    TDB_NODE* buried(TDB_NETLIST_CELL* cell, TDB_NODE_OBJ_TYPE type, const char* name) {
        TDB_NODE* node = nl.create_node(type, new TDB_ASCII_BURIED_INFO(&nl, name), cell->get_cell_id(), false, -1);
        cell->add_node_to_cell(&nl, node->m_id);
        return node;
    }
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type, TDB_DELAY_ELEMENT_ENUM element,
                   CDB_UNATENESS_ENUM unateness = CDB_POS_UNATE) {
        TDB_EDGE* e = nl.create_edge_internal(src, dst, type, -1);
        e->set_delay_element(element);
        if (unateness != CDB_POS_UNATE) e->set_unateness(&nl, unateness);
        return e;
    }
    // Sets the pairs the edge's unateness carries from max {rr, rf, fr, ff}
    // and min {rr, rf, fr, ff}, scaled by `scale`.
    static void delays(TDB_EDGE* e, TDB_CORNER* corner, int scale, std::array<int, 4> max, std::array<int, 4> min) {
        const TDB_DELAY_EDGE pairs[4] = {TDB_RR, TDB_RF, TDB_FR, TDB_FF};
        const CDB_UNATENESS_ENUM unateness = e->get_unateness();
        for (int i = 0; i < 4; ++i) {
            const bool positive_pair = pairs[i] == TDB_RR || pairs[i] == TDB_FF;
            if (unateness == CDB_POS_UNATE && !positive_pair) continue;
            if (unateness == CDB_NEG_UNATE && positive_pair) continue;
            e->set_or_add_delay(max[i] * scale, TDB_MAX, pairs[i], false, corner);
            e->set_or_add_delay(min[i] * scale, TDB_MIN, pairs[i], false, corner);
        }
    }
    static TDB_RE_HOP_DELAYS::RE_DELAY hop_delay(float max_rise, float max_fall, float min_rise, float min_fall,
                                                 float scale) {
        TDB_RE_HOP_DELAYS::RE_DELAY d;
        d.m_max_rise_delay = max_rise * scale;
        d.m_max_fall_delay = max_fall * scale;
        d.m_min_rise_delay = min_rise * scale;
        d.m_min_fall_delay = min_fall * scale;
        return d;
    }

    // The design both documents describe: ports clk, din and dout (and a
    // deleted port, so node ids have a gap), a register cell reg0 (pins d,
    // clk and q around the register node) and a LUT cell lut1 (pins a and
    // combout around the node lut1~x).
    void add_ports_and_cells() {
        clk = port("clk", TDB_INPUT_FLAG);
        din = port("din", TDB_INPUT_FLAG);
        dout = port("dout", TDB_OUTPUT_FLAG);
        TDB_NODE* gap = port("gone", TDB_INPUT_FLAG);
        TDB_NETLIST_CELL* reg_cell = cell(0, "reg0");
        d = ipin(reg_cell, "d");
        reg_clk = ipin(reg_cell, "clk");
        q = opin(reg_cell, "q", "reg0");
        reg = buried(reg_cell, TDB_NODE_OBJ_REG, "reg0");
        TDB_NETLIST_CELL* lut_cell = cell(1, "lut1");
        a = ipin(lut_cell, "a");
        combout = opin(lut_cell, "combout", "lut1");
        x = buried(lut_cell, TDB_NODE_OBJ_COMB, "lut1~x");
        nl.delete_node(gap, false);
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    HDB_NAME_MGR mgr;
    TDB_NETLIST nl;
    TDB_NODE *clk = nullptr, *din = nullptr, *dout = nullptr, *d = nullptr, *reg_clk = nullptr, *q = nullptr;
    TDB_NODE *reg = nullptr, *a = nullptr, *combout = nullptr, *x = nullptr;
};
