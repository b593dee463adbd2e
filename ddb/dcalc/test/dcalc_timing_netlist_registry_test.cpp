// The pin registry of the timing netlist and its lookups: registration,
// traversal rules, logical ports, hierarchy and attribute queries.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Checks a timing netlist's pin bookkeeping and lookups through its query methods and, in places,
// by reading its containers directly. Registration and traversal run on a small wired graph, while
// logical ports, hierarchy, attributes, arcs and scalings run on the shared fixture with its
// instances below top. Each test builds its own model and netlist, so no netlist state passes from
// one test to another. Inside a test the order matters: registrations, flags and settings
// accumulate, and later expectations rest on the earlier calls.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";

// top/a -> top/b (cell edge) -> top/c; top/d <-> top/e by wires in both
// directions (an inout loop on one net); family 20.
struct TRAVERSAL_MODEL : WIRED_MODEL {
    TRAVERSAL_MODEL()
        : WIRED_MODEL({{"a", DCALC_PIN_TYPE_INPUT, false},
                       {"b", DCALC_PIN_TYPE_OUTPUT, false},
                       {"c", DCALC_PIN_TYPE_OUTPUT, false},
                       {"d", DCALC_PIN_TYPE_INOUT, false},
                       {"e", DCALC_PIN_TYPE_INOUT, false}},
                      static_cast<DEV_FAMILY_ENUM>(20)) {
        // Pins are addressed by name here. Only a to b is a cell edge; the other connections are
        // wires, so b has a fan-in and a fan-out that lead to different pins, while d and e have
        // only each other.
        cell_edge("a", "b");
        wire("b", "c");
        wire("d", "e");
        wire("e", "d");
        // Both ends of the loop get the same net id by hand; the value only has to agree between
        // the two pins for them to share a net.
        model.get_pin_instance(DCALC_PORT_ID(id("d")))->m_net_id = 4;
        model.get_pin_instance(DCALC_PORT_ID(id("e")))->m_net_id = 4;
    }
    DCALC_PORT_ID port(const char* name) const { return DCALC_PORT_ID(id(name)); }
};

}  // namespace

