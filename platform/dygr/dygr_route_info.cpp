// The synthetic die's routing graph, placement information and the
// process-wide active-graph manager.
#include "platform/dygr/dygr_route_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_timing.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_thunk_info.h"

namespace {

// Module and unit tags handed to MSG_INTERNAL_ERROR::report by DYGR_CHECK, together with the line
// of the failed check.
constexpr const char* DYGR_MODULE = "DYGR";
constexpr const char* DYGR_UNIT = "dygr/dygr_route_info";

// Reports `text`, not the condition itself, so a message can stay short while the condition spells
// out the objects it reads. The do/while wrapper makes the macro one statement, which keeps it
// usable as the body of an if without braces. __LINE__ is the line where the macro is used.
#define DYGR_CHECK(cond, text)                                                             \
    do {                                                                                   \
        if (!(cond)) MSG_INTERNAL_ERROR::report((text), DYGR_MODULE, DYGR_UNIT, __LINE__); \
    } while (false)

// A wire type may be of any real kind but those of the pins and clock muxes.
bool is_wire_kind(DEV_ELEMENT_ENUM kind) {
    // Depends on the order of the enumerators: the real kinds lie strictly between
    // DEV_ELEMENT_INVALID and DEV_ELEMENT_GENERIC. LCELL and FF are barred because the graph gives
    // them to its pins and clock muxes. A wire type of such a kind would share their per-kind
    // indexes, and m_second_names would no longer line up with them.
    return kind > DEV_ELEMENT_INVALID && kind < DEV_ELEMENT_GENERIC && kind != DEV_ELEMENT_LCELL &&
           kind != DEV_ELEMENT_FF;
}
// Any wire kind other than DEV_ELEMENT_V_WIRE runs along x, so a kind newly let through by
// is_wire_kind counts as horizontal until it is named here.
bool along_x(const DYGR_WIRE_TYPE& w) { return w.m_kind != DEV_ELEMENT_V_WIRE; }
// Moves (x, y) along a wire of type `w` by its length: forward (sign 1,
// from its start to its end) or back (sign -1).
void step_along(const DYGR_WIRE_TYPE& w, long sign, long& x, long& y) {
    (along_x(w) ? x : y) += sign * static_cast<long>(w.m_direction) * w.m_length;
}

// Both DYGR_ROUTE_INFO and DYGR_PLACE_INFO call this before they compute anything from the
// parameters, because the later arithmetic divides by the extents and indexes arrays by kind, wire
// type and list position without testing again.
void check_params(const DYGR_DIE_PARAMS& p) {
    // An extent of at least 1 keeps the divisions by m_x_extent valid. The upper limit lets
    // coordinates fit the 16-bit record members and the 16-bit fields of place_key.
    DYGR_CHECK(p.m_x_extent >= 1 && p.m_x_extent <= 32767, "m_x_extent >= 1 && m_x_extent <= 32767");
    DYGR_CHECK(p.m_y_extent >= 1 && p.m_y_extent <= 32767, "m_y_extent >= 1 && m_y_extent <= 32767");
    DYGR_CHECK(p.m_lcells_per_tile >= 0, "m_lcells_per_tile >= 0");
    DYGR_CHECK(p.m_clock_muxes_per_tile >= 0, "m_clock_muxes_per_tile >= 0");
    for (const DYGR_WIRE_TYPE& w : p.m_wire_types) {
        DYGR_CHECK(is_wire_kind(w.m_kind), "wire kind is a real kind other than LCELL and FF");
        // Length 0 is allowed: such a wire ends in the tile where it starts, and it drives input
        // pins and a clock mux but no other wire.
        DYGR_CHECK(w.m_length >= 0 && w.m_length <= 255, "m_length >= 0 && m_length <= 255");
        // The direction is a factor in step_along as well as a sign, so a value such as 2 would
        // double the distance a wire covers.
        DYGR_CHECK(w.m_direction == 1 || w.m_direction == -1, "m_direction == 1 || m_direction == -1");
        // A type with 0 tracks is legal. It takes no slots in a tile, and the fan-out rules must
        // skip it before they compute a remainder by its track count.
        DYGR_CHECK(w.m_tracks >= 0, "m_tracks >= 0");
    }
    for (const DYGR_TEST_ELEMENT& e : p.m_test_elements) {
        // Unlike a wire type, a listed element may also be an LCELL or FF, since listed dies have
        // no built-in pins or clock muxes that could clash with it.
        DYGR_CHECK(e.m_kind > DEV_ELEMENT_INVALID && e.m_kind < DEV_ELEMENT_GENERIC, "listed element of a real kind");
        // Coordinates stop at 32766 because build_listed sets the extent to the coordinate plus
        // one, which must stay within 32767. Index and z must fit the 16-bit members of the
        // element record.
        DYGR_CHECK(e.m_x >= 0 && e.m_x <= 32766 && e.m_y >= 0 && e.m_y <= 32766 && e.m_index >= 0 &&
                       e.m_index <= 65535 && e.m_z >= 0 && e.m_z <= 65535,
                   "listed element place and index in range");
    }
    // An element's position in the list becomes its route-graph id, so the list has the same size
    // limit as the grid.
    DYGR_CHECK(p.m_test_elements.size() < 0x7fffffffu, "listed elements < 0x7fffffff");
    for (const DYGR_TEST_EDGE& e : p.m_test_edges) {
        // Edges name their ends by position in m_test_elements, and build_listed indexes its edge
        // lists with them directly. An edge given with an empty element list fails here.
        DYGR_CHECK(e.m_from < p.m_test_elements.size() && e.m_to < p.m_test_elements.size(),
                   "listed edge joins listed elements");
    }
}

// The key of a listed element's place (x and y below 32768, index and z
// below 65536) in DYGR_ROUTE_INFO::m_listed_slots.
std::pair<std::uint64_t, std::uint32_t> listed_place_key(std::uint32_t kind, std::uint32_t x, std::uint32_t y,
                                                         std::uint32_t z, std::uint32_t index) {
    // Packs kind from bit 48, x from bit 32, y from bit 16 and index from bit 0; z goes beside it.
    // With x 2, y 3 and index 5 the low 48 bits are 0x000200030005. listed_slot takes the index
    // from the low 16 bits and shifts them out for its hash, so a new layout must be matched
    // there.
    return {static_cast<std::uint64_t>(kind) << 48 | static_cast<std::uint64_t>(x) << 32 |
                static_cast<std::uint64_t>(y) << 16 | index,
            z};
}

// The key of a block place in DYGR_PLACE_INFO::m_extra_by_place (x and y
// below 32768, z not negative).
std::uint64_t place_key(int x, int y, int z) {
    // Puts x from bit 48, y from bit 32 and z in the low half: (1, 2, 3) gives 0x0001000200000003.
    // The casts come before the shifts, since shifting an int that far would be undefined.
    return static_cast<std::uint64_t>(x) << 48 | static_cast<std::uint64_t>(y) << 32 | static_cast<std::uint32_t>(z);
}

const char* kind_text(DEV_ELEMENT_ENUM kind) {
    const char* text = dsym_enum_to_symbol(kind).cname();
    // get_element_name builds a std::string from this result, which must not be null, so a kind
    // without a symbol gets a placeholder text.
    return text != nullptr ? text : "<unknown>";
}

}  // namespace

// ---------------------------------------------------------------- parameters

std::vector<DYGR_WIRE_TYPE> DYGR_DIE_PARAMS::default_wire_types() {
    // Each entry is kind, length, direction, tracks. The eight types with two tracks give 16 wire
    // slots per tile. The position in this list is the wire type number that m_wire_base, the
    // slots and the fan-out candidates use, so reordering the list changes element ids and edges.
    return {
        {DEV_ELEMENT_H_WIRE, 1, +1, 2}, {DEV_ELEMENT_H_WIRE, 1, -1, 2}, {DEV_ELEMENT_H_WIRE, 4, +1, 2},
        {DEV_ELEMENT_H_WIRE, 4, -1, 2}, {DEV_ELEMENT_V_WIRE, 1, +1, 2}, {DEV_ELEMENT_V_WIRE, 1, -1, 2},
        {DEV_ELEMENT_V_WIRE, 4, +1, 2}, {DEV_ELEMENT_V_WIRE, 4, -1, 2},
    };
}

// Makes a square die with room for at least `count` elements, up to the cap on its side. It sums
// the slots of one tile in the default parameters, divides, and rounds the square root up. With 40
// slots per tile, 1000 elements need 25 tiles and a side of 5, while 1001 need a side of 6. A
// count of 0 gives one tile.
DYGR_DIE_PARAMS DYGR_DIE_PARAMS::for_element_count(std::size_t count) {
    DYGR_DIE_PARAMS p;
    std::size_t per_tile =
        static_cast<std::size_t>(p.m_lcells_per_tile) * (DYGR_LCELL_INPUT_PINS + DYGR_LCELL_OUTPUT_PINS) +
        static_cast<std::size_t>(p.m_clock_muxes_per_tile);
    for (const DYGR_WIRE_TYPE& w : p.m_wire_types) per_tile += static_cast<std::size_t>(w.m_tracks);
    const double tiles = static_cast<double>(count) / static_cast<double>(per_tile);
    int side = static_cast<int>(std::ceil(std::sqrt(tiles > 1.0 ? tiles : 1.0)));
    // Keeps the side within what check_params accepts. At the cap the die may hold fewer elements
    // than asked for, and the graph's constructor still checks the total number of elements
    // separately.
    if (side > 32767) side = 32767;
    p.m_x_extent = side;
    p.m_y_extent = side;
    return p;
}

// ---------------------------------------------------------------- active graph

DYGR_ROUTE_INFO_SINGLETON_MANAGER& DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance() {
    // A function-local static is made on the first call, and the language guarantees a single
    // initialisation even when several threads arrive together.
    static DYGR_ROUTE_INFO_SINGLETON_MANAGER s_manager;
    return s_manager;
}

const DYGR_ROUTE_INFO* DYGR_ROUTE_INFO_SINGLETON_MANAGER::activate(const DYGR_ROUTE_INFO* info) {
    // Swaps in the new graph and answers the previous one in a single atomic step, so a caller can
    // put it back later, as DYGR_DIE_INFO does. The release half publishes the finished graph to
    // threads that load the pointer with acquire. The manager holds a plain pointer, so the graph
    // must be deactivated before it is destroyed.
    return m_active.m_info.exchange(info, std::memory_order_acq_rel);
}

// The element methods call this before they use the active graph, because the graph pointer they
// fetch next is dereferenced without another test.
void DYGR_ROUTE_INFO_SINGLETON_MANAGER::check_active() const { DYGR_CHECK(m_active.is_valid(), "m_active.is_valid()"); }

int DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_active_kind() const {
    check_active();
    return m_active.get_kind();
}

// ---------------------------------------------------------------- elements

namespace {
// Short form for the element accessors. They read their own record alone, yet they still report a
// use while no graph is active.
void check_active_graph() { DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active(); }
}  // namespace

// The record stores the kind in 16 bits, so it is cast back here. The kind fits because
// check_params keeps kinds below DEV_ELEMENT_GENERIC and the slot arrays are sized by that value.
DEV_ELEMENT_ENUM DYGR_ROUTE_ELEMENT::get_element_enum() const {
    check_active_graph();
    return static_cast<DEV_ELEMENT_ENUM>(m_kind);
}
int DYGR_ROUTE_ELEMENT::get_index() const {
    check_active_graph();
    return m_index;
}
int DYGR_ROUTE_ELEMENT::get_x() const {
    check_active_graph();
    return m_x;
}
int DYGR_ROUTE_ELEMENT::get_y() const {
    check_active_graph();
    return m_y;
}
int DYGR_ROUTE_ELEMENT::get_z() const {
    check_active_graph();
    return m_z;
}
DYGR_ROUTE_NODE DYGR_ROUTE_ELEMENT::get_route_node() const {
    check_active_graph();
    // The node's x and y can differ from get_x and get_y: for a wire that runs towards lower
    // coordinates they name the lowest tile covered, not the tile where the wire starts.
    // build_elements works them out.
    return {static_cast<DEV_ELEMENT_ENUM>(m_kind), m_node_x, m_node_y, m_node_length};
}

// ---------------------------------------------------------------- iterator

DYGR_GID_ITERATOR::DYGR_GID_ITERATOR(const DYGR_ROUTE_INFO* info, std::uint32_t id, std::uint32_t pos,
                                     std::uint32_t end, bool fanin)
    : m_info(info), m_id(id), m_pos(pos), m_end(end), m_fanin(fanin) {
    // A new iterator must already stand on a real edge, since the first candidates may be none. An
    // iterator made with pos equal to end skips the search and gets the illegal gid.
    settle();
}

