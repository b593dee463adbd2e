// The family information (predicates, resolution, fitter model, FDIM
// connections, route types, directions, preferred lengths, load positions)
// and the die-wide wire classification.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <string>
#include <vector>

#include "ddb/fdi/fdi_family_info.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Supplies the module name, so each check below states just the statement that must fail and the
// text of the failed condition.
#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

// Lets the tables write element kinds as plain numbers. The cast checks no range, so the number
// reaches the tested method as it stands.
DEV_ELEMENT_ENUM kind(int value) { return static_cast<DEV_ELEMENT_ENUM>(value); }

TEST(FdiFamilyInfo, FamilyPredicatesResolutionAndFitterModel) {
    struct ROW {
        DEV_FAMILY_ENUM family;
        bool is_28nm, is_20nm, is_10nm;
    };
    // The last row expects false from each predicate: a family may belong to none of the three
    // process groups, so code must not treat one of them as the fallback.
    const ROW rows[] = {
        {DEV_FAMILY_CORVALE, true, false, false},     {DEV_FAMILY_WYVERNEL, false, true, false},
        {DEV_FAMILY_WYVERNEL_II, false, true, false}, {DEV_FAMILY_BRAMBLERIDGE, false, false, true},
        {DEV_FAMILY_JADEON, false, false, false},
    };
    for (const ROW& row : rows) {
        // The predicates are read from the device's family information, so each row builds its own
        // device. It is gone again before the next row creates another.
        FDI_TEST_DEVICE test(DYGR_DIE_PARAMS(), DEV_DEVICE_SYN_W100, row.family);
        EXPECT_EQ(test.family->is_28nm_family(), row.is_28nm) << row.family;
        EXPECT_EQ(test.family->is_20nm_family(), row.is_20nm) << row.family;
        EXPECT_EQ(test.family->is_10nm_family(), row.is_10nm) << row.family;
        EXPECT_EQ(FDI_FAMILY_INFO::get_fdi_resolution(row.family), 1e-12f);
    }
    // The fitter model depends on family and speed together: at speed 47 one family gives the slow
    // model and the other the fast one, while that second family gives the slow model at speed 1.
    EXPECT_EQ(FDI_FAMILY_INFO::get_fitter_timing_model(DEV_FAMILY_CORVALE, DEV_SPEED_47), DAT_SLOW_MODEL);
    EXPECT_EQ(FDI_FAMILY_INFO::get_fitter_timing_model(DEV_FAMILY_JADEON, DEV_SPEED_47), DAT_FAST_MODEL);
    EXPECT_EQ(FDI_FAMILY_INFO::get_fitter_timing_model(DEV_FAMILY_JADEON, DEV_SPEED_1), DAT_SLOW_MODEL);
    // An invalid speed grade stops with an internal error instead of falling back to one of the
    // models.
    FDI_EXPECT_INTERNAL_ERROR(FDI_FAMILY_INFO::get_fitter_timing_model(DEV_FAMILY_JADEON, DEV_SPEED_INVALID),
                              "speed_grade != DEV_SPEED_INVALID");
}