// The map holds one entry per pin, and a second registration widens the stored direction instead
// of replacing it: a is first input, then output, and ends as inout with the map still at size
// one. An invalid port is refused with false and leaves no entry.
TEST(DcalcNetlistRegistry, RegistrationAddsDirections) {
    TRAVERSAL_MODEL m;
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    EXPECT_TRUE(netlist.register_pin(m.port("a"), DCALC_INPUT));
    EXPECT_TRUE(netlist.register_pin(m.port("a"), DCALC_OUTPUT));
    EXPECT_EQ(netlist.m_registered_pins.find(m.port("a"))->second, DCALC_INOUT);
    EXPECT_FALSE(netlist.register_pin(DCALC_PORT_ID(), DCALC_INOUT));
    EXPECT_EQ(netlist.m_registered_pins.size(), 1u);

    // The return value reports whether the ports are valid, not whether something was registered
    // before: b was never registered, yet the call succeeds.
    EXPECT_TRUE(netlist.unregister_clock_pin(m.port("b")));
    EXPECT_FALSE(netlist.unregister_clock_pin(DCALC_PORT_ID()));
    EXPECT_TRUE(netlist.unregister_clock_data(m.port("a"), m.port("b")));
    EXPECT_TRUE(netlist.unregister_clock_data(m.port("a"), m.port("b")));  // again: still true
    EXPECT_FALSE(netlist.unregister_clock_data(m.port("a"), DCALC_PORT_ID()));
    // The unregister calls record what they are given. The repeated pair is stored once, and the
    // pair with an invalid port is not stored at all.
    EXPECT_EQ(netlist.m_clock_data_pairs.size(), 1u);
    EXPECT_TRUE(netlist.m_clock_pins.exists(m.port("b")));

    // Every top-level port pin, and every logical port, with both directions.
    DCALC_TIMING_NETLIST_IMPL all{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    all.register_all_pins();
    EXPECT_EQ(all.m_registered_pins.size(), 5u);
    DCALC_TIMING_NETLIST_IMPL logical{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    // The flag is set after the netlist was built but before the registration call, so the call
    // must read the model's current state. Only c carries the flag, hence one entry.
    m.model.get_pin_instance(m.port("c"))->m_logical = true;
    logical.register_all_logical_ports();
    ASSERT_EQ(logical.m_registered_pins.size(), 1u);
    EXPECT_EQ(logical.m_registered_pins.find(m.port("c"))->second, DCALC_INOUT);
}

// Unregistered pins are always crossed; a registered pin without the
// direction is crossed unless it is an inout loop pin, or, leaving through
// its fan-out, while traversal through input pins is disabled.
TEST(DcalcNetlistRegistry, TraversalOfRegisteredPins) {
    TRAVERSAL_MODEL m;
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    // Nothing is registered yet, so even the loop pin d can be crossed both ways.
    for (const char* pin : {"a", "b", "d"}) {
        EXPECT_TRUE(netlist.can_traverse_fanin_pin(m.port(pin))) << pin;
        EXPECT_TRUE(netlist.can_traverse_fanout_pin(m.port(pin))) << pin;
    }
    // Being a loop pin follows from the connections alone and needs no registration: the fan-in
    // and the fan-out of d are both e.
    EXPECT_TRUE(netlist.is_inout_cycle_pin(m.port("d")));
    EXPECT_FALSE(netlist.is_inout_cycle_pin(m.port("b")));  // its fan-out leads elsewhere
    EXPECT_FALSE(netlist.is_inout_cycle_pin(m.port("a")));  // no fan-in

    // b and d get the same direction so that their different answers below come from the loop
    // alone. d and e get opposite directions and give mirrored results: d blocks only its fan-out,
    // e only its fan-in.
    netlist.register_pin(m.port("b"), DCALC_INPUT);
    netlist.register_pin(m.port("d"), DCALC_INPUT);
    netlist.register_pin(m.port("e"), DCALC_OUTPUT);
    EXPECT_TRUE(netlist.can_traverse_fanout_pin(m.port("b")));
    EXPECT_FALSE(netlist.can_traverse_fanout_pin(m.port("d")));  // an inout loop pin
    EXPECT_TRUE(netlist.can_traverse_fanin_pin(m.port("d")));
    EXPECT_FALSE(netlist.can_traverse_fanin_pin(m.port("e")));
    EXPECT_TRUE(netlist.can_traverse_fanout_pin(m.port("e")));
    // The switch acts on pins that are already registered. b, which could be left through its
    // fan-out a moment ago, is now blocked there, while its fan-in side is unaffected.
    netlist.set_disable_traversal_through_input_pins(true);
    EXPECT_FALSE(netlist.can_traverse_fanout_pin(m.port("b")));
    EXPECT_TRUE(netlist.can_traverse_fanin_pin(m.port("b")));
}

// Registered and special ports are logical ports; otherwise the pin's flag
// when arcs are split at logical ports, else whether it is a power port.
TEST(DcalcNetlistRegistry, LogicalPorts) {
    DCALC_NETLIST_FIXTURE f;  // wyvernel: arcs split at logical ports
    auto netlist = f.make_netlist();
    // Port id 0 is a valid id and names the preserved node top/in; it differs from a
    // default-constructed id, which is invalid. The preserved port is logical without any
    // registration.
    const DCALC_PORT_ID preserved(0), plain = f.pin("top/u2/a");
    EXPECT_TRUE(netlist->is_logical_port(preserved));
    EXPECT_FALSE(netlist->is_logical_port(plain));
    DCALC_PORT_ID power = plain;
    netlist->add_power_port(power);
    EXPECT_TRUE(netlist->is_power_port(plain));
    EXPECT_FALSE(netlist->is_logical_port(plain));  // the flag decides while splitting
    // The same pin changes its answer with this setting alone: it is a power port with its flag
    // still clear, so it is logical now and was not while arcs were split.
    netlist->m_split_arcs_at_logical_ports = false;
    EXPECT_TRUE(netlist->is_logical_port(plain));
    // Splitting must be back on before the flag is set, otherwise the power port alone would make
    // the next check true.
    netlist->m_split_arcs_at_logical_ports = true;
    f.model->get_pin_instance(plain)->m_logical = true;
    EXPECT_TRUE(netlist->is_logical_port(plain));
    EXPECT_FALSE(netlist->is_logical_port(DCALC_PORT_ID()));
    // A different pin is needed here because plain is already logical through its flag and could
    // not show the effect of registration.
    netlist->register_pin(f.pin("top/u2/b"), DCALC_INPUT);
    EXPECT_TRUE(netlist->is_logical_port(f.pin("top/u2/b")));
}

// Child ids are string ids taken from the table of the module that owns the name: u1 comes from
// the top module's table and z from the cell's. An id or name that is not found gives an invalid
// id from the child and name lookups, but an internal error from the lookups that return a pin
// instance or a module.
TEST(DcalcNetlistRegistry, HierarchyAndNameLookups) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID top = f.inst("top"), u1 = f.inst("top/u1");
    DCALC_TIMING_BLOCK_INFO* top_module = f.model->get_module_info("top");
    const DCALC_TIMING_SUBINSTANCE_ID sub_u1(top_module->get_str_id("u1"));
    const DCALC_TIMING_PIN_ID z(f.cell()->get_str_id("z"));

    EXPECT_EQ(netlist->get_child_id(top, sub_u1), u1);
    EXPECT_FALSE(netlist->get_child_id(top, DCALC_TIMING_SUBINSTANCE_ID(9999)).is_valid());
    EXPECT_EQ(netlist->get_child_id(u1, z), f.pin("top/u1/z"));
    EXPECT_FALSE(netlist->get_child_id(u1, DCALC_TIMING_PIN_ID(9999)).is_valid());
    // An edge pin id pairs a subinstance with a pin, relative to the instance passed in. Seen from
    // top, z needs u1 as its subinstance; seen from u1 itself, the subinstance stays empty. Both
    // reach the same pin.
    EXPECT_EQ(netlist->get_pin_instance(top, DCALC_TIMING_EDGE_PIN_ID(sub_u1, z))->m_pin_inst_id, f.pin("top/u1/z"));
    EXPECT_EQ(netlist->get_pin_instance(u1, DCALC_TIMING_EDGE_PIN_ID({}, z))->m_pin_inst_id, f.pin("top/u1/z"));
    MSG_EXPECT_INTERNAL_ERROR_IN(
        netlist->get_pin_instance(top, DCALC_TIMING_EDGE_PIN_ID(sub_u1, DCALC_TIMING_PIN_ID(9999))), "DCALC",
        "pin_exists(id)", UNIT);
    EXPECT_TRUE(netlist->has_parent(u1));
    EXPECT_FALSE(netlist->has_parent(top));
    EXPECT_EQ(netlist->get_parent_id(u1), top);
    // The relative id undoes get_child_id: top with sub_u1 gives u1, and u1 gives sub_u1 back.
    EXPECT_EQ(netlist->get_relative_id(u1), sub_u1);
    EXPECT_EQ(netlist->get_module(u1), f.cell());
    // The expected unit differs from UNIT because this check fails in the timing modules, below
    // the netlist.
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->get_module(DCALC_INSTANCE_ID(999)), "DCALC", "instance_exists(id)",
                                 "ddb/dcalc/dcalc_timing_modules");

    EXPECT_STREQ(netlist->get_instance_str(u1), "top/u1");
    EXPECT_EQ(netlist->get_instance_id("top/u1"), u1);
    EXPECT_FALSE(netlist->get_instance_id("top/nowhere").is_valid());
    EXPECT_EQ(netlist->get_dcalc_port_id("top/u1/z"), f.pin("top/u1/z"));
    EXPECT_FALSE(netlist->get_dcalc_port_id("top/u1/nowhere").is_valid());
    std::string name;
    netlist->get_debug_port_name(name, f.pin("top/u1/z"));
    EXPECT_EQ(name, "top/u1/z");
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->get_debug_port_name(name, DCALC_PORT_ID()), "DCALC", "port.is_valid()", UNIT);
    // A module's id is the string id of its name, so looking up the text gives the same number.
    // Unknown text gives -1.
    EXPECT_EQ(netlist->get_str_id("cell"), f.cell()->get_id().get_int_data());
    EXPECT_EQ(netlist->get_str_id("no such text"), -1);
    EXPECT_EQ(netlist->get_ip_type(), dcalc_bcm_sym("lab"));
    EXPECT_TRUE(netlist->is_preserve_node(DCALC_PORT_ID(0)));
    EXPECT_EQ(netlist->get_user_visible_port_name_for_preserve_port(DCALC_PORT_ID(0)), "top/in");
    EXPECT_TRUE(netlist->has_any_retimer_nodes());
    EXPECT_TRUE(netlist->is_top_level_io_pin(f.pin("top/in")));
    EXPECT_FALSE(netlist->is_top_level_io_pin(f.pin("top/u1/a")));
}