// Moves to the first candidate at or after m_pos that is an edge.
void DYGR_GID_ITERATOR::settle() {
    // A wire slot is a fan-in candidate of many elements it does not drive, so testing the
    // candidates one by one would be slow. The jump applies below rule_count; positions from there
    // on are extra edges that the precomputed rules do not know. When no rule is left,
    // next_fanin_rule answers rule_count, which is the first extra position.
    if (m_fanin && m_pos < m_end && !m_info->is_listed()) {
        // The grid's fan-in rules: skip the candidates that are no edge anywhere.
        const std::uint32_t rule_count = m_info->candidate_count(m_id, true);
        if (m_pos < rule_count) m_pos = m_info->next_fanin_rule(m_id, m_pos, rule_count);
    }
    // The loop is still needed after the jump, because a candidate that passes its rule can have
    // its source tile outside the die, and candidate then answers the illegal gid.
    while (m_pos < m_end) {
        m_gid = m_info->candidate(m_id, m_pos, m_fanin);
        if (m_gid != DEV_ILLEGAL_GLOBAL_ID) return;
        ++m_pos;
    }
    // At the end the stored gid is reset, so it does not keep the last edge visited.
    m_gid = DEV_ILLEGAL_GLOBAL_ID;
}

// The iterator must not be at its end, or m_pos would move past m_end. Stepping first and settling
// afterwards keeps the rule that a position before the end holds an edge.
DYGR_GID_ITERATOR& DYGR_GID_ITERATOR::operator++() {
    ++m_pos;
    settle();
    return *this;
}

// ---------------------------------------------------------------- routing graph

DYGR_ROUTE_INFO::DYGR_ROUTE_INFO(const DYGR_DIE_PARAMS& params) : m_params(params) {
    // Comes first because everything below relies on the checked ranges. The check runs on the
    // graph's own copy, which build_listed may change afterwards.
    check_params(m_params);
    // A listed die gets no slots and no fan-out rules. Methods that divide by m_slots_per_tile or
    // read m_slots must therefore branch on is_listed beforehand.
    if (is_listed()) {
        build_listed();
        return;
    }
    const std::uint32_t cells = static_cast<std::uint32_t>(m_params.m_lcells_per_tile);
    m_inputs = cells * DYGR_LCELL_INPUT_PINS;
    m_outputs = cells * DYGR_LCELL_OUTPUT_PINS;
    // Sized by DEV_ELEMENT_GENERIC so that a checked wire kind, LCELL and FF can index it
    // directly. Queries with a larger kind compare against this size and answer nothing.
    m_kind_slots.resize(DEV_ELEMENT_GENERIC);
    m_second_names.resize(DEV_ELEMENT_GENERIC);

    // Appends one slot to the tile pattern that every tile repeats. An element's index counts the
    // slots of its kind, not of its wire type: with the default types, H_WIRE type 2 track 1 gets
    // index 5, after two tracks each of types 0 and 1. m_kind_slots maps that index back to the
    // slot number.
    auto add = [&](DEV_ELEMENT_ENUM kind, int wire_type, int track, DYGR_ELEMENT_ROLE role) {
        std::vector<std::uint16_t>& of_kind = m_kind_slots[kind];
        // Slot numbers and per-kind indexes are stored in 16 bits. The test comes before the push,
        // so a tile can hold at most 65535 slots.
        DYGR_CHECK(m_slots.size() < 65535 && of_kind.size() < 65535, "slots per tile < 65535");
        m_slots.push_back({static_cast<std::uint16_t>(kind), static_cast<std::uint16_t>(of_kind.size()),
                           static_cast<std::int16_t>(wire_type), static_cast<std::uint16_t>(track), role});
        // The slot has just been pushed, so its number is the new size minus one.
        of_kind.push_back(static_cast<std::uint16_t>(m_slots.size() - 1));
    };
    // The slot order in a tile is input pins, output pins, wires by type and then track, and clock
    // muxes. The port lookups, the fan-out rules and the fan-in candidates compute slot numbers
    // from this order, so these loops cannot be rearranged on their own.
    for (std::uint32_t i = 0; i < m_inputs; ++i) add(DEV_ELEMENT_LCELL, -1, 0, DYGR_ROLE_LCELL_INPUT);
    // Outputs share the LCELL kind with the inputs, so their indexes carry on from m_inputs rather
    // than starting again at 0.
    for (std::uint32_t i = 0; i < m_outputs; ++i) add(DEV_ELEMENT_LCELL, -1, 0, DYGR_ROLE_LCELL_OUTPUT);
    for (std::size_t t = 0; t < m_params.m_wire_types.size(); ++t) {
        const DYGR_WIRE_TYPE& w = m_params.m_wire_types[t];
        // The type number is stored in a signed 16-bit member, where -1 marks a slot that is no
        // wire.
        DYGR_CHECK(t < 32767, "wire types < 32767");
        // Recorded for a type with no tracks too, so that m_wire_base stays indexed by wire type
        // number.
        m_wire_base.push_back(static_cast<std::uint32_t>(m_slots.size()));
        for (int k = 0; k < w.m_tracks; ++k) {
            // Builds the second name from compass letter, length and track: a V_WIRE type of
            // length 4 and direction -1 has S4_T0 as its first name. The name is pushed together
            // with the slot, so its position in m_second_names equals the element's index within
            // its kind.
            const char dir = along_x(w) ? (w.m_direction > 0 ? 'E' : 'W') : (w.m_direction > 0 ? 'N' : 'S');
            m_second_names[w.m_kind].push_back(std::string(1, dir) + std::to_string(w.m_length) + "_T" +
                                               std::to_string(k));
            add(w.m_kind, static_cast<int>(t), k, DYGR_ROLE_WIRE);
        }
    }
    // Taken before the clock muxes are added, so that it counts the wires alone. Clock mux slots
    // start at m_inputs + m_outputs + m_wire_slots.
    m_wire_slots = static_cast<std::uint32_t>(m_slots.size()) - m_inputs - m_outputs;
    for (int c = 0; c < m_params.m_clock_muxes_per_tile; ++c) add(DEV_ELEMENT_FF, -1, 0, DYGR_ROLE_CLOCK_MUX);
    m_slots_per_tile = static_cast<std::uint32_t>(m_slots.size());

    // Computed in 64 bits, since the largest accepted extents and slot count go far beyond 32
    // bits. The check that follows makes the later casts of ids to 32 bits exact.
    const std::uint64_t total = static_cast<std::uint64_t>(m_params.m_x_extent) *
                                static_cast<std::uint64_t>(m_params.m_y_extent) * m_slots_per_tile;
    // The route-graph id 0x7fffffff would make the illegal gid.
    DYGR_CHECK(total < 0x7fffffffu, "number of routing elements < 0x7fffffff");
    m_num_elements = static_cast<std::size_t>(total);
    // Must come last: it reads the finished slot list, the wire bases and the per-tile counts.
    build_fanout_rules();
}

DYGR_ROUTE_INFO::~DYGR_ROUTE_INFO() = default;

// A listed die: the extents are the smallest that hold every element, the records and the edge
// lists are made here.
void DYGR_ROUTE_INFO::build_listed() {
    const std::vector<DYGR_TEST_ELEMENT>& listed = m_params.m_test_elements;
    m_num_elements = listed.size();
    // The extents given in the parameters are dropped here and grown again from the elements, so
    // an element at x 7 makes the die at least 8 tiles wide.
    m_params.m_x_extent = 1;
    m_params.m_y_extent = 1;
    // The table size is a power of two, because listed_slot wraps with a mask, and at least twice
    // the number of elements. At most half the slots are then taken, so a probe is sure to meet an
    // empty one. With 20 elements the size goes from 16 to 32 to 64.
    std::size_t slots = 16;
    while (slots < 2 * listed.size()) slots *= 2;
    m_listed_slots.assign(slots, LISTED_SLOT());
    std::unique_ptr<DYGR_ROUTE_ELEMENT[]> records(new DYGR_ROUTE_ELEMENT[m_num_elements]);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const DYGR_TEST_ELEMENT& e = listed[i];
        const auto [key, z] =
            listed_place_key(e.m_kind, static_cast<std::uint32_t>(e.m_x), static_cast<std::uint32_t>(e.m_y),
                             static_cast<std::uint32_t>(e.m_z), static_cast<std::uint32_t>(e.m_index));
        LISTED_SLOT& slot = m_listed_slots[listed_slot(key, z)];
        // listed_slot answers an empty slot or the one that holds this very place, so a slot in
        // use means that the element was listed twice.
        DYGR_CHECK(slot.m_position == LISTED_EMPTY, "listed element (kind, x, y, z, index) is unique");
        // The stored position is also the element's route-graph id, from which get_gid makes the
        // gid.
        slot = {key, z, static_cast<std::uint32_t>(i)};
        m_params.m_x_extent = std::max(m_params.m_x_extent, e.m_x + 1);
        m_params.m_y_extent = std::max(m_params.m_y_extent, e.m_y + 1);
        DYGR_ROUTE_ELEMENT& r = records[i];
        r.m_kind = static_cast<std::uint16_t>(e.m_kind);
        r.m_index = static_cast<std::uint16_t>(e.m_index);
        r.m_x = r.m_node_x = static_cast<std::uint16_t>(e.m_x);
        r.m_y = r.m_node_y = static_cast<std::uint16_t>(e.m_y);
        r.m_z = static_cast<std::uint16_t>(e.m_z);
        r.m_node_length = 1;
    }
    // m_listed_fanouts keeps regular and purely redundant edges together, m_listed_regular says
    // how many at its front are regular, and m_listed_fanins holds regular edges alone.
    m_listed_fanouts.resize(m_num_elements);
    m_listed_regular.assign(m_num_elements, 0);
    m_listed_fanins.resize(m_num_elements);
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    // Two passes put the regular edges first, whatever their order in the parameters. With 0 to 1
    // redundant and 0 to 2 regular, element 0 gets the fan-outs {2, 1} and a regular count of 1.
    // Code that stops at the regular count relies on this order.
    for (const bool redundant : {false, true}) {
        for (const DYGR_TEST_EDGE& e : m_params.m_test_edges) {
            if (e.m_purely_redundant != redundant) continue;
            // The set lives across both passes, so a pair of elements cannot appear once as a
            // regular and once as a redundant edge.
            DYGR_CHECK(edges.emplace(e.m_from, e.m_to).second, "listed edge is not repeated");
            m_listed_fanouts[e.m_from].push_back(e.m_to);
            // Stored just for edges that name a graph; for the others
            // get_top_level_graph_from_edge falls back on the role of the target.
            if (e.m_graph != DYGR_GRAPH_TYPE_NONE) m_listed_graphs[{e.m_from, e.m_to}] = e.m_graph;
            if (redundant) continue;
            ++m_listed_regular[e.m_from];
            m_listed_fanins[e.m_to].push_back(e.m_from);
        }
    }
    // Uses up the once flag that build_elements also waits on, so a later call there cannot
    // replace these records with grid ones. The pointer is moved in before the flag is stored with
    // release, so a thread that sees the flag also sees the records.
    std::call_once(m_elements_once, [&] {
        m_elements = std::move(records);
        m_elements_built.store(true, std::memory_order_release);
    });
}

// Works back from a record's address to its id, which is its position in m_elements. The records
// must exist before the comparison, and an element of some other graph lies outside the range and
// is reported.
std::uint32_t DYGR_ROUTE_INFO::id_of(const DYGR_ROUTE_ELEMENT* element) const {
    build_elements();
    const DYGR_ROUTE_ELEMENT* first = m_elements.get();
    DYGR_CHECK(element >= first && element < first + m_num_elements, "element of the active routing graph");
    return static_cast<std::uint32_t>(element - first);
}

DEV_ELEMENT_ENUM DYGR_ROUTE_INFO::get_dev_element_from_gid(DEV_GLOBAL_ID gid) const {
    const DYGR_ROUTE_ELEMENT* element = get_route_element(gid);
    return element != nullptr ? static_cast<DEV_ELEMENT_ENUM>(element->m_kind) : DEV_ELEMENT_INVALID;
}

// Pairs come in the order of gids. Reading the first one builds the element records if they do not
// exist yet.
std::vector<std::pair<DEV_GLOBAL_ID, const DYGR_ROUTE_ELEMENT*>> DYGR_ROUTE_INFO::gid_route_element_pairs(
    DEV_ELEMENT_ENUM kind) const {
    std::vector<std::pair<DEV_GLOBAL_ID, const DYGR_ROUTE_ELEMENT*>> out;
    for (const DEV_GLOBAL_ID gid : gids(kind)) out.emplace_back(gid, get_route_element(gid));
    return out;
}

