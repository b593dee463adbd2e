// Test model of the delay-calculation archives: a block model (its common
// model and one corner of it), a timing database and a debug record filled
// member by member, the root transfers of their archives, stream helpers,
// and the comparisons of what was stored with what was read back (every
// stored member, and the sharing of objects).
//
//     std::unique_ptr<DCALC_TIMING_DATABASE> db = dcalc_pdb_test::make_timing_database();
//     ... store, read back into `copy` ...
//     dcalc_pdb_test::expect_same_database(*db, *copy);
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "platform/msg/velmora_error.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace dcalc_pdb_test {

using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
// The transfer function and the root's type have to agree, but the stream helpers take the root as
// a void pointer, so the compiler checks nothing: DATABASE_XFR goes with a DCALC_TIMING_DATABASE,
// NETS_XFR with a DCALC_TIMING_NET_MANAGER, and so on down this list.
inline constexpr PDB_XFR_PTR_FUNC DATABASE_XFR = &pdb_xfr_ptr_func<SEG, DCALC_TIMING_DATABASE>;
inline constexpr PDB_XFR_PTR_FUNC DEBUG_XFR = &pdb_xfr_ptr_func<SEG, DCALC_DEBUG_DDB>;
inline constexpr PDB_XFR_PTR_FUNC NETS_XFR = &pdb_xfr_ptr_func<SEG, DCALC_TIMING_NET_MANAGER>;
inline constexpr PDB_XFR_PTR_FUNC ARCS_XFR = &pdb_xfr_ptr_func<SEG, DCALC_PER_CORNER_TIMING_ARCS>;
inline constexpr PDB_XFR_PTR_FUNC MODULES_XFR = &pdb_xfr_ptr_func<SEG, DCALC_TIMING_MODULES>;
inline constexpr PDB_XFR_PTR_FUNC CORNER_XFR = &pdb_xfr_ptr_func<SEG, DCALC_PER_CORNER_TIMING_MODULES>;

// Symbols are made in the namespace that bcm_namespace() returns, so the corner keys, target
// models and netlist types of the test database share that namespace.
inline KSYM sym(const char* name) { return KSYM::use(bcm_namespace(), name); }

// ---------------------------------------------------------------- the model

inline DCALC_TIMING_DATA<float> quad(float a, float b, float c, float d) {
    // Fills slots 0 to 3 in argument order; expect_same_bits walks the same four slots.
    DCALC_TIMING_DATA<float> q;
    q[0] = a, q[1] = b, q[2] = c, q[3] = d;
    return q;
}

// Returns a new object through a raw pointer; make_timing_database puts it into m_modifiers and
// into the collections. For ("const", 0.5f) the source patterns are "const_src.*" and "in[0-9]",
// the destination pattern is "const_dst", and the data is 0.5, 0.75, unset, -0.5.
template <class MODIFIER>
MODIFIER* make_modifier(const char* name, float base) {
    auto* m = new MODIFIER(name);
    // Two source patterns against one destination pattern: the lists differ in length as well as
    // in text, so a transfer that mixed them up would be noticed.
    m->m_src_pin_regexes = {std::string(name) + "_src.*", "in[0-9]"};
    m->m_dst_pin_regexes = {std::string(name) + "_dst"};
    // One unset value: values are stored as they are.
    m->m_data = quad(base, base + 0.25f, DCALC_TIMING_DATA_INVALID_VALUE, -base);
    return m;
}

// Every modifier class once, two collections sharing modifiers, three
// corners (two on one collection), two matchers and three netlist types.
inline std::unique_ptr<DCALC_TIMING_DATABASE> make_timing_database() {
    auto db = std::make_unique<DCALC_TIMING_DATABASE>();
    db->m_family = 15;
    // The table key and m_name are the same string here, while expect_same_database looks a
    // matcher up by key and then compares m_name on its own.
    for (const char* name : {"clk_to_q", "setup"}) {
        auto* m = new DCALC_TIMING_EDGE_MATCHER;
        m->m_name = name;
        m->m_src_pin_regex = std::string(name) + "/CLK";
        m->m_dst_pin_regex = std::string(name) + "/Q[0-9]+";
        db->m_matchers.insert_impl(name, m);
    }
    // Built outside the list below because m_scale_type is set through the concrete class; the
    // list holds base-class pointers only.
    auto* scale = make_modifier<DCALC_TIMING_SCALE_MODIFIER>("ocv", 1.05f);
    scale->m_scale_type = 2;
    // The order counts: the "slow" collection takes entries 0 and 1 by position, that is "const"
    // and "ocv". A modifier inserted at the front would change what "slow" holds.
    std::vector<DCALC_TIMING_MODIFIER*> all = {
        make_modifier<DCALC_TIMING_CONSTANT_MODIFIER>("const", 0.5f),
        scale,
        make_modifier<DCALC_TIMING_OFFSET_MODIFIER>("offset", 0.125f),
        make_modifier<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>("setup_offset", 0.01f),
        make_modifier<DCALC_TIMING_TCO_OFFSET_MODIFIER>("tco_offset", 0.02f),
        make_modifier<DCALC_TIMING_TCO_SCALE_MODIFIER>("tco_scale", 1.1f),
        make_modifier<DCALC_TIMING_WIRE_SCALE_MODIFIER>("wire_scale", 0.9f),
        make_modifier<DCALC_TIMING_CELL_SCALE_MODIFIER>("cell_scale", 1.2f),
        make_modifier<DCALC_TIMING_INPUT_TRANSISTION_MODIFIER>("transition", 0.07f),
    };
    // The key is the modifier's own m_name. expect_same_collection relies on this, since it finds
    // a modifier of the other database by that name, so names must be unique in the list.
    for (DCALC_TIMING_MODIFIER* m : all) db->m_modifiers.insert_impl(m->m_name, m);
    auto* fast = new DCALC_TIMING_MODIFIER_COLLECTION;
    // The collection gets the same pointers as the m_modifiers table. After a round trip, table
    // and collection must again refer to one object for each modifier.
    for (DCALC_TIMING_MODIFIER* m : all) fast->add_modifier(m);
    auto* slow = new DCALC_TIMING_MODIFIER_COLLECTION;
    // "const" and "ocv" are now reached by three routes: the table, "fast" and "slow". This is the
    // case in which a transfer that duplicates objects would show.
    slow->add_modifier(all[0]);
    slow->add_modifier(all[1]);
    db->m_modifier_collections.insert_impl("fast", fast);
    db->m_modifier_collections.insert_impl("slow", slow);
    const struct {
        std::uint32_t device, voltage;
        std::int32_t temperature;
        DCALC_TIMING_MODIFIER_COLLECTION* collection;
        const char* target;
    } corners[] = {{0x1234, 850, 100, fast, "fast_model"},
                   {0x1234, 900, -40, slow, "slow_model"},
                   {0x5678, 850, 0xDEAD, slow, "slow_model"}};
    // The first two keys share a device and differ in voltage and temperature; the first and third
    // share a voltage and differ in device and temperature. The remaining key members are equal in
    // the three, so telling the entries apart depends on those fields. The third temperature is
    // 57005, too large for a signed 16-bit integer.
    for (const auto& c : corners) {
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = c.device;
        key.m_speedgrade = 3;
        key.m_voltage = c.voltage;
        key.m_temperature = c.temperature;
        key.m_ip_type = sym("hssi");
        key.m_version = 10;
        key.m_grade_revision = 2;
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        // A pointer to the collection held in m_modifier_collections, not a second collection. The
        // second and third corners both point to "slow", which expect_same_database checks by
        // object identity.
        value.m_modifiers = c.collection;
        value.m_target_model = sym(c.target);
        db->m_corners.insert_impl(key, value);
    }
    for (const char* type : {"lab", "m20k", "dsp"}) db->m_all_netlist_types.insert_impl(sym(type));
    return db;
}

