// The SQL-table translator: configures device configuration model instances
// straight from the tables of a SQLite mapping file.
//
// Its atom operations read table atom_bcm_table through two queries that the
// caller prepared on the mapping file: the parameter query (the distinct
// parameter names and kinds of an atom type) and the setting query (the
// attributes and values of one parameter value). translate_atom sets every
// attribute the rows give, overwriting earlier values.
//
//     auto params = U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(db);
//     auto settings = U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(db);
//     U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(atom, instance, db, settings, params);
//
// check_re_network checks a configuration's routing network (the view of
// top-level graph 1): every block port of the block hierarchy below the
// top-level block that the routing reaches has a fanin and a fanout, unless
// it is a top-level port or an atom port. Dead ends are level-2 debug
// warnings; with a failure, or the setting u2b2_generic_dump_re_network_check
// on, the network is appended as a graph to "re_network_check_<UID>.log" in
// the working directory, named after the configuration's UID property (U2B
// namespace). Without a UID no graph is written (a debug line says so).
//
// One thread at a time per pair of queries (their statements are rebound on
// every run).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/ksym/ksym_path.h"

class CDB_ATOM_NODE;
class DBCM_INSTANCE;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class DBCM_CHIP;
class DBCM_DEVICE;
class U2B2_CONFIG;
class U2B2_PORT_MAP_DB;

class U2B2_GENERIC_TRANSLATOR_SQL {
  public:
    using TO = U2B2_GENERIC::UTILS::CONVERT_TO_STRING;
    using FROM = U2B2_GENERIC::UTILS::CONVERT_FROM_STRING;
    // "DISTINCT param_name", param_type by atom_type.
    using PARAM_QUERY =
        U2B2_GENERIC::SQL_QUERY_WRAPPER<std::tuple<std::string, std::string>, std::tuple<std::string>, TO, FROM>;
    // bcm_name, bcm_type, bcm_value by atom_type, param_name, param_type, param_value.
    using SETTING_QUERY =
        U2B2_GENERIC::SQL_QUERY_WRAPPER<std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, std::string, std::string>,
                                        std::tuple<std::string, std::string, std::string, std::string>, TO, FROM>;

    // bcm_path, bcm_name, bcm_value of path_bcm_table by blk_type, src_blk,
    // src_port, dst_blk, dst_port.
    using PATH_QUERY = U2B2_GENERIC::SQL_QUERY_WRAPPER<
        std::tuple<KSYM_PATH, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>,
        std::tuple<std::string, std::string, std::string, std::string, std::string>, TO, FROM>;

    // bcm_path of blc_bcm_alignment_table by blc_path.
    using ALIGNMENT_QUERY = U2B2_GENERIC::SQL_QUERY_WRAPPER<std::tuple<std::string>, std::tuple<std::string>, TO, FROM>;
    // bcm_name, register_name, register_map of timing_port_map_table by atom_type, atom_port.
    using PORT_ROW_QUERY = U2B2_GENERIC::SQL_QUERY_WRAPPER<
        std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>, bool>,
        std::tuple<std::string, std::string>, TO, FROM>;

    static ALIGNMENT_QUERY create_alignment_query(const U2B2_GENERIC::SQL_DATABASE& db);
    static PORT_ROW_QUERY create_port_row_query(const U2B2_GENERIC::SQL_DATABASE& db);
    // bcm_name, bcm_type, bcm_value of blk_bcm_table by blk_type.
    using BLOCK_QUERY =
        U2B2_GENERIC::SQL_QUERY_WRAPPER<std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, std::string, std::string>,
                                        std::tuple<std::string>, TO, FROM>;

    static BLOCK_QUERY create_block_query(const U2B2_GENERIC::SQL_DATABASE& db);
    static PATH_QUERY create_path_query(const U2B2_GENERIC::SQL_DATABASE& db);
    static PARAM_QUERY create_param_query(const U2B2_GENERIC::SQL_DATABASE& db);
    static SETTING_QUERY create_setting_query(const U2B2_GENERIC::SQL_DATABASE& db);