// Answers gids in ascending id order for both forms of die. A kind the die does not have gives an
// empty vector.
std::vector<DEV_GLOBAL_ID> DYGR_ROUTE_INFO::gids(DEV_ELEMENT_ENUM kind) const {
    std::vector<DEV_GLOBAL_ID> out;
    if (is_listed()) {
        const std::vector<DYGR_TEST_ELEMENT>& listed = m_params.m_test_elements;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (listed[i].m_kind == kind)
                out.push_back(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i)));
        }
        return out;
    }
    if (kind >= m_kind_slots.size() || m_kind_slots[kind].empty()) return out;
    std::vector<std::uint16_t> slots = m_kind_slots[kind];
    std::sort(slots.begin(), slots.end());
    const std::size_t tiles = static_cast<std::size_t>(m_params.m_x_extent) * m_params.m_y_extent;
    out.reserve(tiles * slots.size());
    // Tiles on the outside and sorted slots on the inside give rising ids: with 30 slots per tile
    // and the kind in slots 20 and 21, the first two tiles give 20, 21, 50, 51.
    for (std::size_t tile = 0; tile < tiles; ++tile) {
        for (const std::uint16_t slot : slots) {
            out.push_back(
                dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(tile * m_slots_per_tile + slot)));
        }
    }
    return out;
}

// ---------------------------------------------------------------- fanout sizes of an element

unsigned DYGR_ROUTE_ELEMENT::get_fanout_size() const {
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    const DYGR_ROUTE_INFO* info = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get();
    const std::uint32_t id = info->id_of(this);
    // A listed element counts its regular edges here. The count of a grid element includes the
    // extra edges that block instances added.
    if (info->is_listed()) return info->m_listed_regular[id];
    return info->fanout_count(id);
}

unsigned DYGR_ROUTE_ELEMENT::get_fanout_size_incl_purely_redundant_edges() const {
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    const DYGR_ROUTE_INFO* info = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get();
    if (info->is_listed()) return static_cast<unsigned>(info->m_listed_fanouts[info->id_of(this)].size());
    return get_fanout_size();  // the grid has no purely redundant edges
}

// Answers the position of an edge, or -1 when there is none. On a listed die the search stops at
// the regular count, so a purely redundant edge is not found here although
// get_fanout_incl_purely_redundant_edges would give it.
int DYGR_ROUTE_ELEMENT::find_fanout_edge(DEV_GLOBAL_ID fanout_gid) const {
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    const DYGR_ROUTE_INFO* info = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get();
    const std::uint32_t id = info->id_of(this);
    if (info->is_listed()) {
        const std::vector<std::uint32_t>& fanouts = info->m_listed_fanouts[id];
        const std::uint32_t regular = info->m_listed_regular[id];
        for (std::uint32_t i = 0; i < regular && i < fanouts.size(); ++i) {
            if (dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(fanouts[i])) == fanout_gid) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    return info->fanout_position(id, fanout_gid);
}

DEV_GLOBAL_ID DYGR_ROUTE_ELEMENT::get_fanout_incl_purely_redundant_edges(unsigned i) const {
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    const DYGR_ROUTE_INFO* info = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get();
    const std::uint32_t id = info->id_of(this);
    if (info->is_listed()) {
        const std::vector<std::uint32_t>& fanouts = info->m_listed_fanouts[id];
        // Regular edges come first, so indexes from the regular count up to the size name the
        // purely redundant ones.
        return i < fanouts.size() ? dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(fanouts[i]))
                                  : DEV_ILLEGAL_GLOBAL_ID;
    }
    return info->fanout_at(id, i);
}

void DYGR_ROUTE_ELEMENT::get_fanouts_incl_purely_redundant_edges(std::vector<DEV_GLOBAL_ID>& gids) const {
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    const DYGR_ROUTE_INFO* info = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get();
    const std::uint32_t id = info->id_of(this);
    // The caller's vector is emptied first, so the result replaces what it held, while its
    // capacity can be used again from call to call.
    gids.clear();
    if (info->is_listed()) {
        for (const std::uint32_t to : info->m_listed_fanouts[id])
            gids.push_back(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(to)));
        return;
    }
    // The record holds its tile: the slot follows from the id without a
    // division, and so does the target tile.
    const std::uint32_t slots_per_tile = info->m_slots_per_tile;
    // With an x extent of 10, a record at (3, 2) is in tile 23. With 36 slots per tile that tile
    // starts at id 828, so id 833 is slot 5.
    const std::uint32_t tile =
        static_cast<std::uint32_t>(m_y) * static_cast<std::uint32_t>(info->m_params.m_x_extent) + m_x;
    const std::uint32_t s = id - tile * slots_per_tile;
    std::uint32_t target_tile = 0;
    // The count is 0 for a wire that ends outside the die; the vector then holds just the extra
    // edges.
    const std::uint32_t n = info->rule_fanout_count_in_tile(m_x, m_y, s, target_tile);
    const std::uint32_t extra = info->extra_count(id, false);
    gids.resize(n + extra);
    // rule_fanout for every i, the slot's rule and the target tile taken once.
    const std::uint32_t first_id = target_tile * slots_per_tile;
    // The slot's rules lie together from m_fanout_first[s] on, and each names a slot in the target
    // tile, so adding the tile's first id gives the target's id.
    const std::uint16_t* rule = info->m_fanout_slots.data() + info->m_fanout_first[s];
    DEV_GLOBAL_ID* out = gids.data();
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(first_id + rule[i]));
    // Extra edges follow the rule edges, the same order that fanout_at and fanout_position use, so
    // positions agree between the three.
    for (std::uint32_t i = 0; i < extra; ++i) out[n + i] = info->extra_candidate(id, i, false);
}

// ---------------------------------------------------------------- port table

std::uint32_t DYGR_ROUTE_INFO::get_input_port_of_gid(DEV_GLOBAL_ID gid, std::string* name,
                                                     std::uint16_t* number) const {
    const auto it = m_input_ports.find(gid);
    // On failure `name` and `number` are left as they were, so the caller must test the answer
    // before reading them. get_output_port_of_gid behaves alike on its own table.
    if (it == m_input_ports.end()) return DYGR_INVALID_PORT_ID;
    *name = it->second.m_name;
    *number = it->second.m_number;
    return it->second.m_id;
}

std::uint32_t DYGR_ROUTE_INFO::get_output_port_of_gid(DEV_GLOBAL_ID gid, std::string* name,
                                                      std::uint16_t* number) const {
    const auto it = m_output_ports.find(gid);
    if (it == m_output_ports.end()) return DYGR_INVALID_PORT_ID;
    *name = it->second.m_name;
    *number = it->second.m_number;
    return it->second.m_id;
}

bool DYGR_ROUTE_INFO::get_driver_info(DEV_ELEMENT_ENUM kind, int index, std::uint16_t* number, std::string* name,
                                      std::string* driver_name) const {
    // Drivers are keyed by kind and index without a place, so one entry serves the elements with
    // that kind and index in all tiles. The three outputs are written just on success.
    const auto it = m_drivers.find({int(kind), index});
    if (it == m_drivers.end()) return false;
    *number = it->second.m_number;
    *name = it->second.m_name;
    *driver_name = it->second.m_driver_name;
    return true;
}

// The two unnamed arguments do not affect the answer: a port name depends on kind and index alone.
bool DYGR_ROUTE_INFO::get_port_name(DEV_ELEMENT_ENUM kind, int index, int, int, std::string* name) const {
    const auto it = m_port_names.find({int(kind), index});
    if (it == m_port_names.end()) return false;
    *name = it->second;
    return true;
}

void DYGR_ROUTE_INFO::set_input_port(DEV_GLOBAL_ID gid, std::uint32_t id, const std::string& name,
                                     std::uint16_t number) {
    // Assigning through the subscript means that a second call for the same gid replaces the
    // earlier port.
    m_input_ports[gid] = PORT{id, name, number};
}
void DYGR_ROUTE_INFO::set_output_port(DEV_GLOBAL_ID gid, std::uint32_t id, const std::string& name,
                                      std::uint16_t number) {
    m_output_ports[gid] = PORT{id, name, number};
}
void DYGR_ROUTE_INFO::set_driver_info(DEV_ELEMENT_ENUM kind, int index, std::uint16_t number, const std::string& name,
                                      const std::string& driver_name) {
    m_drivers[{int(kind), index}] = DRIVER{number, name, driver_name};
}
// Goes the other way from get_port_name by walking the whole table, so its cost grows with the
// number of names. The first entry that matches kind and text wins; -1 means there is none.
int DYGR_ROUTE_INFO::get_port_index(DEV_ELEMENT_ENUM kind, int /*arg*/, const std::string& name) const {
    for (const auto& [key, text] : m_port_names) {
        if (key.first == static_cast<int>(kind) && text == name) return key.second;
    }
    return -1;
}

void DYGR_ROUTE_INFO::set_port_name(DEV_ELEMENT_ENUM kind, int index, const std::string& name) {
    m_port_names[{int(kind), index}] = name;
}

// Writes and reads nothing, so the parameters, edges and port tables of a graph do not pass
// through the segment here.
void DYGR_ROUTE_INFO::serialize(PDB_SEGMENT&) {}

// Looked up by type so that this library does not depend on the one that
// registers the entry.
const PDB_VIRTUAL_THUNK_INFO* DYGR_ROUTE_INFO::pdb_thunk_info() const {
    // typeid(*this) names the dynamic type, so the search follows the object's real class. With no
    // entry registered the answer is null; with several, the first one found is used.
    const std::vector<const PDB_THUNK_INFO*> entries = pdb_find_thunks(typeid(*this).name());
    return entries.empty() ? nullptr : entries.front();
}

DYGR_PLACE_INFO::~DYGR_PLACE_INFO() = default;

void DYGR_PLACE_INFO::serialize(PDB_SEGMENT&) {}

const PDB_VIRTUAL_THUNK_INFO* DYGR_PLACE_INFO::pdb_thunk_info() const {
    // Same lookup by dynamic type as for the routing graph, and null as well when no entry is
    // registered.
    const std::vector<const PDB_THUNK_INFO*> entries = pdb_find_thunks(typeid(*this).name());
    return entries.empty() ? nullptr : entries.front();
}

bool DYGR_ROUTE_INFO::decode(DEV_GLOBAL_ID gid, std::uint32_t& id) const {
    // The illegal gid is refused by name before its top bit is cut off. `id` may be written even
    // when the answer is false, because the range test comes last, so callers must not use it
    // then.
    if (!dygr_is_router_id(gid) || gid == DEV_ILLEGAL_GLOBAL_ID) return false;
    id = gid & 0x7fffffffu;
    return id < m_num_elements;
}

int DYGR_ROUTE_INFO::get_num_elements_of_kind(DEV_ELEMENT_ENUM kind) const {
    if (is_listed()) return static_cast<int>(gids(kind).size());
    if (kind >= m_kind_slots.size()) return 0;
    // Every tile has the same slots, so the grid's count is a product and needs no walk over the
    // die.
    return static_cast<int>(m_kind_slots[kind].size()) * m_params.m_x_extent * m_params.m_y_extent;
}

