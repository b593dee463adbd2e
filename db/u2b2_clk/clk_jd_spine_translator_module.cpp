// The JD spine tap translator and registrar (see its header).
#include "db/u2b2_clk/clk_jd_spine_translator_module.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_jd_spine_config_creator_module.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/gen/gen_number.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/mem/mem_initializer.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

// Turns the placed gate atoms and the routing of a spine tap into power states and select values
// on the tap's tree instances. initialize_serial_data must run first, because it loads the
// placement and routing tables that the other methods use without a null test. group_atoms then
// files atoms under the configurations the creator made, and translate walks the 32 planes of one
// configuration. A routed plane goes on to translate_plane, which reads the selects from the name
// or index of the element driving it; an unrouted one is parked on the spot. A single set of
// definitions is passed through all the planes of a tap.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_spine_translator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
// Known to the core from load on.
CLK_JD_SPINE_MODULE_REGISTRAR registrar;
}  // namespace

CLK_JD_SPINE_TRANSLATOR_MODULE::CLK_JD_SPINE_TRANSLATOR_MODULE() = default;

CLK_JD_SPINE_TRANSLATOR_MODULE::~CLK_JD_SPINE_TRANSLATOR_MODULE() = default;

namespace {

constexpr DEV_ELEMENT_ENUM k_spine_tap_block = static_cast<DEV_ELEMENT_ENUM>(1853);
constexpr DEV_ELEMENT_ENUM k_clock_gate_block = DEV_ELEMENT_CLK_GATE;
// Elements of this kind are addressed here by index 128 + p, so the planes take indexes 128 to
// 159.
constexpr DEV_ELEMENT_ENUM k_spine_mux_re = DEV_ELEMENT_SPINE_CLKIN;
constexpr int k_planes = 32;

// Returns null when there is no current device, which leaves callers a single pointer to test.
const DYGR_DIE_INFO* current_die() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device != nullptr ? dygr_get_die_info(device) : nullptr;
}

// The names "xsclkmux<p>" of the 32 plane multiplexers (namespace 1), interned once.
const std::array<KSYM, 32>& plane_mux_names() {
    // Built at the first call and not at load, so it does not depend on the order in which static
    // objects are constructed.
    static const std::array<KSYM, 32> s_names = [] {
        std::array<KSYM, 32> names;
        for (int p = 0; p < 32; ++p) {
            names[static_cast<std::size_t>(p)] =
                KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "xsclkmux" + std::to_string(p));
        }
        return names;
    }();
    return s_names;
}

// The plane multiplexers' names with their planes, in symbol order.
const std::array<std::pair<KSYM, int>, 32>& plane_mux_names_in_order() {
    static const std::array<std::pair<KSYM, int>, 32> s_order = [] {
        std::array<std::pair<KSYM, int>, 32> order;
        for (int p = 0; p < 32; ++p)
            order[static_cast<std::size_t>(p)] = {plane_mux_names()[static_cast<std::size_t>(p)], p};
        // Sorts by symbol first; the names are all different, so the plane number never decides.
        // plane_muxes searches with the same symbol comparison, which the binary search depends
        // on.
        std::sort(order.begin(), order.end());
        return order;
    }();
    return s_order;
}

// The name of an intent instance, the tree's name of its node, read from the
// record its handle reads in any case, where the tree's node would be one
// more to fetch.
KSYM instance_name(const DBCM_INTENT_INSTANCE* instance) {
    // A null instance yields the null symbol, so callers can compare names without a test of their
    // own.
    return instance != nullptr ? instance->get_name().get_symbol() : KSYM();
}

