/*
 * Builds and queries a timing model: modules with pins, sub-instances and timing edges, and the
 * flat instances and pin instances expanded from a top module. Modules must be filled in before
 * expand_hierarchy runs, because each instance and pin then gets a number derived from its ordinal
 * in its module. Names are ids in two string databases: m_string_database for module, pin and
 * sub-instance names, and m_instance_name_db for full instance paths, whose ids equal the indices
 * in m_instances. Pin handles hold such ids and go back through the instance to its module's pin
 * table, so a flag that add_edge sets on a module pin shows on that pin in each instance. Broken
 * assumptions end in DCALC_FAIL or DCALC_CHECK.
 */
#include "ddb/dcalc/dcalc_timing_modules.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_modules"

namespace {

// Lists the block's traits in the debug output when a stored model is completed.
const bool s_debug_dump_traits = cfg_is_on("dcalc_debug_dump_traits", false);

// Folds one value into a running hash, so the order in which values are folded matters. The
// arithmetic is unsigned, so negative ids such as -1 convert and wrap without undefined behaviour.
// A zero still changes the result: h = 0 and v = 0 give 0x9E3779B9.
std::uint32_t hash_combine(std::uint32_t h, std::int32_t v) {
    return h ^ (static_cast<std::uint32_t>(v) + 0x9E3779B9u + (h << 6) + (h >> 2));
}

// True for the types whose edge carries a signal through a cell. add_edge uses this to mark the
// source as a receiver and the target as a driver.
bool is_arc_type(DCALC_TIMING_TYPE_ENUM t) {
    return t == DCALC_TIMING_TYPE_COMBINATIONAL || t == DCALC_TIMING_TYPE_TCO ||
           t == DCALC_TIMING_TYPE_TRANSPARENT_TDQ || t == DCALC_TIMING_TYPE_CLEAR || t == DCALC_TIMING_TYPE_PRESET;
}

}  // namespace

// One shared description for wires: a net passes its signal on uninverted, hence positive unate,
// and the half-unate flag stays off.
const DCALC_TIMING_EDGE_INFO DCALC_TIMING_MODULES::s_wire_edge_info{CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false};

// ---------------------------------------------------------------------------
// Edges
// ---------------------------------------------------------------------------

const char* DCALC_TIMING_EDGE_INFO::get_dot_string() const {
    // Unateness chooses the colour for signal arcs alone; wires and checks are styled by timing
    // type. The inner switch has no break after it because each of its cases returns or fails, so
    // control must not run on into the wire case.
    switch (m_timing_type) {
        case DCALC_TIMING_TYPE_COMBINATIONAL:
        case DCALC_TIMING_TYPE_TCO:
        case DCALC_TIMING_TYPE_TRANSPARENT_TDQ:
        case DCALC_TIMING_TYPE_CLEAR:
        case DCALC_TIMING_TYPE_PRESET:
            switch (m_unateness) {
                case CDB_POS_UNATE:
                    return " [color=blue]";
                case CDB_NEG_UNATE:
                    return " [color=red]";
                case CDB_NON_UNATE:
                    return " [color=black]";
                default:
                    DCALC_FAIL("Unknown unateness");
            }
        case DCALC_TIMING_TYPE_NET_RC:
            return " [color=gray]";
        // Checks are dotted to set them apart from edges that carry a signal, which are drawn with
        // the default line.
        case DCALC_TIMING_TYPE_SETUP_HOLD:
        case DCALC_TIMING_TYPE_RECOVERY_REMOVAL:
            return " [style=dotted,color=blue]";
        case DCALC_TIMING_TYPE_MINIMUM_PERIOD:
        case DCALC_TIMING_TYPE_MIN_PULSE_WIDTH:
            return " [style=dotted,color=gray]";
        case DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH:
        case DCALC_TIMING_TYPE_LOW_PULSE_WIDTH:
            return " [style=dotted,color=black]";
        default:
            DCALC_FAIL("Error: Unhandled timing type");
    }
}

// Compares all six fields. The half-unate flag is not part of the key, so two requests that differ
// in that flag alone mean the same edge.
bool DCALC_TIMING_EDGE_MANAGER::DCALC_EDGE_KEY::operator==(const DCALC_EDGE_KEY& other) const {
    return std::equal(std::begin(m_d), std::end(m_d), std::begin(other.m_d));
}

// Covers the same six fields as operator==, so equal keys have equal hashes. The fold depends on
// order, so an edge and its reverse are normally told apart.
std::uint32_t DCALC_TIMING_EDGE_MANAGER::EDGE_KEY_OPS::hash(const DCALC_EDGE_KEY& key) noexcept {
    std::uint32_t h = 0;
    for (std::int32_t v : key.m_d) h = hash_combine(h, v);
    return h;
}

// Hashes the instance as well as the pin, because pins of one name on different sub-instances are
// different nodes.
std::uint32_t DCALC_TIMING_EDGE_MANAGER::EDGE_PIN_OPS::hash(const DCALC_TIMING_EDGE_PIN_ID& pin) noexcept {
    return hash_combine(hash_combine(0, pin.m_parent_inst.get_int_data()), pin.m_pin.get_int_data());
}

// Returns the edge with these ends, unateness and type, adding it when there is none. `created`
// tells the caller which happened; add_edge uses it to run its pin checks once per edge. Two arcs
// between the same pins with different unateness stay two edges.
DCALC_TIMING_EDGE_ID DCALC_TIMING_EDGE_MANAGER::find_or_add_edge(const DCALC_TIMING_EDGE_PIN_ID& from,
                                                                 const DCALC_TIMING_EDGE_PIN_ID& to,
                                                                 CDB_UNATENESS_ENUM unateness,
                                                                 DCALC_TIMING_TYPE_ENUM timing_type,
                                                                 bool allow_half_unate, bool& created) {
    // The field order, target before source, must stay the same as in find_edge. If one of them
    // changed alone, lookups there would miss edges stored here.
    DCALC_EDGE_KEY key;
    key.m_d[0] = to.m_pin.get_int_data();
    key.m_d[1] = to.m_parent_inst.get_int_data();
    key.m_d[2] = from.m_pin.get_int_data();
    key.m_d[3] = from.m_parent_inst.get_int_data();
    key.m_d[4] = static_cast<std::int8_t>(unateness);
    key.m_d[5] = static_cast<std::int8_t>(timing_type);
    if (auto it = m_edge_id_lookup.find(key); it != m_edge_id_lookup.end()) {
        const int edge_id = it->second;
        DCALC_CHECK(has_edge_info(edge_id), "has_edge_info(edge_id)");
        // The flag can be switched on by a repeated request but is not switched off: adding with
        // true and then with false leaves it true.
        if (allow_half_unate) mutable_edge_info(edge_id).m_allow_half_unate = true;
        created = false;
        return edge_id;
    }
    // Placed after the lookup on purpose: a finalized graph still answers for edges it has, and
    // refuses just new ones.
    DCALC_CHECK(!m_edge_graph.is_finalized(), "!m_edge_graph.is_finalized()");

    // Gives one graph node to each pair of instance and pin, so that edges meeting at a pin share
    // the node. The graph and m_node_id_lookup must grow together, or the same pin would later get
    // a second node.
    auto node_of = [this](const DCALC_TIMING_EDGE_PIN_ID& pin) {
        if (auto it = m_node_id_lookup.find(pin); it != m_node_id_lookup.end()) return it->second;
        const int node = m_edge_graph.add_node(pin);
        m_node_id_lookup.insert_impl(pin, node);
        return node;
    };
    // The target's node is looked up before the source's. With two new pins the target therefore
    // enters the graph first, and swapping these lines would change the order of the nodes.
    const int to_node = node_of(to);
    const int from_node = node_of(from);
    // An unknown type is reported on standard output and the edge is still added.
    if (timing_type == DCALC_TIMING_TYPE_UNKNOWN) std::printf("UNKNOWN TIMING TYPE\n");

    DCALC_TIMING_EDGE_INFO info;
    info.m_unateness = static_cast<std::int8_t>(unateness);
    info.m_timing_type = timing_type;
    info.m_allow_half_unate = allow_half_unate;
    const int id = m_edge_graph.add_edge(from_node, to_node, info);
    // Entered after the graph holds the edge, so an id found in the lookup has its edge info,
    // which the check on the hit path relies on.
    m_edge_id_lookup.insert_impl(key, id);
    created = true;
    return id;
}