void DYGR_ROUTE_INFO::build_elements() const {
    // The quick way out once the records exist. This acquire load pairs with the release store at
    // the end of the build, so a thread that skips call_once still sees finished records. Several
    // threads may call this at once; one builds and the others wait.
    if (m_elements_built.load(std::memory_order_acquire)) return;
    std::call_once(m_elements_once, [this] {
        std::unique_ptr<DYGR_ROUTE_ELEMENT[]> records(new DYGR_ROUTE_ELEMENT[m_num_elements]);
        const long xs = m_params.m_x_extent;
        const long ys = m_params.m_y_extent;
        // Ids rise with the slot, then x, then y, so that id = (y * x_extent + x) * slots_per_tile
        // + slot. gid_at computes the same number, and the two must stay in step.
        std::size_t id = 0;
        for (long y = 0; y < ys; ++y) {
            for (long x = 0; x < xs; ++x) {
                for (const SLOT& slot : m_slots) {
                    DYGR_ROUTE_ELEMENT& e = records[id++];
                    e.m_kind = slot.m_kind;
                    e.m_index = slot.m_index;
                    e.m_x = static_cast<std::uint16_t>(x);
                    e.m_y = static_cast<std::uint16_t>(y);
                    e.m_node_x = e.m_x;
                    e.m_node_y = e.m_y;
                    e.m_node_length = 1;
                    // Pins and clock muxes cover their own tile, as set just above.
                    if (slot.m_wire_type < 0) continue;
                    // A wire covers `length` tiles from where it starts, in its
                    // direction; the route node names the lowest one.
                    const DYGR_WIRE_TYPE& w = m_params.m_wire_types[slot.m_wire_type];
                    const bool on_x = along_x(w);
                    // A wire of length 4 towards lower x that starts at x 10 covers 7 to 10, so
                    // low is 7. One that starts at x 1 gives low -2; its length becomes 2 and low
                    // 0. The length stays at least 1 because the starting tile is on the die. A
                    // wire running the other way keeps its full length even past the far edge.
                    long low = on_x ? x : y;
                    long length = w.m_length;
                    if (w.m_direction < 0 && length > 0) {
                        low = low - length + 1;
                        if (low < 0) {
                            length += low;
                            low = 0;
                        }
                    }
                    (on_x ? e.m_node_x : e.m_node_y) = static_cast<std::uint16_t>(low);
                    e.m_node_length = static_cast<std::uint16_t>(length);
                }
            }
        }
        // The records are built aside and moved in whole, so m_elements is still empty if the
        // allocation throws, and call_once lets a later call try again.
        m_elements = std::move(records);
        m_elements_built.store(true, std::memory_order_release);
    });
}

const DYGR_ROUTE_ELEMENT* DYGR_ROUTE_INFO::get_element_by_id(DYGR_ROUTE_GRAPH_ID id) const {
    // Tested before build_elements, so an id that names no element does not cause the records to
    // be built.
    if (id < 0 || static_cast<std::size_t>(id) >= m_num_elements) return nullptr;
    build_elements();
    return &m_elements[static_cast<std::size_t>(id)];
}

const DYGR_ROUTE_ELEMENT* DYGR_ROUTE_INFO::get_route_element(DEV_GLOBAL_ID gid) const {
    std::uint32_t id = 0;
    if (!decode(gid, id)) return nullptr;
    return get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
}

DYGR_ELEMENT_ROLE DYGR_ROUTE_INFO::get_role(DEV_GLOBAL_ID gid) const {
    std::uint32_t id = 0;
    if (!decode(gid, id)) return DYGR_ROLE_NONE;
    // Listed elements have no slot to read a role from and all count as wires, whatever their
    // kind.
    if (is_listed()) return DYGR_ROLE_WIRE;
    return m_slots[id % m_slots_per_tile].m_role;
}

// Open addressing with linear probing: answers the slot that holds this place or the empty one
// where it would go, and the caller tells them apart by m_position. It ends because build_listed
// leaves at least half the table empty.
std::size_t DYGR_ROUTE_INFO::listed_slot(std::uint64_t key, std::uint32_t z) const {
    const std::size_t mask = m_listed_slots.size() - 1;
    // The index is left out of the hash and z fills the 16 bits that the shift freed, so the
    // fields do not overlap. Adding the index afterwards puts elements that differ just in index
    // into neighbouring slots, which suits callers that ask for them one after another.
    const std::uint64_t place = ((key >> 16) ^ (static_cast<std::uint64_t>(z) << 48)) * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = (static_cast<std::size_t>(place >> 24) + (key & 0xffffu)) & mask;; i = (i + 1) & mask) {
        const LISTED_SLOT& slot = m_listed_slots[i];
        if (slot.m_position == LISTED_EMPTY || (slot.m_key == key && slot.m_z == z)) return i;
    }
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_gid(DEV_ELEMENT_ENUM kind, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                                       std::uint32_t index) const {
    if (is_listed()) {
        // Larger values would spill into the next field of the key: y 2 with index 65536 would
        // read as y 3 with index 0 and could find the wrong element.
        if (x > 32766 || y > 32766 || z > 65535 || index > 65535) return DEV_ILLEGAL_GLOBAL_ID;
        const auto [key, place_z] = listed_place_key(kind, x, y, z, index);
        const LISTED_SLOT& slot = m_listed_slots[listed_slot(key, place_z)];
        return slot.m_position == LISTED_EMPTY
                   ? DEV_ILLEGAL_GLOBAL_ID
                   : dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(slot.m_position));
    }
    // The grid has its elements at z 0 alone, so another z names nothing.
    if (kind >= m_kind_slots.size() || z != 0) return DEV_ILLEGAL_GLOBAL_ID;
    const std::vector<std::uint16_t>& of_kind = m_kind_slots[kind];
    if (index >= of_kind.size()) return DEV_ILLEGAL_GLOBAL_ID;
    // The coordinates are not tested here because gid_at refuses a place outside the die.
    return gid_at(static_cast<long>(x), static_cast<long>(y), of_kind[index]);
}

void DYGR_ROUTE_INFO::get_gids(DEV_ELEMENT_ENUM kind, const unsigned char* xyzi, std::size_t count,
                               DEV_GLOBAL_ID* gids) const {
    // Each element takes 8 bytes: x, y, z and index, 16 bits apiece in the machine's byte order.
    // memcpy is used because the bytes need not be aligned for a 16-bit read. `xyzi` must hold 8 *
    // count bytes, and `gids` must have room for count answers.
    const auto element = [xyzi](std::size_t i, std::uint16_t(&v)[4]) { std::memcpy(v, xyzi + 8 * i, sizeof v); };
    std::uint16_t v[4];
    // The fast loop needs the kind's slot list, which a listed die or a kind out of range does not
    // have, so these cases go through get_gid one by one.
    if (is_listed() || kind >= m_kind_slots.size()) {
        for (std::size_t i = 0; i < count; ++i) {
            element(i, v);
            gids[i] = get_gid(kind, v[0], v[1], v[2], v[3]);
        }
        return;
    }
    // The grid's rule of get_gid and gid_at, without a call per element.
    const std::vector<std::uint16_t>& of_kind = m_kind_slots[kind];
    const auto slots = static_cast<std::uint32_t>(of_kind.size());
    const auto x_extent = static_cast<std::uint32_t>(m_params.m_x_extent);
    const auto y_extent = static_cast<std::uint32_t>(m_params.m_y_extent);
    for (std::size_t i = 0; i < count; ++i) {
        element(i, v);
        const std::uint32_t x = v[0];
        const std::uint32_t y = v[1];
        // An index beyond the kind's slots becomes m_slots_per_tile, a number that no slot has,
        // and the combined test on the next line then refuses it.
        const std::uint32_t slot = v[3] < slots ? of_kind[v[3]] : m_slots_per_tile;
        if (v[2] != 0 || x >= x_extent || y >= y_extent || slot >= m_slots_per_tile) {
            gids[i] = DEV_ILLEGAL_GLOBAL_ID;
            continue;
        }
        // Widened before multiplying, as in gid_at, so tile and id cannot overflow on the way to
        // the cast.
        const std::uint64_t tile = static_cast<std::uint64_t>(y) * x_extent + x;
        gids[i] = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(tile * m_slots_per_tile + slot));
    }
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::gid_at(long x, long y, std::uint32_t slot) const {
    // The graph's edges rely on this test: a wire that ends or starts outside the die yields a
    // negative or too large coordinate here, and the illegal gid means that there is no edge. The
    // coordinates are signed for that reason.
    if (x < 0 || y < 0 || x >= m_params.m_x_extent || y >= m_params.m_y_extent || slot >= m_slots_per_tile) {
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    const std::uint64_t tile = static_cast<std::uint64_t>(y) * m_params.m_x_extent + static_cast<std::uint64_t>(x);
    return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(tile * m_slots_per_tile + slot));
}

std::string DYGR_ROUTE_INFO::get_element_name(DEV_GLOBAL_ID gid) const {
    std::uint32_t id = 0;
    if (!decode(gid, id)) return std::string();
    if (is_listed()) {
        const DYGR_TEST_ELEMENT& e = m_params.m_test_elements[id];
        return std::string(kind_text(e.m_kind)) + ":X" + std::to_string(e.m_x) + "Y" + std::to_string(e.m_y) + "Z" +
               std::to_string(e.m_z) + "I" + std::to_string(e.m_index);
    }
    const SLOT& slot = m_slots[id % m_slots_per_tile];
    const std::uint32_t tile = id / m_slots_per_tile;
    // Undoes the id formula: with an x extent of 10, tile 23 is x 3, y 2.
    const std::uint32_t x = tile % static_cast<std::uint32_t>(m_params.m_x_extent);
    const std::uint32_t y = tile / static_cast<std::uint32_t>(m_params.m_x_extent);
    return std::string(kind_text(static_cast<DEV_ELEMENT_ENUM>(slot.m_kind))) + ":X" + std::to_string(x) + "Y" +
           std::to_string(y) + "Z0I" + std::to_string(slot.m_index);
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_gid_by_name(const std::string& name) const {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) return DEV_ILLEGAL_GLOBAL_ID;
    // The lookup of a kind by its name needs no particular device, so a DEV_BASIC_INFO with
    // invalid device and part is enough.
    const DEV_ELEMENT_DESC* desc =
        DEV_BASIC_INFO(DEV_DEVICE_INVALID, DEV_PART_INVALID).get_element_by_string(name.substr(0, colon));
    if (desc == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    // The four numbers after their letters, each plain decimal digits.
    std::uint32_t values[4] = {};
    std::size_t pos = colon + 1;
    for (int i = 0; i < 4; ++i) {
        if (pos >= name.size() || name[pos] != "XYZI"[i]) return DEV_ILLEGAL_GLOBAL_ID;
        const std::size_t first = ++pos;
        std::uint64_t value = 0;
        // Ten digits are enough for the largest 32-bit value and cannot overflow the 64-bit sum.
        // An eleventh digit stays unread and then fails the test for the next letter or for the
        // end of the text.
        while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && pos - first < 10) {
            value = value * 10u + static_cast<std::uint64_t>(name[pos] - '0');
            ++pos;
        }
        // Refuses a letter without digits, and a ten-digit number above the 32-bit range such as
        // 4294967296.
        if (pos == first || value > UINT32_MAX) return DEV_ILLEGAL_GLOBAL_ID;
        values[i] = static_cast<std::uint32_t>(value);
    }
    if (pos != name.size()) return DEV_ILLEGAL_GLOBAL_ID;
    const DEV_GLOBAL_ID gid = get_gid(desc->get_element_enum(), values[0], values[1], values[2], values[3]);
    // The text must be the element's own name (no leading zeros, no other spelling).
    return gid != DEV_ILLEGAL_GLOBAL_ID && get_element_name(gid) == name ? gid : DEV_ILLEGAL_GLOBAL_ID;
}

const char* DYGR_ROUTE_INFO::get_element_second_name(DEV_ELEMENT_ENUM kind, int index, int, int) const {
    // Null for kinds without second names, which covers pins, clock muxes and listed dies. The
    // pointer points into the graph's own string, so it must not be used after the graph is gone.
    if (kind >= m_second_names.size() || index < 0) return nullptr;
    const std::vector<std::string>& names = m_second_names[kind];
    return static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)].c_str() : nullptr;
}

// Where a wire of type `wire_type` that starts in `tile` ends (may lie outside the die).
void DYGR_ROUTE_INFO::end_tile(std::uint32_t tile, int wire_type, long& x, long& y) const {
    const DYGR_WIRE_TYPE& w = m_params.m_wire_types[static_cast<std::size_t>(wire_type)];
    x = static_cast<long>(tile % static_cast<std::uint32_t>(m_params.m_x_extent));
    y = static_cast<long>(tile / static_cast<std::uint32_t>(m_params.m_x_extent));
    // An eastward wire of length 4 that starts at x 3 ends at x 7. Its targets lie in that tile.
    step_along(w, 1, x, y);
}

// Where a wire of type `wire_type` that ends in `tile` starts (may lie outside the die).
void DYGR_ROUTE_INFO::start_tile(std::uint32_t tile, int wire_type, long& x, long& y) const {
    const DYGR_WIRE_TYPE& w = m_params.m_wire_types[static_cast<std::size_t>(wire_type)];
    x = static_cast<long>(tile % static_cast<std::uint32_t>(m_params.m_x_extent));
    y = static_cast<long>(tile / static_cast<std::uint32_t>(m_params.m_x_extent));
    // The reverse of end_tile: fan-in candidates use it to find the tile where a wire that ends
    // here must have started.
    step_along(w, -1, x, y);
}