// The intent instances of the tap's 32 plane multiplexers (null for a plane
// without one), from one pass over its children: per name the first child
// of that name, as a lookup by name finds it.
std::array<const DBCM_INTENT_INSTANCE*, 32> plane_muxes(const DBCM_DEVICE* device, const DBCM_INSTANCE& tap) {
    std::array<const DBCM_INTENT_INSTANCE*, 32> muxes;
    // Planes whose multiplexer is not met have to read as null, and a plain array of pointers
    // starts with indeterminate values.
    muxes.fill(nullptr);
    if (!tap.is_valid()) return muxes;
    const auto& names = plane_mux_names();
    const auto& order = plane_mux_names_in_order();
    std::size_t position = 0;
    for (const std::int32_t child : device->get_tree()->get_child_ids(tap.get_id())) {
        const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance(child);
        const KSYM name = instance_name(instance);
        // Taps list their multiplexers by plane: the child's position is tried first.
        std::size_t plane = position++;
        // The position counts every child, so one foreign child in front shifts the rest off the
        // quick path but not off the result: xsclkmux0 as the second child is tried against plane
        // 1, fails, and is found as plane 0 by the search.
        if (plane >= names.size() || names[plane] != name) {
            const auto it =
                std::lower_bound(order.begin(), order.end(), name,
                                 [](const std::pair<KSYM, int>& entry, KSYM key) { return entry.first < key; });
            // A child with another name is ignored, though it has already used up a position.
            if (it == order.end() || it->first != name) continue;
            plane = static_cast<std::size_t>(it->second);
        }
        const DBCM_INTENT_INSTANCE*& mux = muxes[plane];
        if (mux == nullptr) mux = instance;
    }
    return muxes;
}

// The decimal number that starts at `pos` of `text` (0 when none does).
int number_at(const std::string& text, std::size_t pos) {
    // Covers an empty or short name, such as a port the graph has no name for; substr further down
    // would throw for a start beyond the end.
    if (pos >= text.size()) return 0;
    // Up to nine digits that end the text or stop at another character are
    // read here; anything else (a sign, blanks, a longer number) as atoi reads it.
    int value = 0;
    std::size_t end = pos;
    // Nine digits reach at most 999999999, which fits an int, so the sum cannot overflow. For
    // "SPINE_MUX[17]" read from 10, the value goes 1, then 17, and the bracket ends it.
    while (end < text.size() && end - pos < 9 && text[end] >= '0' && text[end] <= '9') {
        value = value * 10 + (text[end++] - '0');
    }
    // Fails when no digit was read or when a tenth digit follows; both cases go to the general
    // parser.
    if (end > pos && (end == text.size() || text[end] < '0' || text[end] > '9')) return value;
    return static_cast<int>(
        gen_parse_number<long>(std::string_view(text).substr(pos), gen_number_rules_strtol()).m_value);
}

const std::string k_spine_mux_prefix = "SPINE_MUX[";

}  // namespace

// Besides loading the tables, reads the names of the 32 spine multiplexer ports once, so that
// translate_plane need not look up and parse them for each tap.
void CLK_JD_SPINE_TRANSLATOR_MODULE::initialize_serial_data() {
    const DYGR_DIE_INFO* die = current_die();
    m_route_info = die != nullptr ? die->get_route_info() : nullptr;
    U2B2_CLK_CHECK(m_route_info != nullptr, "m_route_info && m_route_info->is_data_loaded()");
    // The die needs no test of its own here: route information that is not null can only have come
    // from a die.
    m_place_info = die->get_place_info();
    U2B2_CLK_CHECK(m_place_info != nullptr && m_place_info->is_data_loaded(),
                   "m_place_info && m_place_info->is_data_loaded()");
    for (int p = 0; p < k_planes; ++p) {
        SPINE_MUX_PORT& port = m_spine_mux_ports[static_cast<std::size_t>(p)];
        // An empty name is the sign for translate_plane to ask again, so a name from an earlier
        // call must not linger if the lookup writes nothing.
        port.m_name.clear();
        m_route_info->get_blc_identifiers(k_spine_mux_re, 128 + p, nullptr, nullptr, &port.m_name);
        port.m_has_prefix = port.m_name.find(k_spine_mux_prefix) != std::string::npos;
        port.m_plane = number_at(port.m_name, k_spine_mux_prefix.size());
    }
    m_common.initialize_serial_data();
}

