/*
 * Walks a configuration's routing network hop by hop and sets BCM attributes from database rows
 * keyed by block kind, port-to-port path and atom parameter. translate drives the walk: its queue
 * items carry the enclosing block's kind and instance, and update_hierarchy moves both as ports
 * enter or leave blocks. timing_port_map_atoms is a separate entry that maps atom ports to setting
 * handles. Both turn place blocks into BCM instances through get_dbcm_inst_from_place_gid, with
 * queries prepared beforehand by the create functions on the same database. A dead end met by the
 * walk leads to check_re_network, which logs warnings and can write a graph.
 */
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_port_map_type.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/astr/astr.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/zoltra/zoltra_fmt.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_translator_sql"

namespace {

// The parameter of kind E named `name`; none when the accessor has none.
template <typename E>
bool find_parameter(const std::string& name, E& out) {
    // The name is tested before it is converted, and on false `out` keeps what the caller put
    // there. get_atom_setting_str depends on that: it initialises its parameter and value first
    // and then formats them whether or not the name was found.
    const KTL_ENUM_TRANSLATOR<E>& translator = ktl_get_translator<E>();
    if (!translator.is_valid_string(name.c_str())) return false;
    out = translator.get_enum(name.c_str());
    return true;
}

using NETWORK_VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;

// Routing nodes are small indices local to the routing, while place and route lookups want global
// ids. The id comes from the node's payload with the top bit forced on, so a payload id of 5 gives
// 0x80000005; an id that already has the bit is unchanged.
DEV_GLOBAL_ID gid_of(const CDB_RE_ROUTING& routing, int node) {
    return static_cast<DEV_GLOBAL_ID>(static_cast<std::uint32_t>(routing.get_payload(node).m_id) | 0x80000000u);
}

}  // namespace

// The port type of element `gid`; 0 for an element that is no block port.
BLC_PORT_TYPE l_get_port_direction(unsigned int gid, const DYGR_ROUTE_INFO* route_info) {
    const DYGR_ROUTE_ELEMENT* re = route_info->get_dygr_route_element(gid);
    BLC_PORT_TYPE port_type = BLC_PORT_TYPE_UNKNOWN;
    // A missing route element is an ordinary answer here, not an error, because the network check
    // asks about nodes of any kind. l_get_port_type is the strict counterpart that stops with an
    // internal error instead.
    if (re == nullptr) return port_type;
    DEV_ELEMENT_ENUM blc_block{};
    std::string re_name;
    (void)route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &blc_block, &port_type, &re_name);
    return port_type;
}

namespace {

// The level of the place block that owns port `gid`. A missing block gives -1, which can't be
// mistaken for level 0, the level the callers accept as a legitimate end or start of the network.
int block_level(const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info, unsigned int gid) {
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(route_info->get_blc_place_block_gid(gid));
    return block != nullptr ? block->get_level() : -1;
}

}  // namespace

// Whether routing node `node` is a dead end of the network that should not be one.
bool l_nw_id_missing_fanouts(int node, const CDB_RE_ROUTING* routing, const DYGR_PLACE_INFO* place_info,
                             const DYGR_ROUTE_INFO* route_info) {
    U2B2_GENERIC_CHECK(routing != nullptr, "re_routing");
    U2B2_GENERIC_CHECK(route_info != nullptr, "route_info");
    // translate and check_re_network build their views with the same predicate and argument. Keep
    // the three alike: with a different subgraph here, a node could count as a dead end although
    // the walk still finds children for it.
    const NETWORK_VIEW view(*routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    if (view.get_first_child(node) != KGL::INVALID_ID) return false;
    const unsigned int gid = gid_of(*routing, node);
    const BLC_PORT_TYPE direction = l_get_port_direction(gid, route_info);
    // An output port may end the network only at the top level, where the signal leaves the
    // configuration. An output of an inner block without children is reported.
    if (direction == BLC_PORT_TYPE_OUT) return !route_info->is_top_level_port(gid);
    // An input port may end the network only on a level 0 block. Inputs of higher blocks and
    // elements of any other port type, including those that are no block port, count as missing
    // fanouts.
    return !(direction == BLC_PORT_TYPE_IN && block_level(place_info, route_info, gid) == 0);
}

namespace {

// The name of a block kind: its description's string datum 1 when valid,
// else datum 0.
std::string block_kind_name(DEV_ELEMENT_ENUM kind) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_ELEMENT_DESC* desc = device != nullptr ? device->get_basic_info()->get_element_by_enum(kind) : nullptr;
    // With no current device, or no description for the kind, the name is empty and no error is
    // raised. The result is used as a key column, so callers go on to run their query with it.
    if (desc == nullptr) return std::string();
    const auto one = static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1);
    return desc->get_string_data(desc->is_valid_string_enum(one) ? one
                                                                 : static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(0));
}

// The block kind and port name of element `gid`; false for no block port.
bool blc_identifiers(const DYGR_ROUTE_INFO* route_info, unsigned int gid, DEV_ELEMENT_ENUM& block_kind,
                     std::string& port_name) {
    // The element is tested first because its enum and index are arguments of the second lookup.
    // The outputs are meaningful only when the result is true, which is why path_keys checks the
    // result before using them.
    const DYGR_ROUTE_ELEMENT* re = route_info->get_dygr_route_element(gid);
    BLC_PORT_TYPE port_type{};
    return re != nullptr && route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &block_kind,
                                                            &port_type, &port_name);
}

}  // namespace