// The candidates of `candidate` that are fanout edges of a grid element
// depend on its slot alone, but for a wire whose end tile lies outside the
// die: per slot, the slots they reach in the target tile, in candidate order.
void DYGR_ROUTE_INFO::build_fanout_rules() {
    // The result is two packed tables, one of target slots for fan-outs and one of candidate
    // positions for fan-ins, each with an index of where every slot's part begins. One copy serves
    // all tiles, so their size does not depend on the extents.
    const std::uint32_t types = static_cast<std::uint32_t>(m_params.m_wire_types.size());
    const std::uint32_t muxes = static_cast<std::uint32_t>(m_params.m_clock_muxes_per_tile);
    auto push = [&](std::uint32_t slot) { m_fanout_slots.push_back(static_cast<std::uint16_t>(slot)); };
    m_fanout_first.reserve(m_slots_per_tile + 1);
    for (std::uint32_t s = 0; s < m_slots_per_tile; ++s) {
        m_fanout_first.push_back(static_cast<std::uint32_t>(m_fanout_slots.size()));
        const SLOT& slot = m_slots[s];
        if (slot.m_role == DYGR_ROLE_LCELL_OUTPUT) {
            // Numbers the output pins from 0 within the tile. Output 3 drives track 1 of a type
            // with two tracks, and it has one such target in each type that has tracks.
            const std::uint32_t o = s - m_inputs;
            for (std::uint32_t t = 0; t < types; ++t) {
                const int tracks = m_params.m_wire_types[t].m_tracks;
                // A type without tracks gets no entry, which also avoids a remainder by 0.
                // Positions in this table are therefore dense, while `candidate` keeps an illegal
                // gap for such a type; the order is the same in both.
                if (tracks != 0) push(m_wire_base[t] + o % static_cast<std::uint32_t>(tracks));
            }
        } else if (slot.m_role == DYGR_ROLE_WIRE) {
            const std::uint32_t k = slot.m_track;
            // Wires of length 0 feed input pins and clock muxes but no wires. The fan-in side has
            // to apply the same test to the source wire.
            const bool drives_wires = m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)].m_length != 0;
            for (std::uint32_t t = 0; t < types && drives_wires; ++t) {
                const int tracks = m_params.m_wire_types[t].m_tracks;
                if (tracks != 0) push(m_wire_base[t] + k % static_cast<std::uint32_t>(tracks));
            }
            // Track k feeds input pins k and k + 1, wrapped: with 20 inputs, track 19 feeds pins
            // 19 and 0. The second push needs more than one input, or the same edge would appear
            // twice.
            if (m_inputs > 0) push(k % m_inputs);
            if (m_inputs > 1) push((k + 1) % m_inputs);
            if (muxes > 0) push(m_inputs + m_outputs + m_wire_slots + k % muxes);
        }
    }
    // The extra entry at the end lets the last slot's part be read as first[s] to first[s + 1],
    // like the others.
    m_fanout_first.push_back(static_cast<std::uint32_t>(m_fanout_slots.size()));
    // Fan-in positions: those whose rule test in `candidate` passes, the
    // source's place on the die left to `candidate`.
    m_fanin_first.reserve(m_slots_per_tile + 1);
    for (std::uint32_t s = 0; s < m_slots_per_tile; ++s) {
        m_fanin_first.push_back(static_cast<std::uint32_t>(m_fanin_positions.size()));
        const SLOT& slot = m_slots[s];
        // A slot number passed as an id names that slot in tile 0. candidate_count looks at the
        // id's slot alone, so the answer holds for every tile.
        const std::uint32_t n = candidate_count(s, true);
        for (std::uint32_t pos = 0; pos < n; ++pos) {
            bool hit = false;
            if (slot.m_role == DYGR_ROLE_WIRE && pos < m_outputs) {
                // Turns the output pin's rule round: output `pos` drives this wire when pos modulo
                // the type's tracks gives this track. The wire exists, so its type has at least
                // one track.
                const auto tracks = static_cast<std::uint32_t>(m_params.m_wire_types[slot.m_wire_type].m_tracks);
                hit = pos % tracks == slot.m_track;
            } else {
                // Wire candidates count from the first wire slot. For a wire they come after the
                // tile's output pins, hence the subtraction.
                const std::uint32_t source_slot =
                    m_inputs + m_outputs + (slot.m_role == DYGR_ROLE_WIRE ? pos - m_outputs : pos);
                const std::uint32_t k2 = m_slots[source_slot].m_track;
                switch (slot.m_role) {
                    case DYGR_ROLE_LCELL_INPUT:
                        // Must match the two input pin pushes of the fan-out part, including the
                        // test for more than one input; otherwise an edge could be seen from one
                        // end and not from the other.
                        hit = k2 % m_inputs == s || (m_inputs > 1 && (k2 + 1) % m_inputs == s);
                        break;
                    case DYGR_ROLE_CLOCK_MUX:
                        hit = k2 % muxes == s - (m_inputs + m_outputs + m_wire_slots);
                        // The remainder is valid because this case is reached just when a clock
                        // mux slot exists, so muxes is at least 1.
                        break;
                    case DYGR_ROLE_WIRE: {
                        const auto tracks =
                            static_cast<std::uint32_t>(m_params.m_wire_types[slot.m_wire_type].m_tracks);
                        hit = m_params.m_wire_types[static_cast<std::size_t>(m_slots[source_slot].m_wire_type)]
                                      .m_length != 0 &&
                              k2 % tracks == slot.m_track;
                        break;
                    }
                    default:
                        break;
                }
            }
            // Positions are added in rising order within a slot, which the binary search of
            // next_fanin_rule needs.
            if (hit) m_fanin_positions.push_back(pos);
        }
    }
    m_fanin_first.push_back(static_cast<std::uint32_t>(m_fanin_positions.size()));
}

std::uint32_t DYGR_ROUTE_INFO::next_fanin_rule(std::uint32_t id, std::uint32_t pos, std::uint32_t rule_count) const {
    const std::uint32_t s = id % m_slots_per_tile;
    const auto first = m_fanin_positions.begin() + m_fanin_first[s];
    const auto last = m_fanin_positions.begin() + m_fanin_first[s + 1];
    // Finds the first position not below `pos`: with {1, 4, 9} stored, pos 5 gives 9 and pos 4
    // stays at 4, while pos 10 gives rule_count.
    const auto it = std::lower_bound(first, last, pos);
    return it == last ? rule_count : *it;
}

std::uint32_t DYGR_ROUTE_INFO::rule_fanout_count(std::uint32_t id, std::uint32_t& target_tile) const {
    const std::uint32_t tile = id / m_slots_per_tile;
    const auto xs = static_cast<std::uint32_t>(m_params.m_x_extent);
    // Splits the id into tile and slot. A caller that already knows them uses
    // rule_fanout_count_in_tile directly and saves the divisions.
    return rule_fanout_count_in_tile(tile % xs, tile / xs, id % m_slots_per_tile, target_tile);
}

std::uint32_t DYGR_ROUTE_INFO::rule_fanout_count_in_tile(std::uint32_t x, std::uint32_t y, std::uint32_t s,
                                                         std::uint32_t& target_tile) const {
    const SLOT& slot = m_slots[s];
    // Pins have their targets in their own tile. For a wire this value is replaced below, but not
    // when the answer is 0, so a caller should use target_tile just with a count above 0.
    target_tile = y * static_cast<std::uint32_t>(m_params.m_x_extent) + x;
    if (slot.m_role == DYGR_ROLE_WIRE) {
        long ex = static_cast<long>(x), ey = static_cast<long>(y);
        step_along(m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)], 1, ex, ey);
        // The targets of a wire all lie in its end tile, so they exist together or not at all, and
        // one test stands for the whole list.
        if (ex < 0 || ey < 0 || ex >= m_params.m_x_extent || ey >= m_params.m_y_extent) return 0;
        target_tile = static_cast<std::uint32_t>(ey * m_params.m_x_extent + ex);
    }
    return m_fanout_first[s + 1] - m_fanout_first[s];
}

// x, y and s must describe the same element as `id`; passing both spares the divisions. A listed
// die uses the id alone.
std::uint32_t DYGR_ROUTE_INFO::get_fanout_count_in_tile(std::uint32_t x, std::uint32_t y, std::uint32_t s,
                                                        std::uint32_t id) const {
    if (is_listed()) {
        build_elements();
        return m_listed_regular[id];
    }
    std::uint32_t target_tile = 0;
    return rule_fanout_count_in_tile(x, y, s, target_tile) + extra_count(id, false);
}

int DYGR_ROUTE_INFO::get_node_length_in_tile(std::uint32_t x, std::uint32_t y, std::uint32_t s) const {
    // As build_elements makes the record: a wire running towards lower
    // coordinates loses the tiles it would cover before the die's edge.
    if (is_listed()) return 1;  // listed elements cover their own tile
    const SLOT& slot = m_slots[s];
    if (slot.m_wire_type < 0) return 1;
    const DYGR_WIRE_TYPE& w = m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)];
    // Gives the same lengths as the records without building them, so a change to how
    // build_elements cuts a wire must be made here too.
    long length = w.m_length;
    if (w.m_direction < 0 && length > 0) {
        const long low = static_cast<long>(along_x(w) ? x : y) - length + 1;
        if (low < 0) length += low;
    }
    return static_cast<int>(length);
}

// Answers a slot's length and its number of rule fan-outs, with the rectangle of tiles where both
// hold unreduced. A caller can then treat that whole rectangle alike. Extra edges from block
// instances are not counted.
DYGR_ROUTE_INFO::SLOT_SPAN DYGR_ROUTE_INFO::get_slot_span(std::uint32_t s) const {
    SLOT_SPAN span;
    if (is_listed() || s >= m_slots_per_tile) return span;
    const SLOT& slot = m_slots[s];
    span.length = 1;
    span.fanouts = m_fanout_first[s + 1] - m_fanout_first[s];
    // Starts from the larger extent because the wire's axis is not known yet; the limit is cut to
    // the right axis further down. Pins and clock muxes keep this full range and so get the whole
    // die.
    long lo = 0, hi = std::max(m_params.m_x_extent, m_params.m_y_extent) - 1;  // along the wire
    bool on_x = true;
    if (slot.m_wire_type >= 0) {
        // As get_node_length_in_tile: cut short below coordinate length - 1
        // when running towards lower coordinates.
        const DYGR_WIRE_TYPE& w = m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)];
        on_x = along_x(w);
        span.length = w.m_length;
        // A wire of length 4 towards lower coordinates has its full length from coordinate 3
        // upwards.
        if (w.m_direction < 0 && w.m_length > 0) lo = std::max<long>(lo, w.m_length - 1);
        if (slot.m_role == DYGR_ROLE_WIRE) {
            // As get_fanout_count_in_tile: no regular fan-outs when the end
            // tile is off the die.
            const long step = static_cast<long>(w.m_direction) * w.m_length;
            const long extent = on_x ? m_params.m_x_extent : m_params.m_y_extent;
            lo = std::max(lo, -step);
            hi = std::min(hi, extent - 1 - step);
        }
    }
    long x_lo = 0, x_hi = m_params.m_x_extent - 1, y_lo = 0, y_hi = m_params.m_y_extent - 1;
    (on_x ? x_lo : y_lo) = std::max(on_x ? x_lo : y_lo, lo);
    (on_x ? x_hi : y_hi) = std::min(on_x ? x_hi : y_hi, hi);
    // A wire longer than the die has no such tile. Length and fan-outs are then set, but the four
    // bounds keep their defaults.
    if (x_lo > x_hi || y_lo > y_hi) return span;
    span.x_lo = static_cast<std::uint32_t>(x_lo);
    span.x_hi = static_cast<std::uint32_t>(x_hi);
    span.y_lo = static_cast<std::uint32_t>(y_lo);
    span.y_hi = static_cast<std::uint32_t>(y_hi);
    return span;
}

std::uint32_t DYGR_ROUTE_INFO::fanout_count(std::uint32_t id) const {
    std::uint32_t target_tile = 0;
    // Rule edges plus the extra ones of this element; the positions below this number are those
    // that fanout_at accepts.
    return rule_fanout_count(id, target_tile) + extra_count(id, false);
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::fanout_at(std::uint32_t id, std::uint32_t i) const {
    std::uint32_t target_tile = 0;
    const std::uint32_t n = rule_fanout_count(id, target_tile);
    if (i < n) return rule_fanout(id, target_tile, i);
    // Positions from n on belong to the extra edges, which exist just when block ports were added.
    return m_block_ports != nullptr ? extra_candidate(id, i - n, false) : DEV_ILLEGAL_GLOBAL_ID;
}

int DYGR_ROUTE_INFO::fanout_position(std::uint32_t id, DEV_GLOBAL_ID fanout_gid) const {
    std::uint32_t target_tile = 0;
    // The reverse of fanout_at, with rule edges before extra ones. These positions count real
    // edges and so are not the candidate positions that the iterator steps through.
    const std::uint32_t n = rule_fanout_count(id, target_tile);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (rule_fanout(id, target_tile, i) == fanout_gid) return static_cast<int>(i);
    }
    const std::uint32_t extra = extra_count(id, false);
    for (std::uint32_t i = 0; i < extra; ++i) {
        if (extra_candidate(id, i, false) == fanout_gid) return static_cast<int>(n + i);
    }
    return -1;
}

