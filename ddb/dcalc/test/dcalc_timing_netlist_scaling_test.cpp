// Scalings of the timing netlist: the modifiers each client call makes, per
// corner and per block, the EOL/OCV/PSIJ factors of a database corner, and
// the application of edge-delay and transition modifiers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";

template <class MODIFIER>
const MODIFIER* last_as(const DCALC_TIMING_MODIFIER_COLLECTION& collection) {
    EXPECT_FALSE(collection.m_all_modifiers.empty());
    if (collection.m_all_modifiers.empty()) return nullptr;
    const auto* modifier = dynamic_cast<const MODIFIER*>(collection.m_all_modifiers.back());
    EXPECT_NE(modifier, nullptr) << "another kind of modifier";
    return modifier;
}

void expect_values(const DCALC_TIMING_DATA<DCALC_DELAY_NS>& data, std::vector<float> expected) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(data[k], expected[static_cast<std::size_t>(k)], 1e-6) << k;
}

}  // namespace

// Client values come as maximum rise, minimum rise, maximum fall, minimum
// fall; modifiers hold minimum rise, minimum fall, maximum rise, maximum
// fall, offsets converted from seconds to ns.
TEST(DcalcNetlistScaling, DynamicScalingsMakeTheirModifiers) {
    DCALC_NETLIST_FIXTURE f(2);
    auto netlist = f.make_netlist();
    const DCALC_TIMING_MODIFIER_COLLECTION& corner1 = netlist->m_modifiers[1];

    netlist->add_dynamic_scaling("eol", PTI_EOL, 1.1f, 1.0f, 1.2f, 0.9f, false, 1);
    const auto* eol = last_as<DCALC_TIMING_SCALE_MODIFIER>(corner1);
    ASSERT_NE(eol, nullptr);
    EXPECT_EQ(eol->m_scale_type, 1);
    EXPECT_EQ(eol->m_name, "eol");
    expect_values(eol->m_data, {1.0f, 0.9f, 1.1f, 1.2f});

    netlist->add_dynamic_scaling("off", PTI_EOL, 2e-12f, 1e-12f, 3e-12f, 0.0f, true, 1);
    const auto* offset = last_as<DCALC_TIMING_OFFSET_MODIFIER>(corner1);
    ASSERT_NE(offset, nullptr);
    expect_values(offset->m_data, {0.001f, 0.0f, 0.002f, 0.003f});

    // The client's scale-factor types: PSIJ 3, OCV 2, anything else plain.
    const std::pair<PTI_DELAY_SCALE_FACTOR_TYPE, int> types[] = {
        {PTI_PSIJ, 3}, {PTI_ODV, 2}, {PTI_NONE, 0}, {static_cast<PTI_DELAY_SCALE_FACTOR_TYPE>(7), 0}};
    for (const auto& [type, scale_type] : types) {
        netlist->add_dynamic_scaling("t", type, 1, 1, 1, 1, false, 0);
        EXPECT_EQ(last_as<DCALC_TIMING_SCALE_MODIFIER>(netlist->m_modifiers[0])->m_scale_type, scale_type);
    }

    netlist->add_dynamic_tsu_scaling("tsu", 7.0f, 5e-11f, 8.0f, 6e-11f, 1);
    expect_values(last_as<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(corner1)->m_data, {-0.05f, -0.06f, 0.0f, 0.0f});
    netlist->add_dynamic_th_scaling("th", 5e-11f, 7.0f, 6e-11f, 8.0f, 1);
    expect_values(last_as<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(corner1)->m_data, {0.0f, 0.0f, 0.05f, 0.06f});
    netlist->add_dynamic_cell_scaling("cell", 1.1f, 1.0f, 1.2f, 0.9f, 1);
    expect_values(last_as<DCALC_TIMING_CELL_SCALE_MODIFIER>(corner1)->m_data, {1.0f, 0.9f, 1.1f, 1.2f});
    netlist->add_dynamic_wire_scaling("wire", 1.1f, 1.0f, 1.2f, 0.9f, 1);
    expect_values(last_as<DCALC_TIMING_WIRE_SCALE_MODIFIER>(corner1)->m_data, {1.0f, 0.9f, 1.1f, 1.2f});
    netlist->add_dynamic_tco_scaling("tco", 1.1f, 1.0f, 1.2f, 0.9f, false, 1);
    expect_values(last_as<DCALC_TIMING_TCO_SCALE_MODIFIER>(corner1)->m_data, {1.0f, 0.9f, 1.1f, 1.2f});
    netlist->add_dynamic_tco_scaling("tco", 2e-12f, 1e-12f, 3e-12f, 0.0f, true, 1);
    expect_values(last_as<DCALC_TIMING_TCO_OFFSET_MODIFIER>(corner1)->m_data, {0.001f, 0.0f, 0.002f, 0.003f});

    // Nothing is replaced: every call adds one modifier, sorted by kind.
    EXPECT_EQ(corner1.m_all_modifiers.size(), 8u);
    EXPECT_EQ(corner1.m_setup_hold_offset_modifiers.size(), 2u);
    EXPECT_EQ(netlist->m_modifiers[0].m_all_modifiers.size(), 4u);

    // A corner that does not exist is refused rather than written past.
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->add_dynamic_cell_scaling("x", 1, 1, 1, 1, 2), "DCALC",
                                 "Invalid corner number (2) passed in! Num corners: 2", UNIT);
    netlist->m_modifiers.emplace_back();  // one collection too many
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->add_dynamic_scaling("x", PTI_EOL, 1, 1, 1, 1, false, 0), "DCALC",
                                 "Number of dynamic scalings (3) does not match number of corners (2)!", UNIT);
    netlist->m_modifiers.pop_back();
}

