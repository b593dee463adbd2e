// The die's routing graph: a synthetic die generated from a few parameters.
//
// Model
// -----
// The die is a grid of x_extent by y_extent tiles, all alike. Every tile
// holds the same routing elements, in the same order (its "slots"):
//   - logic-cell input pins (kind LCELL, indices 0 .. inputs-1): ten per
//     logic cell (data A..H, clock, data in), sinks of the routing;
//   - logic-cell output pins (kind LCELL, the next indices): two per logic
//     cell (combinational and register output), sources of the routing;
//   - wires (kind H_WIRE along x, V_WIRE along y), per wire type (length,
//     direction, number of tracks), indexed among the wires of their kind;
//   - clock muxes (kind FF), which feed the clocks of registers.
// A routing element's route-graph id is tile * slots + slot, tile = y *
// x_extent + x; its global id (gid) is the route-graph id with bit 31 set
// (dygr_make_gid_from_router_id). Ids are dense: every id below
// get_num_elements() names an element. Coordinates are the element's tile,
// z is 0.
//
// Connectivity (every fanout edge a->b is also listed as fanin of b):
//   - an output pin o drives track o % tracks of every wire type in its tile;
//   - a wire of track k starting at tile s with length L and direction d
//     ends at tile e = s + d*L; when e lies outside the die the wire drives
//     nothing. Otherwise it drives track k % tracks of every wire type at e
//     (when L > 0), the input pins k % inputs and (k + 1) % inputs at e, and
//     the clock mux k % muxes at e;
//   - input pins and clock muxes drive nothing.
// Each edge belongs to one component network (get_top_level_graph_from_edge):
// edges into clock muxes to blc, edges into input pins to fcd, the others
// (into wires) to crf. Wire types may be of any kind but LCELL and FF; a
// V_WIRE type runs along y, every other kind along x.
//
// Listed dies
// -----------
// A test that needs a particular graph lists it instead
// (DYGR_DIE_PARAMS::m_test_elements, non-empty): element i of the list, of
// its kind, place and index, has route-graph id i; the edges join list
// positions. An edge is regular or purely redundant: a purely redundant edge
// is a fanout of its source only in the fanout list that includes such edges
// (DYGR_ROUTE_ELEMENT::get_fanout_incl_purely_redundant_edges, which lists the
// regular fanouts first); begin_fanout_gids, begin_fanin_gids and
// get_fanout_size list the regular edges only. The die's extents are the
// smallest that hold every listed element. Every listed element has the wire role.
//
// Port table
// ----------
// The input-port, output-port, driver and port-name queries answer from a
// table that the die starts without and a test fills (set_input_port, ...).
//
// Usage
// -----
//     DYGR_SCOPED_DEVICE device;                       // 4 x 4 tiles, current device
//     const DYGR_ROUTE_INFO* ri = DMGR_UTILITY::get_current_device()
//         ->get_die_info()->get_dygr_die_info()->get_route_info();
//     DEV_GLOBAL_ID out = ri->get_oport_gid(0, DB_OPORT_COMBOUT, 0);   // cell 0 of tile (0,0)
//     for (auto it = ri->begin_fanout_gids(out); it != ri->end_fanout_gids(out); ++it) ...
//     std::string name = ri->get_element_name(out);   // "LCELL:X0Y0Z0I20"
//
// Element records (DYGR_ROUTE_ELEMENT) are made in one compact array on the
// first element query; fanin and fanout are computed from the rules above,
// so a die of millions of elements costs 16 bytes per element at most.
// Element queries need an active routing graph
// (DYGR_ROUTE_INFO_SINGLETON_MANAGER); a DYGR_DIE_INFO makes its graph
// active for its lifetime. All queries are const and thread-safe.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/pdb/pdb_object.h"

class DEV_BASIC_INFO;
class DEV_DEVICE;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class DYGR_ROUTE_TIMING_INFO;

// A route-graph id: the element's number in the routing graph (31 bits).
using DYGR_ROUTE_GRAPH_ID = std::int32_t;

// The component networks under which routing is filed.
enum DYGR_GRAPH_TYPE : std::int32_t {
    DYGR_GRAPH_TYPE_NONE = 0,  // not an edge of the graph
    DYGR_GRAPH_TYPE_BLC = 1,
    DYGR_GRAPH_TYPE_CRF = 2,
    DYGR_GRAPH_TYPE_FCD = 3,
};

inline constexpr DEV_GLOBAL_ID dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID id) {
    return static_cast<DEV_GLOBAL_ID>(id) | 0x80000000u;
}
inline constexpr bool dygr_is_router_id(DEV_GLOBAL_ID id) { return (id & 0x80000000u) != 0; }
inline constexpr DYGR_ROUTE_GRAPH_ID dygr_get_router_id_from_gid(DEV_GLOBAL_ID gid) {
    return static_cast<DYGR_ROUTE_GRAPH_ID>(gid & 0x7fffffffu);
}

// Pins of one logic cell: input pins by port (data A..H, clock, data in),
// output pins (combinational, register).
inline constexpr int DYGR_LCELL_INPUT_PINS = 10;
inline constexpr int DYGR_LCELL_OUTPUT_PINS = 2;

// One wire type of the die: its kind (V_WIRE runs along y, any other kind
// along x; not LCELL or FF), length in tiles (0 .. 255), direction +1 or -1,
// tracks per tile.
struct DYGR_WIRE_TYPE {
    DEV_ELEMENT_ENUM m_kind;
    int m_length;
    int m_direction;
    int m_tracks;
};

// The element kind of the tile blocks of a hierarchical placement graph: the
// group of logic cells that logic elements are counted in. It is the device
// database's number of that kind; the synthetic kind table has no row for it.
inline constexpr DEV_ELEMENT_ENUM DYGR_ELEMENT_LOGIC_GROUP = static_cast<DEV_ELEMENT_ENUM>(226);

// A block nested in a composite block (DYGR_COMPOSITE_BLOCK::m_nested): its
// kind, its parent (an earlier position of m_nested; -1 the composite block)
// and the instance name of its sub-block record (empty: its place text).
struct DYGR_NESTED_BLOCK {
    DEV_ELEMENT_ENUM m_kind = DEV_ELEMENT_LCELL;
    int m_parent = -1;
    std::string m_name;
};