// Fanout candidates of an element: an output pin has one per wire type; a
// wire one per wire type, two input pins and one clock mux. Fanin candidates:
// a wire has the tile's output pins and every wire slot; an input pin or a
// clock mux has every wire slot. A candidate that is no edge answers
// DEV_ILLEGAL_GLOBAL_ID, so that the two directions mirror each other by
// construction of the same rules.
std::uint32_t DYGR_ROUTE_INFO::candidate_count(std::uint32_t id, bool fanin) const {
    // Listed dies store real edges, so here every candidate is one. Purely redundant fan-outs lie
    // beyond the regular count and are not visited by the iterators.
    if (is_listed()) return static_cast<std::uint32_t>(fanin ? m_listed_fanins[id].size() : m_listed_regular[id]);
    const SLOT& slot = m_slots[id % m_slots_per_tile];
    const std::uint32_t types = static_cast<std::uint32_t>(m_params.m_wire_types.size());
    switch (slot.m_role) {
        case DYGR_ROLE_LCELL_INPUT:
        case DYGR_ROLE_CLOCK_MUX:
            return fanin ? m_wire_slots : 0;
        case DYGR_ROLE_LCELL_OUTPUT:
            return fanin ? 0 : types;
        case DYGR_ROLE_WIRE:
            // The three beyond the wire types are two input pins and one clock mux, counted even
            // where the tile has none; `candidate` then answers the illegal gid for them.
            return fanin ? m_outputs + m_wire_slots : types + 3;
        default:
            return 0;
    }
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::candidate(std::uint32_t id, std::uint32_t pos, bool fanin) const {
    // Positions from the rule count on are extra edges. They must be sorted out before the grid
    // rules below, which would index past the wire types or the slots with such a position.
    if (m_block_ports != nullptr && !is_listed()) {
        const std::uint32_t rule_count = candidate_count(id, fanin);
        if (pos >= rule_count) return extra_candidate(id, pos - rule_count, fanin);
    }
    if (is_listed()) {
        return dygr_make_gid_from_router_id(
            static_cast<DYGR_ROUTE_GRAPH_ID>(fanin ? m_listed_fanins[id][pos] : m_listed_fanouts[id][pos]));
    }
    const std::uint32_t tile = id / m_slots_per_tile;
    const SLOT& slot = m_slots[id % m_slots_per_tile];
    const std::uint32_t types = static_cast<std::uint32_t>(m_params.m_wire_types.size());
    const std::uint32_t muxes = static_cast<std::uint32_t>(m_params.m_clock_muxes_per_tile);
    const long tx = static_cast<long>(tile % static_cast<std::uint32_t>(m_params.m_x_extent));
    const long ty = static_cast<long>(tile / static_cast<std::uint32_t>(m_params.m_x_extent));

    if (!fanin) {
        if (slot.m_role == DYGR_ROLE_LCELL_OUTPUT) {
            const std::uint32_t o = (id % m_slots_per_tile) - m_inputs;
            // For an output pin the position is the wire type number itself, which is why a type
            // without tracks still takes up a position.
            const int tracks = m_params.m_wire_types[pos].m_tracks;
            if (tracks == 0) return DEV_ILLEGAL_GLOBAL_ID;
            return gid_at(tx, ty, m_wire_base[pos] + o % static_cast<std::uint32_t>(tracks));
        }
        // A wire.
        const std::uint32_t k = slot.m_track;
        // The targets of a wire are in the tile where it ends; gid_at turns each into the illegal
        // gid when that tile is off the die.
        long ex = 0, ey = 0;
        end_tile(tile, slot.m_wire_type, ex, ey);
        if (pos < types) {
            const int tracks = m_params.m_wire_types[pos].m_tracks;
            if (m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)].m_length == 0 || tracks == 0) {
                return DEV_ILLEGAL_GLOBAL_ID;
            }
            return gid_at(ex, ey, m_wire_base[pos] + k % static_cast<std::uint32_t>(tracks));
        }
        // Position `types` is the first input pin, types + 1 the second and types + 2 the clock
        // mux. build_fanout_rules must push its slots in this same order.
        if (pos == types) return m_inputs > 0 ? gid_at(ex, ey, k % m_inputs) : DEV_ILLEGAL_GLOBAL_ID;
        if (pos == types + 1) return m_inputs > 1 ? gid_at(ex, ey, (k + 1) % m_inputs) : DEV_ILLEGAL_GLOBAL_ID;
        return muxes > 0 ? gid_at(ex, ey, m_inputs + m_outputs + m_wire_slots + k % muxes) : DEV_ILLEGAL_GLOBAL_ID;
    }

    // Fanin.
    if (slot.m_role == DYGR_ROLE_WIRE && pos < m_outputs) {
        const std::uint32_t tracks = static_cast<std::uint32_t>(m_params.m_wire_types[slot.m_wire_type].m_tracks);
        // Output pins drive wires that start in their own tile, so the source is taken at (tx, ty)
        // without a step.
        return pos % tracks == slot.m_track ? gid_at(tx, ty, m_inputs + pos) : DEV_ILLEGAL_GLOBAL_ID;
    }
    const std::uint32_t source_slot = m_inputs + m_outputs + (slot.m_role == DYGR_ROLE_WIRE ? pos - m_outputs : pos);
    const SLOT& source = m_slots[source_slot];
    const std::uint32_t k2 = source.m_track;
    long sx = 0, sy = 0;
    // A source wire that ends in this tile started its length away, against its direction. It has
    // the same slot number there, since all tiles share one pattern.
    start_tile(tile, source.m_wire_type, sx, sy);
    const DEV_GLOBAL_ID source_gid = gid_at(sx, sy, source_slot);
    if (source_gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_ILLEGAL_GLOBAL_ID;
    const std::uint32_t own = id % m_slots_per_tile;
    switch (slot.m_role) {
        case DYGR_ROLE_LCELL_INPUT: {
            // Track 19 with 20 inputs hits pins 19 and 0, the same pins it drives in the fan-out
            // direction.
            const bool hit = k2 % m_inputs == own || (m_inputs > 1 && (k2 + 1) % m_inputs == own);
            return hit ? source_gid : DEV_ILLEGAL_GLOBAL_ID;
        }
        case DYGR_ROLE_CLOCK_MUX: {
            const std::uint32_t c = own - (m_inputs + m_outputs + m_wire_slots);
            return k2 % muxes == c ? source_gid : DEV_ILLEGAL_GLOBAL_ID;
        }
        case DYGR_ROLE_WIRE: {
            // A wire of length 0 drives no wires, so it cannot be the source of one either.
            if (m_params.m_wire_types[static_cast<std::size_t>(source.m_wire_type)].m_length == 0) {
                return DEV_ILLEGAL_GLOBAL_ID;
            }
            const std::uint32_t tracks = static_cast<std::uint32_t>(m_params.m_wire_types[slot.m_wire_type].m_tracks);
            return k2 % tracks == slot.m_track ? source_gid : DEV_ILLEGAL_GLOBAL_ID;
        }
        default:
            return DEV_ILLEGAL_GLOBAL_ID;
    }
}

DYGR_GID_ITERATOR DYGR_ROUTE_INFO::gid_iterator(DEV_GLOBAL_ID gid, bool fanin, bool at_end) const {
    std::uint32_t id = 0;
    // A gid that names no element gives the default iterator for both begin and end.
    if (!decode(gid, id)) return DYGR_GID_ITERATOR();
    // The range covers the grid's candidates and then the extra edges, and the end iterator sits
    // at their sum. The iterator keeps a pointer to this graph, so the graph must outlive it.
    const std::uint32_t n = candidate_count(id, fanin) + extra_count(id, fanin);
    return DYGR_GID_ITERATOR(this, id, at_end ? n : 0, n, fanin);
}

DYGR_GID_ITERATOR DYGR_ROUTE_INFO::begin_fanin_gids(DEV_GLOBAL_ID gid) const { return gid_iterator(gid, true, false); }

// Counts fan-ins but stops at `limit`, which is cheaper than a full walk for a caller that just
// needs to know whether there are, say, at least two.
std::uint32_t DYGR_ROUTE_INFO::count_fanins_up_to(DEV_GLOBAL_ID gid, std::uint32_t limit) const {
    std::uint32_t id = 0;
    if (!decode(gid, id) || limit == 0) return 0;
    if (is_listed()) return std::min(limit, candidate_count(id, true) + extra_count(id, true));
    std::uint32_t count = 0;
    const std::uint32_t s = id % m_slots_per_tile;
    // Visits just the positions whose rule holds. `candidate` is still asked, because the source
    // wire may start outside the die.
    for (std::uint32_t i = m_fanin_first[s]; i < m_fanin_first[s + 1] && count < limit; ++i) {
        count += candidate(id, m_fanin_positions[i], true) != DEV_ILLEGAL_GLOBAL_ID ? 1 : 0;
    }
    // The grid's fan-ins reached the limit: the block's own need no read.
    if (count == limit) return limit;
    return std::min(limit, count + extra_count(id, true));
}
DYGR_GID_ITERATOR DYGR_ROUTE_INFO::end_fanin_gids(DEV_GLOBAL_ID gid) const { return gid_iterator(gid, true, true); }
DYGR_GID_ITERATOR DYGR_ROUTE_INFO::begin_fanout_gids(DEV_GLOBAL_ID gid) const {
    return gid_iterator(gid, false, false);
}
DYGR_GID_ITERATOR DYGR_ROUTE_INFO::end_fanout_gids(DEV_GLOBAL_ID gid) const { return gid_iterator(gid, false, true); }