// The netlist's location kind of an atom is the element kind of the
// top-level placement block that holds its location.
void CLK_JD_SPINE_TRANSLATOR_MODULE::group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                                                 U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device,
                                                 const U2B2_CFG_DB* cfg_db) {
    const DYGR_PLACE_HIERARCHY* hierarchy = m_place_info->get_place_hierarchy();
    // Atoms that do not sit in a spine tap stay in the set untouched and join no configuration.
    for (const unsigned atom_id : *atoms) {
        const std::uint32_t location = netlist->get_location(atom_id, true);
        DEV_GLOBAL_ID top = location;
        // Climbs from the atom's block to the outermost one; top trails one step behind, so it
        // keeps the last id that has a block. If the location itself has none, top stays there and
        // the null test below skips the atom.
        for (DEV_GLOBAL_ID up = top; up != DEV_ILLEGAL_GLOBAL_ID && m_place_info->get_block(up) != nullptr;
             up = hierarchy->get_parent_block(up)) {
            top = up;
        }
        const DYGR_PLACE_BLOCK* block = m_place_info->get_block(top);
        if (block == nullptr || block->get_element_enum() != k_spine_tap_block) continue;
        // The instance comes from the atom's own location and not from the top block found above,
        // which serves only to tell whether the atom is in a tap.
        const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance_at(location);
        U2B2_CLK_CHECK(instance != nullptr && instance->get_id() != DBCM_TREE::INVALID,
                       "instance.get_instance_id() != DBCM_TREE::INVALID");
        // Looks up by the same symbol create_configs used as the key, and uses the result without
        // a test, so the configurations must exist before atoms are grouped.
        cfg_db->get_config(instance->get_name())->add_atom(atom_id);
    }
}

namespace {

// The children of a plane multiplexer that its translation writes, found in
// one pass over its children: per name the first child of that name, as a
// lookup by name finds it (invalid handles where it has none).
struct MUX_CHILDREN {
    // The order is a contract. s_names lists its symbols in the same order, and MUX0 to OUT51 must
    // stay next to each other, because translate and translate_plane take the address of MUX0 and
    // step through the four stages from it.
    enum : int { GATE, TWO_TO_ONE, MUX0, MUX1, OUT41, OUT51, DFT, COUNT };
    std::array<DBCM_INSTANCE, COUNT> m_children;

    explicit MUX_CHILDREN(const DBCM_INSTANCE& mux) {
        namespace BCM = U2B2_CLK_SYMBOLS::BCM;
        static const std::array<KSYM, COUNT> s_names = {BCM::xclkgate0,
                                                        BCM::clk_2to1_s_dolsgn_cs_dolsgn_1,
                                                        BCM::mux0_dolsgn_cs_dolsgn_2,
                                                        BCM::mux1_dolsgn_cs_dolsgn_2,
                                                        BCM::outmx41_dolsgn_cs_dolsgn_1,
                                                        BCM::outmx51_dolsgn_cs_dolsgn_0,
                                                        BCM::dftmux};
        // All the handles stay as default-constructed when the multiplexer is invalid.
        if (!mux.is_valid()) return;
        DBCM_CHIP* chip = mux.get_chip();
        const DBCM_DEVICE* device = chip->get_device();
        const std::vector<std::int32_t>& children = device->get_tree()->get_child_ids(mux.get_id());
        // A wide node is better asked by name.
        if (children.size() > 16) {
            // Seven lookups replace a pass that would fetch the intent instance of each child.
            for (int k = 0; k < COUNT; ++k) m_children[k] = mux.get_child_instance(s_names[k]);
            return;
        }
        std::array<const DBCM_INTENT_INSTANCE*, COUNT> found;
        found.fill(nullptr);
        for (const std::int32_t child : children) {
            const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance(child);
            const KSYM name = instance_name(instance);
            for (int k = 0; k < COUNT; ++k) {
                if (s_names[k] != name) continue;
                // A later child of the same name falls through to the break and is dropped.
                if (found[k] == nullptr) found[k] = instance;
                break;
            }
        }
        for (int k = 0; k < COUNT; ++k) m_children[k] = chip->get_instance(found[k]);
    }
    DBCM_INSTANCE& operator[](int k) { return m_children[static_cast<std::size_t>(k)]; }
};

// Decides which port name prefixes translate_plane looks for. With no current device the answer is
// false.
bool is_family_28() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device != nullptr && device->get_basic_info()->get_family_enum() == DEV_FAMILY_BRAMBLERIDGE;
}

}  // namespace

