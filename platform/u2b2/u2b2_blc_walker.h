// The configuration-translation core's block walker (stand-in): the walk of
// the routing inside one configuration block, reported to a visitor.
//
// A config creator that sets a block from its intra-block routing
// implements U2B2_BLC_VISITOR and hands itself to the configuration's
// walker. The core's walker follows the routing graph; the stand-in replays
// a script that a test writes for the configuration before the walk
// (U2B2_BLC_WALKER::set_script): per top-level port, the steps met from it
// (edges between sub-block ports with their block paths, edges into and out
// of atoms, atoms), the steps met from the atoms' outputs, the atoms whose
// outputs drive nothing, the clusters that answer contained_in, and the
// block's coordinates.
//
//     U2B2_BLC_WALK_SCRIPT script;
//     script.m_ports["clkin[0]"].push_back(U2B2_BLC_WALK_STEP::edge("A", "x", 0, "GCLK_CLUSTER_2/M", "MUX_INPUT", 0));
//     script.m_clusters.push_back({"GCLK_CLUSTER_2", "GCLK_CLUSTER", 2});
//     U2B2_BLC_WALKER::set_script(config, script);
//     walker->prepare_to_walk_block(config, chip_entry, device);
//     walker->walk_intrablock_routing_from_toplevel_port(config, chip_entry, device, "INPUT", "clkin[0]", visitor);
//
// Atoms are the test's U2B2_AUTO_PTRs (not owned; they outlive the walk).
// Scripts and walkers are for one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set.h"
#include "platform/dev/dev_fwd.h"
#include "platform/u2b2/u2b2_port_map_db.h"

class CDB_CHIP_DB_ENTRY_WRAPPER;
class DBCM_DEVICE;
class U2B2_CONFIG;
namespace U2B2_NETLIST {
class NODE;
template <typename T>
class U2B2_AUTO_PTR;
}  // namespace U2B2_NETLIST

// An output port of an atom, as a hashable key.
struct U2B2_OUTPUT_PORT_OPS {
    static std::uint32_t hash(const std::pair<DB_OUTPUT_PORT_TYPE, unsigned>& p) noexcept {
        return 257u * static_cast<std::uint32_t>(p.first) + p.second;
    }
    static bool equal(const std::pair<DB_OUTPUT_PORT_TYPE, unsigned>& a,
                      const std::pair<DB_OUTPUT_PORT_TYPE, unsigned>& b) noexcept {
        return a == b;
    }
};
using U2B2_OUTPUT_PORT_SET = KTL_HASH_SET_LITE<std::pair<DB_OUTPUT_PORT_TYPE, unsigned>, U2B2_OUTPUT_PORT_OPS>;

// One atom port: the atom, an input or an output port type, and the index.
struct U2B2_ATOM_PORT {
    std::uint32_t m_atom_id = 0xFFFFFFFFu;
    bool m_is_input = true;
    std::int32_t m_port_type = 0;  // a DB_INPUT_PORT_TYPE or DB_OUTPUT_PORT_TYPE
    std::uint16_t m_index = 0;

    static U2B2_ATOM_PORT input(std::uint32_t atom, DB_INPUT_PORT_TYPE type, std::uint16_t index) {
        return {atom, true, static_cast<std::int32_t>(type), index};
    }
    static U2B2_ATOM_PORT output(std::uint32_t atom, DB_OUTPUT_PORT_TYPE type, std::uint16_t index) {
        return {atom, false, static_cast<std::int32_t>(type), index};
    }
    friend bool operator==(const U2B2_ATOM_PORT& a, const U2B2_ATOM_PORT& b) {
        return a.m_atom_id == b.m_atom_id && a.m_is_input == b.m_is_input && a.m_port_type == b.m_port_type &&
               a.m_index == b.m_index;
    }
    friend bool operator<(const U2B2_ATOM_PORT& a, const U2B2_ATOM_PORT& b) {
        if (a.m_atom_id != b.m_atom_id) return a.m_atom_id < b.m_atom_id;
        if (a.m_is_input != b.m_is_input) return a.m_is_input < b.m_is_input;
        if (a.m_port_type != b.m_port_type) return a.m_port_type < b.m_port_type;
        return a.m_index < b.m_index;
    }
    // "atom 7 in 8[0]" / "atom 7 out 22[0]".
    std::string print() const;
    // The logical port of the atom port: the port type's symbol, the index
    // as offset, both flags clear.
    U2B2_LOGICAL_PORT to_logical_port() const;
};