// A composite placement block of the die: it covers m_width x m_height tiles
// from its origin tile (m_x, m_y), sits at z m_z there, and holds
// m_sub_blocks simple blocks at z m_z + 1, m_z + 2, ... of the origin tile
// (their hierarchy parent is the composite block), of kind m_sub_block_kind
// or, when that is 0, of the composite's own kind. The nested blocks follow
// them, block i at z m_z + 1 + m_sub_blocks + i, each below its parent.
struct DYGR_COMPOSITE_BLOCK {
    DEV_ELEMENT_ENUM m_kind = DEV_ELEMENT_RAM_BLOCK;
    int m_x = 0;
    int m_y = 0;
    int m_z = 0;
    int m_width = 1;
    int m_height = 1;
    int m_sub_blocks = 0;
    // With the placement hierarchy on: the block's parent is the tile block of
    // its origin tile, so its sub-blocks sit two levels down.
    bool m_in_tile_block = false;
    DEV_ELEMENT_ENUM m_sub_block_kind = static_cast<DEV_ELEMENT_ENUM>(0);
    std::vector<DYGR_NESTED_BLOCK> m_nested{};
};

// An element of a listed die: kind, tile and index among the elements of its
// kind in that tile, and its z there (0 but for the elements of a block at
// another z, which the block's configuration-block template may name).
struct DYGR_TEST_ELEMENT {
    DEV_ELEMENT_ENUM m_kind;
    int m_x = 0;
    int m_y = 0;
    int m_index = 0;
    int m_z = 0;
};
// An edge of a listed die between list positions.
struct DYGR_TEST_EDGE {
    std::uint32_t m_from;
    std::uint32_t m_to;
    bool m_purely_redundant = false;
    // The component network the edge is filed under; NONE: the rule of the
    // target's role (edges between wires are crf).
    DYGR_GRAPH_TYPE m_graph = DYGR_GRAPH_TYPE_NONE;
};

// The parameters of a synthetic die.
struct DYGR_DIE_PARAMS {
    int m_x_extent = 4;  // 1 .. 32767
    int m_y_extent = 4;  // 1 .. 32767
    int m_lcells_per_tile = 2;
    int m_clock_muxes_per_tile = 2;
    std::vector<DYGR_WIRE_TYPE> m_wire_types = default_wire_types();
    bool m_has_place_info = true;  // false: the die answers no placement information
    // Placement hierarchy: true gives every tile a tile block (kind
    // DYGR_ELEMENT_LOGIC_GROUP, composite, 1 x 1 tile, at z m_lcells_per_tile)
    // that is the parent of the tile's logic cells.
    bool m_place_hierarchy = false;
    // Composite blocks (see DYGR_COMPOSITE_BLOCK); their z must not be a
    // logic cell's or the tile block's z.
    std::vector<DYGR_COMPOSITE_BLOCK> m_composite_blocks;
    // Non-empty: the die is these elements and edges, not the grid (see
    // "Listed dies" above). Kinds are real kinds; (kind, x, y, z, index) is
    // unique; edges join listed positions and are not repeated.
    std::vector<DYGR_TEST_ELEMENT> m_test_elements;
    std::vector<DYGR_TEST_EDGE> m_test_edges;
    // Configuration-block templates put on placement blocks (dygr_block_ports.h).
    std::vector<DYGR_BLOCK_INSTANCE> m_block_instances;

    // Length-1 and length-4 wires in both directions along x and y, two
    // tracks each.
    static std::vector<DYGR_WIRE_TYPE> default_wire_types();
    // A square die of the default tile with about `count` routing elements.
    static DYGR_DIE_PARAMS for_element_count(std::size_t count);
};

// The route node of an element: its kind, the lowest tile it covers and the
// number of tiles it covers from there (along x for H_WIRE, along y for
// V_WIRE; 1 for pins and muxes, which may be 0 for wires of length 0).
struct DYGR_ROUTE_NODE {
    DEV_ELEMENT_ENUM m_kind;
    int m_x;
    int m_y;
    int m_length;
    DEV_ELEMENT_ENUM get_element_enum() const { return m_kind; }
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_length() const { return m_length; }
};

// One routing element (a compact record of the graph). Each query checks
// that a routing graph is active ("m_active.is_valid()").
class DYGR_ROUTE_ELEMENT {
  public:
    DEV_ELEMENT_ENUM get_element_enum() const;
    int get_index() const;
    int get_x() const;
    int get_y() const;
    int get_z() const;
    DYGR_ROUTE_NODE get_route_node() const;
    // Regular fanouts; fanouts with the purely redundant edges; the i-th of
    // those (regular first), DEV_ILLEGAL_GLOBAL_ID for i at or past the end.
    // The element must be one of the active graph's.
    unsigned get_fanout_size() const;
    unsigned get_fanout_size_incl_purely_redundant_edges() const;
    DEV_GLOBAL_ID get_fanout_incl_purely_redundant_edges(unsigned i) const;
    // All of those in one pass, in the same order, into `gids` (cleared first).
    void get_fanouts_incl_purely_redundant_edges(std::vector<DEV_GLOBAL_ID>& gids) const;
    // The position of `fanout_gid` among the regular fanouts, in the order
    // of begin_fanout_gids; -1 when it is not one of them.
    int find_fanout_edge(DEV_GLOBAL_ID fanout_gid) const;

  private:
    friend class DYGR_ROUTE_INFO;
    std::uint16_t m_kind = 0;
    std::uint16_t m_index = 0;
    std::uint16_t m_x = 0;
    std::uint16_t m_y = 0;
    std::uint16_t m_node_x = 0;
    std::uint16_t m_node_y = 0;
    std::uint16_t m_node_length = 0;
    std::uint16_t m_z = 0;
};
static_assert(sizeof(DYGR_ROUTE_ELEMENT) == 16, "routing element records stay compact");

// What an element is in its tile.
enum DYGR_ELEMENT_ROLE : std::int32_t {
    DYGR_ROLE_NONE = 0,  // no element
    DYGR_ROLE_LCELL_INPUT,
    DYGR_ROLE_LCELL_OUTPUT,
    DYGR_ROLE_WIRE,
    DYGR_ROLE_CLOCK_MUX,
};

// Walks the fanin or fanout gids of one element (computed, not stored).
class DYGR_GID_ITERATOR {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DEV_GLOBAL_ID;
    using difference_type = std::ptrdiff_t;
    using pointer = const DEV_GLOBAL_ID*;
    using reference = DEV_GLOBAL_ID;

    DYGR_GID_ITERATOR() = default;
    DEV_GLOBAL_ID operator*() const { return m_gid; }
    DYGR_GID_ITERATOR& operator++();
    DYGR_GID_ITERATOR operator++(int) {
        DYGR_GID_ITERATOR old = *this;
        ++*this;
        return old;
    }
    bool operator==(const DYGR_GID_ITERATOR& o) const { return m_id == o.m_id && m_pos == o.m_pos; }