// The sub-block instance names (lower case) from just below the block of
// kind `reference_kind` down to the block whose port `gid` is; empty for a
// port of the reference block itself.
std::string l_get_relative_path_from_block(unsigned int gid, DEV_ELEMENT_ENUM port_block_kind,
                                           DEV_ELEMENT_ENUM reference_kind, const DYGR_PLACE_INFO* place_info,
                                           const DYGR_ROUTE_INFO* route_info) {
    U2B2_GENERIC_CHECK(place_info != nullptr, "place_info");
    U2B2_GENERIC_CHECK(route_info != nullptr, "route_info");
    const DYGR_HIERARCHY_INFO* hierarchy_info = place_info->get_hierarchy_info();
    U2B2_GENERIC_CHECK(hierarchy_info != nullptr, "hierarchy_info");
    std::string result;
    // A port that sits on the reference block needs no climb. An unset port kind is treated the
    // same way and also gives an empty path.
    if (port_block_kind == reference_kind || port_block_kind == DEV_ELEMENT_ENUM{}) return result;
    // The climb starts at the block that owns the port, so that block's own instance name becomes
    // the last element of the path.
    DEV_GLOBAL_ID g = route_info->get_blc_place_block_gid(gid);
    // The climb is bounded by the number of blocks, so a damaged parent chain
    // ends in the missing block's error instead of looping.
    for (std::size_t steps = 0;; ++steps) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(g);
        U2B2_GENERIC_CHECK(block != nullptr && steps <= place_info->get_num_all_blocks(), "place_block");
        std::string piece;
        // A block without a parent isn't an instance inside another block, so its sub-block record
        // isn't asked for and the piece stays empty.
        if (hierarchy_info->get_parent_block(g) != DEV_ILLEGAL_GLOBAL_ID) {
            const DYGR_SUBBLOCK_INFO* info = place_info->get_subblock_info(g);
            U2B2_GENERIC_CHECK(info != nullptr, "subblock_info");
            piece = info->get_instance_name();
            // Names are lowered so that paths compare equal to the lower-case form used for the
            // table keys. The lambda takes unsigned char because tolower is undefined for negative
            // values, which a plain char can hold.
            std::transform(piece.begin(), piece.end(), piece.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        // Pieces are put in front because the climb goes from the inside out. For a port on block
        // C inside B inside the reference block, the result grows from "c/" to "b/c/", and the
        // final pop_back leaves "b/c".
        result = piece + "/" + result;
        g = hierarchy_info->get_parent_block(g);
        const DYGR_PLACE_BLOCK* parent = place_info->get_place_block(g);
        U2B2_GENERIC_CHECK(parent != nullptr, "place_block");
        // The test is on the parent, so the reference block's own name never enters the path. A
        // parent of unset kind also ends the climb.
        if (parent->get_element_enum() == reference_kind || parent->get_element_enum() == DEV_ELEMENT_ENUM{}) break;
    }
    // Removes the trailing slash. The loop body has run at least once by now and added one, so the
    // string isn't empty.
    result.pop_back();
    return result;
}

// Looks up the BCM path that stands for a block path. The caller prepares the query once and
// passes it to get_dbcm_inst_from_place_gid for every block, so that the statement isn't built
// again for each lookup.
U2B2_GENERIC_TRANSLATOR_SQL::ALIGNMENT_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_alignment_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<std::tuple<std::string>, std::tuple<std::string>>(
        "blc_bcm_alignment_table", {"bcm_path"}, {"blc_path"}, TO(), FROM());
}

// Gives the timing settings of one atom port, keyed by atom type and port name. One port may have
// several rows, and map_port makes a mapping for each.
U2B2_GENERIC_TRANSLATOR_SQL::PORT_ROW_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_port_row_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<
        std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>, bool>,
        std::tuple<std::string, std::string>>("timing_port_map_table", {"bcm_name", "register_name", "register_map"},
                                              {"atom_type", "atom_port"}, TO(), FROM());
}

