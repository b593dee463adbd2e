// The device model of the emulator and the KDL translator: the table
// generated from the die, both views of it agreeing on every element and
// edge, the overrides tests make, and one emulator and translator per device.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/dbcm/dbcm_device_factory.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

using DYGR_KDL::EM_HIER_NODE;
using UTIL::IHIERARCHY;

// The model numbers elements from 0 in routing graph order, and this turns such a number into the
// device id that the other interfaces take.
DEV_GLOBAL_ID gid_of(std::size_t id) { return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)); }

// Holds one device with its emulator, translator and node interface for each test. Members are
// built in the order they are declared, so the device has to stay first: the others are obtained
// from it, and m_ri refers to the routing data of its die. They are also destroyed in reverse,
// which keeps the device alive until the last.
class DygrKdl : public ::testing::Test {
  protected:
    DygrKdl()
        : m_emulator(DYGR_KDL::EMULATOR::obtain(m_device.get_device(), true)),
          m_kdl(DYGR_KDL_TRANSLATOR::obtain_translator(m_device.get_device())),
          m_nodes(m_emulator->get_node_api()),
          m_ri(*m_device.get_die().get_route_info()) {}

    DYGR_SCOPED_DEVICE m_device;
    std::shared_ptr<DYGR_KDL::EMULATOR> m_emulator;
    std::shared_ptr<DYGR_KDL_TRANSLATOR> m_kdl;
    std::unique_ptr<DYGR_KDL::NODE_API> m_nodes;
    const DYGR_ROUTE_INFO& m_ri;
};

// Every element: the emulator's own port, its mapped port and the hierarchy's
// ports name the same RTL paths, paths find their ports again, and the ids
// convert back to the element's gid.
TEST_F(DygrKdl, both_views_answer_every_element_alike) {
    IHIERARCHY& h = m_kdl->get_hierarchy();
    auto path = h.get_modules().new_path();
    // The path and the cursor are made once and placed anew for every element, so a place left
    // over from the element before would show up as a mismatch.
    auto cursor = h.new_port_cursor();
    for (std::size_t id = 0; id < m_ri.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID gid = gid_of(id);
        SCOPED_TRACE(m_ri.get_element_name(gid));
        // An element with at least one driver is modelled as a multiplexer, one without as a plain
        // node. This choice decides which of the two accessors below may answer, and whether there
        // is a mapped port.
        const bool mux = m_ri.begin_fanin_gids(gid) != m_ri.end_fanin_gids(gid);
        // With true, an element that has been taken out of the model gives no id. With false, the
        // id is given all the same.
        const DYGR_KDL::EM_GID em = m_emulator->get_emulator_gid(gid, true);
        ASSERT_NE(em, DYGR_KDL::EM_GID_NONE);
        EXPECT_EQ(m_emulator->get_dygr_gid(em), gid);
        const EM_HIER_NODE own = mux ? m_nodes->get_specific_mux_output(em) : m_nodes->get_non_mux_hier_node(em);
        ASSERT_TRUE(own.valid());
        // The accessor for the other sort of element must refuse, so a caller can tell the two
        // sorts apart by trying.
        EXPECT_FALSE((mux ? m_nodes->get_non_mux_hier_node(em) : m_nodes->get_specific_mux_output(em)).valid());
        EXPECT_EQ(m_nodes->get_emulator_gid(own), em);
        EXPECT_EQ(m_nodes->find_port_by_path(m_nodes->get_port_path(own)), own);
        EXPECT_EQ(m_nodes->get_module_port_name(own), "o");
        // Only a logic cell's input pin has an own port that is an input. Every other element
        // shows the port that drives its net, so its direction is output.
        EXPECT_EQ(m_nodes->is_input(own), m_ri.get_role(gid) == DYGR_ROLE_LCELL_INPUT);
        EXPECT_NE(m_nodes->is_input(own), m_nodes->is_output(own));
        // Only multiplexers have a second port at tile level. On generated elements the mapping
        // works both ways, so unmapping leads back to the element's own port.
        const EM_HIER_NODE mapped = m_nodes->get_mapped_port(DYGR_KDL::PORT_MAP_TYPE_TILE, own);
        EXPECT_EQ(mapped.valid(), mux);
        if (mux) {
            EXPECT_EQ(m_nodes->get_unmapped_port(mapped), own);
            EXPECT_EQ(m_nodes->get_module_name(mapped), "tile");
        }

        const UTIL::GID64 kgid = m_kdl->convert_dev_global_id_to_kdl_gid(gid);
        ASSERT_NE(kgid, UTIL::GID64_NONE);
        EXPECT_EQ(m_kdl->convert_kdl_gid_to_dev_global_id(kgid), gid);
        // The hierarchy has two ports for one id. By index it gives the element's own port, by gid
        // the mapped tile port if the element is a multiplexer. For an element without drivers,
        // both have the same path.
        const IHIERARCHY::PORT_ID by_index = h.get_port_by_index(kgid);
        const IHIERARCHY::PORT_ID by_gid = h.get_port(kgid);
        // The call fills the path and returns the index of the module the port is in. The parse
        // further down must give the same index and leave the path standing on the same port, so
        // the text form loses nothing.
        const int module = h.get_modules().get_path(*path, by_index);
        ASSERT_NE(module, IHIERARCHY::IMODULES::MODULE_INDEX_INVALID);
        EXPECT_EQ(util_path_to_string(*path), m_nodes->get_port_path(own));
        EXPECT_EQ(h.get_modules().get_module(module).get_name(), m_nodes->get_module_name(own));
        EXPECT_EQ(path->parse(m_nodes->get_port_path(own), 0), module);
        EXPECT_EQ(h.get_modules().get_port(*path), by_index);
        h.get_modules().get_path(*path, by_gid);
        EXPECT_EQ(util_path_to_string(*path), m_nodes->get_port_path(mux ? mapped : own));
        h.place_cursor(*cursor, by_index);
        EXPECT_STREQ(cursor->get_name().get_name(), "o");
        // The cursor codes direction as 1 for an output and 0 for an input.
        EXPECT_EQ(cursor->get_direction(), m_nodes->is_output(own) ? 1 : 0);
        EXPECT_EQ(h.get_gid_of_node(by_index), kgid);
    }
    EXPECT_EQ(path->parse("top/nowhere/o", 0), -1);
    // The lookup does not drop a slash put before a port's path, so that text names no port.
    EXPECT_FALSE(m_nodes
                     ->find_port_by_path("/" + m_nodes->get_port_path(m_nodes->get_specific_mux_output(
                                                   m_emulator->get_emulator_gid(gid_of(0), true))))
                     .valid());
}