// The graph hands out its edges read-only; the manager owns the graph and
// changes only the half-unate flag of an edge, which no link depends on.
DCALC_TIMING_EDGE_INFO& DCALC_TIMING_EDGE_MANAGER::mutable_edge_info(DCALC_TIMING_EDGE_ID id) {
    // The id is used as an index with no range check; find_or_add_edge checks has_edge_info before
    // it calls this.
    return const_cast<DCALC_TIMING_EDGE_INFO&>(m_edge_graph.get_edges()[static_cast<std::size_t>(id)].m_data);
}

// The id is the edge's index in the graph's edge list. The returned reference points into that
// list, so don't keep it while edges are still being added.
const DCALC_TIMING_EDGE_INFO& DCALC_TIMING_EDGE_MANAGER::get_edge_info(DCALC_TIMING_EDGE_ID id) const {
    DCALC_CHECK(has_edge_info(id), "has_edge_info(id)");
    return m_edge_graph.get_edges()[static_cast<std::size_t>(id)].m_data;
}

// Gives text of the form "source -> target (unateness type)". add_edge puts it in its failure
// message.
std::string DCALC_TIMING_EDGE_MANAGER::get_edge_str(const DCALC_TIMING_STRING_DATABASE& strings,
                                                    DCALC_TIMING_EDGE_ID id) const {
    DCALC_CHECK(has_edge_info(id), "has_edge_info(id)");
    const auto& edge = m_edge_graph.get_edges()[static_cast<std::size_t>(id)];
    const auto& nodes = m_edge_graph.get_nodes();
    // The strings from get_str are temporaries that live until this whole expression ends, so
    // their c_str pointers hold during the call but must not be stored.
    return ZOLTRA::fmt_sprintf(
        "%s -> %s (%s %s)", nodes[static_cast<std::size_t>(edge.m_source)].get_str(strings).c_str(),
        nodes[static_cast<std::size_t>(edge.m_target)].get_str(strings).c_str(),
        dcalc_unateness_name(edge.m_data.m_unateness), get_timing_type_string(edge.m_data.m_timing_type));
}

// ---------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------

DCALC_TIMING_BLOCK_INFO::DCALC_TIMING_BLOCK_INFO(DCALC_TIMING_MODULES* modules, DCALC_TIMING_BLOCK_ID id)
    : m_modules(modules), m_id(id) {}

std::string DCALC_TIMING_BLOCK_INFO::get_module_name() const { return m_id.get_str(get_string_database()); }

const DCALC_TIMING_STRING_DATABASE& DCALC_TIMING_BLOCK_INFO::get_string_database() const {
    return m_modules->get_string_database();
}

// Adds the text to the model's shared database if needed, unlike get_str_id, which just looks it
// up.
int DCALC_TIMING_BLOCK_INFO::create_str_id(const std::string& text) {
    return m_modules->get_string_database().create_id(text.c_str());
}

int DCALC_TIMING_BLOCK_INFO::get_str_id(std::string_view text) const { return get_string_database().get_id(text); }

std::string DCALC_TIMING_BLOCK_INFO::get_pin_str(const DCALC_TIMING_EDGE_PIN_ID& pin) const {
    return pin.get_str(get_string_database());
}

// Adds a pin to the module's table and gives it the next ordinal. The first definition wins: a
// repeated call changes neither the type nor the Liberty flag. Expansion turns ordinals into pin
// instance numbers, so pins must be created before the module is expanded.
void DCALC_TIMING_BLOCK_INFO::create_pin(DCALC_TIMING_PIN_ID pin, DCALC_PIN_TYPE_ENUM type, bool liberty_pin) {
    if (auto it = m_pins.find(pin.get_int_data()); it != m_pins.end()) {
        const DCALC_PIN_TYPE_ENUM existing = it->second.second.m_pin_type;
        // A conflicting type is worth a warning and no more, and is silent unless build-time
        // warnings are on. The same pin given again with the same type is normal.
        if (existing != type && print_build_time_warnings()) {
            std::printf("[WARNING] Pin %s on block %s has conflicting definitions (%s vs %s)\n",
                        pin.get_str(get_string_database()).c_str(), get_module_name().c_str(),
                        get_pin_type_str(existing), get_pin_type_str(type));
        }
        return;
    }
    // Accepts the four kinds that a module pin can have; other values, such as the illegal type,
    // fail before anything is stored.
    if (type != DCALC_PIN_TYPE_INPUT && type != DCALC_PIN_TYPE_OUTPUT && type != DCALC_PIN_TYPE_INOUT &&
        type != DCALC_PIN_TYPE_WIRE) {
        DCALC_FAIL("pin.is_internal()");
    }
    DCALC_TIMING_PIN_INFO info;
    info.m_id = pin;
    info.m_pin_type = type;
    info.m_liberty_pin = liberty_pin;
    // The size before insertion becomes the ordinal, so the ordinals run from 0 without gaps: the
    // third pin gets 2. create_block checks for this.
    m_pins.insert_impl(pin.get_int_data(), {static_cast<int>(m_pins.size()), info});
    // An inout pin goes into both lists, and a wire pin into neither. dump_description therefore
    // writes an inout twice, as INPUT and as OUTPUT, and writes no PIN line for a wire.
    if (type == DCALC_PIN_TYPE_INPUT || type == DCALC_PIN_TYPE_INOUT) m_input_pins.push_back(pin.get_int_data());
    if (type == DCALC_PIN_TYPE_OUTPUT || type == DCALC_PIN_TYPE_INOUT) m_output_pins.push_back(pin.get_int_data());
}

void DCALC_TIMING_BLOCK_INFO::get_pins(std::vector<std::string>& names) const {
    for (const auto& [id, entry] : m_pins) names.push_back(DCALC_TIMING_PIN_ID(id).get_str(get_string_database()));
}