  private:
    friend class DYGR_ROUTE_INFO;
    DYGR_GID_ITERATOR(const DYGR_ROUTE_INFO* info, std::uint32_t id, std::uint32_t pos, std::uint32_t end, bool fanin);
    void settle();
    const DYGR_ROUTE_INFO* m_info = nullptr;
    std::uint32_t m_id = 0;
    std::uint32_t m_pos = 0;
    std::uint32_t m_end = 0;
    bool m_fanin = false;
    DEV_GLOBAL_ID m_gid = DEV_ILLEGAL_GLOBAL_ID;
};

// The routing graph of a die (its route information).
//
// Persistence: objects that refer to the routing graph store the reference
// through the entry DYGR_ROUTE_INFO::s_thunk, an abstract-class entry that the
// storing library registers. The graph itself is device data, rebuilt from its
// parameters, so its stored form holds nothing.
class DYGR_ROUTE_INFO : public PDB_VIRTUAL_OBJECT {
  public:
    // Bad parameters are an internal error (module "DYGR").
    explicit DYGR_ROUTE_INFO(const DYGR_DIE_PARAMS& params);
    virtual ~DYGR_ROUTE_INFO();
    DYGR_ROUTE_INFO(const DYGR_ROUTE_INFO&) = delete;
    DYGR_ROUTE_INFO& operator=(const DYGR_ROUTE_INFO&) = delete;

    // Stores nothing.
    void serialize(PDB_SEGMENT& segment) override;
    // The first registered entry of the object's class; null when none is registered.
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    static const PDB_ABSTRACT_CLASS_THUNK<DYGR_ROUTE_INFO> s_thunk;

    const DYGR_DIE_PARAMS& get_params() const { return m_params; }

    // Readiness: whether the graph's names and elements may be asked. A new
    // graph is ready; tests can make it answer no.
    virtual bool is_ready() const { return m_ready.load(std::memory_order_relaxed); }
    void set_ready(bool ready) { m_ready.store(ready, std::memory_order_relaxed); }

    // The routing grid and its elements.
    int get_x_extent() const { return m_params.m_x_extent; }
    int get_y_extent() const { return m_params.m_y_extent; }
    std::size_t get_num_elements() const { return m_num_elements; }
    // The number of routing elements of kind `kind` on the die (0 for a kind the die does not route on).
    int get_num_elements_of_kind(DEV_ELEMENT_ENUM kind) const;

    // The kind of the element of `gid`; DEV_ELEMENT_INVALID when there is none.
    DEV_ELEMENT_ENUM get_dev_element_from_gid(DEV_GLOBAL_ID gid) const;
    // Every gid of kind `kind`, in the graph's order (ascending).
    std::vector<DEV_GLOBAL_ID> gids(DEV_ELEMENT_ENUM kind) const;
    // The regular fan-out count and the route-node length of grid element
    // `id`, which is slot `slot` of tile (x, y): the answers of its
    // get_fanout_size and get_route_node().get_length(), for walks that know
    // the tile and the slot (the template graph's).
    std::uint32_t get_fanout_count_in_tile(std::uint32_t x, std::uint32_t y, std::uint32_t slot,
                                           std::uint32_t id) const;
    int get_node_length_in_tile(std::uint32_t x, std::uint32_t y, std::uint32_t slot) const;
    // What those two answer for slot `slot` of every tile (x, y) with
    // x_lo <= x <= x_hi and y_lo <= y <= y_hi, where a wire is neither cut
    // short nor ends off the die: `length`, and `fanouts` regular fan-outs
    // plus the element's block-template fan-outs (get_block_fanout_count).
    // The box is empty for a listed die and for a slot the tile lacks.
    struct SLOT_SPAN {
        int length = 0;
        std::uint32_t fanouts = 0;
        std::uint32_t x_lo = 1, x_hi = 0, y_lo = 1, y_hi = 0;
        bool contains(std::uint32_t x, std::uint32_t y) const {
            return x >= x_lo && x <= x_hi && y >= y_lo && y <= y_hi;
        }
    };
    SLOT_SPAN get_slot_span(std::uint32_t slot) const;
    // Whether any element has block-template fan-outs, and how many grid
    // element `id` has.
    bool has_block_fanouts() const { return m_block_ports != nullptr; }
    std::uint32_t get_block_fanout_count(std::uint32_t id) const { return extra_count(id, false); }
    // The legacy walk over the elements of one kind: (gid, element) pairs in
    // the order of gids(kind).
    std::vector<std::pair<DEV_GLOBAL_ID, const DYGR_ROUTE_ELEMENT*>> gid_route_element_pairs(
        DEV_ELEMENT_ENUM kind) const;
    // Whether the element of `gid` ends at a block input: it is a port of a
    // placement block (get_blc_place_block_gid answers a block).
    bool is_source_blc_wire(DEV_GLOBAL_ID gid) const;
    // The element of a gid, or of a route-graph id; null when there is none.
    virtual const DYGR_ROUTE_ELEMENT* get_route_element(DEV_GLOBAL_ID gid) const;
    const DYGR_ROUTE_ELEMENT* get_element_by_id(DYGR_ROUTE_GRAPH_ID id) const;
    // What the element of `gid` is; DYGR_ROLE_NONE for no element.
    DYGR_ELEMENT_ROLE get_role(DEV_GLOBAL_ID gid) const;
    // Whether `gid` is a hyper-register routing element: every wire and
    // every logic-cell input pin is one (the rule of HIPI::UTIL::is_hipi).
    // An integer datum `key` of element (kind, index) into *result (options
    // 0). The synthetic die defines none: *result stays as it was.
    virtual void get_element_int_data(DEV_ELEMENT_ENUM /*kind*/, int /*index*/, int /*key*/, int* /*result*/,
                                      int /*options*/) const {}
    bool is_hipi_gid(DEV_GLOBAL_ID gid) const {
        const DYGR_ELEMENT_ROLE role = get_role(gid);
        return role == DYGR_ROLE_WIRE || role == DYGR_ROLE_LCELL_INPUT;
    }

    // The gid of the element of kind `kind` at (x, y, z) with index `index`,
    // or DEV_ILLEGAL_GLOBAL_ID.
    virtual DEV_GLOBAL_ID get_gid(DEV_ELEMENT_ENUM kind, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                                  std::uint32_t index) const;
    // The gids of `count` elements of kind `kind` at once, for readers of
    // stored element lists: element i is (x, y, z, index), four 16-bit
    // values in the machine's byte order at xyzi + 8 i (any alignment), and
    // gids[i] is get_gid's answer for it.
    void get_gids(DEV_ELEMENT_ENUM kind, const unsigned char* xyzi, std::size_t count, DEV_GLOBAL_ID* gids) const;
    // "<kind>:X<x>Y<y>Z<z>I<index>"; "" for a gid that names no element.
    virtual std::string get_element_name(DEV_GLOBAL_ID gid) const;
    // The gid of the element of that name (get_element_name's form, exact
    // text); DEV_ILLEGAL_GLOBAL_ID for a name of no element.
    DEV_GLOBAL_ID get_gid_by_name(const std::string& name) const;
    // The second name of an element kind and index: wires have one
    // ("E4_T1": direction, length, track); null for others.
    virtual const char* get_element_second_name(DEV_ELEMENT_ENUM kind, int index, int flags, int options) const;