// Every fanout edge: the edge interface and the edge finder reach the same
// multiplexer input with the same select indices; a pair that is no edge is
// refused by both.
TEST_F(DygrKdl, both_views_answer_every_edge_alike) {
    IHIERARCHY& h = m_kdl->get_hierarchy();
    auto finder = h.new_edge_finder();
    auto path = h.get_modules().new_path();
    auto input = h.new_port_cursor();
    auto peer = h.new_port_cursor();
    // Made on illegal ids, the edge object starts out invalid. It is then moved from edge to edge
    // with update_edge, so that one object serves the whole loop.
    auto edge = m_emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_FALSE(edge->valid());
    std::size_t edges = 0;
    for (std::size_t id = 0; id < m_ri.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID to = gid_of(id);
        // The driver's place in the fanin order. It decides both the select indices and the name
        // of the multiplexer input.
        std::uint32_t position = 0;
        for (auto it = m_ri.begin_fanin_gids(to); it != m_ri.end_fanin_gids(to); ++it, ++position, ++edges) {
            const DEV_GLOBAL_ID from = *it;
            SCOPED_TRACE(m_ri.get_element_name(from) + " -> " + m_ri.get_element_name(to));
            edge->update_edge(m_emulator->get_emulator_gid(from, true), m_emulator->get_emulator_gid(to, true));
            ASSERT_TRUE(edge->valid());
            // Inputs are selected in groups of four, with both indices counted from 1: the group,
            // then the place within it. Position 0 gives {1, 1}, position 3 gives {1, 4} and
            // position 5 gives {2, 2}.
            const std::vector<std::uint32_t> expected{position / 4 + 1, position % 4 + 1};
            EXPECT_EQ(edge->get_select_indices(), expected);
            const EM_HIER_NODE mux_input = edge->get_mux_input();
            // The input must sit in the same folder as the multiplexer's output and be named after
            // its position. An output "x/o" has "x/i5" as its input for position 5. The cut length
            // comes from the input's own path, so the comparison fails if the folders differ.
            EXPECT_EQ(m_nodes->get_port_path(mux_input),
                      m_nodes->get_port_path(m_nodes->get_specific_mux_output(m_emulator->get_emulator_gid(to, true)))
                              .substr(0, m_nodes->get_port_path(mux_input).rfind('/') + 1) +
                          "i" + std::to_string(position));
            EXPECT_TRUE(m_nodes->is_input(mux_input));
            // The input port belongs to the element being driven, although its place is chosen by
            // the driver.
            EXPECT_EQ(m_nodes->get_emulator_gid(mux_input), m_emulator->get_emulator_gid(to, true));

            // The finder takes translator ids and the edge object emulator ids. Both were made
            // from the same device ids, so they must end at the same port.
            ASSERT_TRUE(finder->find(m_kdl->convert_dev_global_id_to_kdl_gid(from),
                                     m_kdl->convert_dev_global_id_to_kdl_gid(to), 0));
            h.get_modules().get_path(*path, finder->get_input_port());
            EXPECT_EQ(util_path_to_string(*path), m_nodes->get_port_path(mux_input));
            h.place_cursor(*input, finder->get_input_port());
            h.place_cursor(*peer, finder->get_peer_port());
            int a = 0, b = 0;
            // The select indices come from the pair of input port and peer port, in that order.
            // Swapped, the pair is refused, as the check after the comparison shows.
            ASSERT_TRUE(h.get_sram_indices(*input, *peer, &a, &b));
            EXPECT_EQ((std::vector<std::uint32_t>{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)}),
                      expected);
            EXPECT_FALSE(h.get_sram_indices(*peer, *input, &a, &b));
            // An element is no fanin of itself.
            edge->update_edge(m_emulator->get_emulator_gid(to, true), m_emulator->get_emulator_gid(to, true));
            // The same object has just been valid, so this also shows that a refused pair does not
            // keep the edge from before. The next pass must then make it valid again.
            EXPECT_FALSE(edge->valid());
            EXPECT_FALSE(finder->find(m_kdl->convert_dev_global_id_to_kdl_gid(to),
                                      m_kdl->convert_dev_global_id_to_kdl_gid(to), 0));
        }
    }
    // Without this, a die with no edges at all would pass with nothing compared.
    EXPECT_GT(edges, 0u);
}