// Builds a chain in which node i is joined to node i + 1. With nodes = 4 the capacitances are
// 0.001 to 0.004, the edges 0-1, 1-2 and 2-3 have resistances 0.05, 0.10 and 0.15, and pins 7 and
// 8 sit on nodes 0 and 3. At least one node is needed, as pin 8 is placed on nodes - 1.
inline DCALC_TIMING_NET_DETAILS* make_net_details(int nodes, bool moded) {
    auto* d = new DCALC_TIMING_NET_DETAILS;
    for (int i = 0; i < nodes; ++i) d->m_nodes.push_back({0.001f * float(i + 1)});
    for (int i = 0; i + 1 < nodes; ++i) d->m_edges.push_back({{i, i + 1}, 0.05f * float(i + 1)});
    d->m_pins.push_back(7, 0);
    d->m_pins.push_back(8, nodes - 1);
    // The two flags get opposite values, so a transfer that exchanged them would fail the
    // comparison.
    d->m_supports_high_accuracy_net_annotation = !moded;
    d->m_is_moded_net = moded;
    return d;
}

// Two detail networks, one of them unset values only, and a null entry.
inline std::unique_ptr<DCALC_DEBUG_DDB> make_debug_record() {
    auto record = std::make_unique<DCALC_DEBUG_DDB>();
    record->m_nets_debug.push_back(make_net_details(4, false));
    // The null keeps its place in the list: expect_same_debug_record compares by position, and
    // expect_same_details accepts a null only against a null.
    record->m_nets_debug.push_back(nullptr);
    auto* unset = new DCALC_TIMING_NET_DETAILS;
    // Only the sizes are given, so the capacitances of both nodes and the resistance of the edge
    // keep what their default construction leaves in them.
    unset->m_nodes.resize(2);
    unset->m_edges.resize(1);
    unset->m_edges[0].m_nodes[0] = 0;  // the resistor's nodes are the network's; its value is unset
    unset->m_edges[0].m_nodes[1] = 1;
    unset->m_is_moded_net = true;
    record->m_nets_debug.push_back(unset);
    return record;
}

// The arc data of one module in one corner: `arcs` edge slots, each with a
// delay and a transition table of `size` x `size` breakpoints per
// transition; every `shared`-th slot reuses the delay table of slot 0 (one
// value object), and `constant` slots hold a number instead. Three pins
// carry moded and intrinsic capacitances, one a current-source slot.
inline std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> make_per_corner_arcs(int arcs, int size, int shared = 5) {
    // The arrays declared next are reused for each table: the two index axes are the same
    // throughout and only the values are refilled. With size = 3 the axes are 0.01, 0.02, 0.03 and
    // 0.002, 0.004, 0.006, and a table has nine values.
    auto model = std::make_unique<DCALC_PER_CORNER_TIMING_ARCS>();
    std::vector<float> index1, index2, values;
    for (int i = 0; i < size; ++i) {
        index1.push_back(0.01f * float(i + 1));
        index2.push_back(0.002f * float(i + 1));
    }
    for (int slot = 0; slot < arcs; ++slot) {
        for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
            for (const DCALC_DELAY_COMPONENT_ENUM comp : {DELAY_COMPONENT_DELAY, DELAY_COMPONENT_SLEW}) {
                // Only delay tables share; a slew table takes its own slot as seed. With arcs = 6
                // and shared = 5, slots 0 and 5 both get seed 0 for the delay and so the same
                // numbers, while their slew tables use seeds 0 and 5. As a divisor, shared must
                // not be 0.
                const int seed = (comp == DELAY_COMPONENT_DELAY && slot % shared == 0) ? 0 : slot;
                values.clear();
                for (int v = 0; v < size * size; ++v) {
                    // The offsets 0.25 for fall and 0.125 for slew, with 0.5 per seed, make tables
                    // differ from their first value on unless seed, transition and component all
                    // agree. For slot 2, fall, slew and v = 4 the value is 0.005 + 1.0 + 0.25 +
                    // 0.125 = 1.38.
                    values.push_back(0.001f * float(v + 1) + 0.5f * float(seed) + (rf == DCALC_FALL ? 0.25f : 0.0f) +
                                     (comp == DELAY_COMPONENT_SLEW ? 0.125f : 0.0f));
                }
                // A local object with its own contents is passed for each table, also for a shared
                // slot. The pointer handed over therefore does not make the sharing; equal
                // contents are what the shared slots have in common.
                DCALC_TIMING_DELAY_LIB_ARRAY table;
                table.set_lib_delay(index1, index2, values);
                DCALC_USE_FOR_COMP_MIN_MAX use;
                use.comp = comp;
                // False for slots 1, 4, 7 and so on, true for the others, so that the tags stored
                // beside the values are not all alike.
                use.use_for_min = slot % 3 != 1;
                model->set_templated_delay_data(model->m_edge_data, slot, &table, rf, use);
            }
        }
    }
    // A plain number in place of a table. The wrapper comparison thus meets a second value class,
    // in m_pin_ccs_data, and has to tell classes apart by typeid.
    const DCALC_TIMING_DELAY_FLOAT number(0.0625f);
    DCALC_USE_FOR_COMP_MIN_MAX ccs;
    ccs.comp = DELAY_COMPONENT_DELAY;
    model->set_templated_delay_data(model->m_pin_ccs_data, 0, &number, DCALC_RISE, ccs);
    // Refers pin 4 to the slot filled just above. Pin 4 is outside the pins 0 to 2 that get
    // capacitances below, so the two index maps hold different elements.
    model->m_pin_ccs_map.register_index(DCALC_TIMING_PIN_ID(4), 0);
    for (int pin = 0; pin < 3; ++pin) {
        model->m_moded_cap_map.register_index(DCALC_TIMING_PIN_ID(pin), 0);
        // Pin 1 is registered for mode 0 only, pins 0 and 2 for modes 0 and 1. That makes five
        // pairs instead of a full 3 x 2 grid, and lists of unequal length in m_elem_to_mode_list.
        if (pin != 1) model->m_moded_cap_map.register_index(DCALC_TIMING_PIN_ID(pin), 1);
        model->m_pin_capacitances.insert_impl(pin,
                                              quad(0.001f * float(pin), 0.002f, DCALC_TIMING_DATA_INVALID_VALUE, 0));
    }
    // Comes after the last register_index, so that the mapping covers all five pairs, and before
    // the loop below, which takes its bound from m_index_size.
    model->m_moded_cap_map.setup_mode_to_data_index_mapping(2);
    for (std::uint32_t slot = 0; slot < model->m_moded_cap_map.m_index_size; ++slot) {
        // The first number follows the slot (0, 0.01, 0.02 and so on), so capacitances stored in
        // the wrong order are found.
        model->set_moded_cap(int(slot), quad(0.01f * float(slot), 0.02f, 0.03f, 0.04f));
    }
    return model;
}