    // Fanin and fanout gids (bit 31 set); an empty range for no element.
    DYGR_GID_ITERATOR begin_fanin_gids(DEV_GLOBAL_ID gid) const;
    // The number of fan-ins of `gid` (those of begin_fanin_gids), counted
    // up to `limit` at most; 0 for a gid that names no element.
    std::uint32_t count_fanins_up_to(DEV_GLOBAL_ID gid, std::uint32_t limit) const;
    DYGR_GID_ITERATOR end_fanin_gids(DEV_GLOBAL_ID gid) const;
    DYGR_GID_ITERATOR begin_fanout_gids(DEV_GLOBAL_ID gid) const;
    DYGR_GID_ITERATOR end_fanout_gids(DEV_GLOBAL_ID gid) const;
    // The component network of the edge from -> to; DYGR_GRAPH_TYPE_NONE when
    // it is no edge. `kind` is 0 (all kinds).
    DYGR_GRAPH_TYPE get_top_level_graph_from_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, int kind = 0) const;

    // The gid of the pin that an atom's port reaches, from the atom's
    // location index (a placement block id of DYGR_PLACE_INFO), the port type
    // and the literal index; DEV_ILLEGAL_GLOBAL_ID when there is none.
    virtual DEV_GLOBAL_ID get_iport_gid(std::int32_t location_index, DB_INPUT_PORT_TYPE type,
                                        std::uint16_t literal_index) const;
    virtual DEV_GLOBAL_ID get_oport_gid(std::int32_t location_index, DB_OUTPUT_PORT_TYPE type,
                                        std::uint16_t literal_index) const;

    // The element of `gid` (get_route_element) and its name (get_element_name).
    const DYGR_ROUTE_ELEMENT* get_dygr_route_element(DEV_GLOBAL_ID gid) const { return get_route_element(gid); }
    std::string get_re_name(DEV_GLOBAL_ID gid) const { return get_element_name(gid); }
    // The routing element of an atom's port (get_iport_gid, get_oport_gid).
    DEV_GLOBAL_ID get_atom_port_re_gid(std::int32_t location_index, DB_INPUT_PORT_TYPE type,
                                       std::uint16_t literal_index) const {
        return get_iport_gid(location_index, type, literal_index);
    }
    DEV_GLOBAL_ID get_atom_port_re_gid(std::int32_t location_index, DB_OUTPUT_PORT_TYPE type,
                                       std::uint16_t literal_index) const {
        return get_oport_gid(location_index, type, literal_index);
    }

    // Block ports (dygr_block_ports.h). The identifiers of port element
    // (kind, index): false, outputs untouched, for an element that is no
    // block's port.
    bool get_blc_identifiers(DEV_ELEMENT_ENUM kind, int index, DEV_ELEMENT_ENUM* block_kind, BLC_PORT_TYPE* port_type,
                             std::string* port_name) const;
    // The same identifiers for element `gid`'s own kind and index, the name
    // by reference (valid while the graph lives): false, outputs untouched,
    // for a gid that names no element or an element no port's (kind, index).
    bool get_blc_identifiers_of(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM* block_kind, BLC_PORT_TYPE* port_type,
                                const std::string** port_name) const;
    // The placement block whose port `gid` is; DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID get_blc_place_block_gid(DEV_GLOBAL_ID gid) const;
    // The placement block that a block port or resource `gid` belongs to:
    // the synthetic die's block resources are its block ports
    // (get_blc_place_block_gid). `mapped` is the query's option (false).
    DEV_GLOBAL_ID get_place_block_for_blc_ports_and_res(DEV_GLOBAL_ID gid, bool /*mapped*/) const {
        return get_blc_place_block_gid(gid);
    }
    bool is_top_level_port(DEV_GLOBAL_ID gid) const;
    // The BLC-element test: whether element `gid` belongs to the block
    // itself rather than leading into a sub-block (no element does unless a
    // test said so with set_blc_element).
    bool is_blc_element(DEV_GLOBAL_ID gid) const { return !m_blc_elements.empty() && m_blc_elements.count(gid) != 0; }
    // Test API; not for use while other threads query the graph.
    void set_blc_element(DEV_GLOBAL_ID gid, bool blc) {
        if (blc) {
            m_blc_elements.insert(gid);
        } else {
            m_blc_elements.erase(gid);
        }
    }
    // The names of block `block_gid`'s ports of type `type`, in template
    // order; empty for none.
    std::vector<std::string> get_block_port_names(DEV_GLOBAL_ID block_gid, int type) const;
    // The gid of that block's port of that type and name; DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID get_block_icd_port_gid(DEV_GLOBAL_ID block_gid, int type, const std::string& name) const;
    // Puts the die's block instances (DYGR_DIE_PARAMS::m_block_instances)
    // on the blocks of `place`, once; DYGR_DIE_INFO does so when it is made.
    // Bad instances and a second call are internal errors (module "DYGR").
    void add_block_instances(const DYGR_PLACE_INFO& place);

    // The clock muxes of the tile of element `gid`, in index order; empty for no element.
    std::vector<DEV_GLOBAL_ID> get_tile_clock_mux_gids(DEV_GLOBAL_ID gid) const;

    // The length in tiles of the element of `gid` (a wire's length, 1 for pins
    // and muxes) and its direction code (DYGR_DIRECTION_CODE: 1 a wire along
    // +x, 2 along -x, 3 along -y, 4 along +y, 0 for pins and muxes); 0 for no
    // element. The element's x and y are where it starts.
    int get_element_length(DEV_GLOBAL_ID gid) const;
    int get_element_direction(DEV_GLOBAL_ID gid) const;
    // Whether `gid` stands for another element, which *replacement then names.
    // No element of the synthetic die does.
    virtual bool get_replacement_gid(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID* replacement) const;

    // Port queries (from the port table). The input port of `gid`: its id,
    // with *name and *number set; DYGR_INVALID_PORT_ID, outputs untouched,
    // when `gid` is no input port. The same for output ports.
    virtual std::uint32_t get_input_port_of_gid(DEV_GLOBAL_ID gid, std::string* name, std::uint16_t* number) const;
    virtual std::uint32_t get_output_port_of_gid(DEV_GLOBAL_ID gid, std::string* name, std::uint16_t* number) const;
    // The driver of element (kind, index): true with its number, name and
    // driver name; false, outputs untouched, for an element the table lacks.
    virtual bool get_driver_info(DEV_ELEMENT_ENUM kind, int index, std::uint16_t* number, std::string* name,
                                 std::string* driver_name) const;
    // The port name of element (kind, index); `arg1` and `arg2` are the
    // query's options (0, 0). False, *name untouched, when the table lacks it.
    virtual bool get_port_name(DEV_ELEMENT_ENUM kind, int index, int arg1, int arg2, std::string* name) const;
    // The index of the element of kind `kind` whose port is named `name` (the
    // inverse of get_port_name; `arg` is the query's option); -1 when the
    // table has none.
    int get_port_index(DEV_ELEMENT_ENUM kind, int arg, const std::string& name) const;
    // Test API: entries of the port table (a later entry replaces one of the same key).
    void set_input_port(DEV_GLOBAL_ID gid, std::uint32_t id, const std::string& name, std::uint16_t number);
    void set_output_port(DEV_GLOBAL_ID gid, std::uint32_t id, const std::string& name, std::uint16_t number);
    void set_driver_info(DEV_ELEMENT_ENUM kind, int index, std::uint16_t number, const std::string& name,
                         const std::string& driver_name);
    void set_port_name(DEV_ELEMENT_ENUM kind, int index, const std::string& name);
    // Test API: `gid` is (or is not) a top-level port from now on, whatever
    // its block ports say. Not for use while other threads query the graph.
    void set_top_level_port(DEV_GLOBAL_ID gid, bool top_level) { m_top_level_override[gid] = top_level; }
    // Test API: the element that port (type, literal index) of the block at
    // `location_index` reaches, answered by get_iport_gid / get_oport_gid
    // before their cell-pin rule (clock blocks have no cell pins). Not for
    // use while other threads query the graph.
    void set_iport_gid(std::int32_t location_index, DB_INPUT_PORT_TYPE type, std::uint16_t literal_index,
                       DEV_GLOBAL_ID gid) {
        m_port_gids[{location_index, 0, static_cast<int>(type), literal_index}] = gid;
    }
    void set_oport_gid(std::int32_t location_index, DB_OUTPUT_PORT_TYPE type, std::uint16_t literal_index,
                       DEV_GLOBAL_ID gid) {
        m_port_gids[{location_index, 1, static_cast<int>(type), literal_index}] = gid;
    }

  private:
    friend class DYGR_GID_ITERATOR;
    friend class DYGR_ROUTE_ELEMENT;
    struct PORT {
        std::uint32_t m_id;
        std::string m_name;
        std::uint16_t m_number;
    };
    struct DRIVER {
        std::uint16_t m_number;
        std::string m_name;
        std::string m_driver_name;
    };
    struct SLOT {
        std::uint16_t m_kind;
        std::uint16_t m_index;
        std::int16_t m_wire_type;  // -1: no wire
        std::uint16_t m_track;
        DYGR_ELEMENT_ROLE m_role;
    };
    bool decode(DEV_GLOBAL_ID gid, std::uint32_t& id) const;
    std::uint32_t candidate_count(std::uint32_t id, bool fanin) const;
    // The start or the end of the fan-in or fan-out of a gid; empty for a gid
    // that names no element.
    DYGR_GID_ITERATOR gid_iterator(DEV_GLOBAL_ID gid, bool fanin, bool at_end) const;
    DEV_GLOBAL_ID candidate(std::uint32_t id, std::uint32_t pos, bool fanin) const;
    DEV_GLOBAL_ID gid_at(long x, long y, std::uint32_t slot) const;
    void end_tile(std::uint32_t tile, int wire_type, long& x, long& y) const;
    void start_tile(std::uint32_t tile, int wire_type, long& x, long& y) const;
    void build_elements() const;
    // The fan-out rules and fan-in positions of every slot, made once with the graph (build_fanout_rules).
    void build_fanout_rules();
    // The regular fanouts of a grid element by the rules, without block-template
    // edges: their number and the i-th (i below that number); the same gids, in
    // the same order, as the candidates of `candidate` that are edges.
    std::uint32_t rule_fanout_count(std::uint32_t id, std::uint32_t& target_tile) const;
    // The same count for the element in slot `s` of tile (x, y).
    std::uint32_t rule_fanout_count_in_tile(std::uint32_t x, std::uint32_t y, std::uint32_t s,
                                            std::uint32_t& target_tile) const;
    DEV_GLOBAL_ID rule_fanout(std::uint32_t id, std::uint32_t target_tile, std::uint32_t i) const {
        const std::uint32_t slot = id % m_slots_per_tile;
        return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(target_tile * m_slots_per_tile +
                                                                             m_fanout_slots[m_fanout_first[slot] + i]));
    }
    // Element `id`'s regular fanouts, block-template edges included: their
    // number and the i-th (DEV_ILLEGAL_GLOBAL_ID at or past the end); the
    // position of `fanout_gid` among them, -1 for none.
    std::uint32_t fanout_count(std::uint32_t id) const;
    DEV_GLOBAL_ID fanout_at(std::uint32_t id, std::uint32_t i) const;
    int fanout_position(std::uint32_t id, DEV_GLOBAL_ID fanout_gid) const;
    bool is_listed() const { return !m_params.m_test_elements.empty(); }
    void build_listed();
    // The route-graph id of an element record of this graph (internal error for another's).
    std::uint32_t id_of(const DYGR_ROUTE_ELEMENT* element) const;

    DYGR_DIE_PARAMS m_params;
    std::atomic<bool> m_ready{true};
    std::uint32_t m_inputs = 0;   // input pins per tile
    std::uint32_t m_outputs = 0;  // output pins per tile
    std::uint32_t m_wire_slots = 0;
    std::uint32_t m_slots_per_tile = 0;
    std::size_t m_num_elements = 0;
    std::vector<SLOT> m_slots;
    std::vector<std::uint32_t> m_wire_base;                // first slot of each wire type
    std::vector<std::vector<std::uint16_t>> m_kind_slots;  // kind -> index -> slot
    std::vector<std::vector<std::string>> m_second_names;  // kind -> index -> name
    // Every tile is alike, so the fanouts of a slot are the same slots of one
    // tile (its own for an output pin, the end tile for a wire) wherever the
    // element lies: per slot, the range [m_fanout_first[slot],
    // m_fanout_first[slot + 1]) of m_fanout_slots, in candidate order. A wire
    // whose end tile lies outside the die drives nothing.
    std::vector<std::uint32_t> m_fanout_first;
    std::vector<std::uint16_t> m_fanout_slots;
    // The fan-in candidates that the rules can make edges of a grid element:
    // per slot, the positions [m_fanin_first[slot], m_fanin_first[slot + 1])
    // of m_fanin_positions, ascending. Every other rule candidate is no edge
    // in any tile; a listed one may still not be (its source off the die).
    std::vector<std::uint32_t> m_fanin_first;
    std::vector<std::uint32_t> m_fanin_positions;
    // The first listed fan-in rule position of `id` at or after `pos`; the
    // rule candidate count when there is none.
    std::uint32_t next_fanin_rule(std::uint32_t id, std::uint32_t pos, std::uint32_t rule_count) const;
    mutable std::once_flag m_elements_once;
    // Set once the records exist: element queries skip call_once (which
    // sets thread-local state at every call) after that.
    mutable std::atomic<bool> m_elements_built{false};
    mutable std::unique_ptr<DYGR_ROUTE_ELEMENT[]> m_elements;
    // A listed die: per element its fanouts (regular first), the number of
    // regular ones, and its (regular) fanins, as route-graph ids.
    std::vector<std::vector<std::uint32_t>> m_listed_fanouts;
    std::vector<std::uint32_t> m_listed_regular;
    std::vector<std::vector<std::uint32_t>> m_listed_fanins;
    // The position of each listed element by place: an open table of keys
    // (kind << 48 | x << 32 | y << 16 | index) and z (listed_place_key). A
    // place's hash plus the index picks the first slot, so the elements of
    // one block place, asked for in turn, sit side by side.
    struct LISTED_SLOT {
        std::uint64_t m_key = 0;
        std::uint32_t m_z = 0;
        std::uint32_t m_position = LISTED_EMPTY;
    };
    static constexpr std::uint32_t LISTED_EMPTY = 0xffffffffu;
    std::vector<LISTED_SLOT> m_listed_slots;  // a power of two of them, at most half used
    // The slot of (key, z), or the empty slot where it would go.
    std::size_t listed_slot(std::uint64_t key, std::uint32_t z) const;
    // Listed edges given a component network of their own, by (from, to) route-graph ids.
    std::map<std::pair<std::uint32_t, std::uint32_t>, DYGR_GRAPH_TYPE> m_listed_graphs;
    std::map<DEV_GLOBAL_ID, bool> m_top_level_override;
    // (location index, 0 input / 1 output, port type, literal index) -> element.
    std::map<std::tuple<std::int32_t, int, int, std::uint16_t>, DEV_GLOBAL_ID> m_port_gids;
    std::unordered_set<DEV_GLOBAL_ID> m_blc_elements;
    std::map<DEV_GLOBAL_ID, PORT> m_input_ports;
    std::map<DEV_GLOBAL_ID, PORT> m_output_ports;
    std::map<std::pair<int, int>, DRIVER> m_drivers;
    std::map<std::pair<int, int>, std::string> m_port_names;
    // The block ports and the edges their templates add (dygr_block_ports.cpp).
    struct BLOCK_PORTS;
    std::shared_ptr<BLOCK_PORTS> m_block_ports;  // null: no block instances
    std::uint32_t extra_count(std::uint32_t id, bool fanin) const;
    DEV_GLOBAL_ID extra_candidate(std::uint32_t id, std::uint32_t pos, bool fanin) const;
    bool is_block_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const;
};