// A cursor sent back and forth among the edges into one multiplexer, and to
// a pair that is no edge, reaches each edge's own input every time.
TEST_F(DygrKdl, edge_cursor_revisits_edges_in_any_order) {
    DEV_GLOBAL_ID mux = DEV_ILLEGAL_GLOBAL_ID;
    std::vector<DEV_GLOBAL_ID> drivers;
    // Stops at the first element with three or more drivers. The count is tested before mux moves
    // on, so mux and drivers still belong together after the loop. The assertion below catches a
    // die that has no such element.
    for (std::size_t id = 0; id < m_ri.get_num_elements() && drivers.size() < 3; ++id) {
        mux = gid_of(id);
        drivers.assign(m_ri.begin_fanin_gids(mux), m_ri.end_fanin_gids(mux));
    }
    ASSERT_GE(drivers.size(), 3u);
    auto edge = m_emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_KDL::EM_GID em_mux = m_emulator->get_emulator_gid(mux, true);
    // The order covers going forward, going back, skipping one, staying on the same edge (1, 1)
    // and coming back after a pair that is no edge. The value -1 stands for that pair, made by
    // using the multiplexer as its own driver.
    for (const int step : {0, 1, 0, 2, 1, 2, 0, -1, 0, 1, 1, 2}) {
        SCOPED_TRACE(step);
        if (step < 0) {
            edge->update_edge(em_mux, em_mux);
            EXPECT_FALSE(edge->valid());
            continue;
        }
        edge->update_edge(m_emulator->get_emulator_gid(drivers[static_cast<std::size_t>(step)], true), em_mux);
        ASSERT_TRUE(edge->valid());
        const std::string path = m_nodes->get_port_path(edge->get_mux_input());
        // Fanin order gives the input its number, so step 2 must end in "i2" whatever was visited
        // before it.
        EXPECT_EQ(path.substr(path.rfind('/') + 1), "i" + std::to_string(step));
    }
}