// Three nets of one corner: six endpoint pins (held on the heap) with
// details, four pins (inline) without, and two pins with details; the first
// two share one template, the third has its own.
inline std::unique_ptr<DCALC_TIMING_NET_MANAGER> make_net_manager() {
    auto manager = std::make_unique<DCALC_TIMING_NET_MANAGER>();
    // The templates differ only in the first number of m_total_pin_cap, 0.01 against 0.02. That is
    // enough to detect an exchange of the two.
    for (int t = 0; t < 2; ++t) {
        auto tmpl = std::make_unique<DCALC_TIMING_NET_TEMPLATE>();
        tmpl->m_total_pin_cap = quad(0.01f * float(t + 1), 0.02f, 0.03f, DCALC_TIMING_DATA_INVALID_VALUE);
        DCALC_PI_MODEL_DATA pi;
        pi[0] = PI_MODEL(0.1f, 0.2f, 0.3f);
        pi[3] = PI_MODEL(0.4f, DCALC_TIMING_DATA_INVALID_VALUE, 0.6f);  // an unset C2 travels as it is
        // Two entries: one with models 0 and 3 set and 1 and 2 left at their defaults, and one
        // that is entirely default.
        tmpl->m_pi_model_params = {pi, DCALC_PI_MODEL_DATA()};
        tmpl->m_elmore_values.m_num_dst_nodes = 2;
        tmpl->m_elmore_values.m_dst_offset = 1;
        tmpl->m_elmore_values.m_edge_weights = {quad(1, 2, 3, 4), quad(5, 6, 7, 8)};
        manager->m_net_templates.push_back(std::move(tmpl));
    }
    // Endpoint counts of the three nets. Net 0 gets pins 0 to 5, net 1 pins 3 to 6 and net 2 pins
    // 6 to 8. The ten pin instances come from two cells with three pins, one buffer with two and
    // the top module with two; the modulo keeps larger counts within 0 to 9.
    const int pins[] = {6, 4, 3};
    for (int n = 0; n < 3; ++n) {
        DCALC_TIMING_NET net;
        // Pin instances of make_common_model (ten of them).
        for (int p = 0; p < pins[n]; ++p) net.m_endpoint_pins.push_back((3 * n + p) % 10);
        // A plain pointer to an object owned by the manager's template list, so the list has to
        // live as long as the nets. Nets 0 and 1 take template 0 and net 2 takes template 1.
        net.m_template = manager->m_net_templates[n == 2 ? 1 : 0].get();
        // Net 0 gets a chain of three nodes that is not moded, net 2 a moded one of five. Net 1
        // keeps an empty pointer, which covers the absent case.
        if (n != 1) net.m_net_details.reset(make_net_details(3 + n, n == 2));
        manager->m_nets.push_back(std::move(net));
    }
    return manager;
}

// ---------------------------------------------------------------- streams

// The stream transfers of these tests, in archives named "dcalc".
inline std::vector<std::uint8_t> write_stream(PDB_XFR_PTR_FUNC xfr, const void* root, bool kinds) {
    // The root is untyped here, so the caller has to pass a transfer function made for its real
    // class. The archive name is the same one that read_stream uses.
    return pdb_write_stream(xfr, root, kinds, "dcalc");
}
// T cannot be deduced from the arguments: the caller names it, and it must be the class that xfr
// transfers.
template <class T>
std::unique_ptr<T> read_stream(PDB_XFR_PTR_FUNC xfr, const std::vector<std::uint8_t>& bytes, bool kinds) {
    return pdb_read_stream<T>(xfr, bytes, kinds, "dcalc");
}

// ---------------------------------------------------------------- comparisons

inline void expect_same_bits(const DCALC_TIMING_DATA<float>& a, const DCALC_TIMING_DATA<float>& b) {
    // Bits are compared because == is too loose and too strict for floats: it treats 0.0 and -0.0
    // as equal, and a NaN as different from itself. The slot number is printed on failure.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(a[i]), std::bit_cast<std::uint32_t>(b[i])) << i;
}

// A failed ASSERT leaves only this helper, and the caller goes on with its next check. The same
// holds for the other comparison helpers, which return void because the ASSERT macros need that.
inline void expect_same_modifier(const DCALC_TIMING_MODIFIER* a, const DCALC_TIMING_MODIFIER* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Has to precede the casts below: they cast b by reference to the class found for a, which
    // would throw std::bad_cast if b were of an unrelated class.
    ASSERT_EQ(typeid(*a), typeid(*b)) << a->m_name;
    EXPECT_EQ(a->m_name, b->m_name);
    EXPECT_EQ(a->m_src_pin_regexes, b->m_src_pin_regexes);
    EXPECT_EQ(a->m_dst_pin_regexes, b->m_dst_pin_regexes);
    if (const auto* t = dynamic_cast<const DCALC_TIMING_INPUT_TRANSISTION_MODIFIER*>(a)) {
        expect_same_bits(t->m_data, dynamic_cast<const DCALC_TIMING_INPUT_TRANSISTION_MODIFIER&>(*b).m_data);
    } else if (const auto* s = dynamic_cast<const DCALC_TIMING_SCALE_MODIFIER*>(a)) {
        EXPECT_EQ(s->m_scale_type, dynamic_cast<const DCALC_TIMING_SCALE_MODIFIER&>(*b).m_scale_type);
        expect_same_bits(s->m_data, dynamic_cast<const DCALC_TIMING_SCALE_MODIFIER&>(*b).m_data);
    }
    // The delay modifiers of the other classes: their quadruple.
    const auto data_of = [](const DCALC_TIMING_MODIFIER* m) -> const DCALC_TIMING_DATA<float>* {
        if (auto* x = dynamic_cast<const DCALC_TIMING_ADDING_MODIFIER*>(m)) return &x->m_data;
        if (auto* x = dynamic_cast<const DCALC_TIMING_SCALING_MODIFIER*>(m)) return &x->m_data;
        if (auto* x = dynamic_cast<const DCALC_TIMING_CONSTANT_MODIFIER*>(m)) return &x->m_data;
        return nullptr;
    };
    // Data is compared only for classes that one of the casts recognises. For a modifier class
    // outside them just the class, name and patterns are compared, so a new class with data needs
    // a cast here.
    if (data_of(a) != nullptr) {
        ASSERT_NE(data_of(b), nullptr);
        expect_same_bits(*data_of(a), *data_of(b));
    }
}