// Each table entry pairs the ordinal with the pin's info. This returns the info, or null for a pin
// the module lacks, which leaves the decision about failing to the caller.
const DCALC_TIMING_PIN_INFO* DCALC_TIMING_BLOCK_INFO::find_pin(DCALC_TIMING_PIN_ID pin) const {
    auto it = m_pins.find(pin.get_int_data());
    return it == m_pins.end() ? nullptr : &it->second.second;
}

// Returns -1 for a pin the module lacks. resolve_split adds the ordinal to an instance's first pin
// number, so it must test for the negative value first.
int DCALC_TIMING_BLOCK_INFO::get_pin_ordinal(DCALC_TIMING_PIN_ID pin) const {
    auto it = m_pins.find(pin.get_int_data());
    return it == m_pins.end() ? -1 : it->second.first;
}

// Looks in this module when the pin names no sub-instance, otherwise in the module of that direct
// sub-instance, one level down. Unlike find_pin it fails on an unknown sub-instance or pin, so its
// result is not null.
const DCALC_TIMING_PIN_INFO* DCALC_TIMING_BLOCK_INFO::get_pin_info(const DCALC_TIMING_EDGE_PIN_ID& pin) const {
    const DCALC_TIMING_BLOCK_INFO* owner = this;
    if (pin.m_parent_inst.is_valid()) {
        auto it = m_sub_instances.find(pin.m_parent_inst.get_int_data());
        if (it == m_sub_instances.end()) {
            DCALC_FAIL("BLOCK DOES NOT EXIST: " + pin.m_parent_inst.get_str(get_string_database()));
        }
        owner = it->second.second;
    }
    const DCALC_TIMING_PIN_INFO* info = owner->find_pin(pin.m_pin);
    if (info == nullptr) {
        DCALC_FAIL("PIN DOES NOT EXIST: " + pin.m_pin.get_str(get_string_database()) + " for module " +
                   owner->get_module_name());
    }
    return info;
}

// Records a use of `module` under the name `sub`. A name already taken returns false and keeps the
// first module. The ordinal, 0 for the first sub-instance, later becomes the child's offset from
// its parent's first child.
bool DCALC_TIMING_BLOCK_INFO::add_instance(DCALC_TIMING_BLOCK_INFO* module, DCALC_TIMING_SUBINSTANCE_ID sub) {
    if (m_sub_instances.contains(sub.get_int_data())) return false;
    m_sub_instances.insert_impl(sub.get_int_data(), {static_cast<int>(m_sub_instances.size()), module});
    return true;
}

// Builds the pair that names a pin of a sub-instance, after checking that the sub-instance exists
// and that its module has the pin. Edge ends made this way are known to refer to something real.
DCALC_TIMING_EDGE_PIN_ID DCALC_TIMING_BLOCK_INFO::get_edge_pin_id(DCALC_TIMING_SUBINSTANCE_ID sub,
                                                                  DCALC_TIMING_PIN_ID pin) const {
    auto it = m_sub_instances.find(sub.get_int_data());
    DCALC_CHECK(it != m_sub_instances.end(), "it != m_sub_instances.end()");
    if (it->second.second->find_pin(pin) == nullptr) {
        DCALC_FAIL("Module " + sub.get_str(get_string_database()) +
                   " does not have a pin defined: " + pin.get_str(get_string_database()));
    }
    DCALC_TIMING_EDGE_PIN_ID result;
    result.m_parent_inst = sub;
    result.m_pin = pin;
    return result;
}

// Gives the module in whose table the pin belongs: this one, or the module of the named
// sub-instance. The pin itself is looked up in the first case alone.
const DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_BLOCK_INFO::get_parent_block(const DCALC_TIMING_EDGE_PIN_ID& pin) const {
    if (!pin.m_parent_inst.is_valid()) {
        if (find_pin(pin.m_pin) == nullptr) {
            DCALC_FAIL("PIN DOES NOT EXIST: " + pin.m_pin.get_str(get_string_database()));
        }
        return this;
    }
    auto it = m_sub_instances.find(pin.m_parent_inst.get_int_data());
    if (it == m_sub_instances.end()) {
        DCALC_FAIL("BLOCK DOES NOT EXIST: " + pin.m_parent_inst.get_str(get_string_database()));
    }
    return it->second.second;
}

// Adds an edge and, for a new edge that isn't a wire, marks its two pins as drivers or receivers.
// The flags live on the module's pins, so is_signal_driver and is_signal_receiver see them for
// each instance of the module.
DCALC_TIMING_EDGE_ID DCALC_TIMING_BLOCK_INFO::add_edge(const DCALC_TIMING_EDGE_PIN_ID& from,
                                                       const DCALC_TIMING_EDGE_PIN_ID& to, CDB_UNATENESS_ENUM unateness,
                                                       DCALC_TIMING_TYPE_ENUM timing_type, bool allow_half_unate) {
    bool created = false;
    const DCALC_TIMING_EDGE_ID id =
        m_edge_manager.find_or_add_edge(from, to, unateness, timing_type, allow_half_unate, created);
    // A repeated edge has had its pins marked already, and a wire marks none: it may join any
    // pins, Liberty or not.
    if (!created || timing_type == DCALC_TIMING_TYPE_NET_RC) return id;

    // Only the module's own pin table is consulted: the pins of an arc are the
    // module's Liberty pins, whatever sub-instance an end names.
    auto from_it = m_pins.find(from.m_pin.get_int_data());
    auto to_it = m_pins.find(to.m_pin.get_int_data());
    if (from_it == m_pins.end() || to_it == m_pins.end() || !from_it->second.second.m_liberty_pin ||
        !to_it->second.second.m_liberty_pin) {
        // The edge is already in the manager by now, which is what lets get_edge_str describe it
        // in the message.
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Expected edge \"%s\" in \"%s\" to be between two Liberty pins",
                                       m_edge_manager.get_edge_str(get_string_database(), id).c_str(),
                                       get_module_name().c_str()));
    }
    DCALC_TIMING_PIN_INFO& from_info = from_it->second.second;
    DCALC_TIMING_PIN_INFO& to_info = to_it->second.second;
    // An arc takes its signal in at the source and drives it out at the target. For a
    // clock-to-output arc from clk to q, clk becomes a receiver and q a driver; a pin on both
    // kinds of end gets both flags.
    if (is_arc_type(timing_type)) {
        from_info.m_receiver_pin = true;
        to_info.m_driver_pin = true;
    } else if (dcalc_is_check_timing_type(timing_type)) {
        // Both ends of a check take a signal in, and neither drives one. For a setup check between
        // clk and d, both become receivers.
        from_info.m_receiver_pin = true;
        to_info.m_receiver_pin = true;
    }
    return id;
}