// The routing graph's die-level constants: the bit that marks a gid as a
// routing element's; a routing element's gid index is its gid without it.
struct DYGR_DIE_INFO_BODY {
    static constexpr DEV_GLOBAL_ID DYGR_ROUTE_INFO_ELEMENT_MASK = 0x80000000u;
};

// The fitter's delay information: the route types of the scaling-factor
// samples (0 and 1; 2 is none and the end of the range).
struct DYGR_FITTER_DELAY_INFO {
    enum SCALING_FACTOR_ROUTE_TYPE : std::int32_t {
        SCALING_FACTOR_ROUTE_MIN = 0,
        SCALING_FACTOR_ROUTE_TYPE_0 = 0,
        SCALING_FACTOR_ROUTE_TYPE_1 = 1,
        SCALING_FACTOR_ROUTE_MAX = 2,
    };
};

// The id of no port (DYGR_ROUTE_INFO::get_input_port_of_gid).
inline constexpr std::uint32_t DYGR_INVALID_PORT_ID = 0xFFFFFFFFu;

// The attributes of routing elements that DYGR_DIE_INFO::get_attribute answers.
inline constexpr int DYGR_ATTRIBUTE_DIRECTION = 2;

// Direction codes of routing elements (DYGR_ROUTE_INFO::get_element_direction).
enum DYGR_DIRECTION_CODE : std::int32_t {
    DYGR_DIRECTION_NONE = 0,
    DYGR_DIRECTION_EAST = 1,   // along +x
    DYGR_DIRECTION_WEST = 2,   // along -x
    DYGR_DIRECTION_SOUTH = 3,  // along -y
    DYGR_DIRECTION_NORTH = 4,  // along +y
};