struct U2B2_ATOM_PORT_OPS {
    static std::uint32_t hash(const U2B2_ATOM_PORT& p) noexcept {
        return 257u * (257u * (p.m_atom_id + 0x100F0F1u) + static_cast<std::uint32_t>(p.m_port_type)) +
               (p.m_is_input ? 1u : 0u) * 131u + p.m_index;
    }
    static bool equal(const U2B2_ATOM_PORT& a, const U2B2_ATOM_PORT& b) noexcept { return a == b; }
};

using U2B2_ATOM_PORT_SET = KTL_HASH_SET_LITE<U2B2_ATOM_PORT, U2B2_ATOM_PORT_OPS>;
using U2B2_TOP_LEVEL_PORT_MAP = KTL_HASH_LITE<U2B2_ATOM_PORT, std::set<std::string>, U2B2_ATOM_PORT_OPS>;

// The interface of a visitor of a block walk, in the core's slot order. It
// has no virtual destructor: a visitor is never deleted through it.
class U2B2_BLC_VISITOR {
  public:
    using NODE_PTR = U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE>;

    virtual void visit_edge(U2B2_CONFIG* config, const std::string& from_path, const std::string& from_port,
                            unsigned from_index, const std::string& to_path, const std::string& to_port,
                            unsigned to_index) = 0;
    virtual void visit_edge_into_atom(U2B2_CONFIG* config, const std::string& from_path, const std::string& from_port,
                                      unsigned from_index, DB_INPUT_PORT_TYPE port, unsigned short index,
                                      const NODE_PTR* atom) = 0;
    virtual void visit_atom(U2B2_CONFIG* config, std::string path, const NODE_PTR* atom) = 0;
    virtual void visit_edge_from_atom(U2B2_CONFIG* config, const NODE_PTR& atom, DB_OUTPUT_PORT_TYPE port,
                                      unsigned short index, const std::string& to_path, const std::string& to_port,
                                      unsigned to_index) = 0;
    virtual bool should_visit_edges() { return true; }
    virtual void get_non_driving_oterms_of_interest(U2B2_CONFIG* config, NODE_PTR& atom,
                                                    U2B2_OUTPUT_PORT_SET& oterms) = 0;
    virtual void visit_non_driving_oterms(U2B2_CONFIG* config, NODE_PTR& atom, const U2B2_OUTPUT_PORT_SET& oterms) = 0;

  protected:
    ~U2B2_BLC_VISITOR() = default;
};

// One step of a scripted walk.
struct U2B2_BLC_WALK_STEP {
    enum KIND { EDGE, EDGE_INTO_ATOM, ATOM, EDGE_FROM_ATOM };
    KIND m_kind = EDGE;
    std::string m_from_path, m_from_port;
    unsigned m_from_index = 0;
    std::string m_to_path, m_to_port;
    unsigned m_to_index = 0;
    std::int32_t m_port_type = 0;  // EDGE_INTO_ATOM: input type; EDGE_FROM_ATOM: output type
    unsigned short m_port_index = 0;
    std::string m_block_path;  // ATOM
    U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE>* m_atom = nullptr;

    static U2B2_BLC_WALK_STEP edge(std::string from_path, std::string from_port, unsigned from_index,
                                   std::string to_path, std::string to_port, unsigned to_index) {
        U2B2_BLC_WALK_STEP s;
        s.m_from_path = std::move(from_path);
        s.m_from_port = std::move(from_port);
        s.m_from_index = from_index;
        s.m_to_path = std::move(to_path);
        s.m_to_port = std::move(to_port);
        s.m_to_index = to_index;
        return s;
    }
    static U2B2_BLC_WALK_STEP atom(std::string block_path, U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE>* node) {
        U2B2_BLC_WALK_STEP s;
        s.m_kind = ATOM;
        s.m_block_path = std::move(block_path);
        s.m_atom = node;
        return s;
    }
};

// An atom whose listed outputs drive nothing.
struct U2B2_BLC_WALK_NON_DRIVING {
    U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE>* m_atom = nullptr;
    std::vector<std::pair<DB_OUTPUT_PORT_TYPE, unsigned>> m_oterms;
};

// A block of the walked block that contained_in knows: its upper-case "/"
// path, its kind ("GCLK_CLUSTER", ...) and its index.
struct U2B2_BLC_WALK_CLUSTER {
    std::string m_path;
    std::string m_kind;
    unsigned m_index = 0;
};