// Writes the module's own contents as parser lines: the MODULE line first, then pins,
// sub-instances and timing arcs. Sub-instances appear by module name and are not descended into. A
// null marker leaves the extra field off the MODULE line.
void DCALC_TIMING_BLOCK_INFO::dump_description(DCALC_NETLIST_PARSER& parser, const char* marker) const {
    const std::string name = get_module_name();
    const DCALC_TIMING_STRING_DATABASE& strings = get_string_database();
    if (marker != nullptr) {
        parser.push_line("MODULE", {name, marker});
    } else {
        parser.push_line("MODULE", {name});
    }
    for (int pin : m_input_pins) parser.push_line("PIN", {"INPUT", name, DCALC_TIMING_PIN_ID(pin).get_str(strings)});
    for (int pin : m_output_pins) parser.push_line("PIN", {"OUTPUT", name, DCALC_TIMING_PIN_ID(pin).get_str(strings)});
    for (const auto& [sub, entry] : m_sub_instances) {
        parser.push_line("SUBINSTANCE",
                         {name, entry.second->get_module_name(), DCALC_TIMING_SUBINSTANCE_ID(sub).get_str(strings)});
    }
    m_timing_arcs.dump_description(parser, name);
}

// ---------------------------------------------------------------------------
// Instances and pin instances
// ---------------------------------------------------------------------------

const DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_BLOCK_INSTANCE::get_module() const {
    // The block is null while an instance's slot has been reserved by create_block but not yet
    // filled in.
    DCALC_CHECK(m_block != nullptr, "m_block != NULL");
    return m_block;
}

bool DCALC_TIMING_BLOCK_INSTANCE::has_pin(DCALC_TIMING_PIN_ID pin) const {
    return get_module()->find_pin(pin) != nullptr;
}

// Returns null for a pin the module lacks; the handle's predicates depend on that and read null as
// "no".
const DCALC_TIMING_PIN_INFO* DCALC_TIMING_BLOCK_INSTANCE::get_pin_info(DCALC_TIMING_PIN_ID pin) const {
    return get_module()->find_pin(pin);
}

void DCALC_TIMING_BLOCK_INSTANCE::get_sub_ids(const DCALC_TIMING_MODULES&, std::vector<DCALC_INSTANCE_ID>& ids) const {
    for (const auto& [sub, entry] : get_module()->get_sub_instances()) {
        // A child's number is the parent's first child plus the sub-instance's ordinal, which
        // works because create_block reserves the children as one run. With first child 5 and
        // ordinal 2 the child is 7. The ids come in the table's order, which need not be
        // ascending.
        ids.push_back(DCALC_INSTANCE_ID(m_first_child.get_int_data() + entry.first));
    }
}

// The instance must exist, or get_instance fails; a pin missing from its module gives null
// instead.
const DCALC_TIMING_PIN_INFO* DCALC_TIMING_PIN_HANDLE::get_info(const DCALC_TIMING_MODULES* modules) const {
    return modules->get_instance(m_block_inst_id)->get_pin_info(m_pin_id);
}

std::string DCALC_TIMING_PIN_HANDLE::get_pin_inst_str(const DCALC_TIMING_MODULES* modules) const {
    return modules->get_pin_inst_str(m_pin_inst_id);
}

std::string DCALC_TIMING_PIN_HANDLE::get_instance_str(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_INSTANCE_ID id = m_block_inst_id;
    // The name id is checked before it is turned into text, because an instance's number doubles
    // as its id in the instance name database.
    if (!modules->get_instance_name_db().has_id(id.get_id_in_str_db())) {
        DCALC_FAIL("m_instance_name_db.has_id(id.get_id_in_str_db())");
    }
    return id.get_str(modules->get_instance_name_db());
}

std::string DCALC_TIMING_PIN_HANDLE::get_pin_id_str(const DCALC_TIMING_MODULES* modules) const {
    return m_pin_id.get_str(modules->get_string_database());
}

namespace {

// Maps a missing pin to the illegal type, so the type tests below simply don't match it and need
// no null check.
DCALC_PIN_TYPE_ENUM pin_type_of(const DCALC_TIMING_PIN_HANDLE& pin, const DCALC_TIMING_MODULES* modules) {
    const DCALC_TIMING_PIN_INFO* info = pin.get_info(modules);
    return info == nullptr ? DCALC_PIN_TYPE_ILLEGAL : info->m_pin_type;
}

bool is_top_level(const DCALC_TIMING_PIN_HANDLE& pin, const DCALC_TIMING_MODULES* modules) {
    return pin.m_block_inst_id.get_int_data() == modules->get_top_level_instance_id().get_int_data();
}

}  // namespace

// An inout pin of the top instance counts here, as a top-level input and as a top-level output, so
// the two tests below don't exclude each other.
bool DCALC_TIMING_PIN_HANDLE::is_top_level_io_pin(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_PIN_TYPE_ENUM t = pin_type_of(*this, modules);
    return is_top_level(*this, modules) &&
           (t == DCALC_PIN_TYPE_INPUT || t == DCALC_PIN_TYPE_OUTPUT || t == DCALC_PIN_TYPE_INOUT);
}

bool DCALC_TIMING_PIN_HANDLE::is_top_level_input_pin(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_PIN_TYPE_ENUM t = pin_type_of(*this, modules);
    return is_top_level(*this, modules) && (t == DCALC_PIN_TYPE_INPUT || t == DCALC_PIN_TYPE_INOUT);
}

bool DCALC_TIMING_PIN_HANDLE::is_top_level_output_pin(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_PIN_TYPE_ENUM t = pin_type_of(*this, modules);
    return is_top_level(*this, modules) && (t == DCALC_PIN_TYPE_OUTPUT || t == DCALC_PIN_TYPE_INOUT);
}

bool DCALC_TIMING_PIN_HANDLE::is_signal_driver(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_TIMING_PIN_INFO* info = get_info(modules);
    return info != nullptr && info->m_driver_pin;
}

bool DCALC_TIMING_PIN_HANDLE::is_signal_receiver(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_TIMING_PIN_INFO* info = get_info(modules);
    return info != nullptr && info->m_receiver_pin;
}

bool DCALC_TIMING_PIN_HANDLE::is_liberty_pin(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_TIMING_PIN_INFO* info = get_info(modules);
    return info != nullptr && info->m_liberty_pin;
}

// A Liberty pin of wire type is internal to its cell: it is in neither the input nor the output
// list of the module.
bool DCALC_TIMING_PIN_HANDLE::is_internal_liberty_pin(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_TIMING_PIN_INFO* info = get_info(modules);
    return info != nullptr && info->m_liberty_pin && info->m_pin_type == DCALC_PIN_TYPE_WIRE;
}