// Symbol and bit-vector attributes are read through separate calls. The single-value query answers
// null for an unset attribute, an unknown name, a bit-vector attribute or an invalid instance, so
// null alone does not tell these cases apart.
TEST(DcalcNetlistRegistry, AttributeValuesOfAnInstance) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
    const KSYM speed = dcalc_bcm_sym("speed"), ctl = dcalc_bcm_sym("ctl");
    EXPECT_TRUE(netlist->get_bcm_attribute(speed, u1).is_null());
    ASSERT_TRUE(netlist->set_bcm_attribute(speed, dcalc_bcm_sym("fast"), u1));
    ASSERT_TRUE(netlist->set_bcm_attribute(ctl, std::uint64_t{5}, u1));
    EXPECT_EQ(netlist->get_bcm_attribute(speed, u1), dcalc_bcm_sym("fast"));
    EXPECT_TRUE(netlist->get_bcm_attribute(dcalc_bcm_sym("unknown"), u1).is_null());
    EXPECT_TRUE(netlist->get_bcm_attribute(ctl, u1).is_null());  // not a symbol attribute
    EXPECT_TRUE(netlist->get_bcm_attribute(speed, DCALC_INSTANCE_ID()).is_null());

    // The vector starts with a dummy entry to prove that results are appended and existing content
    // is kept. ctl must not appear, as it holds a bit vector.
    std::vector<std::pair<KSYM, KSYM>> basic = {{speed, speed}};
    netlist->get_basic_attribute_values(u1, basic);
    EXPECT_EQ(basic, (std::vector<std::pair<KSYM, KSYM>>{{speed, speed}, {speed, dcalc_bcm_sym("fast")}}));
    std::vector<std::pair<KSYM, std::uint64_t>> bits;
    netlist->get_bitvec_attribute_values(u1, bits);
    EXPECT_EQ(bits, (std::vector<std::pair<KSYM, std::uint64_t>>{{ctl, 5}}));
    bits.clear();
    // Settings belong to one instance: u2 has none although u1 was given ctl.
    netlist->get_bitvec_attribute_values(f.inst("top/u2"), bits);
    EXPECT_TRUE(bits.empty());
}