// The physical implementation of a placement block: the tiles it covers.
class DYGR_PLACE_PHYSICAL_IMPL {
  public:
    int get_x_extent() const { return m_x_extent; }
    int get_y_extent() const { return m_y_extent; }

  private:
    friend class DYGR_PLACE_INFO;
    int m_x_extent = 1;
    int m_y_extent = 1;
};

// One block of the placement graph.
class DYGR_PLACE_BLOCK {
  public:
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_z() const { return m_z; }
    DEV_ELEMENT_ENUM get_element_enum() const { return m_kind; }
    // Whether the block is made of others (it covers a footprint of tiles).
    bool is_composite() const { return m_composite; }
    // Depth in the placement hierarchy: 0 for a top block.
    int get_level() const { return m_level; }
    // Whether another block contains this one (it has a hierarchy parent).
    bool is_contained() const { return m_parent != DEV_ILLEGAL_GLOBAL_ID; }
    // "X<x>Y<y>Z<z>".
    std::string get_debug_string() const;
    const DYGR_PLACE_PHYSICAL_IMPL* get_physical_implementation() const { return &m_impl; }

  private:
    friend class DYGR_PLACE_INFO;
    friend class DYGR_PLACE_HIERARCHY;
    DEV_ELEMENT_ENUM m_kind = DEV_ELEMENT_LCELL;
    int m_x = 0;
    int m_y = 0;
    int m_z = 0;
    bool m_composite = false;
    int m_level = 0;
    DEV_GLOBAL_ID m_parent = DEV_ILLEGAL_GLOBAL_ID;
    DYGR_PLACE_PHYSICAL_IMPL m_impl;
};