// True when no signal can pass through the pin: it is not in the full graph, it lacks edges on one
// side, or its single edge in and single edge out both join it to the same neighbour. Nodes of the
// full graph are numbered by pin instance id, so that id is used directly as the node.
bool DCALC_TIMING_PIN_HANDLE::is_dangling_pin(const DCALC_TIMING_MODULES* modules) const {
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = modules->get_full_graph();
    const int node = m_pin_inst_id.get_int_data();
    if (node < 0 || node >= graph.get_num_node_slots()) return true;
    const int first_in = graph.get_first_fanout()[node].m_fanin;
    const int first_out = graph.get_first_fanout()[node].m_fanout;
    // The lists of incoming and outgoing edges are linked by edge index, and -1 marks the end. An
    // empty list on either side settles the answer.
    if (first_in == -1 || first_out == -1) return true;
    // A second edge on either side means the pin is more than a dead end, so the comparison below
    // deals with exactly one edge in and one out.
    if (graph.get_next_fanout()[first_in].m_fanin != -1 || graph.get_next_fanout()[first_out].m_fanout != -1) {
        return false;
    }
    const auto& edges = graph.get_edges();
    // Example: if pin B has just the edges A -> B and B -> A, the source of the first and the
    // target of the second are both A, so B leads nowhere. With A -> B and B -> C they differ, and
    // B is not dangling.
    return edges[static_cast<std::size_t>(first_in)].m_source == edges[static_cast<std::size_t>(first_out)].m_target;
}

// A cell's inout pin loads its net as an input pin does, with or without
// an arc of its own: the net's wires pass through it both ways, so that it
// is never left dangling.
bool DCALC_TIMING_PIN_HANDLE::is_at_net_boundary(const DCALC_TIMING_MODULES* modules) const {
    // Any one of these ends a net: a cell pin that drives or receives, a port of the top instance,
    // or a pin that leads nowhere further.
    if (is_signal_driver(modules) || is_signal_receiver(modules) || is_top_level_io_pin(modules) ||
        is_dangling_pin(modules)) {
        return true;
    }
    const DCALC_TIMING_PIN_INFO* info = get_info(modules);
    return info != nullptr && info->m_liberty_pin && info->m_pin_type == DCALC_PIN_TYPE_INOUT &&
           !is_top_level(*this, modules);
}

void DCALC_TIMING_PIN_HANDLE::print_pin_flags(std::FILE* file, const DCALC_TIMING_MODULES* modules) const {
    const bool top_io = is_top_level_io_pin(modules);
    if (top_io) std::fputs(" (top level)", file);
    if (is_signal_driver(modules)) std::fputs(" (driver)", file);
    if (is_signal_receiver(modules)) std::fputs(" (receiver)", file);
    // A top-level port with no edges on one side would count as dangling, so the flag is held back
    // for such ports.
    if (!top_io && is_dangling_pin(modules)) std::fputs(" (dangling)", file);
    if (modules->get_pin_instance(m_pin_inst_id)->m_logical) std::fputs(" (logical)", file);
    if (is_top_level_output_pin(modules)) std::fputs(" (output loaded)", file);
}

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------

DCALC_TIMING_MODULES::DCALC_TIMING_MODULES() = default;

DCALC_TIMING_MODULES::DCALC_TIMING_MODULES(const std::string& sw_atom_type, const std::string& release_tag,
                                           DEV_FAMILY_ENUM family, const std::string& built_model_key)
    : m_sw_atom_type(sw_atom_type), m_family(family), m_release_tag(release_tag), m_built_model_key(built_model_key) {
    // The default constructor does not make this call, so an object filled in after default
    // construction needs initialize_transient_members before its ids can be turned into text.
    initialize_transient_members();
}

DCALC_TIMING_MODULES::~DCALC_TIMING_MODULES() {
    // The model owns its modules, its top module and the module of each
    // instance. A model read from a damaged archive may name one module under
    // two ids, or a top module or an instance's module outside the map: each
    // module is deleted once.
    std::vector<DCALC_TIMING_BLOCK_INFO*> modules;
    modules.reserve(m_bcm_timing_modules.size() + m_instances.size() + 1);
    for (auto& [id, module] : m_bcm_timing_modules) modules.push_back(module);
    // The top module and the blocks of instances may be null, for instance before expansion. That
    // needs no test, since deleting a null pointer does nothing.
    modules.push_back(m_bcm_top_module);
    for (const DCALC_TIMING_BLOCK_INSTANCE& instance : m_instances) modules.push_back(instance.m_block);
    // std::unique drops just neighbouring duplicates, so the sort is needed to bring equal
    // pointers together. Without it a module that is both in the map and used by instances would
    // be deleted more than once.
    std::sort(modules.begin(), modules.end());
    modules.erase(std::unique(modules.begin(), modules.end()), modules.end());
    for (DCALC_TIMING_BLOCK_INFO* module : modules) delete module;
}

namespace {

// Points every id's slot at its text in the text-to-id table.
void rebuild_id_to_string(DCALC_TIMING_STRING_DATABASE& db) {
    // There is one slot per text, which fits ids numbered from 0 without gaps: three texts have
    // the ids 0, 1 and 2. An id outside that range is skipped, and slots that no id claims stay
    // null.
    db.m_id_to_string.assign(db.m_string_id_hash.size(), nullptr);
    for (const auto& [text, id] : db.m_string_id_hash) {
        if (id >= 0 && static_cast<std::size_t>(id) < db.m_id_to_string.size()) {
            // The slot points at the key inside the hash table, not at a copy. The slots must
            // therefore be rebuilt whenever the table itself is replaced or copied.
            db.m_id_to_string[static_cast<std::size_t>(id)] = &text;
        }
    }
}

}  // namespace

// Restores what is derived from other members. The id-to-text tables come first, so that ids can
// be turned into text in the steps after them.
void DCALC_TIMING_MODULES::initialize_transient_members() {
    rebuild_id_to_string(m_string_database);
    rebuild_id_to_string(m_instance_name_db);
    if (s_debug_dump_traits) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "BCM traits for %s:", m_sw_atom_type.c_str());
        m_bcm_traits.debug_dump_traits();
    }
    find_latch_cells();
}

// Returns the module of this name, creating it on the first call, so repeated calls are harmless.
// The module's id is the id of its name in the string database.
DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_MODULES::create_module(const std::string& name) {
    const int id = m_string_database.create_id(name.c_str());
    if (auto it = m_bcm_timing_modules.find(id); it != m_bcm_timing_modules.end()) return it->second;
    // The unique_ptr holds the module until the table has taken the pointer, so an exception
    // during insertion does not leak it. After release the model owns it and the destructor
    // deletes it.
    auto module = std::make_unique<DCALC_TIMING_BLOCK_INFO>(this, DCALC_TIMING_BLOCK_ID(id));
    m_bcm_timing_modules.insert_impl(id, module.get());
    return module.release();
}

// Fails on an unknown module rather than returning null; callers that are not sure should ask
// has_module first.
DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_MODULES::get_module_info(DCALC_TIMING_BLOCK_ID id) const {
    auto it = m_bcm_timing_modules.find(id.get_int_data());
    if (it == m_bcm_timing_modules.end()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Module %s does not exist. Did you add it as a timing module?\n",
                                       id.get_str(m_string_database).c_str()));
    }
    return it->second;
}

// The name is looked up without being added, so an unknown one ends in the not-found branch of the
// overload above.
DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_MODULES::get_module_info(const char* name) const {
    return get_module_info(DCALC_TIMING_BLOCK_ID(m_string_database.get_id(name)));
}

// Both tests are needed: an unknown text has a negative id, and a known text may be the name of a
// pin or sub-instance and not of a module.
bool DCALC_TIMING_MODULES::has_module(std::string_view name) const {
    const int id = m_string_database.get_id(name);
    return id >= 0 && m_bcm_timing_modules.contains(id);
}