// The settings that enable an arc, each for the arc's instance.
TEST(DcalcNetlistRegistry, AttributesThatEnableAnArc) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u2 = f.inst("top/u2");
    std::vector<std::vector<DCALC_TIMING_MODULES_INTERFACE::ATTRIBUTE_SETTING>> out;
    netlist->find_attributes_to_enable_timing_arc(f.pin("top/u2/a"), f.pin("top/u2/z"), out);
    // These assertions also guard the direct access to out[0][0] below, which would be undefined
    // on an empty list.
    ASSERT_FALSE(out.empty());
    for (const auto& alternative : out) {
        ASSERT_FALSE(alternative.empty());
        for (const auto& setting : alternative) EXPECT_EQ(setting.m_instance_id, u2.get_int_data());
    }
    EXPECT_EQ(out[0][0].m_attribute, dcalc_bcm_sym("speed"));
    EXPECT_EQ(out[0][0].m_value, dcalc_bcm_sym("fast"));

    // No arc can be named by pins of two different instances or by an invalid start port; both
    // cases add nothing and raise no error. Clearing first keeps earlier results from hiding that.
    for (const auto& [from, to] :
         {std::pair{f.pin("top/u2/a"), f.pin("top/u1/z")}, std::pair{DCALC_PORT_ID(), f.pin("top/u1/z")}}) {
        out.clear();
        netlist->find_attributes_to_enable_timing_arc(from, to, out);
        EXPECT_TRUE(out.empty());
    }
}

// Molecule scalings are kept per block: every instance of it answers alike.
TEST(DcalcNetlistRegistry, MoleculeScalingsPerBlock) {
    DCALC_NETLIST_FIXTURE f(2);
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1"), u2 = f.inst("top/u2");
    EXPECT_FALSE(netlist->has_molecule_scalings_for_instance(u1, 0));
    // The last argument is the corner. Factors of 1 change no delay but still count as a scaling,
    // so the queries below ask about presence, not effect.
    netlist->add_timing_molecule_scaling(u1, PTI_NONE, "m", 1, 1, 1, 1, false, 1);
    EXPECT_FALSE(netlist->has_molecule_scalings_for_instance(u2, 0));
    EXPECT_TRUE(netlist->has_molecule_scalings_for_instance(u2, 1));
    // The fixture has corners 0 and 1; asking about corner 2 answers false instead of raising an
    // error.
    EXPECT_FALSE(netlist->has_molecule_scalings_for_instance(u2, 2));
    EXPECT_FALSE(netlist->has_molecule_scalings_for_instance(f.inst("top/b1"), 1));
}