// Configurations a test sets are per edge: the newest setting of an edge
// wins, with its sub-configurations, and the other edges into the same
// multiplexer keep theirs or the generated ones.
TEST_F(DygrKdl, set_configurations_are_per_edge_and_the_newest_wins) {
    DYGR_KDL::MODEL& model = m_emulator->get_model();
    std::uint32_t mux = 0;
    while (model.fanin_count(mux) < 3 || m_ri.get_role(gid_of(mux)) != DYGR_ROLE_WIRE) ++mux;
    // The model takes plain element numbers and set_mux_config takes device ids. The list keeps
    // numbers in fanin order, so an index into it is also the position that get_mux_config needs.
    std::vector<std::uint32_t> drivers;
    for (auto it = m_ri.begin_fanin_gids(gid_of(mux)); it != m_ri.end_fanin_gids(gid_of(mux)); ++it)
        drivers.push_back(static_cast<std::uint32_t>(dygr_get_router_id_from_gid(*it)));
    // Gathers all that is compared for one edge: block name, path, setting and the number of
    // sub-configurations. A null block symbol is read as empty text, since it has no name to ask
    // for.
    const auto config_of = [&](std::size_t p) {
        DYGR_KDL::CONFIG_DATA config;
        model.get_mux_config(drivers[p], mux, static_cast<std::uint32_t>(p), &config);
        return std::make_tuple(std::string(config.m_top_block.is_null() ? "" : config.m_top_block.cname()),
                               config.m_rtl_path, config.m_setting, model.num_sub_mux_configs(drivers[p], mux));
    };
    // Edge 2 is never set, so its generated configuration is recorded before the others change and
    // must be the same afterwards. The assertion makes sure there is something in it to lose.
    const auto generated = config_of(2);
    ASSERT_FALSE(std::get<1>(generated).empty());
    const KSYM block = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("blk");
    // Edge 0 is set, then edge 1, then edge 0 again. The setting of edge 1 in between shows that
    // the newest is found per edge and not simply as the last one made for the multiplexer.
    model.set_mux_config(gid_of(drivers[0]), gid_of(mux), DYGR_KDL::CONFIG_DATA{block, "old", "s0"});
    model.set_mux_config(gid_of(drivers[1]), gid_of(mux), DYGR_KDL::CONFIG_DATA{block, "other", "s1"});
    model.set_mux_config(gid_of(drivers[0]), gid_of(mux), DYGR_KDL::CONFIG_DATA{block, "new", "s2"},
                         {DYGR_KDL::CONFIG_DATA{block, "sub", "s3"}});
    // The second setting replaces the first as a whole: path, setting text and the one
    // sub-configuration it brought.
    EXPECT_EQ(config_of(0), std::make_tuple(std::string("blk"), std::string("new"), std::string("s2"), 1u));
    EXPECT_EQ(config_of(1), std::make_tuple(std::string("blk"), std::string("other"), std::string("s1"), 0u));
    EXPECT_EQ(config_of(2), generated);
    DYGR_KDL::CONFIG_DATA sub;
    model.get_sub_mux_config(drivers[0], mux, 0, 0, &sub);
    EXPECT_EQ(sub.m_rtl_path, "sub");
    // There is one sub-configuration, so index 1 is past the last. The result must be emptied, as
    // sub still holds "sub" from the call before.
    model.get_sub_mux_config(drivers[0], mux, 0, 1, &sub);
    EXPECT_TRUE(sub.empty());
    // Elements are numbered from 0, so the element count itself is the first number that has no
    // element. It gives an empty configuration and no error.
    model.get_mux_config(drivers[0], m_ri.get_num_elements(), 0, &sub);
    EXPECT_TRUE(sub.empty()) << "an element past the last";
}