// Each list of `b` holds, position by position, the modifier of `b`'s
// database that has the name of `a`'s modifier there.
inline void expect_same_collection(const DCALC_TIMING_MODIFIER_COLLECTION& a, const DCALC_TIMING_MODIFIER_COLLECTION& b,
                                   const DCALC_TIMING_DATABASE& db_b) {
    using LIST = std::vector<DCALC_TIMING_MODIFIER*> DCALC_TIMING_MODIFIER_COLLECTION::*;
    // Runs the same check over the lists through pointers to members. A list added to the
    // collection class has to be named here to be compared.
    for (LIST list :
         {&DCALC_TIMING_MODIFIER_COLLECTION::m_all_modifiers, &DCALC_TIMING_MODIFIER_COLLECTION::m_edge_modifiers,
          &DCALC_TIMING_MODIFIER_COLLECTION::m_setup_hold_offset_modifiers,
          &DCALC_TIMING_MODIFIER_COLLECTION::m_tco_offset_modifiers,
          &DCALC_TIMING_MODIFIER_COLLECTION::m_tco_scale_modifiers,
          &DCALC_TIMING_MODIFIER_COLLECTION::m_wire_scale_modifiers,
          &DCALC_TIMING_MODIFIER_COLLECTION::m_cell_scale_modifiers,
          &DCALC_TIMING_MODIFIER_COLLECTION::m_transition_time_modifiers}) {
        // Equal lengths are needed before the loop, which uses one index for both lists.
        ASSERT_EQ((a.*list).size(), (b.*list).size());
        for (std::size_t i = 0; i < (a.*list).size(); ++i) {
            // Pointers of two databases cannot be compared directly, so the name leads from a's
            // modifier to the object in b's table, and b's list must hold exactly that pointer. An
            // equal copy would fail. The contents are not looked at here.
            auto it = db_b.m_modifiers.find((a.*list)[i]->m_name);
            ASSERT_NE(it, db_b.m_modifiers.end());
            EXPECT_EQ((b.*list)[i], it->second) << "one object, reached from the table and the collection";
        }
    }
}

// Tables are compared by size and then by looking up a's keys in b; with unique keys, that proves
// the key sets equal without depending on the order of iteration.
inline void expect_same_database(const DCALC_TIMING_DATABASE& a, const DCALC_TIMING_DATABASE& b) {
    EXPECT_EQ(a.m_family, b.m_family);
    ASSERT_EQ(a.m_matchers.size(), b.m_matchers.size());
    for (const auto& [name, m] : a.m_matchers) {
        auto it = b.m_matchers.find(name);
        ASSERT_NE(it, b.m_matchers.end()) << name;
        EXPECT_EQ(it->second->m_name, m->m_name);
        EXPECT_EQ(it->second->m_src_pin_regex, m->m_src_pin_regex);
        EXPECT_EQ(it->second->m_dst_pin_regex, m->m_dst_pin_regex);
    }
    // The modifiers' contents are compared here, before the collections, whose check covers only
    // which objects they refer to.
    ASSERT_EQ(a.m_modifiers.size(), b.m_modifiers.size());
    for (const auto& [name, m] : a.m_modifiers) {
        auto it = b.m_modifiers.find(name);
        ASSERT_NE(it, b.m_modifiers.end()) << name;
        expect_same_modifier(m, it->second);
    }
    ASSERT_EQ(a.m_modifier_collections.size(), b.m_modifier_collections.size());
    for (const auto& [name, c] : a.m_modifier_collections) {
        auto it = b.m_modifier_collections.find(name);
        ASSERT_NE(it, b.m_modifier_collections.end()) << name;
        expect_same_collection(*c, *it->second, b);
    }
    ASSERT_EQ(a.m_corners.size(), b.m_corners.size());
    for (const auto& [key, value] : a.m_corners) {
        auto it = b.m_corners.find(key);
        ASSERT_NE(it, b.m_corners.end()) << key.m_device << "/" << key.m_voltage;
        EXPECT_EQ(it->second.m_target_model, value.m_target_model);
        // The corner's collection is the database's object of the same name.
        std::string name;
        // Searches backwards from the pointer to the name of the collection. A corner of a must
        // therefore use a collection of a's own table: otherwise the name stays empty, and the
        // lookup in b fails unless a collection is stored under an empty name.
        for (const auto& [n, c] : a.m_modifier_collections) {
            if (c == value.m_modifiers) name = n;
        }
        auto col = b.m_modifier_collections.find(name);
        ASSERT_NE(col, b.m_modifier_collections.end());
        // Identity, not equality: the second and third corners of the test database must both lead
        // to the single "slow" object of b.
        EXPECT_EQ(it->second.m_modifiers, col->second);
    }
    ASSERT_EQ(a.m_all_netlist_types.size(), b.m_all_netlist_types.size());
    for (KSYM type : a.m_all_netlist_types) EXPECT_TRUE(b.m_all_netlist_types.contains(type)) << type;
}

// Either pointer may be null. A null in a demands a null in b, and past that point both are known
// to be set.
inline void expect_same_details(const DCALC_TIMING_NET_DETAILS* a, const DCALC_TIMING_NET_DETAILS* b) {
    if (a == nullptr) {
        EXPECT_EQ(b, nullptr);
        return;
    }
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->m_nodes.size(), b->m_nodes.size());
    for (std::size_t i = 0; i < a->m_nodes.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a->m_nodes[i].m_capacitance),
                  std::bit_cast<std::uint32_t>(b->m_nodes[i].m_capacitance));
    }
    ASSERT_EQ(a->m_edges.size(), b->m_edges.size());
    for (std::size_t i = 0; i < a->m_edges.size(); ++i) {
        // Edge ends are node positions in the same network, so they can be compared as plain
        // numbers between the two objects.
        EXPECT_EQ(a->m_edges[i].m_nodes[0], b->m_edges[i].m_nodes[0]);
        EXPECT_EQ(a->m_edges[i].m_nodes[1], b->m_edges[i].m_nodes[1]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a->m_edges[i].m_resistance),
                  std::bit_cast<std::uint32_t>(b->m_edges[i].m_resistance));
    }
    using PAIRS = std::vector<std::pair<int, int>>;
    // Both pin containers are copied into vectors of pairs, so the order of the pins counts as
    // well as the pairs themselves.
    EXPECT_EQ(PAIRS(a->m_pins.begin(), a->m_pins.end()), PAIRS(b->m_pins.begin(), b->m_pins.end()));
    EXPECT_EQ(a->m_supports_high_accuracy_net_annotation, b->m_supports_high_accuracy_net_annotation);
    EXPECT_EQ(a->m_is_moded_net, b->m_is_moded_net);
}

inline void expect_same_debug_record(const DCALC_DEBUG_DDB& a, const DCALC_DEBUG_DDB& b) {
    ASSERT_EQ(a.m_nets_debug.size(), b.m_nets_debug.size());
    for (std::size_t i = 0; i < a.m_nets_debug.size(); ++i) expect_same_details(a.m_nets_debug[i], b.m_nets_debug[i]);
}

// Serves the capacitance, current-source and edge-data maps. Both directions are compared, from
// element to its modes and from mode to data index, because the second is stored rather than
// derived again here.
template <class MAP>
void expect_same_index_map(const MAP& a, const MAP& b) {
    ASSERT_EQ(a.m_elem_to_mode_list.size(), b.m_elem_to_mode_list.size());
    for (std::size_t e = 0; e < a.m_elem_to_mode_list.size(); ++e) {
        ASSERT_EQ(a.m_elem_to_mode_list[e].size(), b.m_elem_to_mode_list[e].size()) << e;
        for (std::size_t i = 0; i < a.m_elem_to_mode_list[e].size(); ++i) {
            EXPECT_EQ(a.m_elem_to_mode_list[e][i].mode_id, b.m_elem_to_mode_list[e][i].mode_id);
            EXPECT_EQ(a.m_elem_to_mode_list[e][i].index, b.m_elem_to_mode_list[e][i].index);
        }
    }
    EXPECT_EQ(a.m_mode_offset, b.m_mode_offset);
    ASSERT_EQ(a.m_mode_to_index_mapping.size(), b.m_mode_to_index_mapping.size());
    for (std::size_t i = 0; i < a.m_mode_to_index_mapping.size(); ++i) {
        EXPECT_EQ(a.m_mode_to_index_mapping[i].elem_id, b.m_mode_to_index_mapping[i].elem_id);
        EXPECT_EQ(a.m_mode_to_index_mapping[i].index, b.m_mode_to_index_mapping[i].index);
    }
    EXPECT_EQ(a.m_index_size, b.m_index_size);
}