// Molecule scalings belong to the block: both instances of the cell see
// them; a corner appended later gets its collection at the next call.
TEST(DcalcNetlistScaling, MoleculeScalingsAreSharedByTheBlocksInstances) {
    DCALC_NETLIST_FIXTURE f(2);
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1"), u2 = f.inst("top/u2");
    netlist->add_timing_molecule_tsu_scaling(u1, "tsu", 0, 5e-11f, 0, 6e-11f, 0);
    netlist->add_timing_molecule_tco_scaling(u2, "tco", 2e-12f, 1e-12f, 3e-12f, 0, true, 1);
    netlist->add_timing_molecule_th_scaling(u1, "th", 5e-11f, 0, 6e-11f, 0, 1);
    DCALC_TIMING_MODIFIER_COLLECTION* c0 = netlist->get_molecule_modifiers(u2, 0);
    EXPECT_EQ(c0, netlist->get_molecule_modifiers(u1, 0));
    expect_values(last_as<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(*c0)->m_data, {-0.05f, -0.06f, 0, 0});
    EXPECT_EQ(netlist->get_molecule_modifiers(u1, 1)->m_all_modifiers.size(), 2u);
    EXPECT_TRUE(netlist->get_molecule_modifiers(f.inst("top/b1"), 0)->m_all_modifiers.empty());

    netlist->append_corner(f.add_corner_model(), nullptr);
    const auto& collections = netlist->m_molecule_modifiers.find(f.cell()->get_id())->second;
    EXPECT_EQ(collections.size(), 2u);
    EXPECT_FALSE(netlist->has_molecule_scalings_for_instance(u1, 2));
    netlist->add_timing_molecule_scaling(u1, PTI_PSIJ, "psij", 1, 1, 1, 1, false, 2);
    EXPECT_EQ(netlist->m_molecule_modifiers.find(f.cell()->get_id())->second.size(), 3u);
    EXPECT_TRUE(netlist->has_molecule_scalings_for_instance(u2, 2));
    EXPECT_EQ(last_as<DCALC_TIMING_SCALE_MODIFIER>(*netlist->get_molecule_modifiers(u2, 2))->m_scale_type, 3);

    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->get_molecule_modifiers(u1, 3), "DCALC",
                                 "Invalid corner number (3) passed in! Num corners: 3", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->get_molecule_modifiers(u1, -1), "DCALC",
                                 "Invalid corner number (-1) passed in! Num corners: 3", UNIT);
}