struct U2B2_BLC_WALK_SCRIPT {
    std::map<std::string, std::vector<U2B2_BLC_WALK_STEP>> m_ports;  // by top-level port name
    std::vector<U2B2_BLC_WALK_STEP> m_oterm_steps;
    std::vector<U2B2_BLC_WALK_NON_DRIVING> m_non_driving;
    std::vector<U2B2_BLC_WALK_CLUSTER> m_clusters;
    int m_x = 0;
    int m_y = 0;
    // The atom ports the walk leaves without a top-level port.
    std::vector<U2B2_ATOM_PORT> m_unmapped;
    // Backward port translation of routing elements (an element not listed
    // translates to itself).
    std::map<std::uint32_t, std::uint32_t> m_backward;
};

class U2B2_BLC_WALKER {
  public:
    U2B2_BLC_WALKER();
    ~U2B2_BLC_WALKER();
    U2B2_BLC_WALKER(const U2B2_BLC_WALKER&) = delete;
    U2B2_BLC_WALKER& operator=(const U2B2_BLC_WALKER&) = delete;

    // Test API: the script of `config`'s block (replacing an earlier one),
    // and the removal of every script. A walker reads the script it was
    // prepared with: a script is not replaced or cleared while a walker
    // prepared with it walks.
    static void set_script(const U2B2_CONFIG* config, U2B2_BLC_WALK_SCRIPT script);
    static void clear_scripts();
    // The number of walkers alive (for tests that check who frees them).
    static int get_live_count();

    // Takes the script of `config` (an empty one when none is set) and
    // forgets what an earlier walk found.
    void prepare_to_walk_block(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry, const DBCM_DEVICE* device);
    // Replays the steps of top-level port `port_name` (none for a port the
    // script does not list); `direction` is "INPUT" or "BIDIR".
    void walk_intrablock_routing_from_toplevel_port(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                                                    const DBCM_DEVICE* device, const std::string& direction,
                                                    const std::string& port_name, U2B2_BLC_VISITOR* visitor);
    // Replays the steps from the atoms' outputs, then asks the visitor
    // about each atom whose outputs drive nothing and hands it the listed
    // outputs it asked for.
    void walk_intrablock_routing_from_oterms(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                                             const DBCM_DEVICE* device, U2B2_BLC_VISITOR* visitor);
    // Whether a walk since the preparation passed an edge.
    bool block_had_routing() const { return m_had_routing; }
    // The walks' top-level ports in the order walked ("INPUT:name").
    const std::vector<std::string>& get_walked_ports() const { return m_walked_ports; }

    // Whether `path` (upper case, "/" between components) is a block of kind
    // `kind` or lies inside one; `index` is then set to its index, else kept.
    bool contained_in(std::string_view path, std::string_view kind, unsigned& index) const;
    // The block's (x, y).
    void get_bcm_coordinates(int& x, int& y) const {
        x = m_script->m_x;
        y = m_script->m_y;
    }

    // Records that `port` maps to the block's top-level port `name`.
    void record_top_level_port_mapping(const U2B2_CONFIG* config, const U2B2_ATOM_PORT& port, const std::string& name);
    // The recorded mappings of the block of instance `instance_id` (the
    // stand-in walks one block: the id is not looked at).
    const U2B2_TOP_LEVEL_PORT_MAP& get_top_level_port_map(std::int32_t instance_id) const;

    // The atom ports the walk left without a top-level port (a copy).
    U2B2_ATOM_PORT_SET get_unmapped_logical_ports(std::int32_t instance_id) const;
    // The routing element that `gid` translates to backwards through the block.
    std::uint32_t perform_backward_port_translation(std::uint32_t gid) const {
        const auto it = m_script->m_backward.find(gid);
        return it == m_script->m_backward.end() ? gid : it->second;
    }

  private:
    void replay(U2B2_CONFIG* config, const std::vector<U2B2_BLC_WALK_STEP>& steps, U2B2_BLC_VISITOR* visitor);

    // The script of the prepared block (the registry's; an empty one when none).
    const U2B2_BLC_WALK_SCRIPT* m_script;
    bool m_had_routing = false;
    std::vector<std::string> m_walked_ports;
    U2B2_TOP_LEVEL_PORT_MAP m_top_level_ports;
};
