// The routing-network atom map (see tdb_re_network_atom_manager.h).
#include "tsm/tdb/tdb_re_network_atom_manager.h"

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hipi/hipi_util.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/cut/cut_atom_util.h"
#include "tsm/tdb/tdb_check.h"

#include <cstdio>
#include <fstream>
#include <string>

// Translates atom terminals into the gids of the routing elements they connect to. The constructor
// makes sure the place and route information is loaded and collects the device helpers that the
// lookups share. A terminal on a hyper-register element is resolved from its atom's location;
// others go from logical port to configuration ports through mapped_ports, and from port to gid
// through port_gid. Ports that cannot be resolved go through report_or_debug, after which a lookup
// may still continue.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_re_network_atom_manager"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Both settings are read once, during static initialization, so changing them later in the process
// has no effect here.
const bool s_dump_re_networks = cfg_is_on("pti_dump_re_networks", false) || cfg_is_on("pti_super_debug", false);
const bool s_disable_missing_re_gid_ie = cfg_is_on("tdb_disable_missing_re_gid_ie", false);

// A missing gid or a multiple mapping: an internal error, or with the
// setting on a level-2 debug line.
void report_or_debug(const std::string& text, int line) {
    // Callers must cope with a return from here: the output-terminal loop goes on to the next
    // port, and the input-terminal lookup still returns a gid.
    if (!s_disable_missing_re_gid_ie) ::MSG_INTERNAL_ERROR::report(text, TDB_MODULE_TAG, TDB_SOURCE_UNIT, line);
    // The text goes in as an argument, not as the format, because names inside it may contain
    // percent signs.
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", text.c_str());
}

// The top bit marks the range, and all ones is excluded because it means no location. So
// 0x80000005 is inside, while 0x00000005 and 0xFFFFFFFF are not.
constexpr bool in_re_range(unsigned location) { return location >= 0x80000000u && location != 0xFFFFFFFFu; }

// The configuration ports of a logical port's type-1 mappings, in order.
std::vector<std::uint64_t> mapped_ports(const U2B2_PORT_MAP_DB& db, const U2B2_LOGICAL_PORT& port) {
    // The order matters to get_re_gid_from_atom_iterm, which uses the first port when there are
    // several.
    std::vector<std::uint64_t> ports;
    const U2B2_PORT_MAP_RANGE range = db.get(port, 1);
    for (const U2B2_PORT_MAP_CONTAINER& container : range) {
        // A container in the range need not hold the requested type, and such a container adds no
        // ports.
        if (!container.has_type(range.get_type())) continue;
        for (U2B2_PORT_MAP_CONTAINER::STORAGE stored : container)
            ports.push_back(U2B2_PORT_MAP_CONTAINER::storage_to_value(stored));
    }
    return ports;
}

}  // namespace

// The number of the next dump file of the process.
int pti_dump_re_network_index = 0;

TDB_RE_NETWORK_ATOM_MANAGER::TDB_RE_NETWORK_ATOM_MANAGER(const CDB_RE_ROUTING& routing, bool is_pre_route,
                                                         bool has_dem_res)
    : m_routing(routing) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) TDB_FAIL("dev_device");
    DEV_DIE_INFO* die = device->get_die_info();
    // Both loads come before the die, route and place pointers are fetched below.
    if (!die->is_loaded(4)) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "TDB_RE_NETWORK_ATOM_MANAGER is loading DYGR place info since it is not loaded.");
        die->load(4, "");
    }
    if (!die->is_loaded(2)) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "TDB_RE_NETWORK_ATOM_MANAGER is loading DYGR route info since it is not loaded.");
        die->load(2, "");
    }
    m_die_info = die->get_dygr_die_info();
    // Without die information the route and place pointers are not set here, which is why later
    // code tests m_route_info before using it.
    if (m_die_info != nullptr) {
        m_route_info = m_die_info->get_route_info();
        m_place_info = m_die_info->get_place_info();
    }
    const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
    if (bundle == nullptr) TDB_FAIL("DBCM chip must be loaded before running delay annotation!");
    m_dbcm_device = bundle->get_device();
    m_u2b2_port_map = bundle->get_port_map_db();
    // Needs the die information and the device from the steps above. The result may be null, and
    // port_gid then finds no gid for any port.
    m_dygr_dbcm_util = cut_dev_obtain_dygr_dbcm_util(m_die_info, m_dbcm_device);
    m_hipi_util = HIPI::UTIL::obtain(device);
    // Checked once here, since both terminal lookups dereference the port map without a test.
    TDB_CHECK(m_u2b2_port_map, "m_u2b2_port_map");
    m_family = device->get_basic_info() != nullptr ? device->get_basic_info()->get_family_enum() : DEV_FAMILY_INVALID;
    m_is_pre_route = is_pre_route;
    m_has_dem_res = has_dem_res;
    if (s_dump_re_networks) {
        char name[64];
        // The first dump is pti_re_networks_0.echo and the next ends in _1. The number advances
        // even if the file cannot be opened. The longest name has 16 + 11 + 5 = 32 characters,
        // well within the buffer.
        std::snprintf(name, sizeof name, "pti_re_networks_%i.echo", pti_dump_re_network_index++);
        std::ofstream out(name, std::ios::out | std::ios::trunc);
        if (out) m_routing.debug_dump(out, CDB_RE_ROUTING_HIPI_SPLIT());
    }
}

TDB_RE_NETWORK_ATOM_MANAGER::~TDB_RE_NETWORK_ATOM_MANAGER() = default;

bool TDB_RE_NETWORK_ATOM_MANAGER::is_routing_hipi_gid(unsigned gid) const {
    // Without route info no gid counts as a hyper-register element, so output terminals are
    // resolved through the port map.
    return m_route_info != nullptr && m_route_info->is_hipi_gid(gid);
}