// Moves `instance` to the BCM instance that corresponds to a place block. It collects the block's
// instance names up to the top, joins them into a path, translates the path through the alignment
// table, and then descends from the root of the instance tree. The incoming instance only has to
// belong to the right tree; its position in it doesn't matter, since the function climbs to the
// root first.
void U2B2_GENERIC_TRANSLATOR_SQL::get_dbcm_inst_from_place_gid(DBCM_INSTANCE& instance, unsigned int place_gid,
                                                               const U2B2_GENERIC::SQL_DATABASE& db,
                                                               const ALIGNMENT_QUERY& alignment_query) {
    U2B2_GENERIC_CHECK(U2B2_CFG_DB_MANAGER::get_instance() != nullptr, "db_manager");
    const DYGR_DIE_INFO* die = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    const DYGR_PLACE_INFO* place = die != nullptr ? die->get_place_info() : nullptr;
    U2B2_GENERIC_CHECK(place != nullptr, "place_info");
    const DYGR_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    U2B2_GENERIC_CHECK(place->get_place_block(place_gid) != nullptr, "place_block");
    std::vector<std::string> names;
    DEV_GLOBAL_ID g = place_gid;
    // The top block has no parent and adds no name, so the top block itself yields an empty path
    // and the instance ends at the root. The size test bounds the climb by the number of blocks,
    // so a cyclic parent chain can't loop forever.
    while (hierarchy->get_parent_block(g) != DEV_ILLEGAL_GLOBAL_ID && names.size() <= place->get_num_all_blocks()) {
        const DYGR_SUBBLOCK_INFO* info = place->get_subblock_info(g);
        U2B2_GENERIC_CHECK(info != nullptr, "subblock_info");
        std::string name = info->get_instance_name();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        names.push_back(std::move(name));
        g = hierarchy->get_parent_block(g);
    }
    std::string blc_path;
    // Names were gathered from the inside out and are joined in reverse: "c", "b" becomes "b/c".
    // The iterator test adds the slash even after an empty first name, so the number of path
    // elements is kept.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!blc_path.empty() || it != names.rbegin()) blc_path += "/";
        blc_path += *it;
    }
    auto& query = const_cast<ALIGNMENT_QUERY&>(alignment_query);
    // More than one row for a block path would make the target ambiguous and is an internal error.
    // No row means that both hierarchies use the same path, and the block path is taken as it is.
    const std::vector<std::tuple<std::string>> rows = db.execute_query(query, std::tuple(blc_path));
    U2B2_GENERIC_CHECK(rows.size() <= 1, "bcm_path_data.size() == 1");
    const std::string bcm_path = rows.empty() ? blc_path : std::get<0>(rows.front());
    std::vector<std::string> parts;
    // Splits at slashes. For "a/b" the first round takes "a" and moves start to 2; the second
    // finds no slash, takes "b" and moves start to 4, past the end. An empty path gives no parts,
    // and a trailing slash adds no empty part.
    for (std::size_t start = 0; start < bcm_path.size();) {
        const std::size_t slash = bcm_path.find('/', start);
        const std::size_t end = slash == std::string::npos ? bcm_path.size() : slash;
        parts.push_back(bcm_path.substr(start, end - start));
        start = end + 1;
    }
    // Climbs to the root, which is the instance whose parent has no intent. This must come before
    // the descent, because the path is counted from the root and `instance` may still stand deep
    // in the tree from an earlier hop.
    for (DBCM_INSTANCE parent = instance.get_parent_instance(); parent.get_intent() != nullptr;
         parent = instance.get_parent_instance()) {
        instance = parent;
    }
    for (const std::string& part : parts) {
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name(part);
        // Unlike the table paths in apply_path_rows, a missing child here is an error: the walk
        // would otherwise set attributes on the wrong instance. The message gives the whole path
        // and the element that failed.
        if (!instance.has_child_instance(name)) {
            U2B2_GENERIC_FAIL(
                ZOLTRA::fmt_sprintf("Invalid BCM hierarchy %s, instance %s", bcm_path.c_str(), part.c_str()));
        }
        instance = instance.get_child_instance(name);
    }
}

// Connects one atom port to the timing settings that the table lists for it on the atom's
// instance. Without matching rows nothing is mapped and no error is raised.
void U2B2_GENERIC_TRANSLATOR_SQL::map_port(U2B2_PORT_MAP_DB* port_maps, int atom_id, const KSYM& port_type,
                                           const std::string& atom_type, const DBCM_INSTANCE& instance,
                                           const U2B2_GENERIC::SQL_DATABASE& db, const PORT_ROW_QUERY& port_rows,
                                           const DBCM_DEVICE* /*device*/) {
    auto& query = const_cast<PORT_ROW_QUERY&>(port_rows);
    for (const auto& [bcm_name, register_name, register_flag] :
         db.execute_query(query, std::tuple(atom_type, std::string(port_type.cname())))) {
        const std::int64_t handle = DBCM_DEVICE::get_setting_handle(instance.get_id(), bcm_name);
        U2B2_LOGICAL_PORT key;
        key.m_atom_id = static_cast<std::uint32_t>(atom_id);
        key.m_port_offset = 0;
        // A row without a register name describes the port itself, so the key holds the port type.
        // With a register name the key holds that name instead, and exactly one of the two
        // register flags is set, chosen by the row's register_map column.
        if (std::string_view(register_name.cname()).empty()) {
            key.m_port_id = port_type;
        } else {
            key.m_port_id = register_name;
            key.m_is_register = register_flag;
            key.m_is_unregister = !register_flag;
        }
        port_maps->map(key, handle, U2B2_PORT_MAP_TYPE_TIMING);
    }
}