// Same tags and values (by class and content), and the same sharing: two
// entries of `a` refer to one value exactly when those of `b` do.
inline void expect_same_wrapper(const DCALC_TIMING_EDGE_DATA_WRAPPER& a, const DCALC_TIMING_EDGE_DATA_WRAPPER& b) {
    EXPECT_EQ(a.m_index_vec, b.m_index_vec);
    ASSERT_EQ(a.m_data_vec.size(), b.m_data_vec.size());
    // Pairs of value pointers met so far, a's object beside b's object at the same position. They
    // are what the sharing check below compares against.
    std::vector<std::pair<const DCALC_TIMING_DELAY_TYPE*, const DCALC_TIMING_DELAY_TYPE*>> seen;
    for (std::size_t i = 0; i < a.m_data_vec.size(); ++i) {
        for (int w = 0; w < 2; ++w) {
            const auto& da = a.m_data_vec[i].m_waveforms[w].m_delays;
            const auto& db = b.m_data_vec[i].m_waveforms[w].m_delays;
            ASSERT_EQ(da.size(), db.size()) << i;
            for (std::size_t k = 0; k < da.size(); ++k) {
                EXPECT_TRUE(da[k].first == db[k].first);
                // The values are reached through base pointers, so the class is compared before
                // the contents. An entry without a value is not allowed for: typeid on a
                // dereferenced null pointer of a polymorphic class throws std::bad_typeid.
                ASSERT_EQ(typeid(*da[k].second), typeid(*db[k].second));
                EXPECT_TRUE(da[k].second->equal(db[k].second));
                // Checks both directions at once. If slots 0 and 5 share a value in a but b has
                // two equal copies, the left side is true and the right side false; if b merged
                // two values that a keeps apart, it is the other way round.
                for (const auto& [x, y] : seen) EXPECT_EQ(x == da[k].second, y == db[k].second) << "sharing";
                seen.emplace_back(da[k].second, db[k].second);
            }
        }
        // Bounds the work, as each new entry is compared with the whole list. With 68 pairs, 35
        // are erased and 33 stay: the very first and the latest 32. Sharing is thus checked
        // against those, not against entries already dropped.
        if (seen.size() > 64) seen.erase(seen.begin() + 1, seen.end() - 32);  // slot 0 stays, as the shared one
    }
}

// Maps and data are compared together, since an index map only has meaning with the data vector
// whose slots it names.
inline void expect_same_arcs(const DCALC_PER_CORNER_TIMING_ARCS& a, const DCALC_PER_CORNER_TIMING_ARCS& b) {
    expect_same_wrapper(a.m_edge_data, b.m_edge_data);
    expect_same_index_map(a.m_moded_cap_map, b.m_moded_cap_map);
    ASSERT_EQ(a.m_moded_cap_data.size(), b.m_moded_cap_data.size());
    for (std::size_t i = 0; i < a.m_moded_cap_data.size(); ++i)
        expect_same_bits(a.m_moded_cap_data[i], b.m_moded_cap_data[i]);
    expect_same_index_map(a.m_pin_ccs_map, b.m_pin_ccs_map);
    expect_same_wrapper(a.m_pin_ccs_data, b.m_pin_ccs_data);
    ASSERT_EQ(a.m_pin_capacitances.size(), b.m_pin_capacitances.size());
    for (const auto& [pin, cap] : a.m_pin_capacitances) {
        auto it = b.m_pin_capacitances.find(pin);
        ASSERT_NE(it, b.m_pin_capacitances.end()) << pin;
        expect_same_bits(cap, it->second);
    }
}

// Compares contents only; whether nets share a template is left to expect_same_net_manager.
inline void expect_same_net_template(const DCALC_TIMING_NET_TEMPLATE& a, const DCALC_TIMING_NET_TEMPLATE& b) {
    expect_same_bits(a.m_total_pin_cap, b.m_total_pin_cap);
    ASSERT_EQ(a.m_pi_model_params.size(), b.m_pi_model_params.size());
    for (std::size_t i = 0; i < a.m_pi_model_params.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            const PI_MODEL& x = a.m_pi_model_params[i][k];
            const PI_MODEL& y = b.m_pi_model_params[i][k];
            // By bits, as in expect_same_bits, so that the unset C2 of model 3 is compared like an
            // ordinary number.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.C1), std::bit_cast<std::uint32_t>(y.C1));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.C2), std::bit_cast<std::uint32_t>(y.C2));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.R), std::bit_cast<std::uint32_t>(y.R));
        }
    }
    EXPECT_EQ(a.m_elmore_values.m_num_dst_nodes, b.m_elmore_values.m_num_dst_nodes);
    EXPECT_EQ(a.m_elmore_values.m_dst_offset, b.m_elmore_values.m_dst_offset);
    ASSERT_EQ(a.m_elmore_values.m_edge_weights.size(), b.m_elmore_values.m_edge_weights.size());
    for (std::size_t i = 0; i < a.m_elmore_values.m_edge_weights.size(); ++i) {
        expect_same_bits(a.m_elmore_values.m_edge_weights[i], b.m_elmore_values.m_edge_weights[i]);
    }
}

// Same nets, templates and details; nets of `b` share templates as those of `a` do.
inline void expect_same_net_manager(const DCALC_TIMING_NET_MANAGER& a, const DCALC_TIMING_NET_MANAGER& b) {
    // Templates are compared by position, so the order of the list is part of what has to survive.
    // The position also serves below to identify a net's template.
    ASSERT_EQ(a.m_net_templates.size(), b.m_net_templates.size());
    for (std::size_t t = 0; t < a.m_net_templates.size(); ++t) {
        expect_same_net_template(*a.m_net_templates[t], *b.m_net_templates[t]);
    }
    ASSERT_EQ(a.m_nets.size(), b.m_nets.size());
    for (std::size_t n = 0; n < a.m_nets.size(); ++n) {
        const DCALC_TIMING_NET& x = a.m_nets[n];
        const DCALC_TIMING_NET& y = b.m_nets[n];
        // Copies the range from data() to data() + size(), which gives the same result whether the
        // pins are held inline or on the heap.
        EXPECT_EQ(
            std::vector<std::int32_t>(x.m_endpoint_pins.data(), x.m_endpoint_pins.data() + x.m_endpoint_pins.size()),
            std::vector<std::int32_t>(y.m_endpoint_pins.data(), y.m_endpoint_pins.data() + y.m_endpoint_pins.size()))
            << n;
        // Turns each template pointer into its position, as addresses differ between the managers.
        // The three test nets give 0, 0 and 1. A pointer not found gives the list size, so a net
        // of b that still pointed to a template of a would yield 2 and fail.
        std::size_t tx = 0, ty = 0;
        while (tx < a.m_net_templates.size() && a.m_net_templates[tx].get() != x.m_template) ++tx;
        while (ty < b.m_net_templates.size() && b.m_net_templates[ty].get() != y.m_template) ++ty;
        EXPECT_EQ(tx, ty) << "net " << n << " refers to the manager's template of the same position";
        expect_same_details(x.m_net_details.get(), y.m_net_details.get());
    }
}