TEST(FdiFamilyInfo, FdimConnectionPerFamily) {
    struct ROW {
        DEV_FAMILY_ENUM family;
        int src, dst;
        std::int16_t model;
        bool fdim;
    };
    // No single column decides the result. Model 47 is accepted from kind 5 to 6 in one family and
    // refused from 5 to 5 in another; for kinds 1 to 1, models 235 and 409 pass while 408 does
    // not.
    const ROW rows[] = {
        {DEV_FAMILY_WYVERNEL_II, 5, 6, 47, true},   {DEV_FAMILY_WYVERNEL, 5, 5, 58, true},
        {DEV_FAMILY_WYVERNEL, 278, 278, 59, false}, {DEV_FAMILY_WYVERNEL_II, 1, 1, 235, true},
        {DEV_FAMILY_WYVERNEL_II, 1, 1, 409, true},  {DEV_FAMILY_WYVERNEL_II, 1, 1, 408, false},
        {DEV_FAMILY_JADEON, 278, 278, 0, true},     {DEV_FAMILY_BRAMBLERIDGE, 300, 300, 47, true},
        {DEV_FAMILY_JADEON, 278, 300, 47, false},   {DEV_FAMILY_JADEON, 5, 5, 47, false},
    };
    for (const ROW& row : rows) {
        FDI_TEST_DEVICE test(DYGR_DIE_PARAMS(), DEV_DEVICE_SYN_W100, row.family);
        EXPECT_EQ(
            test.family->is_fdim_connection(kind(row.src), kind(row.dst), FDI_DRIVER_TYPE_WRAPPER(row.model, false)),
            row.fdim)
            << row.family << " " << row.src << " " << row.dst << " " << row.model;
    }
    // A family without a rule of its own raises an internal error rather than answering false, so
    // a newly supported family has to be added to the method on purpose.
    FDI_TEST_DEVICE other(DYGR_DIE_PARAMS(), DEV_DEVICE_SYN_W100, DEV_FAMILY_CORVALE);
    FDI_EXPECT_INTERNAL_ERROR(other.family->is_fdim_connection(kind(5), kind(5), FDI_DRIVER_TYPE_WRAPPER()),
                              "FDI_FAMILY_INFO:is_fdim_connection Needs to updated for this family");
}

TEST(FdiFamilyInfo, RouteTypesDirectionsAndPreferredLengths) {
    FDI_TEST_DEVICE test;
    const FDI_FAMILY_INFO& f = *test.family;
    // Pairs of kind and expected route type. Neighbouring numbers do not share a type: 271 gives
    // 0, 275 gives 2 and 294 gives 0 again, just as 300 gives 0 and 301 gives 2.
    const std::pair<int, int> route_types[] = {{43, 0},  {271, 0}, {275, 2},  {294, 0},  {300, 0}, {301, 2},
                                               {310, 1}, {341, 1}, {1112, 0}, {1638, 0}, {5, 2},   {0, 2}};
    for (const auto& [k, rt] : route_types) EXPECT_EQ(f.find_scaling_factor_route_type(kind(k)), rt) << k;
    // No kind of the synthetic device is bidirectional: every default direction is none.
    for (const int k : {5, 6, 1, 279}) {
        EXPECT_EQ(f.get_default_direction(kind(k), false), DEV_DIRECTION_NONE) << k;
        EXPECT_EQ(f.get_default_direction(kind(k), true), DEV_DIRECTION_NONE) << k;
    }
    EXPECT_TRUE(f.is_core_horizontal_wire(DEV_ELEMENT_H_WIRE));
    EXPECT_TRUE(f.is_core_vertical_wire(DEV_ELEMENT_V_WIRE));
    EXPECT_FALSE(f.is_core_vertical_wire(DEV_ELEMENT_H_WIRE));
    // Wires have datum 22 (4), a kind with a category but no preferred length
    // says 999, placement kinds have no datum, kind 0 and the generic kind none.
    const std::pair<int, int> lengths[] = {{DEV_ELEMENT_H_WIRE, 4},
                                           {DEV_ELEMENT_V_WIRE, 4},
                                           {DEV_ELEMENT_LCELL, -1},
                                           {DEV_ELEMENT_RAM_BLOCK, -1},
                                           {0, -1},
                                           {DEV_ELEMENT_GENERIC, -1}};
    // The answer -1 means no override. It covers both a kind without a datum and one whose datum
    // says 999, so callers have a single value to test for.
    for (const auto& [k, length] : lengths) EXPECT_EQ(f.get_preferred_length_override(kind(k)), length) << k;
}