unsigned TDB_RE_NETWORK_ATOM_MANAGER::port_gid(std::uint64_t port) const {
    return m_dygr_dbcm_util != nullptr ? m_dygr_dbcm_util->get_top_level_dygr_port_gid(port) : DEV_ILLEGAL_GLOBAL_ID;
}

// The result says whether the terminal has mapped ports, not whether gids were found: with two
// ports that both lack a gid it is true and gids is empty. An atom without a location gives false.
bool TDB_RE_NETWORK_ATOM_MANAGER::get_re_gid_from_atom_oterm(const CDB_ATOM_OTERM* oterm,
                                                             std::vector<unsigned>& gids) const {
    TDB_CHECK(oterm, "oterm");
    gids.clear();
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    const unsigned location = atom != nullptr ? atom->get_location_index() : 0xFFFFFFFFu;
    if (location == 0xFFFFFFFFu) return false;
    if (is_routing_hipi_gid(location)) {
        // The location is already the gid of a routing element, so no port lookup is needed.
        gids.push_back(location);
        return true;
    }
    const std::vector<std::uint64_t> ports = mapped_ports(*m_u2b2_port_map, U2B2_LOGICAL_PORT_FACTORY::create(oterm));
    for (std::uint64_t port : ports) {
        const unsigned gid = port_gid(port);
        if (gid != DEV_ILLEGAL_GLOBAL_ID) {
            // Ports without a gid are left out, so an index into gids need not match the index
            // into ports.
            gids.push_back(gid);
            continue;
        }
        const DBS_TRANSLATOR translator;
        report_or_debug(ZOLTRA::fmt_sprintf(
                            "Missing RE GID - Atom OTERM %s of %s atom %i (%s) has IHC port %s which couldn't be "
                            "found in the BLC",
                            translator.get_debug_string_name(oterm->get_any_usage_as()),
                            translator.get_debug_string_name(atom->get_atom_type()), static_cast<int>(atom->get_id()),
                            atom->get_string_hpath().c_str(), m_dbcm_device->get_port_name(port).c_str()),
                        __LINE__);
    }
    return !ports.empty();
}

// A null terminal is accepted here and gives the illegal gid, as does an atom without a location.
unsigned TDB_RE_NETWORK_ATOM_MANAGER::get_re_gid_from_atom_iterm(const CDB_ATOM_ITERM* iterm) const {
    const CDB_ATOM_NODE* atom = iterm != nullptr ? iterm->get_my_node() : nullptr;
    if (atom == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    const unsigned location = atom->get_location_index();
    if (location == 0xFFFFFFFFu) return DEV_ILLEGAL_GLOBAL_ID;
    if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom) && in_re_range(location)) {
        // On a hyper-register element, port type 7 is resolved to a clock mux, while other inputs
        // share the element's own gid.
        if (iterm->get_port_type() != static_cast<DB_INPUT_PORT_TYPE>(7)) return location;
        // An absent helper gives an empty list and so ends in the same failure as an element
        // without clock muxes.
        const std::vector<DEV_GLOBAL_ID> muxes =
            m_hipi_util != nullptr ? m_hipi_util->get_hipi_clk_muxes(location) : std::vector<DEV_GLOBAL_ID>();
        if (muxes.empty()) {
            std::string short_name;
            // The instance name may be absent, and the message then shows an empty name.
            if (const HDB_INSTANCE_NAME* iname = atom->get_instance_name())
                iname->get_short_hpath(short_name, HDB_HPATH_FORMAT_TYPE(0));
            const std::string element = m_route_info != nullptr ? m_route_info->get_element_name(location) : "";
            TDB_FAIL(
                ZOLTRA::fmt_sprintf("No clock gid found for hipi atom %s (%s)", short_name.c_str(), element.c_str()));
        }
        // When there are several clock muxes, the first one returned is used.
        return muxes.front();
    }
    const std::vector<std::uint64_t> ports = mapped_ports(*m_u2b2_port_map, U2B2_LOGICAL_PORT_FACTORY::create(iterm));
    // A terminal with no mapping is not reported, unlike one whose port is mapped but has no gid.
    if (ports.empty()) return DEV_ILLEGAL_GLOBAL_ID;
    // The names below serve both messages that follow.
    const DBS_TRANSLATOR translator;
    const char* port_type = translator.get_debug_string_name(iterm->get_port_type());
    const char* atom_type = translator.get_debug_string_name(atom->get_atom_type());
    const std::string hpath = atom->get_string_hpath();
    // More than one mapping is reported with all port names, and if the call returns, the lookup
    // goes on with the first port.
    if (ports.size() > 1) {
        std::string text = ZOLTRA::fmt_sprintf(
            "Expected 1 port mapping for ITERM %s of %s atom %i (%s) but found "
            "multiple:",
            port_type, atom_type, static_cast<int>(atom->get_id()), hpath.c_str());
        for (std::uint64_t port : ports) text += "\n\t" + m_dbcm_device->get_port_name(port);
        report_or_debug(text, __LINE__);
    }
    const unsigned gid = port_gid(ports.front());
    if (gid == DEV_ILLEGAL_GLOBAL_ID)
        report_or_debug(ZOLTRA::fmt_sprintf("Missing RE GID - ITERM %s of %s atom %i (%s) has a ICD name of %s which "
                                            "couldn't be found in the BLC",
                                            port_type, atom_type, static_cast<int>(atom->get_id()), hpath.c_str(),
                                            m_dbcm_device->get_port_name(ports.front()).c_str()),
                        __LINE__);
    return gid;
}