// An index within range is not enough. During expansion, slots are reserved for children before
// they are filled in, and a null block marks those.
bool DCALC_TIMING_MODULES::instance_exists(DCALC_INSTANCE_ID id) const {
    const int i = id.get_int_data();
    return i >= 0 && i < static_cast<int>(m_instances.size()) && m_instances[static_cast<std::size_t>(i)].m_block;
}

// The pointer goes into the m_instances vector and is no longer valid once the vector grows, so it
// must not be kept across further expansion.
const DCALC_TIMING_BLOCK_INSTANCE* DCALC_TIMING_MODULES::get_instance(DCALC_INSTANCE_ID id) const {
    DCALC_CHECK(instance_exists(id), "instance_exists(id)");
    return &m_instances[static_cast<std::size_t>(id.get_int_data())];
}

// As with instances, the pointer goes into a vector and lasts until another pin is registered.
const DCALC_TIMING_PIN_HANDLE* DCALC_TIMING_MODULES::get_pin_instance(DCALC_PORT_ID id) const {
    DCALC_CHECK(pin_exists(id), "pin_exists(id)");
    return &m_pin_instances[static_cast<std::size_t>(id.get_int_data())];
}

// Gives the instance numbers of a module in the order they were expanded, or null for a module
// that has no instance.
const std::vector<int>* DCALC_TIMING_MODULES::get_instances_of_block(DCALC_TIMING_BLOCK_ID id) const {
    auto it = m_instances_of_block.find(id.get_int_data());
    return it == m_instances_of_block.end() ? nullptr : &it->second;
}

// Builds the full path by joining the parent's path and the local name with "/": parent "top/u1"
// and sub-instance "ff" give "top/u1/ff". Without a valid parent the local name is the whole path.
std::string DCALC_TIMING_MODULES::get_instance_name(DCALC_INSTANCE_ID parent, DCALC_TIMING_SUBINSTANCE_ID sub) const {
    const std::string local = sub.get_str(m_string_database);
    if (!parent.is_valid()) return local;
    DCALC_CHECK(m_instance_name_db.has_id(parent.get_id_in_str_db()),
                "m_instance_name_db.has_id(parent.get_id_in_str_db())");
    return parent.get_str(m_instance_name_db) + "/" + local;
}

// Appends a pin instance whose number is its index in m_pin_instances. create_block registers an
// instance's pins one after another in ordinal order, and resolve_split depends on the numbers
// being consecutive.
DCALC_PORT_ID DCALC_TIMING_MODULES::register_pin_id(DCALC_INSTANCE_ID instance, DCALC_TIMING_PIN_ID pin) {
    if (!instance.is_valid()) DCALC_FAIL("instance_id.is_valid()");
    DCALC_CHECK(pin.is_valid(), "pin.is_valid()");
    DCALC_TIMING_PIN_HANDLE handle;
    // The size is read before push_back, so the first pin registered is number 0.
    handle.m_pin_inst_id = DCALC_PORT_ID(static_cast<int>(m_pin_instances.size()));
    handle.m_pin_id = pin;
    handle.m_block_inst_id = instance;
    m_pin_instances.push_back(handle);
    return handle.m_pin_inst_id;
}

// Gives "instance path/pin name", the form that the name lookups below take apart again.
std::string DCALC_TIMING_MODULES::get_pin_inst_str(DCALC_PORT_ID id) const {
    const DCALC_TIMING_PIN_HANDLE& pin = *get_pin_instance(id);
    if (!m_instance_name_db.has_id(pin.m_block_inst_id.get_id_in_str_db())) {
        DCALC_FAIL("m_instance_name_db.has_id(id.get_id_in_str_db())");
    }
    return pin.m_block_inst_id.get_str(m_instance_name_db) + "/" + pin.m_pin_id.get_str(m_string_database);
}

// Tries one "/" as the border between instance path and pin name. For "top/u1/d" and split 6 these
// are "top/u1" and "d". `decided` becomes true when both texts are known, even if that instance's
// module has no such pin; the returned port is invalid in that case.
DCALC_PORT_ID DCALC_TIMING_MODULES::resolve_split(std::string_view name, std::size_t split, bool& decided) const {
    const int instance = m_instance_name_db.get_id(name.substr(0, split));
    const int pin = instance < 0 ? -1 : m_string_database.get_id(name.substr(split + 1));
    decided = instance >= 0 && pin >= 0;
    if (!decided) return DCALC_PORT_ID();
    // The name's id is used directly as the instance number, which holds because create_block
    // gives both the same value.
    const DCALC_TIMING_BLOCK_INSTANCE& record = *get_instance(DCALC_INSTANCE_ID(instance));
    const int ordinal = record.m_block->get_pin_ordinal(DCALC_TIMING_PIN_ID(pin));
    if (ordinal < 0) return DCALC_PORT_ID();
    // An instance's pins are numbered in one run: with first pin 10 and ordinal 2 the port is 12.
    return DCALC_PORT_ID(record.m_first_pin.get_int_data() + ordinal);
}

// Tries the slashes from right to left, since a pin or sub-instance name may itself contain "/".
// The first split whose two parts are both known texts gives the answer, including the answer that
// there is no such pin. A name without "/" gives an invalid port.
DCALC_PORT_ID DCALC_TIMING_MODULES::get_pin_inst_id_if_exists(std::string_view name) const {
    std::size_t split = name.rfind('/');
    while (split != std::string_view::npos) {
        bool decided = false;
        const DCALC_PORT_ID port = resolve_split(name, split, decided);
        if (decided) return port;
        // At position 0, split - 1 would wrap round to npos and rfind would start again from the
        // end, so the loop would not finish.
        if (split == 0) break;
        split = name.rfind('/', split - 1);
    }
    return DCALC_PORT_ID();
}

bool DCALC_TIMING_MODULES::pin_exists(std::string_view name) const {
    std::size_t split = name.rfind('/');
    while (split != std::string_view::npos) {
        bool decided = false;
        // The search goes on past splits that give no valid port, whatever `decided` says.
        if (resolve_split(name, split, decided).is_valid()) return true;
        if (split == 0) break;
        split = name.rfind('/', split - 1);
    }
    return false;
}

DCALC_PORT_ID DCALC_TIMING_MODULES::get_pin_inst_id(std::string_view name) const {
    const DCALC_PORT_ID port = get_pin_inst_id_if_exists(name);
    // The name is copied into a string because a string_view need not end in a null character,
    // which "%s" requires.
    if (!port.is_valid()) DCALC_FAIL(ZOLTRA::fmt_sprintf("Pin: %s does not exist", std::string(name).c_str()));
    return port;
}

void DCALC_TIMING_MODULES::get_instances(std::vector<std::string>& names) const {
    for (const DCALC_TIMING_BLOCK_INSTANCE& instance : m_instances) {
        // Each instance has to have a name under its own number; an instance that was reserved and
        // never expanded is not expected here.
        if (!m_instance_name_db.has_id(instance.m_id.get_id_in_str_db())) {
            DCALC_FAIL("m_instance_name_db.has_id(id.get_id_in_str_db())");
        }
        names.push_back(instance.m_id.get_str(m_instance_name_db));
    }
}