DYGR_GRAPH_TYPE DYGR_ROUTE_INFO::get_top_level_graph_from_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, int) const {
    // A template edge is always an edge of the die (added where the grid lacks it).
    if (is_block_edge(from, to)) return DYGR_GRAPH_TYPE_BLC;
    bool edge = false;
    // Walks the fan-outs of `from` until `to` turns up. A `from` that names no element has no
    // fan-outs and so ends as no edge.
    for (auto it = begin_fanout_gids(from), end = end_fanout_gids(from); it != end && !edge; ++it) edge = *it == to;
    if (!edge) return DYGR_GRAPH_TYPE_NONE;
    if (!m_listed_graphs.empty()) {
        // The table is keyed by element ids, so the top bit is cleared from both gids. An edge
        // that was listed without a graph is missing here and goes on to the rule by role.
        const auto it = m_listed_graphs.find({from & 0x7fffffffu, to & 0x7fffffffu});
        if (it != m_listed_graphs.end()) return it->second;
    }
    // Elements of a listed die have the wire role, so their edges end in the default case.
    switch (get_role(to)) {
        case DYGR_ROLE_CLOCK_MUX:
            return DYGR_GRAPH_TYPE_BLC;
        case DYGR_ROLE_LCELL_INPUT:
            return DYGR_GRAPH_TYPE_FCD;
        default:
            return DYGR_GRAPH_TYPE_CRF;
    }
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_iport_gid(std::int32_t location_index, DB_INPUT_PORT_TYPE type,
                                             std::uint16_t literal_index) const {
    // Ports entered in the table come before the grid's rule. The second part of the key is 0 for
    // input and 1 for output ports, which keeps equal type numbers apart. A port missing from the
    // table still goes through the rule below.
    if (!m_port_gids.empty()) {
        const auto it = m_port_gids.find({location_index, 0, static_cast<int>(type), literal_index});
        if (it != m_port_gids.end()) return it->second;
    }
    const std::int64_t cells = m_params.m_lcells_per_tile;
    // Testing for no cells here also keeps the divisions below from dividing by 0.
    if (location_index < 0 || literal_index != 0 || cells == 0) return DEV_ILLEGAL_GLOBAL_ID;
    if (location_index >= static_cast<std::int64_t>(m_params.m_x_extent) * m_params.m_y_extent * cells) {
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    int pin = -1;
    // Uses the data types from DB_DATA_A to DB_DATA_H as consecutive numbers, giving pins 0 to 7;
    // the clock is pin 8 and DATAIN pin 9. A type outside these leaves pin at -1 and has no gid.
    if (type >= DB_DATA_A && type <= DB_DATA_H) pin = type - DB_DATA_A;
    if (type == DB_IPORT_CLK) pin = 8;
    if (type == DB_IPORT_DATAIN) pin = 9;
    if (pin < 0) return DEV_ILLEGAL_GLOBAL_ID;
    // A location index counts cells within a tile first, then tiles along x. With 2 cells per tile
    // and an x extent of 10, index 47 is cell 1 of tile 23, at x 3, y 2.
    const std::int64_t tile = location_index / cells;
    const std::int64_t z = location_index % cells;
    return gid_at(static_cast<long>(tile % m_params.m_x_extent), static_cast<long>(tile / m_params.m_x_extent),
                  static_cast<std::uint32_t>(z * DYGR_LCELL_INPUT_PINS + pin));
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_oport_gid(std::int32_t location_index, DB_OUTPUT_PORT_TYPE type,
                                             std::uint16_t literal_index) const {
    if (!m_port_gids.empty()) {
        // Same table as for the input ports, with 1 in the key to mark an output.
        const auto it = m_port_gids.find({location_index, 1, static_cast<int>(type), literal_index});
        if (it != m_port_gids.end()) return it->second;
    }
    const std::int64_t cells = m_params.m_lcells_per_tile;
    if (location_index < 0 || literal_index != 0 || cells == 0) return DEV_ILLEGAL_GLOBAL_ID;
    if (location_index >= static_cast<std::int64_t>(m_params.m_x_extent) * m_params.m_y_extent * cells) {
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    int pin = -1;
    if (type == DB_OPORT_COMBOUT) pin = 0;
    if (type == DB_OPORT_REGOUT) pin = 1;
    if (pin < 0) return DEV_ILLEGAL_GLOBAL_ID;
    const std::int64_t tile = location_index / cells;
    const std::int64_t z = location_index % cells;
    // Output pins come after all input pins of the tile, hence the m_inputs offset, and then by
    // cell and pin.
    return gid_at(static_cast<long>(tile % m_params.m_x_extent), static_cast<long>(tile / m_params.m_x_extent),
                  m_inputs + static_cast<std::uint32_t>(z * DYGR_LCELL_OUTPUT_PINS + pin));
}

std::vector<DEV_GLOBAL_ID> DYGR_ROUTE_INFO::get_tile_clock_mux_gids(DEV_GLOBAL_ID gid) const {
    std::vector<DEV_GLOBAL_ID> out;
    std::uint32_t id = 0;
    if (!decode(gid, id) || is_listed()) return out;
    // Subtracting the slot gives the tile's first id, and the clock muxes come after the pins and
    // wires. `gid` may be any element of the tile.
    const std::uint32_t first = id - id % m_slots_per_tile + m_inputs + m_outputs + m_wire_slots;
    for (int c = 0; c < m_params.m_clock_muxes_per_tile; ++c) {
        out.push_back(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(first + c)));
    }
    return out;
}

int DYGR_ROUTE_INFO::get_element_length(DEV_GLOBAL_ID gid) const {
    std::uint32_t id = 0;
    if (!decode(gid, id)) return 0;
    if (is_listed()) return 1;
    const SLOT& slot = m_slots[id % m_slots_per_tile];
    // The length of the wire type, without the cut at the die's edge that the record and
    // get_node_length_in_tile apply.
    return slot.m_wire_type < 0 ? 1 : m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)].m_length;
}

int DYGR_ROUTE_INFO::get_element_direction(DEV_GLOBAL_ID gid) const {
    std::uint32_t id = 0;
    if (!decode(gid, id) || is_listed()) return DYGR_DIRECTION_NONE;
    const SLOT& slot = m_slots[id % m_slots_per_tile];
    if (slot.m_wire_type < 0) return DYGR_DIRECTION_NONE;
    const DYGR_WIRE_TYPE& w = m_params.m_wire_types[static_cast<std::size_t>(slot.m_wire_type)];
    // Every wire kind but V_WIRE answers east or west, in line with the letters of the second
    // names.
    if (along_x(w)) return w.m_direction > 0 ? DYGR_DIRECTION_EAST : DYGR_DIRECTION_WEST;
    return w.m_direction > 0 ? DYGR_DIRECTION_NORTH : DYGR_DIRECTION_SOUTH;
}

// Answers false for any gid and leaves the output pointer untouched.
bool DYGR_ROUTE_INFO::get_replacement_gid(DEV_GLOBAL_ID, DEV_GLOBAL_ID*) const { return false; }

// ---------------------------------------------------------------- placement

DYGR_PLACE_INFO::DYGR_PLACE_INFO(const DYGR_DIE_PARAMS& params)
    : m_x_extent(params.m_x_extent),
      m_y_extent(params.m_y_extent),
      m_per_tile(params.m_lcells_per_tile),
      m_tile_blocks(params.m_place_hierarchy),
      m_hierarchy(this) {
    check_params(params);
    // Blocks with ids below m_num_blocks are not stored one by one: id = tile * per_tile + z, with
    // tile = y * x_extent + x. The product is made in 64 bits so that the check sees its true
    // value.
    const std::uint64_t n = static_cast<std::uint64_t>(m_x_extent) * m_y_extent * m_per_tile;
    // Keeps ids within 31 bits, so DYGR_PLACE_INFO::get_gid can answer them as a signed number
    // beside its -1.
    DYGR_CHECK(n < 0x80000000u, "number of blocks < 0x80000000");
    m_num_blocks = static_cast<std::uint32_t>(n);
    // Counts the blocks beyond the plain cells, so that the total can be checked and the storage
    // reserved before the first is made.
    std::uint64_t extra = m_tile_blocks ? static_cast<std::uint64_t>(m_x_extent) * m_y_extent : 0;
    for (const DYGR_COMPOSITE_BLOCK& c : params.m_composite_blocks) {
        DYGR_CHECK(c.m_x >= 0 && c.m_y >= 0 && c.m_width >= 1 && c.m_height >= 1 && c.m_z >= 0 && c.m_sub_blocks >= 0 &&
                       c.m_x + c.m_width <= m_x_extent && c.m_y + c.m_height <= m_y_extent,
                   "composite block lies on the die");
        for (std::size_t i = 0; i < c.m_nested.size(); ++i) {
            // With parents first, a single pass can give each nested block its id, parent and
            // level. -1 stands for the composite block itself.
            DYGR_CHECK(c.m_nested[i].m_parent >= -1 && c.m_nested[i].m_parent < static_cast<std::int64_t>(i),
                       "nested block's parent comes before it");
        }
        extra += 1 + static_cast<std::uint64_t>(c.m_sub_blocks) + c.m_nested.size();
    }
    DYGR_CHECK(n + extra < 0x80000000u, "number of blocks < 0x80000000");
    m_extra.reserve(static_cast<std::size_t>(extra));
    // The extra blocks take the ids from m_num_blocks on. Tile blocks come first, in tile order,
    // so a tile's block is found by adding the tile number; the composite blocks follow, each with
    // its sub-blocks and then its nested blocks.
    if (m_tile_blocks) {
        for (int y = 0; y < m_y_extent; ++y) {
            for (int x = 0; x < m_x_extent; ++x) {
                DYGR_PLACE_BLOCK b;
                b.m_kind = DYGR_ELEMENT_LOGIC_GROUP;
                b.m_x = x;
                b.m_y = y;
                // One above the cells of the tile, whose z runs from 0 to m_per_tile - 1;
                // get_block_id recognises a tile block by this z.
                b.m_z = m_per_tile;
                b.m_composite = true;
                m_extra.push_back(b);
            }
        }
    }
    for (const DYGR_COMPOSITE_BLOCK& c : params.m_composite_blocks) {
        DYGR_PLACE_BLOCK b;
        b.m_kind = c.m_kind;
        b.m_x = c.m_x;
        b.m_y = c.m_y;
        b.m_z = c.m_z;
        b.m_composite = true;
        b.m_impl.m_x_extent = c.m_width;
        b.m_impl.m_y_extent = c.m_height;
        // A block wider than one tile still has a single parent, the tile block at its own x and
        // y.
        if (m_tile_blocks && c.m_in_tile_block) {
            b.m_level = 1;
            b.m_parent = m_num_blocks + static_cast<std::uint32_t>(c.m_y * m_x_extent + c.m_x);
        }
        // The id is taken before the push, while the size of m_extra still equals this block's
        // position.
        const DEV_GLOBAL_ID composite = m_num_blocks + static_cast<std::uint32_t>(m_extra.size());
        m_extra.push_back(b);
        for (int k = 0; k < c.m_sub_blocks; ++k) {
            DYGR_PLACE_BLOCK sub;
            // A sub-block kind of 0 means that none was given, and the sub-block takes the kind of
            // its composite block.
            sub.m_kind = c.m_sub_block_kind != static_cast<DEV_ELEMENT_ENUM>(0) ? c.m_sub_block_kind : c.m_kind;
            sub.m_x = c.m_x;
            sub.m_y = c.m_y;
            // Places below a composite block stack upwards in z: a block at z 5 with two
            // sub-blocks has them at 6 and 7, and its nested blocks start at 8.
            sub.m_z = c.m_z + 1 + k;
            sub.m_level = b.m_level + 1;
            sub.m_parent = composite;
            m_extra.push_back(sub);
        }
        const DEV_GLOBAL_ID first_nested = composite + 1 + static_cast<std::uint32_t>(c.m_sub_blocks);
        for (std::size_t i = 0; i < c.m_nested.size(); ++i) {
            const DYGR_NESTED_BLOCK& n = c.m_nested[i];
            DYGR_PLACE_BLOCK nested;
            nested.m_kind = n.m_kind;
            nested.m_x = c.m_x;
            nested.m_y = c.m_y;
            nested.m_z = c.m_z + 1 + c.m_sub_blocks + static_cast<int>(i);
            // The parent number counts within this composite block's nested list, so it is added
            // to the id of that list's first block.
            nested.m_parent = n.m_parent < 0 ? composite : first_nested + static_cast<std::uint32_t>(n.m_parent);
            // The parent is already in m_extra because it comes earlier, so its level is known.
            nested.m_level = m_extra[nested.m_parent - m_num_blocks].m_level + 1;
            // A nested block is composite when a later one names it as parent. The search can
            // start after it, since a child cannot come before its parent.
            nested.m_composite =
                std::any_of(c.m_nested.begin() + static_cast<std::ptrdiff_t>(i) + 1, c.m_nested.end(),
                            [i](const DYGR_NESTED_BLOCK& d) { return d.m_parent == static_cast<int>(i); });
            const DEV_GLOBAL_ID gid = m_num_blocks + static_cast<std::uint32_t>(m_extra.size());
            // Blocks without a name get no entry; get_subblock_info then uses their place as the
            // name.
            if (!n.m_name.empty()) m_names[gid] = n.m_name;
            m_extra.push_back(nested);
        }
    }
    // The first block at a place answers for it.
    const std::size_t first = m_tile_blocks ? static_cast<std::size_t>(m_x_extent) * m_y_extent : 0;
    m_extra_by_place.reserve(m_extra.size() - first);
    for (std::size_t i = first; i < m_extra.size(); ++i) {
        const DYGR_PLACE_BLOCK& b = m_extra[i];
        m_extra_by_place.emplace(place_key(b.m_x, b.m_y, b.m_z), m_num_blocks + static_cast<std::uint32_t>(i));
    }
}

std::string DYGR_PLACE_BLOCK::get_debug_string() const {
    return "X" + std::to_string(m_x) + "Y" + std::to_string(m_y) + "Z" + std::to_string(m_z);
}

DEV_GLOBAL_ID DYGR_PLACE_INFO::get_block_id(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    if (x >= static_cast<std::uint32_t>(m_x_extent) || y >= static_cast<std::uint32_t>(m_y_extent)) {
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    if (z < static_cast<std::uint32_t>(m_per_tile)) {
        // With an x extent of 10 and 2 cells per tile, (3, 2, 1) gives 23 * 2 + 1 = 47.
        return (y * static_cast<std::uint32_t>(m_x_extent) + x) * static_cast<std::uint32_t>(m_per_tile) + z;
    }
    const std::uint32_t tile = y * static_cast<std::uint32_t>(m_x_extent) + x;
    // Tested before the map, so at this z the tile block is the answer.
    if (m_tile_blocks && z == static_cast<std::uint32_t>(m_per_tile)) return m_num_blocks + tile;
    // A larger z would turn negative in the cast to int.
    if (z > 0x7fffffffu) return DEV_ILLEGAL_GLOBAL_ID;
    const auto it = m_extra_by_place.find(place_key(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)));
    return it != m_extra_by_place.end() ? it->second : DEV_ILLEGAL_GLOBAL_ID;
}

bool DYGR_PLACE_INFO::get_block_location(DEV_GLOBAL_ID id, int* x, int* y, int* z) const {
    if (id >= m_num_blocks) {
        // The ids from m_num_blocks on have stored places. An id past the last block answers false
        // and leaves x, y and z alone.
        if (id >= get_num_all_blocks()) return false;
        const DYGR_PLACE_BLOCK& b = m_extra[id - m_num_blocks];
        *x = b.m_x;
        *y = b.m_y;
        *z = b.m_z;
        return true;
    }
    // Undoes the formula of get_block_id. m_per_tile cannot be 0 here, since an id below
    // m_num_blocks needs at least one cell per tile.
    const std::uint32_t tile = id / static_cast<std::uint32_t>(m_per_tile);
    *x = static_cast<int>(tile % static_cast<std::uint32_t>(m_x_extent));
    *y = static_cast<int>(tile / static_cast<std::uint32_t>(m_x_extent));
    *z = static_cast<int>(id % static_cast<std::uint32_t>(m_per_tile));
    return true;
}

std::int32_t DYGR_PLACE_INFO::get_gid(int type, int x, int y, int z) const {
    // Type 0 alone is known. Negative values are refused before they are cast to unsigned, where
    // they would become large coordinates.
    if (type != 0 || x < 0 || y < 0 || z < 0) return -1;
    return static_cast<std::int32_t>(
        get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z)));
}