    // The text of the atom's value of parameter `name` as the table spells
    // it, for the kinds "enum" (the value's name), "int" (decimal) and
    // "bool" ("TRUE" or "FALSE"); another kind is an internal error.
    static std::string get_atom_setting_str(const CDB_ATOM_NODE* atom, const std::string& name,
                                            const std::string& kind);

    // Sets on `instance` every attribute the table maps the atom's parameter
    // values to. `db` is the file the queries were prepared on.
    static void translate_atom(const CDB_ATOM_NODE* atom, DBCM_INSTANCE& instance, const U2B2_GENERIC::SQL_DATABASE& db,
                               const SETTING_QUERY& setting_query, const PARAM_QUERY& param_query);

    // Sets the attributes path_bcm_table lists for the hop from port `src_gid`
    // to port `dst_gid` inside the block of kind `block_kind` whose instance
    // is `instance`, on the instances the rows' paths reach below it.
    static void check_path(DBCM_INSTANCE instance, DEV_ELEMENT_ENUM block_kind, unsigned int src_gid,
                           unsigned int dst_gid, const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                           const U2B2_GENERIC::SQL_DATABASE& db, const PATH_QUERY& path_query);

    // Walks the configuration's routing network from `start_nodes` (routing
    // nodes of block ports), following the block hierarchy: sets the path
    // settings of every hop, the block settings of every block instance
    // entered (once), the settings of every atom whose block the walk
    // reaches (once), and goes on through an atom's outputs where the
    // network ends at its block. Each routing element is handled once. A
    // dead end, or the dump setting, runs check_re_network.
    static void translate(U2B2_CONFIG* config, const std::vector<int>& start_nodes, DBCM_INSTANCE& instance,
                          unsigned int top_level_place_gid, const DYGR_PLACE_INFO* place_info,
                          const DYGR_ROUTE_INFO* route_info, const U2B2_GENERIC::SQL_DATABASE& db);
    // Sets the custom attributes blk_bcm_table lists for the block kind on
    // the instance, where the instance's block takes the value.
    static void visit_bcm(DBCM_INSTANCE& instance, DEV_ELEMENT_ENUM kind, const U2B2_GENERIC::SQL_DATABASE& db,
                          const BLOCK_QUERY& block_query);
    // Entering a block through input port `gid` makes the block's instance
    // current, leaving it through an output port the enclosing block's; a
    // top-level port changes nothing.
    static void update_hierarchy(DBCM_INSTANCE& instance, DEV_ELEMENT_ENUM& kind, BLC_PORT_TYPE port_type,
                                 unsigned int gid, const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                                 const U2B2_GENERIC::SQL_DATABASE& db, const ALIGNMENT_QUERY& alignment_query);

    // Moves `instance` to the configuration instance of placement block
    // `place_gid`: the BCM path the alignment table gives for the block's BLC
    // path (the BLC path itself without a row), from the root of the
    // instance's tree.
    static void get_dbcm_inst_from_place_gid(DBCM_INSTANCE& instance, unsigned int place_gid,
                                             const U2B2_GENERIC::SQL_DATABASE& db,
                                             const ALIGNMENT_QUERY& alignment_query);

    // Registers the timing and register maps of the configuration's
    // connected atom ports from timing_port_map_table, then the default
    // register unmaps of register_unmap_default_table for the instances
    // below the configuration that hold none of its atoms.
    static void timing_port_map_atoms(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* chip,
                                      const U2B2_GENERIC::SQL_DATABASE& db);
    // Maps one atom port by its rows of timing_port_map_table.
    static void map_port(U2B2_PORT_MAP_DB* port_maps, int atom_id, const KSYM& port_type, const std::string& atom_type,
                         const DBCM_INSTANCE& instance, const U2B2_GENERIC::SQL_DATABASE& db,
                         const PORT_ROW_QUERY& port_rows, const DBCM_DEVICE* device);

    static void check_re_network(const U2B2_CONFIG* config, unsigned int top_level_place_gid,
                                 const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info);
};