void DCALC_TIMING_MODULES::get_pin_instances(std::vector<std::string>& names) const {
    for (std::size_t i = 0; i < m_pin_instances.size(); ++i) {
        names.push_back(get_pin_inst_str(DCALC_PORT_ID(static_cast<int>(i))));
    }
}

// Writes each pin instance's number beside its full name, in ascending order of number.
void DCALC_TIMING_MODULES::dump_pin_instances_description(DCALC_NETLIST_PARSER& parser) const {
    for (std::size_t i = 0; i < m_pin_instances.size(); ++i) {
        const DCALC_PORT_ID port(static_cast<int>(i));
        parser.push_line("PIN_INSTANCE", {ZOLTRA::fmt_sprintf("%d", port.get_int_data()), get_pin_inst_str(port)});
    }
}

// ---------------------------------------------------------------------------
// Hierarchy
// ---------------------------------------------------------------------------

void DCALC_TIMING_MODULES::expand_hierarchy(DCALC_TIMING_BLOCK_INFO* top, const std::string& top_name) {
    m_bcm_top_module = top;
    // Slot 0 is added before create_block is called, because expansion requires the slot of the
    // instance it works on to exist already.
    m_instances.emplace_back();
    const int name_id = m_instance_name_db.create_id(top_name.c_str());
    // The top instance must have the first name in the instance name database. If another name
    // were there already, name ids and instance numbers would be out of step for the whole
    // hierarchy.
    DCALC_CHECK(name_id == 0, "name_id == 0");
    m_top_level_instance_id = DCALC_INSTANCE_ID(0);
    create_block(DCALC_INSTANCE_ID(0), top, DCALC_INSTANCE_ID(),
                 DCALC_TIMING_SUBINSTANCE_ID(m_string_database.get_id(top_name)));
}

// Expands an instance and all below it. Children get their numbers when the parent is expanded,
// pins when their own instance is. Example: top holds a and b, and a holds c. The instances are
// top 0, a 1, b 2, c 3, while the pins are registered in the order top, a, c, b.
void DCALC_TIMING_MODULES::create_block(DCALC_INSTANCE_ID id, const DCALC_TIMING_BLOCK_INFO* info,
                                        DCALC_INSTANCE_ID parent, DCALC_TIMING_SUBINSTANCE_ID sub) {
    // Depth-first pre-order over an explicit stack: a hierarchy is as deep
    // as its chain of nested modules, too deep for the call stack. A frame
    // is an expanded instance whose children are being expanded in turn;
    // the modules of the frames are the path from the first instance.
    struct FRAME {
        DCALC_INSTANCE_ID m_id;
        const DCALC_TIMING_BLOCK_INFO* m_info;
        // Number of the child with ordinal 0; the others follow it directly.
        int m_first_child;
        // The sub-instance names in ordinal order, so that position i belongs to instance
        // m_first_child + i.
        std::vector<DCALC_TIMING_SUBINSTANCE_ID> m_children;
        // Position of the next child to expand; the frame is finished when it reaches the number
        // of children.
        std::size_t m_next = 0;
    };
    std::vector<FRAME> stack;
    // Holds the modules of the frames on the stack and no others. A module used twice side by side
    // is therefore allowed, and one nested inside itself is caught.
    std::unordered_set<const DCALC_TIMING_BLOCK_INFO*> on_path;
    const auto expand = [&](DCALC_INSTANCE_ID inst, const DCALC_TIMING_BLOCK_INFO* module, DCALC_INSTANCE_ID up,
                            DCALC_TIMING_SUBINSTANCE_ID as) {
        if (module == nullptr) DCALC_FAIL("info != NULL");
        // The slot must have been reserved earlier, by expand_hierarchy for the top or by the
        // parent's expansion for a child.
        if (!(inst.get_id_in_str_db() >= 0 && static_cast<std::size_t>(inst.get_id_in_str_db()) < m_instances.size())) {
            DCALC_FAIL("id.get_id_in_str_db() < m_instances.size()");
        }
        // A module met again on the path from the top instantiates itself:
        // its expansion would never end.
        if (on_path.contains(module)) {
            DCALC_FAIL(ZOLTRA::fmt_sprintf("Module %s instantiates itself", module->get_module_name().c_str()));
        }

        // Both starting numbers are taken before this instance adds anything, so they are the
        // numbers its first pin and first child will get.
        const int first_pin = static_cast<int>(m_pin_instances.size());
        const int first_child = static_cast<int>(m_instances.size());

        const auto& subs = module->get_sub_instances();
        // The table's iteration order need not be the ordinal order, so each name is placed by its
        // ordinal. An ordinal out of range is skipped, and the validity check in the loop below
        // looks for the gap it leaves.
        std::vector<DCALC_TIMING_SUBINSTANCE_ID> children(subs.size());
        for (const auto& [sub_id, entry] : subs) {
            if (entry.first >= 0 && static_cast<std::size_t>(entry.first) < children.size()) {
                children[static_cast<std::size_t>(entry.first)] = DCALC_TIMING_SUBINSTANCE_ID(sub_id);
            }
        }
        // Reserves all children at once, which keeps their numbers together even though whole
        // subtrees are expanded between one child and the next.
        m_instances.resize(m_instances.size() + children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const DCALC_TIMING_SUBINSTANCE_ID sub_id = children[i];
            DCALC_CHECK(sub_id.is_valid(), "sub_id.is_valid()");
            const DCALC_TIMING_ID child_id(m_instance_name_db.create_id(get_instance_name(inst, sub_id).c_str()));
            // The name's id must equal the number of the reserved slot. A path that was already in
            // the database would return its old id and fail here, instead of leaving a name that
            // points at the wrong instance.
            if (child_id.get_int_data() != first_child + static_cast<int>(i)) {
                DCALC_FAIL("child_id.get_int_data() == first_child + i");
            }
        }

        const auto& pins = module->get_pin_table();
        // Pins are put in ordinal order in the same way, so that an instance's first pin plus an
        // ordinal finds the right pin.
        std::vector<DCALC_TIMING_PIN_ID> pin_ids(pins.size());
        for (const auto& [pin_id, entry] : pins) {
            if (entry.first >= 0 && static_cast<std::size_t>(entry.first) < pin_ids.size()) {
                pin_ids[static_cast<std::size_t>(entry.first)] = DCALC_TIMING_PIN_ID(pin_id);
            }
        }
        for (std::size_t i = 0; i < pin_ids.size(); ++i) {
            const DCALC_TIMING_PIN_ID pin_id = pin_ids[i];
            DCALC_CHECK(pin_id.is_valid(), "pin_id.is_valid()");
            if (module->find_pin(pin_id) == nullptr) DCALC_FAIL("info->get_pin_info(pin_id)");
            const DCALC_PORT_ID pin_inst_id = register_pin_id(inst, pin_id);
            // Confirms that nothing else registered pins in between; otherwise resolve_split's
            // sums would give pins of another instance.
            if (pin_inst_id.get_int_data() != first_pin + static_cast<int>(i)) {
                DCALC_FAIL("pin_inst_id.get_int_data() == first_pin + i");
            }
        }

        // The reference is taken this late because the resize above may move the whole vector.
        DCALC_TIMING_BLOCK_INSTANCE& record = m_instances[static_cast<std::size_t>(inst.get_int_data())];
        // Setting the block is what makes instance_exists true for this instance.
        record.m_block = const_cast<DCALC_TIMING_BLOCK_INFO*>(module);
        record.m_dir_derate = 1.0f;
        record.m_id = inst;
        record.m_parent = up;
        record.m_child = as;
        // Without children this is just the next free instance number and names no child. The same
        // goes for the first pin of a module without pins.
        record.m_first_child = DCALC_INSTANCE_ID(first_child);
        record.m_first_pin = DCALC_PORT_ID(first_pin);
        m_instances_of_block[module->get_id().get_int_data()].push_back(inst.get_int_data());

        on_path.insert(module);
        stack.push_back({inst, module, first_child, std::move(children)});
    };
    expand(id, info, parent, sub);
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        if (frame.m_next == frame.m_children.size()) {
            // The module leaves the path before the pop, because `frame` refers to the element
            // that pop_back destroys. Leaving it in would make a later sibling of the same module
            // look like recursion.
            on_path.erase(frame.m_info);
            stack.pop_back();
            continue;
        }
        // Advanced before the child is expanded, so that when this frame is on top again it goes
        // on with the next child.
        const std::size_t i = frame.m_next++;
        const auto& subs = frame.m_info->get_sub_instances();
        auto it = subs.find(frame.m_children[i].get_int_data());
        if (it == subs.end()) DCALC_FAIL("it != m_sub_instances.end()");
        // May push a frame: `frame` is not used again here.
        expand(DCALC_INSTANCE_ID(frame.m_first_child + static_cast<int>(i)), it->second.second, frame.m_id,
               frame.m_children[i]);
    }
}