// Locates the tap's placement block, collects its 32 clock-gate blocks, and then for each plane
// sets the gate from its atom and either hands the routed multiplexer to translate_plane or parks
// it. The order of the power calls matters, as a plane in use has to override the power-down given
// to the whole tap at the start.
void CLK_JD_SPINE_TRANSLATOR_MODULE::translate(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    using DEFINITIONS = CLK_JD_COMMON_TRANSLATOR::DEFINITIONS;
    const KSYM name = config->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID);
    // Starting from -1 lets the test below catch a name for which no location was filled in.
    std::int32_t x = -1, y = -1, z = -1;
    chip->get_device()->get_instance_location(name, &x, &y, &z);
    const std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache();
    DBCM_INSTANCE tap = chip->get_instance(config->get_instance_id());
    DEV_GLOBAL_ID place_gid = DEV_ILLEGAL_GLOBAL_ID;
    // The sign is tested before the casts, because -1 as an unsigned 32-bit value would become
    // 4294967295.
    if (x >= 0 && y >= 0 && z >= 0) {
        place_gid = m_place_info->get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                               static_cast<std::uint32_t>(z));
        const DYGR_PLACE_BLOCK* block = m_place_info->get_block(place_gid);
        // A block of the wrong kind is turned into the illegal id, so the one check below covers a
        // tap with no location, no block or another kind of block.
        if (block == nullptr || block->get_element_enum() != k_spine_tap_block) place_gid = DEV_ILLEGAL_GLOBAL_ID;
    }
    U2B2_CLK_CHECK(place_gid != DEV_ILLEGAL_GLOBAL_ID, "place_gid != DEV_ILLEGAL_GLOBAL_ID");
    std::vector<DEV_GLOBAL_ID> gate_blocks;
    gate_blocks.reserve(k_planes);
    m_place_info->get_place_hierarchy()->get_children_of_kind(place_gid, k_clock_gate_block, gate_blocks);
    // The list is indexed by plane in the loop, so it has to hold exactly 32 entries. Entry p is
    // taken as plane p's gate, which relies on the order in which the hierarchy returns the
    // children.
    U2B2_CLK_CHECK(gate_blocks.size() == k_planes, "num_blocks == 32");
    // The tap's instances are of a few intents: their definitions are found once.
    DEFINITIONS definitions;
    // Comes before the loop so that a tap with no routed plane stays down, while any routed plane
    // powers it up again.
    m_common.powerdown(tap, definitions);
    // Has to outlive the loop, since gate_atom only borrows a pointer from its entries.
    const CLK_JD_COMMON_TRANSLATOR::GATE_ATOMS gate_atoms = CLK_JD_COMMON_TRANSLATOR::gate_atoms_by_block(config);
    const std::array<const DBCM_INTENT_INSTANCE*, 32> muxes = plane_muxes(chip->get_device(), tap);
    using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;
    std::optional<VIEW> view;  // made at the first routed plane
    int family_28 = -1;        // found at the first routed plane
    for (int p = 0; p < k_planes; ++p) {
        // For plane 5 this asks for index 133 at the tap's own coordinates.
        const DEV_GLOBAL_ID gid =
            m_route_info->get_gid(k_spine_mux_re, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                  static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(128 + p));
        DBCM_INSTANCE mux = chip->get_instance(muxes[static_cast<std::size_t>(p)]);
        MUX_CHILDREN children(mux);
        DBCM_INSTANCE& gate = children[MUX_CHILDREN::GATE];
        // Stays null when no atom sits on the plane's gate block; if several entries name that
        // block, the last one counts.
        const U2B2_NETLIST::NODE* gate_atom = nullptr;
        for (const auto& [block, atom] : gate_atoms) {
            if (block == gate_blocks[static_cast<std::size_t>(p)]) gate_atom = atom.get();
        }
        // Called for each plane, with or without an atom, and before the routing is looked at, so
        // a gate is set even on a plane that ends up parked.
        m_common.translate_clkgate(gate_atom, gate, definitions);
        // A negative id means that the routing does not use the element. Without a cache each
        // plane counts as unused.
        const int node = cache != nullptr ? cache->get_cdb_re_routing_id(gid) : -1;
        if (node >= 0) {
            // Repeated for each routed plane; the first one already lifts the tap out of the
            // power-down above.
            m_common.powerup(tap, definitions);
            m_common.powerup(mux, definitions);
            const CDB_RE_ROUTING* routing = config->get_routing();
            // Demanded only once a plane is routed, so a tap with no routed plane may come without
            // routing.
            U2B2_CLK_CHECK(routing != nullptr, "routing");
            if (family_28 < 0) family_28 = is_family_28() ? 1 : 0;
            // The view is kept from plane to plane and rebuilt only if the configuration returns a
            // different routing object.
            if (!view.has_value() || &view->get_routing() != routing) {
                view.emplace(*routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
            }
            // The view is taken by value, so the call works on a copy and the kept one remains
            // good for the next plane.
            translate_plane(node, *view, mux, children.m_children.data(), family_28 == 1, definitions);
            continue;
        }
        m_common.powerdown(mux, definitions);
        // A multiplexer comes in one of two shapes, a single two-to-one stage or four separate
        // stages, and the presence of the two-to-one child tells which.
        if (DBCM_INSTANCE& two = children[MUX_CHILDREN::TWO_TO_ONE]; two.is_valid()) {
            m_common.powerdown(two, definitions);
            definitions.set(two, DEFINITIONS::SEL, BCM::sel, BCM::CLK1);
        } else {
            DBCM_INSTANCE* stages = &children[MUX_CHILDREN::MUX0];  // the four stages in order
            // The four stages park on CLK2, whereas the two-to-one shape above parks on CLK1.
            for (int k = 0; k < 4; ++k) definitions.set(stages[k], DEFINITIONS::SEL, BCM::sel, BCM::CLK2);
            for (int k = 0; k < 4; ++k) m_common.powerdown(stages[k], definitions);
        }
        if (DBCM_INSTANCE& outer = children[MUX_CHILDREN::DFT]; outer.is_valid()) {
            // The child has the same name as its parent, so there is a dftmux within the dftmux
            // and both have to be handled. The inner select is CLK2 here and in translate_plane
            // alike; only the power differs between a parked and a used plane.
            DBCM_INSTANCE inner = outer.get_child_instance(BCM::dftmux);
            m_common.powerdown(inner, definitions);
            definitions.set(inner, DEFINITIONS::SEL, BCM::sel, BCM::CLK2);
            m_common.powerdown(outer, definitions);
        }
    }
}