class DYGR_PLACE_INFO;

// The hierarchy view of a placement graph.
class DYGR_PLACE_HIERARCHY {
  public:
    explicit DYGR_PLACE_HIERARCHY(const DYGR_PLACE_INFO* place) : m_place(place) {}
    // The parent block of `id`; DEV_ILLEGAL_GLOBAL_ID for a top block or no block.
    DEV_GLOBAL_ID get_parent_id(DEV_GLOBAL_ID id) const;
    // The block whose footprint holds the configuration of block `id`: its
    // top block; DEV_ILLEGAL_GLOBAL_ID for no block.
    DEV_GLOBAL_ID get_footprint_block_id(DEV_GLOBAL_ID id) const;

    // The block tree: parent, first child and next sibling (children in
    // ascending gid order); DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID get_parent_block(DEV_GLOBAL_ID id) const { return get_parent_id(id); }
    DEV_GLOBAL_ID get_first_child_block(DEV_GLOBAL_ID id) const;
    DEV_GLOBAL_ID get_next_sibling_block(DEV_GLOBAL_ID id) const;
    // Appends the children of `id` of element kind `kind`, ascending.
    void get_children_of_kind(DEV_GLOBAL_ID id, DEV_ELEMENT_ENUM kind, std::vector<DEV_GLOBAL_ID>& out) const;

  private:
    // Children of every block, by block (made on first use).
    const std::vector<std::vector<DEV_GLOBAL_ID>>& children() const;

    const DYGR_PLACE_INFO* m_place;
    mutable std::once_flag m_children_once;
    mutable std::vector<std::vector<DEV_GLOBAL_ID>> m_children;
};
using DYGR_HIERARCHY_INFO = DYGR_PLACE_HIERARCHY;

// What the placement graph knows of a block as a sub-block of its parent.
struct DYGR_SUBBLOCK_INFO {
    std::string m_instance_name;
    const std::string& get_instance_name() const { return m_instance_name; }
};

// The placement information of a die: logic-cell blocks, lcells_per_tile per
// tile; block id = tile * lcells_per_tile + z (top bit clear). After them, when
// the parameters ask for them: the tile blocks (tile t is block
// get_num_blocks() + t), then each composite block followed by its sub-blocks.
//
// Persistence: like the routing graph, the placement information is device
// data rebuilt from its parameters; archives that refer to it store nothing
// of it, through an abstract-class entry of the storing library.
class DYGR_PLACE_INFO : public PDB_VIRTUAL_OBJECT {
  public:
    explicit DYGR_PLACE_INFO(const DYGR_DIE_PARAMS& params);
    virtual ~DYGR_PLACE_INFO();
    DYGR_PLACE_INFO(const DYGR_PLACE_INFO&) = delete;
    DYGR_PLACE_INFO& operator=(const DYGR_PLACE_INFO&) = delete;

    // Stores nothing.
    void serialize(PDB_SEGMENT& segment) override;
    // The first registered entry of the object's class; null when none is registered.
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    // The number of logic-cell blocks.
    std::uint32_t get_num_blocks() const { return m_num_blocks; }
    // The number of all blocks (logic cells, tile blocks, composite blocks and their sub-blocks).
    std::uint32_t get_num_all_blocks() const { return m_num_blocks + static_cast<std::uint32_t>(m_extra.size()); }
    // The number of columns of the die.
    int get_num_columns() const { return m_x_extent; }
    int get_num_rows() const { return m_y_extent; }
    // The block id at (x, y, z), or DEV_ILLEGAL_GLOBAL_ID.
    DEV_GLOBAL_ID get_block_id(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;
    // The place of block `id`; false (outputs unchanged) for no block.
    bool get_block_location(DEV_GLOBAL_ID id, int* x, int* y, int* z) const;
    // The block `id`; null for no block. The records are made on the first
    // block query.
    const DYGR_PLACE_BLOCK* get_block(DEV_GLOBAL_ID id) const;
    const DYGR_PLACE_HIERARCHY* get_place_hierarchy() const { return &m_hierarchy; }

    // The gid of the location (type, x, y, z) read as a signed number: -1
    // when none; placement gids are never negative here (type 0, the only
    // one, names placement blocks).
    std::int32_t get_gid(int type, int x, int y, int z) const;
    // The gid map: a block whose placement is answered by another block's.
    // Empty unless a test or tool sets mappings.
    bool is_gid_mapped(DEV_GLOBAL_ID gid) const { return m_gid_map.find(gid) != m_gid_map.end(); }
    // The mapping of `gid`; DEV_ILLEGAL_GLOBAL_ID when unmapped.
    DEV_GLOBAL_ID get_mapped_gid(DEV_GLOBAL_ID gid) const;
    void set_gid_mapping(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) { m_gid_map[from] = to; }
    // The place block of `gid` (null: none).
    const DYGR_PLACE_BLOCK* get_place_block(DEV_GLOBAL_ID gid) const { return get_block(gid); }
    const DYGR_HIERARCHY_INFO* get_hierarchy_info() const { return &m_hierarchy; }
    // The blocks are made from the die's parameters: always available.
    bool is_data_loaded() const { return true; }
    // The sub-block record of `gid` (null: no such block). Its instance name
    // is the one set for it, else the block's place text ("X2Y3Z1").
    const DYGR_SUBBLOCK_INFO* get_subblock_info(DEV_GLOBAL_ID gid) const;
    void set_subblock_instance_name(DEV_GLOBAL_ID gid, std::string name) { m_names[gid] = std::move(name); }

  private:
    std::unordered_map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> m_gid_map;
    std::unordered_map<DEV_GLOBAL_ID, std::string> m_names;  // set instance names
    mutable std::mutex m_subblock_mutex;
    mutable std::unordered_map<DEV_GLOBAL_ID, std::unique_ptr<DYGR_SUBBLOCK_INFO>> m_subblocks;
    int m_x_extent;
    int m_y_extent;
    int m_per_tile;
    bool m_tile_blocks;
    std::uint32_t m_num_blocks;
    std::vector<DYGR_PLACE_BLOCK> m_extra;  // blocks from id m_num_blocks on
    // The composite blocks and their sub-blocks by place: x << 48 | y << 32 | z.
    std::unordered_map<std::uint64_t, DEV_GLOBAL_ID> m_extra_by_place;
    DYGR_PLACE_HIERARCHY m_hierarchy;
    mutable std::once_flag m_blocks_once;
    mutable std::vector<DYGR_PLACE_BLOCK> m_blocks;  // every block, by id
};

// Which representation of the routing elements is active, process-wide.
// Kind 1 and 2 are the unified device models of larger tools; the synthetic
// die's own element records are kind 0, the only one here.
class DYGR_ACTIVE_ROUTE_INFO {
  public:
    bool is_valid() const { return m_info.load(std::memory_order_acquire) != nullptr; }
    const DYGR_ROUTE_INFO* get() const { return m_info.load(std::memory_order_acquire); }
    int get_kind() const { return m_kind.load(std::memory_order_acquire); }