// ---------------------------------------------------------------------------
// Ports
// ---------------------------------------------------------------------------

bool DCALC_TIMING_MODULES::load_logical_ports_string(const std::string& name) {
    // Just collects the name without checking it, and returns true for any text.
    m_logical_port_names.push_back(name);
    return true;
}

void DCALC_TIMING_MODULES::mark_logical_ports(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // Names with no matching pin in this model are passed over, so one list can serve models
        // that have just some of the ports.
        if (!pin_exists(name)) continue;
        m_pin_instances[static_cast<std::size_t>(get_pin_inst_id(name).get_int_data())].m_logical = true;
    }
}

void DCALC_TIMING_MODULES::add_observable_port(DCALC_PORT_ID port, const std::string& name,
                                               DCALC_SPECIAL_PORT_TYPE_ENUM type) {
    // A port has one entry: a second call for the same port replaces both its name and its type.
    m_observable_ports[port.get_int_data()] = {name, type};
}

// True when the port is registered with exactly this type. Carry-skip ports count in models with
// the LAB trait alone, the same condition that get_carry_skip_type applies.
bool DCALC_TIMING_MODULES::check_node_type_matches(DCALC_PORT_ID port, DCALC_SPECIAL_PORT_TYPE_ENUM type) const {
    if (!port.is_valid()) return false;
    if (type == DCALC_SPECIAL_PORT_CARRY_SKIP && !m_bcm_traits.has_trait(DCALC_TRAIT_LAB)) return false;
    auto it = m_observable_ports.find(port.get_int_data());
    return it != m_observable_ports.end() && it->second.second == type;
}

// An empty result means that the port is not registered or is registered with another type.
std::string DCALC_TIMING_MODULES::get_user_visible_port_name(DCALC_PORT_ID port,
                                                             DCALC_SPECIAL_PORT_TYPE_ENUM type) const {
    auto it = m_observable_ports.find(port.get_int_data());
    if (it == m_observable_ports.end() || it->second.second != type) return "";
    return it->second.first;
}

std::vector<DCALC_PORT_ID> DCALC_TIMING_MODULES::get_all_preserve_port_ids() const {
    std::vector<DCALC_PORT_ID> ports;
    for (const auto& [port, entry] : m_observable_ports) {
        if (entry.second == DCALC_SPECIAL_PORT_PRESERVE) ports.push_back(DCALC_PORT_ID(port));
    }
    return ports;
}

bool DCALC_TIMING_MODULES::has_any_retimer_nodes() const {
    for (const auto& [port, entry] : m_observable_ports) {
        if (entry.second == DCALC_SPECIAL_PORT_RETIMER) return true;
    }
    return false;
}

// The invalid type means that there is no carry-skip port here: the model lacks the LAB trait, or
// the port is invalid, unregistered or of another type. A registered carry-skip port whose name is
// not recognised fails instead, so a caller can't confuse the two.
std::uint8_t DCALC_TIMING_MODULES::get_carry_skip_type(DCALC_PORT_ID port) const {
    if (!m_bcm_traits.has_trait(DCALC_TRAIT_LAB) || !port.is_valid()) return DCALC_CARRY_SKIP_INVALID;
    auto it = m_observable_ports.find(port.get_int_data());
    if (it == m_observable_ports.end() || it->second.second != DCALC_SPECIAL_PORT_CARRY_SKIP) {
        return DCALC_CARRY_SKIP_INVALID;
    }
    const DCALC_CARRY_SKIP_TYPE_ENUM type = get_carry_skip_type_from_string(it->second.first.c_str());
    if (type == DCALC_CARRY_SKIP_INVALID) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Failed to identify carry skip type based on string %s for pin %s",
                                       it->second.first.c_str(), get_pin_inst_str(port).c_str()));
    }
    return type;
}

static MEM_INITIALIZER s_dcalc_timing_modules_memory_scope("DCALC");

// Looks an edge up without adding anything, so it also works on a finalized graph. The unateness
// and type must match as well as the pins; the half-unate flag plays no part.
DCALC_TIMING_EDGE_ID DCALC_TIMING_EDGE_MANAGER::find_edge(const DCALC_TIMING_EDGE_PIN_ID& from,
                                                          const DCALC_TIMING_EDGE_PIN_ID& to,
                                                          CDB_UNATENESS_ENUM unateness,
                                                          DCALC_TIMING_TYPE_ENUM timing_type) const {
    DCALC_EDGE_KEY key;
    key.m_d[0] = to.m_pin.get_int_data();
    key.m_d[1] = to.m_parent_inst.get_int_data();
    key.m_d[2] = from.m_pin.get_int_data();
    key.m_d[3] = from.m_parent_inst.get_int_data();
    key.m_d[4] = static_cast<std::int8_t>(unateness);
    key.m_d[5] = static_cast<std::int8_t>(timing_type);
    const auto it = m_edge_id_lookup.find(key);
    // Returns -1 when there is no such edge, which a caller must test before using the result as
    // an index.
    return it == m_edge_id_lookup.end() ? -1 : it->second;
}