// ---------------------------------------------------------------- block model

// A common model of two Liberty cells ("cell", with modes, and "buf") under
// a top module with three instances of them, observable ports and
// edge-data bit sets of two lengths.
inline std::unique_ptr<DCALC_TIMING_MODULES> make_common_model() {
    auto model = std::make_unique<DCALC_TIMING_MODULES>("lab", "rel-7", static_cast<DEV_FAMILY_ENUM>(15), "key-42");
    DCALC_TIMING_BLOCK_INFO* cell = model->create_module("cell");
    // Pin ids are the ids of their names in the string table. A string table read back in another
    // order would therefore rename the pins, which is why expect_same_strings compares id by id.
    const DCALC_TIMING_PIN_ID a(cell->create_str_id("a")), b(cell->create_str_id("b")), z(cell->create_str_id("z"));
    cell->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
    cell->create_pin(b, DCALC_PIN_TYPE_INPUT, true);
    cell->create_pin(z, DCALC_PIN_TYPE_OUTPUT, true);
    // Two edges end in z, with opposite unateness and a different last flag, so that they stay
    // distinguishable. They are the edges that ids 0 and 1 refer to in the edge data map below.
    cell->add_edge({{}, a}, {{}, z}, CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    cell->add_edge({{}, b}, {{}, z}, CDB_NEG_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, true);
    cell->set_liberty_module(true);
    DCALC_TIMING_ARCS& arcs = cell->get_timing_arcs();
    // The two modes use the attribute "speed" with different plain values and "ctl" with bit
    // expressions, so both the basic and the bit-vector tables of the arcs get entries.
    arcs.register_attribute_settings("m_fast", {"speed/fast", "ctl/(b0&!b2)"});
    arcs.register_attribute_settings("m_slow", {"speed/slow", "ctl/(b1)"});
    // Edge 0 has data in mode 0 only and edge 1 in mode 1 only. The mapping is set up for the two
    // modes after both are registered.
    arcs.get_edge_data_map().register_index(DCALC_TIMING_EDGE_ID(0), 0);
    arcs.get_edge_data_map().register_index(DCALC_TIMING_EDGE_ID(1), 1);
    arcs.get_edge_data_map().setup_mode_to_data_index_mapping(2);
    // 37 bits, all set, are one 32-bit word and five bits more, which tests the partly filled end.
    // The fall set has 3 bits, of which only bit 1 is set: 0, 1, 0.
    arcs.get_edge_data_transition(DCALC_RISE).resize(37, true);
    arcs.get_edge_data_transition(DCALC_FALL).resize(3, false);
    arcs.get_edge_data_transition(DCALC_FALL).set(1);

    DCALC_TIMING_BLOCK_INFO* buf = model->create_module("buf");
    const DCALC_TIMING_PIN_ID i(buf->create_str_id("i")), o(buf->create_str_id("o"));
    buf->create_pin(i, DCALC_PIN_TYPE_INPUT, true);
    buf->create_pin(o, DCALC_PIN_TYPE_OUTPUT, true);
    buf->add_edge({{}, i}, {{}, o}, CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    buf->set_liberty_module(true);

    DCALC_TIMING_BLOCK_INFO* top = model->create_module("top");
    // The last argument is false for the pins of the top module and true for those of the two
    // Liberty cells, so both values occur in the stored pins.
    top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id("in")), DCALC_PIN_TYPE_INPUT, false);
    top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id("out")), DCALC_PIN_TYPE_OUTPUT, false);
    // "u1" and "u2" are instances of one module. After reading, both must lead to the same object,
    // which expect_same_common_model checks.
    top->add_instance(cell, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("u1")));
    top->add_instance(cell, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("u2")));
    top->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("b1")));
    // Comes after the pins and instances of top are complete, as it expands what is there at the
    // time. The ports added below refer to pin instances of the expanded design, such as
    // "top/u1/z".
    model->expand_hierarchy(top, "top");
    model->set_num_net_ids(5);
    model->add_observable_port(DCALC_PORT_ID(0), "top/in", DCALC_SPECIAL_PORT_PRESERVE);
    model->add_observable_port(DCALC_PORT_ID(3), "top/u1/z", DCALC_SPECIAL_PORT_RETIMER);
    return model;
}

// One corner of the common model: arc data for every module (built by
// make_per_corner_arcs, moved in place) and the nets of make_net_manager.
inline std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> make_corner_model(const DCALC_TIMING_MODULES& common,
                                                                          int arcs = 6, int size = 3) {
    auto corner = std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>();
    corner->m_model_name = "lab_slow_85";
    corner->m_common_model_name = "lab";
    // Taken from the common model instead of being written out, so the corner always names the key
    // of the model it was built for, here "key-42".
    corner->m_common_model_key = common.get_built_model_key();
    corner->m_vcc = 0.85f;
    for (const auto& [id, module] : common.get_bcm_timing_modules()) {
        // The module id is added to the slot count, so the modules get different amounts of data:
        // with the default of 6, module id 2 has 8 slots. Arcs attached to the wrong module would
        // then differ in size.
        std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> made = make_per_corner_arcs(arcs + id, size);
        // An empty entry is inserted first and filled in place through the reference. The
        // reference is used only until the end of this pass, before the next insertion into the
        // map.
        DCALC_PER_CORNER_TIMING_ARCS& into =
            corner->m_per_corner_timing_arcs.insert_impl(id, DCALC_PER_CORNER_TIMING_ARCS()).first->second;
        // The members are exchanged as a set, because the maps hold indexes into the data vectors
        // beside them. What is left in `made` is the empty content, destroyed at the end of the
        // pass.
        std::swap(into.m_edge_data, made->m_edge_data);
        std::swap(into.m_moded_cap_map, made->m_moded_cap_map);
        std::swap(into.m_moded_cap_data, made->m_moded_cap_data);
        std::swap(into.m_pin_ccs_map, made->m_pin_ccs_map);
        std::swap(into.m_pin_ccs_data, made->m_pin_ccs_data);
        into.m_pin_capacitances.swap(made->m_pin_capacitances);
        into.m_templated_delays.swap(made->m_templated_delays);
    }
    std::unique_ptr<DCALC_TIMING_NET_MANAGER> nets = make_net_manager();
    // Nets and templates have to move together. The nets point to the template objects, which stay
    // at their addresses when the owning pointers are swapped; if only the nets were moved, the
    // templates would be destroyed with `nets` on return.
    std::swap(corner->m_net_manager.m_nets, nets->m_nets);
    std::swap(corner->m_net_manager.m_net_templates, nets->m_net_templates);
    return corner;
}