// Serves a caller that has a single plane: it gathers the children and the family itself and
// starts with fresh definitions, where translate shares one set across the tap.
void CLK_JD_SPINE_TRANSLATOR_MODULE::translate_plane(
    int node, CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED> view, DBCM_INSTANCE& mux) {
    MUX_CHILDREN children(mux);
    CLK_JD_COMMON_TRANSLATOR::DEFINITIONS definitions;
    translate_plane(node, std::move(view), mux, children.m_children.data(), is_family_28(), definitions);
}

// Takes the routing parent of the spine element and turns it into selects. The two-to-one shape
// needs only the parent's index; the four-stage shape reads side and plane number from the
// parent's port name.
void CLK_JD_SPINE_TRANSLATOR_MODULE::translate_plane(
    int node, CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED> view, DBCM_INSTANCE& mux,
    DBCM_INSTANCE* children, bool family_28, CLK_JD_COMMON_TRANSLATOR::DEFINITIONS& definitions) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    using DEFINITIONS = CLK_JD_COMMON_TRANSLATOR::DEFINITIONS;
    const int parent_id = view.get_parent(node);
    // The parent is the element that feeds this one in the routed subgraph; with none, there is no
    // input to select.
    U2B2_CLK_CHECK(parent_id != KGL::INVALID_ID, "parent_id != KGL::INVALID_ID");
    const CDB_RE_ROUTING& routing = view.get_routing();
    const DEV_GLOBAL_ID parent_gid = routing.get_payload(parent_id).get_gid();
    const DEV_GLOBAL_ID gid = routing.get_payload(node).get_gid();
    const DYGR_ROUTE_ELEMENT* parent_re = m_route_info->get_route_element(parent_gid);
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    U2B2_CLK_CHECK(parent_re != nullptr && re != nullptr, "re");
    const int parent_index = parent_re->get_index();
    // The identifiers of each element's kind and index, read in place.
    const std::string* parent_name = nullptr;
    U2B2_CLK_CHECK(m_route_info->get_blc_identifiers_of(parent_gid, nullptr, nullptr, &parent_name),
                   "m_route_info->get_blc_identifiers(parent_re_type, parent_index, &parent_blc_block, "
                   "&parent_re_dir, &parent_re_name)");
    // A port's identifiers are those of its element's kind and index: the
    // spine multiplexers' were found, and their names read, with the graph.
    const SPINE_MUX_PORT* known = nullptr;
    // The subtraction is unsigned, so an index below 128 wraps to a huge number and fails the
    // range test: 127 gives 4294967295, while 133 gives plane 5. An entry with an empty name is
    // not used, and the name is then fetched below.
    if (const unsigned plane = static_cast<unsigned>(re->get_index()) - 128u;
        plane < k_planes && re->get_element_enum() == k_spine_mux_re && !m_spine_mux_ports[plane].m_name.empty()) {
        known = &m_spine_mux_ports[plane];
    }
    const std::string* name = known != nullptr ? &known->m_name : nullptr;
    // The lookup runs only when there is no stored name, and it fills the name pointer as a side
    // effect of the check.
    U2B2_CLK_CHECK(name != nullptr || m_route_info->get_blc_identifiers_of(gid, nullptr, nullptr, &name),
                   "m_route_info->get_blc_identifiers(re_type, index, &blc_block, &re_dir, &re_name)");
    const std::string& parent_re_name = *parent_name;
    const std::string& re_name = *name;
    const std::string& spine_mux_prefix = k_spine_mux_prefix;
    U2B2_CLK_CHECK(known != nullptr ? known->m_has_prefix : re_name.find(spine_mux_prefix) != std::string::npos,
                   "re_name.find(spine_mux_prefix) != std::string::npos");
    const int spine_mux_plane = known != nullptr ? known->m_plane : number_at(re_name, spine_mux_prefix.size());
    if (DBCM_INSTANCE& two = children[MUX_CHILDREN::TWO_TO_ONE]; two.is_valid()) {
        m_common.powerup(two, definitions);
        // Parents with index 0 to 31 come in on CLK1 and higher ones on CLK2, so 31 and 32 are on
        // different sides.
        definitions.set(two, DEFINITIONS::SEL, BCM::sel, parent_index <= 31 ? BCM::CLK1 : BCM::CLK2);
    } else {
        // Only the spelling of the port names depends on the family; the selects derived from them
        // follow the same rules.
        const std::string_view left_input_prefix = family_28 ? "S3__TCLK[" : "S3__CLK_32[";
        const std::string_view right_input_prefix = family_28 ? "S2__TCLK[" : "S2__CLK_32[";
        bool first_side = true;
        int parent_plane = 0;
        if (parent_re_name.find(left_input_prefix) != std::string::npos) {
            parent_plane = number_at(parent_re_name, left_input_prefix.size());
        } else {
            // A parent that matches neither prefix stops the translation here, so first_side is
            // never left at its default for an unknown port.
            U2B2_CLK_CHECK(parent_re_name.find(right_input_prefix) != std::string::npos,
                           "parent_re_name.find(right_input_prefix) != std::string::npos");
            first_side = false;
            parent_plane = number_at(parent_re_name, right_input_prefix.size());
        }
        // The number comes from text and may be anything, so it is bounded before the wrap-around
        // test uses it.
        U2B2_CLK_CHECK(parent_plane >= 0 && parent_plane < 32, "parent_plane >= 0 && parent_plane < 32");
        // A plane can be fed from its own number or from the one below, with wrap-around: plane 5
        // accepts 5 or 4, and plane 0 accepts 0 or 31, as (31 + 1) % 32 is 0.
        U2B2_CLK_CHECK(spine_mux_plane == parent_plane || ((parent_plane + 1) % 32) == spine_mux_plane,
                       "spine_mux_plane == parent_plane || ((parent_plane + 1) % 32) == spine_mux_plane");
        const bool same_plane = spine_mux_plane == parent_plane;
        DBCM_INSTANCE* stages = &children[MUX_CHILDREN::MUX0];  // mux0, mux1, outmx41, outmx51
        // The first two stages choose between same plane and neighbour and always get the same
        // value; the third then picks the side. Plane 5 fed by number 4 from the left gets CLK1,
        // CLK1, CLK2 and, for the last stage, CLK1.
        const KSYM first_level = same_plane ? BCM::CLK2 : BCM::CLK1;
        definitions.set(stages[0], DEFINITIONS::SEL, BCM::sel, first_level);
        definitions.set(stages[1], DEFINITIONS::SEL, BCM::sel, first_level);
        definitions.set(stages[2], DEFINITIONS::SEL, BCM::sel, first_side ? BCM::CLK2 : BCM::CLK1);
        // The last stage does not depend on the route: it is CLK1 for a used plane, against CLK2
        // when translate parks it.
        definitions.set(stages[3], DEFINITIONS::SEL, BCM::sel, BCM::CLK1);
        // translate has already powered the multiplexer up by now, but a caller coming through the
        // public overload has not.
        m_common.powerup(mux, definitions);
        for (int k = 0; k < 4; ++k) m_common.powerup(stages[k], definitions);
    }
    if (DBCM_INSTANCE& outer = children[MUX_CHILDREN::DFT]; outer.is_valid()) {
        DBCM_INSTANCE inner = outer.get_child_instance(BCM::dftmux);
        m_common.powerup(inner, definitions);
        definitions.set(inner, DEFINITIONS::SEL, BCM::sel, BCM::CLK2);
        m_common.powerup(outer, definitions);
    }
}

CLK_JD_SPINE_MODULE_REGISTRAR::~CLK_JD_SPINE_MODULE_REGISTRAR() = default;

U2B2_MODULE* CLK_JD_SPINE_MODULE_REGISTRAR::register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
    // The test precedes both allocations, so a refused family leaves nothing to release.
    if (family != DEV_FAMILY_JADEON) return nullptr;
    auto* translator = new CLK_JD_SPINE_TRANSLATOR_MODULE();
    auto* creator = new CLK_JD_SPINE_CONFIG_CREATOR_MODULE(DEV_FAMILY_JADEON, device);
    // The same symbol that create_configs gives each U2B2_CONFIG as its block type.
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type(U2B2_CLK_SYMBOLS::BCM::SPINE_TAP);
    return U2B2_MODULE::create(bcm_type, translator, creator);
}
