// The manager's debug dumps (see u2b2_cfg_db_manager.h).
#include <fstream>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_route_info.h"

// Writes two plain-text listings of the manager's tables for debugging and changes none of them.
// dump_log goes through the per-layer stores, then the tables indexed by atom id, then the map
// from BLC routing-element id to config. dump_blc_re_id_to_config turns that last map round, so
// that ids are grouped under their config, and adds names from the routing data. Both print
// instances through one helper that treats a missing instance as a fatal internal error, so the
// device passed in must know every instance id other than -1 that is printed.
#define U2B2_SOURCE_UNIT "db/u2b2/u2b2_cfg_db_manager"

namespace {

// A null device ends in the same failed check as an unknown id, so callers filter out -1 before
// they come here.
void write_instance_name(std::ostream& out, const DBCM_DEVICE* device, int instance_id) {
    const DBCM_INTENT_INSTANCE* instance = device != nullptr ? device->get_intent_instance(instance_id) : nullptr;
    U2B2_CHECK(instance != nullptr, "instance != NULL");
    out << instance->get_name();
}

// "nullptr", else type, module and the instance (name and id, or INVALID).
void write_config(std::ostream& out, const DBCM_DEVICE* device, const U2B2_CONFIG* config) {
    if (config == nullptr) {
        out << "nullptr";
        return;
    }
    out << config->get_type() << " " << config->get_module_type() << " ";
    // Tested before any lookup, so a config without an instance can be printed even when device is
    // null.
    if (config->get_instance_id() == -1) {
        out << "INVALID";
    } else {
        write_instance_name(out, device, config->get_instance_id());
        out << " - ID " << config->get_instance_id();
    }
}

}  // namespace

void U2B2_CFG_DB_MANAGER::dump_log(const DBCM_DEVICE* device, std::ofstream& out) const {
    std::ostream& os = out;
    os << "Layer ID\n\tUID U2B2_MODULE\n\t\tAtom ID list\n";
    // Slot 0 is not printed. A layer with no store still gets its number and a line saying so.
    for (std::size_t layer = 1; layer < m_layer_cfg_dbs.size(); ++layer) {
        os << layer << "\n";
        const U2B2_CFG_DB* store = m_layer_cfg_dbs[layer];
        if (store == nullptr) {
            os << "\tNo cfg db exists for layer\n";
            continue;
        }
        for (const auto& [name, config] : store->get_configs()) {
            if (config == nullptr) continue;
            const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_name(name);
            os << "\t" << bcm_name << " " << config->get_module_type() << " "
               << "\n"
               << "\t\t";
            for (const unsigned atom_id : config->get_atoms()) os << atom_id << " ";
            os << "\n";
        }
    }
    os << "\n\n"
       << "Atom ID => U2B2_COORD (X Y Z Layer)\n";
    for (std::size_t id = 0; id < m_id_to_location.size(); ++id) {
        const U2B2_COORD& c = m_id_to_location[id];
        os << "\t" << id << " => " << c.get_x() << " " << c.get_y() << " " << c.get_z() << " " << c.get_layer() << "\n";
    }
    os << "\n\n"
       << "Atom ID => U2B2_CONFIG (type module uid - DBCM_INSTANCE ID)\n";
    // The index is the atom id, and a slot with no config is printed as "nullptr" rather than
    // skipped, so the ids stay consecutive.
    for (std::size_t id = 0; id < m_id_to_config.size(); ++id) {
        os << "\t" << id << " => ";
        write_config(os, device, m_id_to_config[id]);
        os << "\n";
    }
    os << "\n\n"
       << "BLC RE ID => U2B2_CONFIG (type module uid - ID)\n";
    for (const auto& [id, config] : m_blc_re_id_to_config) {
        os << "\t" << id << " => ";
        write_config(os, device, config);
        os << "\n";
    }
    os << std::endl;
}

void U2B2_CFG_DB_MANAGER::dump_blc_re_id_to_config(const DBCM_DEVICE* device, const U2B2_CFG_DB* /*layer_store*/,
                                                   const CDB_RE_ROUTING* routing, const DYGR_ROUTE_INFO* route_info,
                                                   std::ostream& out) const {
    // Keyed by address in an unordered map, so the order of the configs can differ from one run to
    // the next.
    std::unordered_map<const U2B2_CONFIG*, std::vector<int>> ids_of;
    for (const auto& [id, config] : m_blc_re_id_to_config) {
        if (config != nullptr) ids_of[config].push_back(id);
    }
    const CDB_RE_ROUTING::forest_type& forest = routing->get_forest();
    for (const auto& [config, ids] : ids_of) {
        // Drops the config together with all its ids, since the heading below needs an instance
        // name.
        if (config->get_instance_id() == -1) continue;
        out << " | " << config->get_instance_id() << " | ";
        write_instance_name(out, device, config->get_instance_id());
        out << " | " << config->get_type() << std::endl;
        // The range tests come before is_free, so the forest is asked only about ids it has
        // numbered.
        for (const int id : ids) {
            // An id that is no live node of the store has no payload to read.
            if (id < 0 || id >= forest.num_node_ids() || forest.is_free(id)) {
                out << "\tBLC | " << id << " (no routing node)" << std::endl;
                continue;
            }
            // The global id is the node's payload id with the top bit set: 0x12 becomes
            // 0x80000012. The OR is done on an unsigned value to keep it clear of signed
            // arithmetic.
            const DEV_GLOBAL_ID gid =
                static_cast<DEV_GLOBAL_ID>(static_cast<std::uint32_t>(routing->get_payload(id).m_id) | 0x80000000u);
            out << "\tBLC | " << route_info->get_re_name(gid);
            if (const DYGR_ROUTE_ELEMENT* element = route_info->get_dygr_route_element(gid); element != nullptr) {
                const char* text =
                    route_info->get_element_second_name(element->get_element_enum(), element->get_index(), 0, 0);
                if (text != nullptr) out << "::" << text;
            }
            out << std::endl;
        }
    }
}