// Builds the timing port map in two passes. The first maps the used ports of the configuration's
// atoms and notes which instances those atoms occupy. The second adds the unregistered default for
// the table's instances that no atom occupies, so it has to come after the whole first pass.
void U2B2_GENERIC_TRANSLATOR_SQL::timing_port_map_atoms(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config,
                                                        const DBCM_CHIP* chip, const U2B2_GENERIC::SQL_DATABASE& db) {
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* abstraction = config->get_netlist_abstraction();
    U2B2_GENERIC_CHECK(abstraction != nullptr, "atom_netlist");
    const DBCM_DEVICE* device = chip->get_device();
    // Instance handles are values reading the chip's model; nothing is set here.
    const DBCM_INSTANCE config_instance = const_cast<DBCM_CHIP*>(chip)->get_instance(config->get_instance_id());
    const U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_GENERIC_CHECK(mgr != nullptr, "db_manager");
    {
        const ALIGNMENT_QUERY alignment = create_alignment_query(db);
        const PORT_ROW_QUERY port_rows = create_port_row_query(db);
        std::unordered_set<std::int32_t> atom_instances;
        unsigned last_atom_id = 0;
        bool any = false;
        for (unsigned atom_id : config->get_atoms()) {
            last_atom_id = atom_id;
            any = true;
            const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = abstraction->get_node(atom_id);
            const CDB_ATOM_NODE* atom = node.get() != nullptr ? node->get_atom() : nullptr;
            U2B2_GENERIC_CHECK(atom != nullptr, "atom");
            const std::string type_name = DBS_TRANSLATOR().get_debug_string_name(atom->get_atom_type());
            DBCM_INSTANCE atom_instance = config_instance;
            get_dbcm_inst_from_place_gid(atom_instance, static_cast<unsigned>(mgr->get_global_id(atom_id, false)), db,
                                         alignment);
            // Remembered so that the defaults below skip instances that already have an atom.
            atom_instances.insert(atom_instance.get_id());
            for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
                const U2B2_NETLIST::ATOM_ITERM_ABSTRACTION in(iterm);
                // Unconnected inputs get no mapping, and outputs are treated alike below through
                // their fanout.
                if (in.is_connected()) {
                    map_port(port_maps, static_cast<int>(atom_id), in.get_type(), type_name, atom_instance, db,
                             port_rows, device);
                }
            }
            for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
                const U2B2_NETLIST::ATOM_OTERM_ABSTRACTION out(oterm);
                if (out.has_fanout(0)) {
                    map_port(port_maps, static_cast<int>(atom_id), out.get_type(), type_name, atom_instance, db,
                             port_rows, device);
                }
            }
        }
        // The defaults need an atom id for their key, so a configuration without atoms gets none
        // of them.
        if (!any) return;

        std::vector<std::tuple<KSYM_PATH, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>>>
            defaults;
        {
            auto query = db.create_singular_table_query<
                std::tuple<KSYM_PATH, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>>,
                std::tuple<>>("register_unmap_default_table", {"bcm_path", "bcm_name", "register_name"}, {}, TO(),
                              FROM());
            defaults = db.execute_query(query, std::tuple<>());
        }
        for (const auto& [path, bcm_name, register_name] : defaults) {
            DBCM_INSTANCE reached = config_instance;
            // Follows the row's path from the configuration's instance and stops at the first
            // child that doesn't exist. The default then belongs to the deepest instance reached,
            // and the occupancy test is made on that same instance.
            for (const KSYM element : path.m_elements) {
                if (!element.is_null()) ksym_check_namespace(element, KSYM_NAMESPACE_BCM);
                if (!reached.has_child_instance(element)) break;
                reached = reached.get_child_instance(element);
            }
            if (atom_instances.count(reached.get_id()) != 0) continue;
            U2B2_LOGICAL_PORT key;
            // No atom occupies this instance, so the key borrows the id of the last atom visited.
            // The register name and the handle are what tell one default from another.
            key.m_atom_id = last_atom_id;
            key.m_port_id = register_name;
            key.m_port_offset = 0;
            key.m_is_unregister = true;
            port_maps->map(key, DBCM_DEVICE::get_setting_handle(reached.get_id(), bcm_name), U2B2_PORT_MAP_TYPE_TIMING);
        }
    }
}

namespace {

using PATH_KEYS = std::tuple<std::string, std::string, std::string, std::string, std::string>;
using PATH_ROWS =
    std::vector<std::tuple<KSYM_PATH, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>>;

// The key columns of path_bcm_table for the hop from port `src_gid` to port
// `dst_gid` inside a block of kind `block_kind`.
PATH_KEYS path_keys(DEV_ELEMENT_ENUM block_kind, unsigned int src_gid, unsigned int dst_gid,
                    const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info) {
    DEV_ELEMENT_ENUM src_kind{};
    DEV_ELEMENT_ENUM dst_kind{};
    std::string src_port;
    std::string dst_port;
    // Both ports must belong to blocks, because the port names are part of the key; otherwise the
    // hop can't be looked up and an internal error is raised.
    U2B2_GENERIC_CHECK(blc_identifiers(route_info, src_gid, src_kind, src_port),
                       "Could not find blc associated with re");
    U2B2_GENERIC_CHECK(blc_identifiers(route_info, dst_gid, dst_kind, dst_port),
                       "Could not find blc associated with re");
    // Both paths are relative to the block that encloses the hop, which lets blocks of one kind
    // share rows wherever they are placed. A hop from a port of the block itself to a port of its
    // sub-block C has source path "" and destination path "c".
    std::string src_blk = l_get_relative_path_from_block(src_gid, src_kind, block_kind, place_info, route_info);
    std::string dst_blk = l_get_relative_path_from_block(dst_gid, dst_kind, block_kind, place_info, route_info);
    return {block_kind_name(block_kind), std::move(src_blk), std::move(src_port), std::move(dst_blk),
            std::move(dst_port)};
}

// Sets each row's attribute on the instance its path reaches below
// `instance` (the deepest one reached when a child is missing).
void apply_path_rows(const DBCM_INSTANCE& instance, const PATH_ROWS& rows) {
    for (const auto& [path, name, value] : rows) {
        // Each row starts again from the given instance, so one row's path has no effect on the
        // next.
        DBCM_INSTANCE target = instance;
        for (const KSYM element : path.m_elements) {
            if (!element.is_null()) ksym_check_namespace(element, KSYM_NAMESPACE_BCM);
            if (!target.has_child_instance(element)) break;
            target = target.get_child_instance(element);
        }
        target.set_symbol(name, value);
    }
}

}  // namespace

// Gives the fixed settings of a block kind, which don't depend on how the block is connected.
// visit_bcm applies them.
U2B2_GENERIC_TRANSLATOR_SQL::BLOCK_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_block_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, std::string, std::string>,
                                          std::tuple<std::string>>(
        "blk_bcm_table", {"bcm_name", "bcm_type", "bcm_value"}, {"blk_type"}, TO(), FROM());
}

// The port type of element `gid`; an element that is no block port is an
// internal error.
BLC_PORT_TYPE l_get_port_type(unsigned int gid, const DYGR_ROUTE_INFO* route_info) {
    const DYGR_ROUTE_ELEMENT* re = route_info->get_dygr_route_element(gid);
    U2B2_GENERIC_CHECK(re != nullptr, "re");
    DEV_ELEMENT_ENUM blc_block{};
    BLC_PORT_TYPE port_type{};
    std::string re_name;
    U2B2_GENERIC_CHECK(
        route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &blc_block, &port_type, &re_name),
        "route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &blc_block, &port_type, &re_name)");
    return port_type;
}