DEV_GLOBAL_ID DYGR_PLACE_INFO::get_mapped_gid(DEV_GLOBAL_ID gid) const {
    auto it = m_gid_map.find(gid);
    // A gid without an entry gives the illegal gid, not itself.
    return it == m_gid_map.end() ? DEV_ILLEGAL_GLOBAL_ID : it->second;
}

const DYGR_PLACE_BLOCK* DYGR_PLACE_INFO::get_block(DEV_GLOBAL_ID id) const {
    if (id >= get_num_all_blocks()) return nullptr;
    // The full list is built on the first request for a valid id. Threads arriving together wait
    // for one build. The list is not resized afterwards, so the pointers given out stay valid as
    // long as this object.
    std::call_once(m_blocks_once, [this] {
        std::vector<DYGR_PLACE_BLOCK> blocks(get_num_all_blocks());
        for (std::uint32_t i = 0; i < m_num_blocks; ++i) {
            DYGR_PLACE_BLOCK& b = blocks[i];
            // This must not lead back to get_block, which would enter the same call_once again;
            // for ids below m_num_blocks it is pure arithmetic.
            get_block_location(i, &b.m_x, &b.m_y, &b.m_z);
            if (m_tile_blocks) {
                b.m_level = 1;
                // Ids run through the cells of a tile first, so dividing by the cells per tile
                // gives the tile, whose block is the parent.
                b.m_parent = m_num_blocks + i / static_cast<std::uint32_t>(m_per_tile);
            }
        }
        // m_extra is in id order, so the copy puts each extra block at its own id.
        std::copy(m_extra.begin(), m_extra.end(), blocks.begin() + m_num_blocks);
        m_blocks = std::move(blocks);
    });
    return &m_blocks[id];
}

DEV_GLOBAL_ID DYGR_PLACE_HIERARCHY::get_parent_id(DEV_GLOBAL_ID id) const {
    const DYGR_PLACE_BLOCK* b = m_place->get_block(id);
    return b != nullptr ? b->m_parent : DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID DYGR_PLACE_HIERARCHY::get_footprint_block_id(DEV_GLOBAL_ID id) const {
    if (m_place->get_block(id) == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    // Climbs from parent to parent and answers the topmost block. A block without a parent answers
    // itself, and an unknown id was refused above.
    for (DEV_GLOBAL_ID parent = get_parent_id(id); parent != DEV_ILLEGAL_GLOBAL_ID; parent = get_parent_id(id)) {
        id = parent;
    }
    return id;
}

// Turns the parent links into one list of children per block, once, on first use. Ids are visited
// in rising order, so the lists are sorted, which get_next_sibling_block needs for its search.
const std::vector<std::vector<DEV_GLOBAL_ID>>& DYGR_PLACE_HIERARCHY::children() const {
    std::call_once(m_children_once, [this] {
        std::vector<std::vector<DEV_GLOBAL_ID>> children(m_place->get_num_all_blocks());
        for (DEV_GLOBAL_ID id = 0; id < m_place->get_num_all_blocks(); ++id) {
            const DEV_GLOBAL_ID parent = get_parent_id(id);
            // The illegal parent of a top block is larger than any id, so this test leaves such
            // blocks out of the lists.
            if (parent < children.size()) children[parent].push_back(id);
        }
        m_children = std::move(children);
    });
    return m_children;
}

DEV_GLOBAL_ID DYGR_PLACE_HIERARCHY::get_first_child_block(DEV_GLOBAL_ID id) const {
    const auto& all = children();
    return id < all.size() && !all[id].empty() ? all[id].front() : DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID DYGR_PLACE_HIERARCHY::get_next_sibling_block(DEV_GLOBAL_ID id) const {
    const auto& all = children();
    const DEV_GLOBAL_ID parent = get_parent_id(id);
    // Blocks without a parent have no list of siblings, so top blocks cannot be walked with this
    // method.
    if (parent >= all.size()) return DEV_ILLEGAL_GLOBAL_ID;
    const std::vector<DEV_GLOBAL_ID>& siblings = all[parent];
    // Finds the first sibling with a larger id. For children 4, 7 and 9, asking with 7 gives 9,
    // and asking with 9 gives the illegal gid.
    auto it = std::upper_bound(siblings.begin(), siblings.end(), id);
    return it != siblings.end() ? *it : DEV_ILLEGAL_GLOBAL_ID;
}

void DYGR_PLACE_HIERARCHY::get_children_of_kind(DEV_GLOBAL_ID id, DEV_ELEMENT_ENUM kind,
                                                std::vector<DEV_GLOBAL_ID>& out) const {
    const auto& all = children();
    // Matches are added after what `out` already holds, so a caller can gather the children of
    // several blocks; it must clear the vector itself for a fresh result.
    if (id >= all.size()) return;
    for (DEV_GLOBAL_ID child : all[id]) {
        if (m_place->get_block(child)->get_element_enum() == kind) out.push_back(child);
    }
}

const DYGR_SUBBLOCK_INFO* DYGR_PLACE_INFO::get_subblock_info(DEV_GLOBAL_ID gid) const {
    const DYGR_PLACE_BLOCK* block = get_block(gid);
    if (block == nullptr) return nullptr;
    // The lock covers both the lookup and the making of the entry, since the subscript adds an
    // empty one when the gid is new. The info sits behind a unique_ptr, so the pointer answered
    // stays valid while the table grows.
    std::lock_guard<std::mutex> lock(m_subblock_mutex);
    std::unique_ptr<DYGR_SUBBLOCK_INFO>& info = m_subblocks[gid];
    if (info == nullptr) {
        info = std::make_unique<DYGR_SUBBLOCK_INFO>();
        auto named = m_names.find(gid);
        info->m_instance_name = named != m_names.end() ? named->second : block->get_debug_string();
    }
    return info.get();
}

// ---------------------------------------------------------------- die and device

DYGR_DIE_INFO::DYGR_DIE_INFO(const DYGR_DIE_PARAMS& params)
    : m_route_info(new DYGR_ROUTE_INFO(params)),
      m_place_info(params.m_has_place_info ? new DYGR_PLACE_INFO(params) : nullptr),
      m_previous_active(DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().activate(m_route_info.get())) {
    // A refused block instance ends the construction: the graph active before comes back.
    try {
        // Runs after the new graph has been made active in the initialiser list.
        if (m_place_info != nullptr) m_route_info->add_block_instances(*m_place_info);
    } catch (...) {
        // A constructor that throws does not get its destructor run, so the active graph must be
        // put back here. Otherwise the manager would keep a pointer to a graph that is destroyed
        // with the members.
        DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().activate(m_previous_active);
        throw;
    }
}

bool DYGR_DIE_INFO::get_attribute(DEV_GLOBAL_ID gid, int attribute, int* value) const {
    // The direction of a wire is the single attribute known here. For other attributes, pins and
    // clock muxes `value` stays untouched. Listed elements have the wire role and so answer true
    // with DYGR_DIRECTION_NONE.
    if (attribute != DYGR_ATTRIBUTE_DIRECTION || m_route_info->get_role(gid) != DYGR_ROLE_WIRE) return false;
    *value = m_route_info->get_element_direction(gid);
    return true;
}

const DEV_ELEMENT_DESC* DYGR_DIE_INFO::get_element_desc(DEV_GLOBAL_ID gid) const {
    // A description set for this very gid comes before the general one of its kind.
    const auto set = m_desc_of_gid.find(gid);
    if (set != m_desc_of_gid.end()) return set->second;
    const DYGR_ROUTE_ELEMENT* element = m_route_info->get_route_element(gid);
    // get_element_enum checks that a graph is active, so this path needs one even though the
    // element came from this die's own graph.
    return element != nullptr ? dev_get_element_desc(element->get_element_enum()) : nullptr;
}

void DYGR_DIE_INFO::load_data(int kind, const std::string& name) const {
    (void)name;
    // Kind 8 makes the timing information on its first request, and later requests keep it; other
    // kinds do nothing. It is built on a plain pointer to the graph, so it depends on the graph
    // staying alive.
    if (kind == 8 && m_route_timing_info == nullptr) {
        m_route_timing_info = std::make_unique<DYGR_ROUTE_TIMING_INFO>(m_route_info.get());
    }
}

DYGR_DIE_INFO::~DYGR_DIE_INFO() {
    // Dies are meant to nest: the last one made is destroyed first and hands back the graph that
    // was active before it.
    DYGR_ROUTE_INFO_SINGLETON_MANAGER& manager = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    // Only give the graph back when this die's graph is still the active one.
    if (manager.get_active().get() == m_route_info.get()) manager.activate(m_previous_active);
}

namespace {
// The first part of `device`; DEV_PART_INVALID when it has none.
DEV_PART_ENUM first_part_of(DEV_DEVICE_ENUM device) {
    const DEV_PART_MANAGER parts;
    // Walks the part enumerators by number from 1 up to DEV_PART_GENERIC, so the first part means
    // the one with the lowest number.
    for (int value = 1; value < DEV_PART_GENERIC; ++value) {
        const DEV_PART_ENUM part = static_cast<DEV_PART_ENUM>(value);
        if (parts.get_device_of(part) == device) return part;
    }
    return DEV_PART_INVALID;
}
}  // namespace

DYGR_SCOPED_DEVICE::DYGR_SCOPED_DEVICE(const DYGR_DIE_PARAMS& params, DEV_DEVICE_ENUM device)
    : m_info(new DEV_BASIC_INFO(device, first_part_of(device))),
      m_device(new DEV_DEVICE(m_info.get())),
      m_die(new DYGR_DIE_INFO(params)),
      m_previous(DMGR_UTILITY::get_current_device()) {
    // The device gets its sizes and its die before it becomes the current one, so code that looks
    // up the current device finds it complete.
    m_info->set_location_sizes(params.m_x_extent, params.m_y_extent);
    m_device->get_die_info()->set_dygr_die_info(m_die.get());
    DMGR_UTILITY::set_current_device(m_device.get());
}

DYGR_SCOPED_DEVICE::~DYGR_SCOPED_DEVICE() {
    // Another device may have become current since; in that case it is left in place and
    // m_previous is not restored.
    if (DMGR_UTILITY::get_current_device() == m_device.get()) DMGR_UTILITY::set_current_device(m_previous);
    // The device holds a plain pointer to the die. It is cleared in the destructor's body, while
    // both still exist, because the members are destroyed after the body ends.
    m_device->get_die_info()->set_dygr_die_info(nullptr);
}

const DYGR_DIE_INFO* dygr_get_die_info(const DEV_DEVICE* device) {
    // Answers null for no device, or whatever die information the device has, which is null after
    // DYGR_SCOPED_DEVICE cleared it. The caller does not own the result.
    return device != nullptr ? device->get_die_info()->get_dygr_die_info() : nullptr;
}

const DYGR_ROUTE_INFO* dygr_get_route_info(const DEV_DEVICE* device) {
    const DYGR_DIE_INFO* die = dygr_get_die_info(device);
    // Passes a missing device or die on as null, so a caller needs just one test.
    return die != nullptr ? die->get_route_info() : nullptr;
}