TEST(FdiFamilyInfo, LoadPositionWithAndWithoutTheList) {
    FDI_TEST_DEVICE test;
    const DYGR_ROUTE_INFO& ri = test.route_info();
    const FDI_FAMILY_INFO& f = *test.family;
    // The first length-1 wire along +x of tile (0, 0) ends in tile (1, 0).
    DEV_GLOBAL_ID wire = DEV_ILLEGAL_GLOBAL_ID;
    // Stops at the first match. The tile is compared through the route element because length and
    // direction alone fit wires all over the die.
    for (DEV_GLOBAL_ID g : ri.gids(DEV_ELEMENT_H_WIRE)) {
        if (ri.get_element_length(g) == 1 && ri.get_element_direction(g) == DYGR_DIRECTION_EAST &&
            ri.get_route_element(g)->get_x() == 0 && ri.get_route_element(g)->get_y() == 0) {
            wire = g;
            break;
        }
    }
    // The rest of the test dereferences this wire's route element, so a failed search has to end
    // the test here.
    ASSERT_NE(wire, DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(wire);
    // Edge 1 is used below, which needs at least two fanouts. Edge 0 would not show whether the
    // index was really used.
    ASSERT_GT(re->get_fanout_size(), 1u);
    const DEV_GLOBAL_ID to = re->get_fanout_incl_purely_redundant_edges(1);
    EXPECT_EQ(f.get_length(wire, nullptr), 1);
    EXPECT_EQ(f.get_load(wire, 1, nullptr), 1);
    // Without a list, the fanout index is optional: given 1, or given -1 and left to be found from
    // the target gid, the position is the same.
    EXPECT_EQ(f.get_load_position_phys_based(wire, to, 1, true, -1, nullptr, false), 1);
    EXPECT_EQ(f.get_load_position_phys_based(wire, to, -1, true, -1, nullptr, false), 1);

    // With a list, the fanout index selects the entry, so index 1 gives list[1] = 3 and not the
    // physical position 1.
    const std::vector<short> list = {7, 3};
    EXPECT_EQ(f.get_load_position_phys_based(wire, to, 1, true, -1, &list, false), 3);
    // Once a list is passed, -1 is no longer resolved from the target gid but refused. Index 2
    // equals the list's size and is the first one past its end.
    FDI_EXPECT_INTERNAL_ERROR(f.get_load_position_phys_based(wire, to, -1, true, -1, &list, false), "fanout_idx >= 0");
    FDI_EXPECT_INTERNAL_ERROR(f.get_load_position_phys_based(wire, to, 2, true, -1, &list, false),
                              "fanout_idx < static_cast<int>(fanout_logical_positions->size())");
    FDI_EXPECT_INTERNAL_ERROR(f.get_load_position_phys_based(DEV_ILLEGAL_GLOBAL_ID, to, 0, true, -1, nullptr, false),
                              "from_gid != DEV_ILLEGAL_GLOBAL_ID");
    FDI_EXPECT_INTERNAL_ERROR(f.get_load_position_phys_based(wire, DEV_ILLEGAL_GLOBAL_ID, 0, true, -1, nullptr, false),
                              "to_gid != DEV_ILLEGAL_GLOBAL_ID");
    // The sum is 0xfffffff0 and still fits in 32 bits. It passes the illegal-gid check and is
    // caught at the next step, where no route element is found for it.
    FDI_EXPECT_INTERNAL_ERROR(
        f.get_load_position_phys_based(0x80000000u + 0x7ffffff0u, to, 0, true, -1, nullptr, false), "src_re != NULL");
    // A pin is no core wire: its list of loads, and -1 for a gid it does not drive.
    const DEV_GLOBAL_ID out = ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0);
    EXPECT_EQ(f.get_load_position_phys_based(out, wire, -1, true, -1, nullptr, false), 0);
    EXPECT_EQ(f.get_load_position_phys_based(out, out, -1, true, -1, nullptr, false), -1);
}