// Applies the settings that hold for a block kind as soon as it is entered. Rows whose attribute
// the instance's intent doesn't define, whose attribute isn't custom, or whose value the
// definition doesn't accept are passed over silently, so one table can serve instances with
// differing attributes.
void U2B2_GENERIC_TRANSLATOR_SQL::visit_bcm(DBCM_INSTANCE& instance, DEV_ELEMENT_ENUM kind,
                                            const U2B2_GENERIC::SQL_DATABASE& db, const BLOCK_QUERY& block_query) {
    const std::string type_name = block_kind_name(kind);
    auto& query = const_cast<BLOCK_QUERY&>(block_query);
    const auto rows = db.execute_query(query, std::tuple(type_name));
    const DBCM_INTENT* intent = instance.get_intent();
    U2B2_GENERIC_CHECK(intent != nullptr, "intent");
    for (const auto& [name, type, value] : rows) {
        const DBCM_ATTRIBUTE_DEFINITION* definition = intent->get_attribute_definition(name);
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> symbol(value);
        if (definition != nullptr && definition->is_custom() && definition->accepts(symbol)) {
            instance.set_symbol(name, symbol);
        }
    }
}

// Keeps the instance and kind of a queue item in step with the block that will enclose its next
// hop. Entering through an input of C makes C the enclosing block. Leaving through an output of C
// makes its parent B the enclosing block, so a following hop to sibling D is looked up in B with
// the paths "c" and "d". Top-level ports and other port types change nothing.
void U2B2_GENERIC_TRANSLATOR_SQL::update_hierarchy(DBCM_INSTANCE& instance, DEV_ELEMENT_ENUM& kind,
                                                   BLC_PORT_TYPE port_type, unsigned int gid,
                                                   const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                                                   const U2B2_GENERIC::SQL_DATABASE& db,
                                                   const ALIGNMENT_QUERY& alignment_query) {
    if (route_info->is_top_level_port(gid)) return;
    DEV_GLOBAL_ID block = route_info->get_blc_place_block_gid(gid);
    if (port_type == BLC_PORT_TYPE_OUT) {
        block = place_info->get_hierarchy_info()->get_parent_block(block);
    } else if (port_type != BLC_PORT_TYPE_IN) {
        return;
    }
    // The instance is found anew from the place block and not by stepping up or down one level,
    // because the alignment table may give the BCM tree a different shape from the block tree.
    get_dbcm_inst_from_place_gid(instance, block, db, alignment_query);
    const DYGR_PLACE_BLOCK* record = place_info->get_place_block(block);
    U2B2_GENERIC_CHECK(record != nullptr, "place_block");
    kind = record->get_element_enum();
}