// The factors of a corner's own EOL, OCV and PSIJ modifiers; a corner
// without database modifiers leaves the record as it was.
TEST(DcalcNetlistScaling, BlockScaleFactorsOfTheDatabaseCorner) {
    DCALC_NETLIST_FIXTURE f(2);
    const std::unique_ptr<DCALC_TIMING_DATABASE> db = dcalc_pdb_test::make_timing_database();
    DCALC_TIMING_MODIFIER_COLLECTION collection;
    auto* eol = new DCALC_TIMING_SCALE_MODIFIER("eol", 1);
    eol->m_data = dcalc_pdb_test::quad(0.9f, 0.8f, 1.1f, 1.2f);
    collection.add_modifier(eol);
    auto* ocv = new DCALC_TIMING_SCALE_MODIFIER("ocv", 2);
    ocv->m_data = dcalc_pdb_test::quad(0.95f, 0.94f, 1.05f, 1.06f);
    collection.add_modifier(ocv);
    DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR corner{DCALC_TIMING_BLOCK_CORNER_KEY(), DCALC_TIMING_BLOCK_CORNER_VALUE()};
    corner.second.m_modifiers = &collection;

    DCALC_TIMING_NETLIST_IMPL netlist(f.corner_models[0].get(), &corner);
    netlist.append_corner(f.corner_models[1].get(), nullptr);
    netlist.add_dynamic_scaling("dynamic", PTI_PSIJ, 2, 2, 2, 2, false, 0);  // not reported

    PTI_BLOCK_SCALE_FACTORS factors;
    factors.m_psij_factors = {7, 7, 7, 7};
    netlist.get_block_scale_factors(factors, 0);
    EXPECT_TRUE(factors.m_is_set);
    EXPECT_EQ(factors.m_eol_factors, eol->get_scale_factor());
    EXPECT_EQ(factors.m_ocv_factors, ocv->get_scale_factor());
    EXPECT_EQ(factors.m_psij_factors, (PTI_BLOCK_SCALE_FACTORS::FACTORS{7, 7, 7, 7}));

    PTI_BLOCK_SCALE_FACTORS untouched;
    untouched.m_eol_factors = {3, 3, 3, 3};
    netlist.get_block_scale_factors(untouched, 1);
    EXPECT_FALSE(untouched.m_is_set);
    EXPECT_EQ(untouched.m_eol_factors, (PTI_BLOCK_SCALE_FACTORS::FACTORS{3, 3, 3, 3}));

    // Two modifiers of one kind: the collection's internal error.
    auto* second = new DCALC_TIMING_SCALE_MODIFIER("eol2", 1);
    collection.add_modifier(second);
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist.get_block_scale_factors(factors, 0), "DCALC", "mod == NULL",
                                 "ddb/dcalc/dcalc_timing_database");
    collection.delete_modifiers();
}

// Edge modifiers apply when the source matches and, where they name
// destinations, when the destination below the block matches a
// case-insensitive glob; the database's corner modifiers come first.
TEST(DcalcNetlistScaling, EdgeDelayModifiersMatchSourceAndDestination) {
    // A block whose top instance carries the IP type's name.
    DCALC_TIMING_MODULES model("blk", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("blk");
    for (const char* p : {"CLK", "q0", "d0"}) {
        top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(p)), DCALC_PIN_TYPE_INPUT, false);
    }
    model.expand_hierarchy(top, "blk");
    DCALC_PER_CORNER_TIMING_MODULES per_corner;
    per_corner.m_timing_modules = &model;

    DCALC_TIMING_MODIFIER_COLLECTION database;
    auto* offset = new DCALC_TIMING_OFFSET_MODIFIER("db");
    offset->m_data = DCALC_TIMING_DATA<DCALC_DELAY_NS>(1.0f);
    offset->m_src_pin_regexes = {"CL[A-Z]"};
    database.add_modifier(offset);
    DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR corner{DCALC_TIMING_BLOCK_CORNER_KEY(), DCALC_TIMING_BLOCK_CORNER_VALUE()};
    corner.second.m_modifiers = &database;
    DCALC_TIMING_NETLIST_IMPL netlist(&per_corner, &corner);
    // Doubles delays towards Q pins: applied after the database's offset.
    netlist.add_dynamic_scaling("q", PTI_NONE, 2, 2, 2, 2, false, 0);
    auto* scale = netlist.m_modifiers[0].m_edge_modifiers.back();
    scale->m_dst_pin_regexes = {"Q*"};

    const DCALC_PORT_ID clk = model.get_pin_inst_id("blk/CLK"), q0 = model.get_pin_inst_id("blk/q0"),
                        d0 = model.get_pin_inst_id("blk/d0");
    DCALC_TIMING_POINT::POOL pool(1);
    struct CASE {
        DCALC_PORT_ID src, dst;
        float expected;
    } const cases[] = {{clk, q0, 4.0f}, {clk, d0, 2.0f}, {q0, q0, 2.0f}, {clk, q0, 4.0f}};
    for (const CASE& c : cases) {
        DCALC_TIMING_POINT pt(c.src, &pool, 1.0f);
        netlist.apply_edge_delay_modifiers(pt, c.src, c.dst, 0);
        EXPECT_FLOAT_EQ(pt.m_corners[0].m_delay[3], c.expected);
    }
    // Matches are remembered per pin, modifier and side: sources clk and q0
    // of the offset, destinations q0 and d0 of the scaling.
    EXPECT_EQ(netlist.m_modifier_match_cache.size(), 4u);

    // Destinations outside the IP type's block cannot be matched.
    DCALC_NETLIST_FIXTURE f;
    auto other = f.make_netlist();
    other->add_dynamic_scaling("q", PTI_NONE, 2, 2, 2, 2, false, 0);
    other->m_modifiers[0].m_edge_modifiers.back()->m_dst_pin_regexes = {"*"};
    DCALC_TIMING_POINT pt(f.pin("top/in"), &pool, 1.0f);
    MSG_EXPECT_INTERNAL_ERROR_IN(other->apply_edge_delay_modifiers(pt, f.pin("top/in"), f.pin("top/out"), 0), "DCALC",
                                 "port_name.compare(0, ip_type.size(), ip_type) == 0", UNIT);
    database.delete_modifiers();
}