// Every element in exactly one class, of its kind, length and direction.
void expect_classification_of_die(const FDI_FAKE_DIE_INFO& die, const DYGR_ROUTE_INFO& ri,
                                  const FDI_FAMILY_INFO& family) {
    // The map needs one entry per element before the loop looks gids up. A failed ASSERT returns
    // from this helper alone, so the calling test still goes on.
    ASSERT_EQ(die.m_gid_index_to_wc_map.size(), ri.get_num_elements());
    std::vector<int> counted(die.m_wire_classifications.size(), 0);
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const int c = die.get_wireclass_id(gid);
        // Both bounds are asserted, not just expected, because the id indexes the vector of
        // classes on the next step.
        ASSERT_GE(c, 0);
        ASSERT_LT(c, static_cast<int>(die.m_wire_classifications.size()));
        const FDI_WIRE_CLASSIFICATION& wc = die.m_wire_classifications[c];
        EXPECT_EQ(wc.wire_type, ri.get_dev_element_from_gid(gid));
        EXPECT_EQ(wc.length, family.get_length(gid, nullptr));
        // Elements that are not wires compare as direction 0, and a class with an empty direction
        // list is read as 0 too, so the two sides agree for pins and clock muxes.
        const int direction = ri.get_role(gid) == DYGR_ROLE_WIRE ? ri.get_element_direction(gid) : 0;
        EXPECT_EQ(wc.directions.empty() ? 0 : static_cast<int>(wc.directions.front()), direction);
        ++counted[c];
    }
    // The recount from the gid map has to match the node count stored in each class. The id must
    // equal the position, since ids from the map are used directly as indexes.
    for (std::size_t c = 0; c < counted.size(); ++c) {
        EXPECT_EQ(counted[c], die.m_wire_classifications[c].num_nodes) << c;
        EXPECT_EQ(die.m_wire_classifications[c].id, static_cast<int>(c));
        // Classes are sorted by kind. Equal neighbours are allowed, because one kind has a class
        // per length and direction.
        if (c > 0) {
            EXPECT_LE(die.m_wire_classifications[c - 1].wire_type, die.m_wire_classifications[c].wire_type);
        }
    }
}

TEST(FdiFakeDieInfo, ClassifiesA4x4DieTheSameOnOneAndAllThreads) {
    FDI_TEST_DEVICE test;
    FDI_FAKE_DIE_INFO all(false, false, false, false);
    expect_classification_of_die(all, test.route_info(), *test.family);
    // Pins, clock muxes, and wires of two lengths in two directions of each axis.
    EXPECT_EQ(all.m_wire_classifications.size(), 10u);
    EXPECT_EQ(all.m_max_length, 4);
    EXPECT_EQ(all.m_gid_index_to_wf_wc_id_map, all.m_gid_index_to_wc_map);
    EXPECT_FALSE(FDI_DRIVER_TYPE_WRAPPER::s_model_to_string_map.empty());

    // The texts are taken as the means of comparing whole classifications, so a difference in any
    // printed field shows up below.
    std::vector<std::string> texts;
    for (const auto& wc : all.m_wire_classifications) texts.push_back(wc.to_string());
    // The limit holds as long as this object lives, which is to the end of the test, so both dies
    // built below run on one thread.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    FDI_FAKE_DIE_INFO single(false, false, false, false);
    // Class ids must not depend on which thread met an element first; otherwise delays stored by
    // class id would belong to different wires from run to run.
    EXPECT_EQ(single.m_gid_index_to_wc_map, all.m_gid_index_to_wc_map);
    std::vector<std::string> single_texts;
    for (const auto& wc : single.m_wire_classifications) single_texts.push_back(wc.to_string());
    EXPECT_EQ(single_texts, texts);

    // With the fourth flag set no classes are built, and looking up a gid then gives the invalid
    // class id instead of failing.
    FDI_FAKE_DIE_INFO fake(false, false, false, true);
    EXPECT_TRUE(fake.m_wire_classifications.empty());
    EXPECT_EQ(fake.get_wireclass_id(dygr_make_gid_from_router_id(0)), FDI_INVALID_WIRE_CLASS_ID);
}

}  // namespace