// Walks the network breadth first from the start nodes. For each new port it applies the hop's
// path rows, then moves to the block now enclosing the walk, then applies that block's settings
// and the atom's parameters. The order matters: the path rows belong to the block that enclosed
// the hop, so they must be applied before update_hierarchy changes the instance.
void U2B2_GENERIC_TRANSLATOR_SQL::translate(U2B2_CONFIG* config, const std::vector<int>& start_nodes,
                                            DBCM_INSTANCE& config_instance, unsigned int top_level_place_gid,
                                            const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                                            const U2B2_GENERIC::SQL_DATABASE& db) {
    // Read once, at the first call, so a later change of the option has no effect in the same
    // process.
    static const bool s_dump = cfg_is_on("u2b2_generic_dump_re_network_check", false);
    const CDB_RE_ROUTING* routing = config->get_routing();
    U2B2_GENERIC_CHECK(routing != nullptr, "re_routing");
    const NETWORK_VIEW view(*routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* abstraction = config->get_netlist_abstraction();
    U2B2_GENERIC_CHECK(abstraction != nullptr, "atom_netlist");
    const auto atom_of = [abstraction](unsigned atom_id) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = abstraction->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node.get() != nullptr ? node->get_atom() : nullptr;
        U2B2_GENERIC_CHECK(atom != nullptr, "atom");
        return atom;
    };
    // Maps a location index to the atom placed there, so that the walk can tell from a port's
    // place block whether it has reached an atom. An index of ~0u marks an atom without a location
    // and is left out. If two atoms share an index, the later one stays.
    std::unordered_map<std::uint32_t, std::uint32_t> locations;
    for (unsigned atom_id : config->get_atoms()) {
        const unsigned index = atom_of(atom_id)->get_location_index();
        if (index != ~0u) locations[index] = atom_id;
    }
    const PATH_QUERY path_query = create_path_query(db);
    const SETTING_QUERY setting_query = create_setting_query(db);
    const PARAM_QUERY param_query = create_param_query(db);
    const BLOCK_QUERY block_query = create_block_query(db);
    const ALIGNMENT_QUERY alignment_query = create_alignment_query(db);

    struct ITEM {
        DEV_ELEMENT_ENUM kind;
        int previous;
        int current;
        DBCM_INSTANCE instance;
    };
    std::deque<ITEM> queue;
    for (const int node : start_nodes) {
        const DYGR_PLACE_BLOCK* block =
            place_info->get_place_block(route_info->get_blc_place_block_gid(gid_of(*routing, node)));
        U2B2_GENERIC_CHECK(block != nullptr, "place_block");
        // A start node has no predecessor and is entered as its own, so its first lookup is the
        // hop from the port to itself. Each item has its own instance, which lets branches move
        // through the hierarchy independently.
        queue.push_back({block->get_element_enum(), node, node, config_instance});
    }
    std::unordered_set<std::uint32_t> visited;
    std::unordered_set<std::uint32_t> translated;
    std::unordered_set<std::int32_t> visited_blocks;
    std::map<PATH_KEYS, PATH_ROWS> path_rows;
    bool missing_fanouts = false;
    while (!queue.empty()) {
        ITEM item = queue.front();
        queue.pop_front();
        const unsigned int gid = gid_of(*routing, item.current);
        // A port is handled on its first arrival only. This also ends the walk when atom outputs
        // feed back into blocks already seen; later arrivals at the same port apply no path rows.
        if (!visited.insert(gid).second) continue;
        // A hop's rows depend only on its key columns, and blocks of one kind
        // repeat their hops: each key is read once per walk.
        PATH_KEYS keys = path_keys(item.kind, gid_of(*routing, item.previous), gid, place_info, route_info);
        auto rows = path_rows.find(keys);
        if (rows == path_rows.end()) {
            PATH_ROWS read = db.execute_query(const_cast<PATH_QUERY&>(path_query), keys);
            rows = path_rows.emplace(std::move(keys), std::move(read)).first;
        }
        apply_path_rows(item.instance, rows->second);
        const BLC_PORT_TYPE port_type = l_get_port_type(gid, route_info);
        update_hierarchy(item.instance, item.kind, port_type, gid, place_info, route_info, db, alignment_query);
        // The block settings are applied on entry through an input, once per instance. The port
        // test stands first so that an output port doesn't mark its parent's instance as visited
        // and suppress the settings there.
        if (port_type == BLC_PORT_TYPE_IN && visited_blocks.insert(item.instance.get_branch().m_node).second) {
            visit_bcm(item.instance, item.kind, db, block_query);
        }
        const DEV_GLOBAL_ID place_gid = route_info->get_blc_place_block_gid(gid);
        const auto located = locations.find(place_gid);
        // An atom's block is usually reached through several ports; the set makes sure that its
        // parameters are translated only for the first.
        if (located != locations.end() && translated.insert(located->second).second) {
            translate_atom(atom_of(located->second), item.instance, db, setting_query, param_query);
        }
        // Where the network goes on, its children; where it ends at an atom's
        // block, the routing trees of the atom's outputs. Only a node without
        // children can be a dead end.
        const int first_child = view.get_first_child(item.current);
        if (first_child == KGL::INVALID_ID && l_nw_id_missing_fanouts(item.current, routing, place_info, route_info)) {
            missing_fanouts = true;
        }
        if (first_child != KGL::INVALID_ID) {
            for (int child = first_child; child != KGL::INVALID_ID; child = view.get_next_sibling(child)) {
                queue.push_back({item.kind, item.current, child, item.instance});
            }
            continue;
        }
        if (located == locations.end()) continue;
        // The network doesn't run through atoms, so the walk carries on from their outputs. The
        // current input is the predecessor of each output, which makes the step through the atom's
        // block a hop with path rows of its own. Outputs without a global id or without a routing
        // node are skipped, and without a cache none are queued.
        const auto cache = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache();
        for (const CDB_ATOM_OTERM* oterm : atom_of(located->second)->oterms()) {
            const DEV_GLOBAL_ID out = route_info->get_atom_port_re_gid(
                static_cast<std::int32_t>(place_gid), oterm->get_port_type(), oterm->get_literal_index());
            if (out == DEV_ILLEGAL_GLOBAL_ID) continue;
            U2B2_GENERIC_CHECK(l_get_port_type(out, route_info) == BLC_PORT_TYPE_OUT,
                               "port_type == BLC_PORT_TYPE::BLC_PORT_TYPE_OUT");
            const int node = cache != nullptr ? cache->get_cdb_re_routing_id(out) : -1;
            if (node >= 0) queue.push_back({item.kind, item.current, node, item.instance});
        }
    }
    // The check covers the whole hierarchy and is run only after the walk, when a dead end was
    // seen or the dump option asks for it.
    if (missing_fanouts || s_dump) check_re_network(config, top_level_place_gid, place_info, route_info);
}

// The five key columns must stay in the order in which path_keys fills its tuple. All of them are
// strings, so swapping source and destination would compile and simply find other rows.
U2B2_GENERIC_TRANSLATOR_SQL::PATH_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_path_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<
        std::tuple<KSYM_PATH, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>,
        std::tuple<std::string, std::string, std::string, std::string, std::string>>(
        "path_bcm_table", {"bcm_path", "bcm_name", "bcm_value"},
        {"blk_type", "src_blk", "src_port", "dst_blk", "dst_port"}, TO(), FROM());
}

// Looks up and applies a single hop, as the walk does, but reads the rows directly without the
// walk's memory of earlier keys.
void U2B2_GENERIC_TRANSLATOR_SQL::check_path(DBCM_INSTANCE instance, DEV_ELEMENT_ENUM block_kind, unsigned int src_gid,
                                             unsigned int dst_gid, const DYGR_PLACE_INFO* place_info,
                                             const DYGR_ROUTE_INFO* route_info, const U2B2_GENERIC::SQL_DATABASE& db,
                                             const PATH_QUERY& path_query) {
    auto& query = const_cast<PATH_QUERY&>(path_query);
    apply_path_rows(instance, db.execute_query(query, path_keys(block_kind, src_gid, dst_gid, place_info, route_info)));
}

// The table has a row for each parameter value and attribute, so the same parameter can occur many
// times. DISTINCT reduces this to one row per parameter, and translate_atom thus reads and applies
// each parameter once.
U2B2_GENERIC_TRANSLATOR_SQL::PARAM_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<std::tuple<std::string, std::string>, std::tuple<std::string>>(
        "atom_bcm_table", {"DISTINCT param_name", "param_type"}, {"atom_type"}, TO(), FROM());
}