// A start pin's transition modifier: the first of the corner's transition
// modifiers whose source patterns match the pin below the block, as a glob
// without regard to case. Each (pin, modifier) is matched once.
TEST(DcalcNetlistScaling, TransitionModifierOfAStartPin) {
    DCALC_TIMING_MODULES model("blk", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("blk");
    for (const char* p : {"clk_a", "d0", "d1"}) {
        top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(p)), DCALC_PIN_TYPE_INPUT, false);
    }
    model.expand_hierarchy(top, "blk");
    DCALC_PER_CORNER_TIMING_MODULES per_corner;
    per_corner.m_timing_modules = &model;

    DCALC_TIMING_MODIFIER_COLLECTION database;
    auto* other = new DCALC_TIMING_INPUT_TRANSISTION_MODIFIER("other");
    other->m_src_pin_regexes = {"blk/*", "x?"};  // the block's prefix is not part of the names
    auto* first = new DCALC_TIMING_INPUT_TRANSISTION_MODIFIER("first");
    first->m_src_pin_regexes = {"*CLK*", "D1"};
    auto* second = new DCALC_TIMING_INPUT_TRANSISTION_MODIFIER("second");
    for (auto* m : {other, first, second}) database.add_modifier(m);
    DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR corner{DCALC_TIMING_BLOCK_CORNER_KEY(), DCALC_TIMING_BLOCK_CORNER_VALUE()};
    corner.second.m_modifiers = &database;
    DCALC_TIMING_NETLIST_IMPL netlist(&per_corner, &corner);
    const DCALC_PORT_ID clk = model.get_pin_inst_id("blk/clk_a"), d0 = model.get_pin_inst_id("blk/d0"),
                        d1 = model.get_pin_inst_id("blk/d1");
    EXPECT_EQ(netlist.get_transition_time_modifier(clk, 0), first);
    EXPECT_EQ(netlist.get_transition_time_modifier(d1, 0), first);
    EXPECT_EQ(netlist.get_transition_time_modifier(d0, 0), second);  // no patterns: every pin
    // (clk, d1, d0) with other and first; nothing for the modifier without patterns.
    EXPECT_EQ(netlist.m_modifier_match_cache.size(), 6u);
    EXPECT_EQ(netlist.get_transition_time_modifier(clk, 0), first);
    EXPECT_EQ(netlist.m_modifier_match_cache.size(), 6u);
    using KEY = DCALC_TIMING_NETLIST_IMPL::MATCH_KEY;
    EXPECT_TRUE(netlist.m_modifier_match_cache.find(KEY(d1.get_int_data(), first, true))->second);
    EXPECT_FALSE(netlist.m_modifier_match_cache.find(KEY(d0.get_int_data(), first, true))->second);

    // Pins outside the IP type's block cannot be matched.
    DCALC_NETLIST_FIXTURE f;
    DCALC_TIMING_NETLIST_IMPL outside(f.corner_models[0].get(), &corner);
    MSG_EXPECT_INTERNAL_ERROR_IN(outside.get_transition_time_modifier(f.pin("top/u1/a"), 0), "DCALC",
                                 "port_name.compare(0, ip_type.size(), ip_type) == 0", UNIT);
    const DCALC_TIMING_NETLIST_IMPL plain(f.corner_models[0].get(), nullptr);
    EXPECT_EQ(plain.get_transition_time_modifier(f.pin("top/u1/a"), 0), nullptr);
    database.delete_modifiers();
}