// What tests change shows in both views at once; the emulator and the
// translator are one per device while held.
TEST_F(DygrKdl, overrides_show_in_both_views) {
    DEV_GLOBAL_ID wire = DEV_ILLEGAL_GLOBAL_ID;
    // Takes the first wire that has a driver: the test needs an edge into it to override, and a
    // multiplexer output to rename.
    for (std::size_t id = 0; id < m_ri.get_num_elements() && wire == DEV_ILLEGAL_GLOBAL_ID; ++id) {
        if (m_ri.get_role(gid_of(id)) == DYGR_ROLE_WIRE &&
            m_ri.begin_fanin_gids(gid_of(id)) != m_ri.end_fanin_gids(gid_of(id))) {
            wire = gid_of(id);
        }
    }
    ASSERT_NE(wire, DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID driver = *m_ri.begin_fanin_gids(wire);
    DYGR_KDL::MODEL& model = m_emulator->get_model();
    // Both views read one model object, which is why a change made through the emulator shows in
    // the translator without any update call.
    EXPECT_EQ(&model, &m_kdl->get_model());
    // The fixture still holds both objects, so asking again must give back the same ones and not
    // build a second pair.
    EXPECT_EQ(DYGR_KDL::EMULATOR::obtain(m_device.get_device(), false), m_emulator);
    EXPECT_EQ(DYGR_KDL_TRANSLATOR::obtain_translator(m_device.get_device()), m_kdl);
    EXPECT_EQ(m_emulator->get_mode(), 0) << "a device without a unified model";

    // Select indices: three are refused by the configuration test only.
    model.set_select_indices(driver, wire, {3, 5, 7});
    const DYGR_KDL::EM_GID em_driver = m_emulator->get_emulator_gid(driver, true);
    const DYGR_KDL::EM_GID em_wire = m_emulator->get_emulator_gid(wire, true);
    // The device ids given here place the edge at once. To move it later, update_edge needs the
    // emulator ids made above.
    auto edge = m_emulator->get_edge_api(driver, wire);
    EXPECT_TRUE(edge->valid());
    EXPECT_EQ(edge->get_select_indices(), (std::vector<std::uint32_t>{3, 5, 7}));
    // Setting an empty list is an override too and does not bring the generated indices back. The
    // edge then fails update_edge, but passes the variant without the configuration test, with no
    // indices to report.
    model.set_select_indices(driver, wire, {});
    edge->update_edge(em_driver, em_wire);
    EXPECT_FALSE(edge->valid());
    edge->update_edge_without_kdl_bcm_test(em_driver, em_wire);
    EXPECT_TRUE(edge->valid());
    EXPECT_TRUE(edge->get_select_indices().empty());

    // A row: a new path, a mapped port that maps elsewhere, then out of the model.
    DYGR_KDL::ELEMENT_ROW row = model.get_element(wire);
    // The row is a copy, so these changes stay private until set_element stores them.
    row.m_port_path = "top/a/o";
    row.m_module_name = "mux(a,b)";
    row.m_mapping = DYGR_KDL::PORT_MAPPING::ELSEWHERE;
    model.set_element(wire, row);
    // The new path can be looked up straight after the row is stored, so the search by path must
    // follow set rows as well as generated ones.
    const EM_HIER_NODE own = m_nodes->find_port_by_path("top/a/o");
    EXPECT_EQ(own, m_nodes->get_specific_mux_output(em_wire));
    EXPECT_EQ(m_nodes->get_module_name(own), "mux(a,b)");
    const EM_HIER_NODE mapped = m_nodes->get_mapped_port(DYGR_KDL::PORT_MAP_TYPE_TILE, own);
    // The mapped port lies one level up, its name made of the folder and the port: "top/a/o"
    // becomes "top/a_o".
    EXPECT_EQ(m_nodes->get_port_path(mapped), "top/a_o");
    // With this mapping the way back ends at input i0 and not at the output it started from, so
    // the mapped port cannot stand for the element.
    EXPECT_EQ(m_nodes->get_port_path(m_nodes->get_unmapped_port(mapped)), "top/a/i0");
    EXPECT_FALSE(m_nodes->get_mapped_port(DYGR_KDL::PORT_MAP_TYPE_NONE, own).valid());
    IHIERARCHY& h = m_kdl->get_hierarchy();
    // For a generated multiplexer these two calls give different ports. Here the mapped port is
    // passed over and get_port falls back to the element's own port.
    EXPECT_EQ(h.get_port(m_kdl->convert_dev_global_id_to_kdl_gid(wire)),
              h.get_port_by_index(m_kdl->convert_dev_global_id_to_kdl_gid(wire)))
        << "a mapped port that does not map back is not the element's port";

    row.m_in_model = false;
    // The element is still numbered, so an id asked for without the model check is unchanged, but
    // no view gives a port for it any more.
    model.set_element(wire, row);
    EXPECT_EQ(m_emulator->get_emulator_gid(wire, true), DYGR_KDL::EM_GID_NONE);
    EXPECT_EQ(m_emulator->get_emulator_gid(wire, false), em_wire);
    EXPECT_EQ(m_kdl->convert_dev_global_id_to_kdl_gid(wire), UTIL::GID64_NONE);
    EXPECT_FALSE(m_nodes->get_specific_mux_output(em_wire).valid());
    std::ostringstream printed;
    // The missing id has a printed form of its own, so it can be written to a message without a
    // check first.
    h.print_gid(printed, UTIL::GID64_NONE);
    EXPECT_EQ(printed.str(), "KGID(NONE)");
}

// The path-only read and the instance/port split agree with the full port
// information on every slot of every element (and a slot past the last),
// generated or set by a test, with and without folders.
TEST_F(DygrKdl, port_paths_agree_with_port_information) {
    DYGR_KDL::MODEL& model = m_emulator->get_model();
    // A lambda, because the same comparison runs twice: once on generated rows and once after some
    // rows have been set.
    const auto check_all = [&] {
        for (std::uint32_t id = 0; id < m_ri.get_num_elements(); ++id) {
            // Four slots for the element and two for each fanin. With three fanins that is ten
            // slots, 0 to 9, and the loop's <= also tries slot 10, which must be no port.
            const std::uint32_t slots = 4 + 2 * model.fanin_count(id);
            for (std::uint32_t slot = 0; slot <= slots; ++slot) {
                SCOPED_TRACE(m_ri.get_element_name(gid_of(id)) + " slot " + std::to_string(slot));
                DYGR_KDL::PORT_INFO info;
                // The starting text shows whether the call really writes its result, as no port
                // path would match it by chance.
                std::string path = "stale";
                const bool exists = model.get_port_info({id, slot}, &info);
                ASSERT_EQ(model.get_port_path({id, slot}, &path), exists);
                const EM_HIER_NODE node{id, slot};
                const auto [instance, port] = m_nodes->get_inst_port_pair(node);
                // For a slot that is no port, both views must end up empty and not keep this text,
                // because they are compared with the empty strings of the pair call.
                std::string_view instance_view = "stale", port_view = "stale";
                EXPECT_EQ(m_nodes->get_inst_port_views(node, &instance_view, &port_view), exists);
                EXPECT_EQ(instance_view, instance);
                EXPECT_EQ(port_view, port);
                if (!exists) {
                    EXPECT_EQ(m_nodes->get_port_path(node), "");
                    EXPECT_EQ(instance + port, "");
                    continue;
                }
                EXPECT_EQ(path, info.m_path);
                EXPECT_EQ(m_nodes->get_port_path(node), info.m_path);
                // The split is at the last slash. "a/b/o" gives "a/b" and "o", "/o" gives an empty
                // instance and "o", "a/" gives "a" and an empty port, and "o" has no slash, so all
                // of it is the port.
                const std::size_t slash = info.m_path.rfind('/');
                EXPECT_EQ(instance, slash == std::string::npos ? "" : info.m_path.substr(0, slash));
                EXPECT_EQ(port, slash == std::string::npos ? info.m_path : info.m_path.substr(slash + 1));
            }
            // Two ports at once, of this element or of this one and the
            // next, answer as two single calls.
            const std::uint32_t next = (id + 1) % m_ri.get_num_elements();
            for (std::uint32_t first = 0; first <= slots; ++first) {
                for (std::uint32_t second = 0; second <= slots; ++second) {
                    SCOPED_TRACE(m_ri.get_element_name(gid_of(id)) + " slots " + std::to_string(first) + ", " +
                                 std::to_string(second));
                    // An even second slot stays on this element and an odd one goes to the next,
                    // so both cases are covered. The next element may have fewer fanins, and a
                    // slot beyond its range then simply counts as no port.
                    const EM_HIER_NODE a{id, first}, b{second % 2 == 0 ? id : next, second};
                    const auto [instance_a, port_a] = m_nodes->get_inst_port_pair(a);
                    const auto [instance_b, port_b] = m_nodes->get_inst_port_pair(b);
                    DYGR_KDL::NODE_API::INST_PORT_VIEWS views_a, views_b;
                    // Both results are read only after the call, so texts for the second port that
                    // overwrote those of the first would show up here.
                    m_nodes->get_inst_port_views(a, b, &views_a, &views_b);
                    EXPECT_EQ(views_a.m_found, model.port_exists({id, first}));
                    EXPECT_EQ(views_b.m_found, model.port_exists({static_cast<std::uint32_t>(b.m_word1), second}));
                    EXPECT_EQ(views_a.m_instance, instance_a);
                    EXPECT_EQ(views_a.m_port, port_a);
                    EXPECT_EQ(views_b.m_instance, instance_b);
                    EXPECT_EQ(views_b.m_port, port_b);
                }
            }
        }
    };
    check_all();
    std::uint32_t set = 0;
    // The odd shapes test the split: no folder, an empty folder, nested folders and an empty port
    // name.
    for (const char* text : {"o", "/o", "a/b/o", "a/"}) {
        while (model.fanin_count(set) == 0) ++set;
        DYGR_KDL::ELEMENT_ROW row = model.get_element(gid_of(set));
        row.m_port_path = text;
        // Stepping past the element just set makes the next text go to another multiplexer, so all
        // four rows are in place for the second check.
        model.set_element(gid_of(set++), row);
    }
    check_all();
}

// Path keys stand for texts: ports of equal folder keys have equal instance
// texts and ports of equal name keys equal port names, over every slot of
// every generated element; the tile-level ports of a tile share their
// folder's key. A test's row has no keys, nor has a slot that is no port.
TEST_F(DygrKdl, port_path_keys_stand_for_equal_texts) {
    DYGR_KDL::MODEL& model = m_emulator->get_model();
    // Each key remembers the first text seen with it. A key is two words, so the pair of them is
    // the map's key.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> folders, names;
    std::size_t shared = 0;
    for (std::uint32_t id = 0; id < m_ri.get_num_elements(); ++id) {
        const std::uint32_t slots = 4 + 2 * model.fanin_count(id);
        for (std::uint32_t slot = 0; slot <= slots; ++slot) {
            SCOPED_TRACE(m_ri.get_element_name(gid_of(id)) + " slot " + std::to_string(slot));
            const EM_HIER_NODE node{id, slot};
            DYGR_KDL::PORT_PATH_KEYS keys;
            const bool keyed = m_nodes->get_inst_port_keys(node, &keys);
            // On generated rows every existing port has keys, so having none means the slot is no
            // port.
            ASSERT_EQ(keyed, model.port_exists({id, slot}));
            if (!keyed) continue;
            const auto [instance, port] = m_nodes->get_inst_port_pair(node);
            // emplace keeps the earlier text if the key is already known, and the current port
            // must then match it. Only this direction is checked: equal keys mean equal texts,
            // while equal texts may still have different keys.
            const auto [folder, added] =
                folders.emplace(std::make_pair(keys.m_folder.m_word1, keys.m_folder.m_word2), instance);
            EXPECT_EQ(folder->second, instance);
            shared += added ? 0 : 1;
            const auto name = names.emplace(std::make_pair(keys.m_name.m_word1, keys.m_name.m_word2), port).first;
            EXPECT_EQ(name->second, port);
            // Asked together with another port, of the same element or of the
            // next one, each gives its own keys.
            for (const EM_HIER_NODE other : {EM_HIER_NODE{id, DYGR_KDL::SLOT_MAPPED_OUTPUT},
                                             EM_HIER_NODE{(id + 1) % m_ri.get_num_elements(), DYGR_KDL::SLOT_OUTPUT}}) {
                DYGR_KDL::PORT_PATH_KEYS first, second, alone;
                const bool both = m_nodes->get_inst_port_keys(node, other, &first, &second);
                // The first port is already known to have keys, so the outcome for the pair
                // depends on the other one alone. An element without drivers has no mapped output,
                // for example, and the pair is then refused.
                ASSERT_EQ(both, m_nodes->get_inst_port_keys(other, &alone));
                if (!both) continue;
                EXPECT_TRUE(first.m_folder == keys.m_folder && first.m_name == keys.m_name);
                EXPECT_TRUE(second.m_folder == alone.m_folder && second.m_name == alone.m_name);
            }
        }
    }
    // If every port had a folder key of its own, the comparison above would never have two texts
    // to compare.
    EXPECT_GT(shared, 0u) << "ports of one folder share its key";
    std::uint32_t set = 0;
    while (model.fanin_count(set) == 0) ++set;
    DYGR_KDL::ELEMENT_ROW row = model.get_element(gid_of(set));
    row.m_port_path = "a/b/o";
    model.set_element(gid_of(set), row);
    DYGR_KDL::PORT_PATH_KEYS keys, other;
    // A row set by a test takes the keys away although the port itself still exists, so callers
    // must fall back to comparing texts.
    EXPECT_FALSE(m_nodes->get_inst_port_keys(EM_HIER_NODE{set, DYGR_KDL::SLOT_OUTPUT}, &keys));
    EXPECT_FALSE(m_nodes->get_inst_port_keys(EM_HIER_NODE{set, DYGR_KDL::SLOT_MAPPED_OUTPUT},
                                             EM_HIER_NODE{set, DYGR_KDL::SLOT_OUTPUT}, &keys, &other));
}

TEST(DygrKdlDevice, emulation_mode_and_device_data_follow_the_unified_model) {
    // No device is an accepted argument to both, and gives a null result.
    EXPECT_EQ(DYGR_KDL::EMULATOR::obtain(nullptr, true), nullptr);
    EXPECT_EQ(DYGR_KDL_TRANSLATOR::obtain_translator(nullptr), nullptr);
    const DEV_BASIC_INFO info(DEV_DEVICE_SYN_W930, DEV_PART_SYN_W930_C1);
    const DEV_DEVICE device(&info);
    EXPECT_EQ(DYGR_KDL::EMULATOR::obtain(&device, true), nullptr) << "a device without a routing graph";
    const DYGR_DIE_INFO die;
    // The die is declared after the device and so is destroyed before it. That is why the pointer
    // is taken out of the device again at the end of the test.
    device.get_die_info()->set_dygr_die_info(&die);
    ASSERT_NE(device.get_udm_db(), nullptr);
    // This device has a unified model database, which makes the mode 1. The fixture's device has
    // none and gives 0.
    EXPECT_EQ(DYGR_KDL::EMULATOR::obtain(&device, true)->get_mode(), 1);

    // The counter covers the whole process and other tests may have raised it, so only the
    // difference from here on is compared.
    const std::uint64_t loads = DBCM_DEVICE_FACTORY::get_device_data_loads();
    // The load is counted even though no emulator comes of it: the flag asks for the device data,
    // and the missing database only makes the result null.
    EXPECT_EQ(DBCM_DEVICE_FACTORY::create_udm_emulator(nullptr, DEV_DEVICE_SYN_W930, true), nullptr);
    EXPECT_EQ(DBCM_DEVICE_FACTORY::get_device_data_loads(), loads + 1);
    // With the flag false no device data is loaded, so the count stays at one. The result belongs
    // to the caller and is deleted at once.
    delete DBCM_DEVICE_FACTORY::create_udm_emulator(device.get_udm_db(), DEV_DEVICE_SYN_W930, false);
    EXPECT_EQ(DBCM_DEVICE_FACTORY::get_device_data_loads(), loads + 1);
    // With a database and the flag set, the data is loaded again and not reused from the first
    // call, which brings the difference to two.
    const DBCM_UDM_EMULATOR* emulator =
        DBCM_DEVICE_FACTORY::create_udm_emulator(device.get_udm_db(), DEV_DEVICE_SYN_W930, true);
    EXPECT_EQ(DBCM_DEVICE_FACTORY::get_device_data_loads(), loads + 2);
    EXPECT_EQ(emulator->get_device_enum(), DEV_DEVICE_SYN_W930);
    delete emulator;
    device.get_die_info()->set_dygr_die_info(nullptr);
}

}  // namespace