// Selects the settings for one parameter at one particular value. The value is compared as text,
// so it must be written exactly as get_atom_setting_str formats it.
U2B2_GENERIC_TRANSLATOR_SQL::SETTING_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, std::string, std::string>,
                                          std::tuple<std::string, std::string, std::string, std::string>>(
        "atom_bcm_table", {"bcm_name", "bcm_type", "bcm_value"},
        {"atom_type", "param_name", "param_type", "param_value"}, TO(), FROM());
}

// Reads an atom parameter and writes it in the form used by the param_value column. An integer 12
// becomes "12" and a true flag "TRUE". An integer parameter whose name isn't known gives "0" and
// an unknown flag "FALSE". A kind other than enum, int or bool is an internal error.
std::string U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(const CDB_ATOM_NODE* atom, const std::string& name,
                                                              const std::string& kind) {
    // The name is interned in the parameter namespace, as every parameter name is.
    (void)KSYM::use(KSYM::use_namespace(ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(7))), name);
    const CGA_INTERFACE* cga = cga_current_interface();
    if (kind == "enum") {
        CGA_ENUM_DATA_ENUM parameter{};
        KTL_ENUM_BASE value;
        if (find_parameter(name, parameter)) cga->get_enum_data(atom, parameter, &value);
        return astr_get_enum_data_debug_string(parameter, value.get_value());
    }
    if (kind == "int") {
        CGA_INT_DATA_ENUM parameter{};
        int value = 0;
        if (find_parameter(name, parameter)) cga->get_int_data(atom, parameter, &value);
        return std::to_string(value);
    }
    if (kind == "bool") {
        CGA_BOOL_DATA_ENUM parameter{};
        bool value = false;
        if (find_parameter(name, parameter)) cga->get_bool_data(atom, parameter, &value);
        return value ? "TRUE" : "FALSE";
    }
    U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf("Type %s not currently supported", kind.c_str()));
}

// Works in two lookups: the first lists the parameters that matter for the atom's type, the second
// finds the settings for the value each has on this atom. A value without rows sets nothing.
void U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(const CDB_ATOM_NODE* atom, DBCM_INSTANCE& instance,
                                                 const U2B2_GENERIC::SQL_DATABASE& db,
                                                 const SETTING_QUERY& setting_query, const PARAM_QUERY& param_query) {
    const std::string type_name = DBS_TRANSLATOR().get_debug_string_name(atom->get_atom_type());
    // Running a query rebinds its statement; the wrappers stay the caller's.
    auto& params = const_cast<PARAM_QUERY&>(param_query);
    auto& settings = const_cast<SETTING_QUERY&>(setting_query);
    const std::vector<std::tuple<std::string, std::string>> rows = db.execute_query(params, std::tuple(type_name));
    for (const auto& [param_name, kind] : rows) {
        const std::string value = get_atom_setting_str(atom, param_name, kind);
        for (const auto& [bcm_name, bcm_type, bcm_value] :
             db.execute_query(settings, std::tuple(type_name, param_name, kind, value))) {
            const DBCM_INTENT* intent = instance.get_intent();
            const DBCM_ATTRIBUTE_DEFINITION* definition =
                intent != nullptr ? intent->get_attribute_definition(bcm_name) : nullptr;
            // An attribute that this instance's intent doesn't define is skipped, and the
            // remaining rows are still applied.
            if (definition == nullptr) continue;
            // The definition decides how the text is used: a custom attribute takes a symbol, any
            // other a bit vector built from the same text.
            if (definition->is_custom()) {
                instance.set_symbol(bcm_name, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(bcm_value));
            } else {
                KTL_BOOL_VECTOR bits;
                bits = bcm_value.c_str();
                instance.set_bitvec(bcm_name, bits);
            }
        }
    }
}