  private:
    friend class DYGR_ROUTE_INFO_SINGLETON_MANAGER;
    std::atomic<const DYGR_ROUTE_INFO*> m_info{nullptr};
    std::atomic<int> m_kind{0};
};

class DYGR_ROUTE_INFO_SINGLETON_MANAGER {
  public:
    static DYGR_ROUTE_INFO_SINGLETON_MANAGER& get_instance();
    // Makes `info` the active graph (null: none); answers the one active before.
    const DYGR_ROUTE_INFO* activate(const DYGR_ROUTE_INFO* info);
    const DYGR_ACTIVE_ROUTE_INFO& get_active() const { return m_active; }
    // The active kind; no active graph is the internal error "m_active.is_valid()".
    int get_active_kind() const;
    void check_active() const;
    // Test API: the active graph answers kind `kind` (2: the native template
    // graph of a unified device model) until set back to 0.
    void set_active_kind_for_test(int kind) { m_active.m_kind.store(kind, std::memory_order_release); }

  private:
    DYGR_ACTIVE_ROUTE_INFO m_active;
};

// The floorplan of a die: its special (gap) columns, as a list of column x
// positions and as one position. The synthetic die has none: an empty list
// and -1.
class DYGR_FLOORPLAN_INFO {
  public:
    const std::vector<int>& get_special_column_positions() const { return m_positions; }
    int get_special_column_position() const { return m_position; }

  private:
    std::vector<int> m_positions;
    int m_position = -1;
};

// A die's routing-graph information: owns its routing graph and placement
// information and makes the graph active while it lives (restoring the one
// active before when it goes).
class DYGR_DIE_INFO {
  public:
    explicit DYGR_DIE_INFO(const DYGR_DIE_PARAMS& params = DYGR_DIE_PARAMS());
    ~DYGR_DIE_INFO();
    DYGR_DIE_INFO(const DYGR_DIE_INFO&) = delete;
    DYGR_DIE_INFO& operator=(const DYGR_DIE_INFO&) = delete;

    const DYGR_ROUTE_INFO* get_route_info() const { return m_route_info.get(); }
    DYGR_ROUTE_INFO* get_route_info() { return m_route_info.get(); }
    // Null when the parameters say the die has none.
    const DYGR_PLACE_INFO* get_place_info() const { return m_place_info.get(); }
    DYGR_PLACE_INFO* get_place_info() { return m_place_info.get(); }
    const DYGR_FLOORPLAN_INFO* get_floorplan_info() const { return &m_floorplan; }

    // Attribute `attribute` of routing element `gid` into *value. Attribute 2
    // (DYGR_ATTRIBUTE_DIRECTION) is the element's direction code
    // (DYGR_DIRECTION_CODE), which only wires have. False, *value untouched,
    // when the element has no such attribute or `gid` names no element.
    bool get_attribute(DEV_GLOBAL_ID gid, int attribute, int* value) const;
    // The description of the element kind of `gid` (platform/dev/dev_element_desc.h);
    // null when `gid` names no element. A description set for the gid
    // (set_element_desc) comes first.
    const DEV_ELEMENT_DESC* get_element_desc(DEV_GLOBAL_ID gid) const;
    // Test API: `gid` answers `desc` (null: no description) from now on; the
    // caller keeps `desc` alive.
    void set_element_desc(DEV_GLOBAL_ID gid, const DEV_ELEMENT_DESC* desc) { m_desc_of_gid[gid] = desc; }

    // Loads the die's data of kind `kind` (`name`: a subset, "" for all).
    // The routing graph (4) and the placement information (2) are made with
    // the die; kind 8 makes the route timing information
    // (platform/dygr/dygr_route_timing.h). Other kinds hold nothing here.
    // Loading again changes nothing. Not thread-safe.
    void load_data(int kind, const std::string& name) const;
    // The route timing information; null until data of kind 8 is loaded.
    const DYGR_ROUTE_TIMING_INFO* get_route_timing_info() const { return m_route_timing_info.get(); }
    DYGR_ROUTE_TIMING_INFO* get_route_timing_info() { return m_route_timing_info.get(); }

  private:
    std::unique_ptr<DYGR_ROUTE_INFO> m_route_info;
    mutable std::unique_ptr<DYGR_ROUTE_TIMING_INFO> m_route_timing_info;
    std::unique_ptr<DYGR_PLACE_INFO> m_place_info;
    std::map<DEV_GLOBAL_ID, const DEV_ELEMENT_DESC*> m_desc_of_gid;
    DYGR_FLOORPLAN_INFO m_floorplan;
    const DYGR_ROUTE_INFO* m_previous_active;
};

// The routing-graph die of a device, and its routing graph: null when the
// device is null or has no routing graph.
const DYGR_DIE_INFO* dygr_get_die_info(const DEV_DEVICE* device);
const DYGR_ROUTE_INFO* dygr_get_route_info(const DEV_DEVICE* device);

// For tests and benchmarks: a device with a synthetic die, made the current
// device for the object's lifetime (the device current before comes back).
class DYGR_SCOPED_DEVICE {
  public:
    // The device is `device` (its first part, or no part when it has none).
    explicit DYGR_SCOPED_DEVICE(const DYGR_DIE_PARAMS& params = DYGR_DIE_PARAMS(),
                                DEV_DEVICE_ENUM device = DEV_DEVICE_SYN_W100);
    ~DYGR_SCOPED_DEVICE();
    DYGR_SCOPED_DEVICE(const DYGR_SCOPED_DEVICE&) = delete;
    DYGR_SCOPED_DEVICE& operator=(const DYGR_SCOPED_DEVICE&) = delete;

    const DEV_DEVICE* get_device() const { return m_device.get(); }
    DYGR_DIE_INFO& get_die() { return *m_die; }
    const DYGR_DIE_INFO& get_die() const { return *m_die; }
    // The device's basic information, for tests that change its data.
    DEV_BASIC_INFO* get_basic_info() { return m_info.get(); }

  private:
    std::unique_ptr<DEV_BASIC_INFO> m_info;
    std::unique_ptr<DEV_DEVICE> m_device;
    std::unique_ptr<DYGR_DIE_INFO> m_die;
    const DEV_DEVICE* m_previous;
};