template <class GRAPH>
void expect_same_graph(const GRAPH& a, const GRAPH& b) {
    EXPECT_EQ(a.get_num_node_ids(), b.get_num_node_ids());
    ASSERT_EQ(a.get_nodes().size(), b.get_nodes().size());
    for (std::size_t n = 0; n < a.get_nodes().size(); ++n) {
        // memcmp covers every byte of a node, padding included, so nodes with equal members but
        // different padding bytes would count as different.
        EXPECT_EQ(std::memcmp(&a.get_nodes()[n], &b.get_nodes()[n], sizeof(a.get_nodes()[n])), 0) << n;
    }
    ASSERT_EQ(a.get_edges().size(), b.get_edges().size());
    for (std::size_t e = 0; e < a.get_edges().size(); ++e) {
        const auto& x = a.get_edges()[e];
        const auto& y = b.get_edges()[e];
        EXPECT_EQ(x.m_source, y.m_source) << e;
        EXPECT_EQ(x.m_target, y.m_target) << e;
        EXPECT_EQ(std::memcmp(&x.m_data, &y.m_data, sizeof(x.m_data)), 0) << e;
    }
    // The fanout links are compared as stored, not just the edges they connect, so the order in
    // which the fanout of a node is walked must be the same in both graphs.
    EXPECT_EQ(a.get_first_fanout().get_container(), b.get_first_fanout().get_container());
    EXPECT_EQ(a.get_next_fanout().get_container(), b.get_next_fanout().get_container());
    EXPECT_EQ(a.get_last_fanout().get_container(), b.get_last_fanout().get_container());
    EXPECT_EQ(a.get_prev_fanout().get_container(), b.get_prev_fanout().get_container());
    // The heads of the free lists belong to the state of the graph too: two graphs with the same
    // nodes and edges can still differ in which ids are free.
    EXPECT_EQ(a.get_first_node_id_on_free_list(), b.get_first_node_id_on_free_list());
    EXPECT_EQ(a.get_first_edge_id_on_free_list(), b.get_first_edge_id_on_free_list());
}

// An id is a position in the table, so equal sets of strings are not enough: each id must give the
// same string.
inline void expect_same_strings(const DCALC_TIMING_STRING_DATABASE& a, const DCALC_TIMING_STRING_DATABASE& b) {
    ASSERT_EQ(a.size(), b.size());
    for (int id = 0; id < a.size(); ++id) EXPECT_EQ(a.get_string(id), b.get_string(id)) << id;
}

inline void expect_same_arcs_of_module(const DCALC_TIMING_ARCS& a, const DCALC_TIMING_ARCS& b) {
    ASSERT_EQ(a.get_basic_attributes().size(), b.get_basic_attributes().size());
    for (std::size_t i = 0; i < a.get_basic_attributes().size(); ++i) {
        EXPECT_EQ(a.get_basic_attributes()[i].m_sym, b.get_basic_attributes()[i].m_sym);
        EXPECT_EQ(a.get_basic_attributes()[i].m_values, b.get_basic_attributes()[i].m_values);
    }
    EXPECT_EQ(a.get_bitvec_attributes(), b.get_bitvec_attributes());
    // Copies a hash table in its iteration order, so the comparison below also requires that both
    // tables list their entries in the same order.
    const auto pairs = [](const auto& v) { return std::vector<std::pair<KSYM, std::int32_t>>(v.begin(), v.end()); };
    EXPECT_EQ(pairs(a.get_basic_hash()), pairs(b.get_basic_hash()));
    EXPECT_EQ(pairs(a.get_bitvec_hash()), pairs(b.get_bitvec_hash()));
    EXPECT_EQ(a.get_expression_count(), b.get_expression_count());
    ASSERT_EQ(a.get_mode_count(), b.get_mode_count());
    for (int m = 0; m < a.get_mode_count(); ++m) {
        EXPECT_EQ(a.get_mode_name(m), b.get_mode_name(m));
        // Looks the mode up in the opposite direction, from b's name back to the number, which
        // tests the name table of the model read as well as its list of names.
        EXPECT_EQ(b.get_mode_id(b.get_mode_name(m)), m);
        const DCALC_CONDITION_SET& x = a.get_condition_set(m);
        const DCALC_CONDITION_SET& y = b.get_condition_set(m);
        EXPECT_EQ(x.m_basic_set, y.m_basic_set);
        ASSERT_EQ(x.m_bitvec_set.size(), y.m_bitvec_set.size());
        for (std::size_t k = 0; k < x.m_bitvec_set.size(); ++k) {
            EXPECT_EQ(x.m_bitvec_set[k].first, y.m_bitvec_set[k].first);
            // The expressions are separate objects reached by pointer, so their text is compared
            // and not their addresses.
            EXPECT_EQ(x.m_bitvec_set[k].second->m_debug_str, y.m_bitvec_set[k].second->m_debug_str);
        }
    }
    expect_same_index_map(a.get_edge_data_map(), b.get_edge_data_map());
    for (const DCALC_WAVEFORM_TYPE_ENUM t : {DCALC_RISE, DCALC_FALL}) {
        ASSERT_EQ(a.get_edge_data_transition(t).size(), b.get_edge_data_transition(t).size());
        // The sizes are equal at this point, so one index is valid for both bit sets. For the test
        // model's "cell" that is 37 bits for rise and 3 for fall.
        for (std::uint32_t i = 0; i < a.get_edge_data_transition(t).size(); ++i) {
            EXPECT_EQ(a.get_edge_data_transition(t)[i], b.get_edge_data_transition(t)[i]) << t << " " << i;
        }
    }
}