// Looks for nodes that start or end the network where they shouldn't, over the ports of all blocks
// below the given one. Findings are logged as warnings and don't stop the translation. The graph
// of nodes and edges is written when something failed or the dump option is on.
void U2B2_GENERIC_TRANSLATOR_SQL::check_re_network(const U2B2_CONFIG* config, unsigned int top_level_place_gid,
                                                   const DYGR_PLACE_INFO* place_info,
                                                   const DYGR_ROUTE_INFO* route_info) {
    static const bool s_dump = cfg_is_on("u2b2_generic_dump_re_network_check", false);
    U2B2_GENERIC_CHECK(config != nullptr, "config");
    U2B2_GENERIC_CHECK(top_level_place_gid != DEV_ILLEGAL_GLOBAL_ID, "top_level_place_gid != DEV_ILLEGAL_GLOBAL_ID");
    U2B2_GENERIC_CHECK(place_info != nullptr, "place_info");
    U2B2_GENERIC_CHECK(route_info != nullptr, "route_info");
    const DYGR_HIERARCHY_INFO* hier_info = place_info->get_hierarchy_info();
    U2B2_GENERIC_CHECK(hier_info != nullptr, "hier_info");

    // The block ports of the hierarchy, breadth first.
    std::vector<DEV_GLOBAL_ID> ports;
    // Starts with the top block and appends the children of each block taken out, so blocks are
    // handled level by level and the top block's own ports are included.
    std::deque<DEV_GLOBAL_ID> queue{top_level_place_gid};
    while (!queue.empty()) {
        const DEV_GLOBAL_ID block = queue.front();
        queue.pop_front();
        for (int type = 0; type < BLC_PORT_TYPE_COUNT; ++type) {
            for (const std::string& name : route_info->get_block_port_names(block, type)) {
                ports.push_back(route_info->get_block_icd_port_gid(block, type, name));
            }
        }
        for (DEV_GLOBAL_ID child = hier_info->get_first_child_block(block); child != DEV_ILLEGAL_GLOBAL_ID;
             child = hier_info->get_next_sibling_block(child)) {
            queue.push_back(child);
        }
    }
    std::vector<int> nodes;
    // Only ports that have a node in the routing can be checked; a negative id means there is
    // none. Without a cache, or with no such port, the function ends here and writes nothing.
    if (const auto cache = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache()) {
        for (const DEV_GLOBAL_ID gid : ports) {
            const int node = cache->get_cdb_re_routing_id(gid);
            if (node >= 0) nodes.push_back(node);
        }
    }
    if (nodes.empty()) return;

    const CDB_RE_ROUTING* routing = config->get_routing();
    U2B2_GENERIC_CHECK(routing != nullptr, "re_routing");
    const NETWORK_VIEW view(*routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    // Names a node in two ways. With route name "X:1" and port "in[3]" the message form is
    // "X:1:in[3]", and the graph form is "X_1_in_3_", because colons and brackets have a meaning
    // of their own in the graph language or aren't allowed in a bare identifier.
    const auto label = [&](int node, bool graph_form) {
        const unsigned int gid = gid_of(*routing, node);
        const DYGR_ROUTE_ELEMENT* re = route_info->get_dygr_route_element(gid);
        DEV_ELEMENT_ENUM blc_block{};
        BLC_PORT_TYPE port_type{};
        std::string port_name;
        const bool found = re != nullptr && route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(),
                                                                            &blc_block, &port_type, &port_name);
        U2B2_GENERIC_CHECK(found, "Could not find blc associated with re");
        std::string name = route_info->get_re_name(gid);
        if (!graph_form) return name + ":" + port_name;
        std::replace(name.begin(), name.end(), ':', '_');
        std::replace(port_name.begin(), port_name.end(), '[', '_');
        std::replace(port_name.begin(), port_name.end(), ']', '_');
        return name + "_" + port_name;
    };

    bool failed = false;
    struct EDGE_HASH {
        std::size_t operator()(const std::pair<int, int>& e) const noexcept {
            // Packs both nodes into one 64-bit number, the parent in the upper half and the child
            // in the lower: (1, 2) gives 4294967298. The cast to unsigned stops a negative child
            // from extending its sign into the parent's half.
            return std::hash<long long>()((static_cast<long long>(e.first) << 32) ^ static_cast<unsigned>(e.second));
        }
    };
    std::unordered_set<std::pair<int, int>, EDGE_HASH> edges;
    for (const int node : nodes) {
        if (l_nw_id_missing_fanouts(node, routing, place_info, route_info)) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Warning: %s has no fanouts in the RE network, but is neither a top-level output nor an "
                            "atom input",
                            label(node, false).c_str());
            failed = true;
        }
        // A node without a parent is a source. That is expected for a top-level input, where
        // signals come in, and for an output of a level 0 block, where an atom drives the network.
        // Any other source is reported.
        if (view.get_parent(node) == KGL::INVALID_ID) {
            const unsigned int gid = gid_of(*routing, node);
            const BLC_PORT_TYPE direction = l_get_port_direction(gid, route_info);
            const bool accepted = (direction == BLC_PORT_TYPE_IN && route_info->is_top_level_port(gid)) ||
                                  (direction == BLC_PORT_TYPE_OUT && block_level(place_info, route_info, gid) == 0);
            if (!accepted) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Warning: %s has no fanins in the RE network, but is neither a top-level input nor "
                                "an atom output",
                                label(node, false).c_str());
                failed = true;
            }
        }
        for (int child = view.get_first_child(node); child != KGL::INVALID_ID; child = view.get_next_sibling(child)) {
            // The set keeps a repeated edge from being written twice; the order of the edges in
            // the file isn't defined.
            edges.insert({node, child});
        }
    }
    if (!failed && !s_dump) return;

    // The graph is named after the configuration's UID. Without one there is
    // no name to give it: no graph is written (the warnings above are out).
    const KSYM_PROPERTY_TABLE* properties = config->get_properties();
    const KSYM uid_key = KSYM::use(KSYM::use_namespace("U2B"), "UID");
    const std::string full_name = properties != nullptr && properties->has_value(uid_key)
                                      ? properties->get_symbol_value(uid_key).get_full_name()
                                      : std::string();
    // The first five characters are cut off for the file name, so a shorter or equally long name
    // would leave nothing. A full name "abcdefgh" gives "re_network_check_fgh.log".
    if (full_name.size() <= 5) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "The configuration has no UID value: the RE network graph is not written");
        return;
    }
    const std::string file_name = "re_network_check_" + full_name.substr(5) + ".log";
    {
        // Opened for appending, so repeated checks of one configuration add further graphs to the
        // same file. The inner scope closes the file before the message below refers to it.
        std::ofstream out(file_name, std::ios::out | std::ios::app);
        out << "digraph " << (failed ? "FAIL" : "PASS") << " {\n";
        for (const int node : nodes) out << label(node, true) << ";\n";
        for (const auto& [parent, child] : edges) out << label(parent, true) << " -> " << label(child, true) << ";\n";
        out << "}\n";
    }
    // A graph written only because of the dump option is named PASS and gives no warning.
    if (failed) {
        const std::string text = "RE NETWORK check failed.  See " + file_name + " for details";
        msg_vdebug_impl(MSG_D_LEVEL_2, "Warning: %s", text.c_str());
    }
}