// Same modules, instances, pins, graphs and tables; `b`'s modules point back
// to `b`, and its top module is its map's entry of the same id.
inline void expect_same_common_model(const DCALC_TIMING_MODULES& a, const DCALC_TIMING_MODULES& b) {
    EXPECT_EQ(a.get_sw_atom_type(), b.get_sw_atom_type());
    EXPECT_EQ(a.get_release_tag(), b.get_release_tag());
    EXPECT_EQ(a.get_built_model_key(), b.get_built_model_key());
    EXPECT_EQ(a.get_family(), b.get_family());
    EXPECT_EQ(a.get_default_capacitive_decoupling_factor(), b.get_default_capacitive_decoupling_factor());
    EXPECT_EQ(a.get_num_net_ids(), b.get_num_net_ids());
    EXPECT_EQ(a.get_top_level_instance_id(), b.get_top_level_instance_id());
    EXPECT_EQ(a.get_bcm_traits(), b.get_bcm_traits());
    // The string tables come before the modules, whose pin and instance ids only mean the same
    // thing if the tables agree.
    expect_same_strings(a.get_string_database(), b.get_string_database());
    expect_same_strings(a.get_instance_name_db(), b.get_instance_name_db());
    expect_same_graph(a.get_full_graph(), b.get_full_graph());

    ASSERT_EQ(a.get_bcm_timing_modules().size(), b.get_bcm_timing_modules().size());
    ASSERT_NE(b.get_top_module(), nullptr);
    // Leads from a's top module through its id to b's map, so b's top must be the very object in
    // that map. a must have a top module, since it is dereferenced here.
    EXPECT_EQ(b.get_top_module(), b.get_module_info(a.get_top_module()->get_id()));
    for (const auto& [id, x] : a.get_bcm_timing_modules()) {
        // Adds the module name to failures reported until the end of this pass, also to those from
        // the helpers called below.
        SCOPED_TRACE(x->get_module_name());
        const DCALC_TIMING_BLOCK_INFO* y = b.get_module_info(DCALC_TIMING_BLOCK_ID(id));
        ASSERT_NE(y, nullptr);
        // Compares addresses: the module must use the string table inside b. A table with equal
        // strings elsewhere, for instance that of a, would fail.
        EXPECT_EQ(&y->get_string_database(), &b.get_string_database()) << "the module belongs to the model read";
        EXPECT_EQ(y->get_id(), x->get_id());
        EXPECT_EQ(y->is_liberty_module(), x->is_liberty_module());
        EXPECT_EQ(y->get_input_pins(), x->get_input_pins());
        EXPECT_EQ(y->get_output_pins(), x->get_output_pins());
        ASSERT_EQ(y->get_pin_table().size(), x->get_pin_table().size());
        for (const auto& [pin, entry] : x->get_pin_table()) {
            const auto it = y->get_pin_table().find(pin);
            ASSERT_NE(it, y->get_pin_table().end()) << pin;
            EXPECT_EQ(it->second.first, entry.first);
            const DCALC_TIMING_PIN_INFO& p = entry.second;
            const DCALC_TIMING_PIN_INFO& q = it->second.second;
            EXPECT_EQ(q.m_id, p.m_id);
            EXPECT_EQ(q.m_pin_type, p.m_pin_type);
            EXPECT_EQ(q.m_liberty_pin, p.m_liberty_pin);
            EXPECT_EQ(q.m_driver_pin, p.m_driver_pin);
            EXPECT_EQ(q.m_receiver_pin, p.m_receiver_pin);
        }
        ASSERT_EQ(y->get_sub_instances().size(), x->get_sub_instances().size());
        for (const auto& [sub, entry] : x->get_sub_instances()) {
            const auto it = y->get_sub_instances().find(sub);
            ASSERT_NE(it, y->get_sub_instances().end()) << sub;
            EXPECT_EQ(it->second.first, entry.first);
            // The module of a sub-instance is translated by id into b's map. For "u1" and "u2"
            // that gives b's single "cell" object, so a separate copy for either would fail.
            EXPECT_EQ(it->second.second, b.get_module_info(entry.second->get_id())) << "one object per module";
        }
        const DCALC_TIMING_EDGE_MANAGER& ex = x->get_edge_manager();
        const DCALC_TIMING_EDGE_MANAGER& ey = y->get_edge_manager();
        expect_same_graph(ex.get_edge_graph(), ey.get_edge_graph());
        // Looks the nodes up by pin in both managers, since the graph comparison covers the node
        // list but not the search from a pin to its node.
        for (const DCALC_TIMING_EDGE_PIN_ID& pin : ex.get_edge_graph().get_nodes()) {
            EXPECT_EQ(ey.find_node(pin), ex.find_node(pin));
        }
        expect_same_arcs_of_module(x->get_timing_arcs(), y->get_timing_arcs());
        const std::vector<int>* ia = a.get_instances_of_block(DCALC_TIMING_BLOCK_ID(id));
        const std::vector<int>* ib = b.get_instances_of_block(DCALC_TIMING_BLOCK_ID(id));
        // The list may be null for a module; then it must be null in both models. The contents are
        // compared only if it is present.
        ASSERT_EQ(ia == nullptr, ib == nullptr);
        if (ia != nullptr) {
            EXPECT_EQ(*ia, *ib);
        }
    }
    ASSERT_EQ(a.get_num_instances(), b.get_num_instances());
    for (int i = 0; i < a.get_num_instances(); ++i) {
        const DCALC_TIMING_BLOCK_INSTANCE* x = a.get_instance(DCALC_INSTANCE_ID(i));
        const DCALC_TIMING_BLOCK_INSTANCE* y = b.get_instance(DCALC_INSTANCE_ID(i));
        // The block pointer is checked through b's map and the derate by value, because raw bytes
        // are compared only from m_id onwards.
        EXPECT_EQ(y->m_block, b.get_module_info(x->m_block->get_id())) << i;
        EXPECT_EQ(y->m_dir_derate, x->m_dir_derate);
        // Compares the bytes from m_id to the end of the object. A pointer member placed after
        // m_id would break this, as addresses differ between models, and a member placed before
        // m_id has to be compared by name.
        EXPECT_EQ(std::memcmp(&x->m_id, &y->m_id,
                              sizeof(DCALC_TIMING_BLOCK_INSTANCE) - offsetof(DCALC_TIMING_BLOCK_INSTANCE, m_id)),
                  0)
            << i;
    }
    ASSERT_EQ(a.get_num_pin_instances(), b.get_num_pin_instances());
    for (int p = 0; p < a.get_num_pin_instances(); ++p) {
        const DCALC_TIMING_PIN_HANDLE* x = a.get_pin_instance(DCALC_PORT_ID(p));
        const DCALC_TIMING_PIN_HANDLE* y = b.get_pin_instance(DCALC_PORT_ID(p));
        // Pin instances are compared member by member at the same port number, so their numbering
        // has to survive too; the nets of a corner refer to pins by such numbers.
        EXPECT_EQ(y->m_pin_inst_id, x->m_pin_inst_id);
        EXPECT_EQ(y->m_pin_id, x->m_pin_id);
        EXPECT_EQ(y->m_block_inst_id, x->m_block_inst_id);
        EXPECT_EQ(y->m_net_id, x->m_net_id);
        EXPECT_EQ(y->m_physical_pin_id, x->m_physical_pin_id);
        EXPECT_EQ(y->m_logical, x->m_logical);
        EXPECT_EQ(y->m_on_constraint_path, x->m_on_constraint_path);
    }
}

inline void expect_same_corner_model(const DCALC_PER_CORNER_TIMING_MODULES& a,
                                     const DCALC_PER_CORNER_TIMING_MODULES& b) {
    EXPECT_EQ(a.m_model_name, b.m_model_name);
    EXPECT_EQ(a.m_common_model_name, b.m_common_model_name);
    EXPECT_EQ(a.m_common_model_key, b.m_common_model_key);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m_vcc), std::bit_cast<std::uint32_t>(b.m_vcc));
    ASSERT_EQ(a.m_per_corner_timing_arcs.size(), b.m_per_corner_timing_arcs.size());
    // Arcs are matched by module id, not by position in the map, so the iteration order of the two
    // maps does not matter.
    for (const auto& [id, arcs] : a.m_per_corner_timing_arcs) {
        const auto it = b.m_per_corner_timing_arcs.find(id);
        ASSERT_NE(it, b.m_per_corner_timing_arcs.end()) << id;
        expect_same_arcs(arcs, it->second);
    }
    expect_same_net_manager(a.m_net_manager, b.m_net_manager);
}

// Writes `root` through `xfr` as the one archive at `base` (uncompressed),
// as an installed or saved model is stored.
template <class T>
void write_root(const std::string& base, PDB_XFR_PTR_FUNC xfr, T* root) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    // Takes the address of the pointer, not the object, because the transfer function is one for
    // pointers. T is not checked against xfr, so the caller has to pass a pair that belongs
    // together.
    pdb_write_ptr(archive, "", ".ddb", xfr, &root, 32768, 3, CLW_COMPRESSION_NONE);
    archive.close();
}

}  // namespace dcalc_pdb_test
