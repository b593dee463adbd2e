/*
 * Answers questions about the RC network and terminals of routing wires from databases that a
 * process-wide cache keeps open. A wrapper builds a database path, takes counts on its databases
 * through the cache, and turns a gid into a circuit id and then a view. The view reads terminals
 * from its circuit and RC data from the corner database, at the index the circuit holds. With the
 * lumped setting on, resistors, capacitors, node count and terminal nodes must all describe the
 * same reduced network. Counts go back in the destructor unless closing is switched off, or at
 * once when construction fails.
 */
#include "ddb/dspf/dspf_net.h"

#include <string>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/gen/gen_string.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_net"

extern CFG_INI_BOOL s_dspf_net_use_lumped_rc;

DSPF_DB_CACHE* global_db_cache = nullptr;

namespace {

// When off, a wrapper's destructor keeps its counts, so the databases stay open in the cache for
// later wrappers; a failed construction still closes what it took.
CFG_INI_BOOL s_close_files("dspf_close_database", true);
CFG_INI_BOOL s_use_not_shipped_ddbs("dspf_use_not_shipped_ddbs", false);
CFG_INI_STRING s_override_ddb_path("dspf_override_ddb_path");
CFG_INI_STRING s_override_extraction_corner("dspf_override_extraction_corner");

struct DSPF_DB_CACHE_SETUP {
    // global_db_cache is null from constant initialisation, before dynamic initialisers run, so
    // the check catches only a second creation. Wrappers reach the cache through this pointer, so
    // none may be built before this object.
    DSPF_DB_CACHE_SETUP() {
        DSPF_CHECK(global_db_cache == nullptr, "global_db_cache == nullptr");
        global_db_cache = new DSPF_DB_CACHE();
    }
} const s_cache_setup;

constexpr std::int16_t LUMPED_DRIVER_NODE = 1;
constexpr std::int16_t LUMPED_LOAD_NODE = 2;

// The data folder and lower-case base device name of a device.
void device_folder_and_name(DEV_DEVICE_ENUM device, std::string& folder, std::string& name) {
    // The override folder wins over both family folders. The name is still derived from the device
    // below, so an override folder must use the same file names.
    if (!s_override_ddb_path.get().empty())
        folder = s_override_ddb_path.get();
    else if (s_use_not_shipped_ddbs)
        DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(device, folder);
    else
        DEV_FAMILY_MANAGER::get_ddb_fullpath_of(device, folder);
    DEV_PART_MANAGER parts;
    // Devices that share a base device read the base's databases; a device whose base comes back
    // as the zero value uses its own name.
    DEV_DEVICE_ENUM const base = parts.get_base_device_of(device);
    name = dstr_get_debug_string(base == DEV_DEVICE_ENUM{} ? device : base);
    gen_tolower(name);
}

}  // namespace

// ---------------------------------------------------------------- the view

DSPF_RC_DATA const& DSPF_NET::get_rc_data() const {
    // A wrapper made from a device alone has no RC database, so an RC query through its views
    // stops at this check, while topology queries still work.
    DSPF_WIRE_INFO const* rc = m_wrapper == nullptr ? nullptr : m_wrapper->m_rcdata_wire_info;
    DSPF_CHECK(rc != nullptr, "m_rcdata_wire_info");
    std::uint32_t const index = m_circuit->m_rc_data_index;
    if (index >= rc->m_rc_data_vector.size()) [[unlikely]]
        dspf_refuse_record(rc, "a circuit's RC-data index is past the RC data", DSPF_SOURCE_UNIT);
    DSPF_RC_DATA const& data = rc->m_rc_data_vector.data()[index];  // bound-checked above
    // The arrays of a mapped file are followed only inside it.
    if (DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(rc)) {
        if (!mapping->holds(data.resistors(), data.m_number_of_resistors, sizeof(DSPF_RESISTOR),
                            alignof(DSPF_RESISTOR)) ||
            !mapping->holds(data.capacitors(), data.m_number_of_nodes, sizeof(float), alignof(float))) [[unlikely]]
            dspf_refuse_record(rc, "an RC data's arrays lie outside the file", DSPF_SOURCE_UNIT);
    }
    return data;
}

std::vector<KSPC_RESISTOR> DSPF_NET::get_resistors(int temperature) const {
    DSPF_RC_DATA const& rc = get_rc_data();
    std::vector<KSPC_RESISTOR> result = m_wrapper->m_rcdata_wire_info->get_resistors(rc, temperature);
    // Lumped mode replaces the network by one resistor with the mean, not the sum, of the values:
    // 2, 4 and 6 become a single 4 between nodes 1 and 2. An empty list stays empty, which also
    // keeps the division from a zero count.
    if (s_dspf_net_use_lumped_rc && !result.empty()) {
        double sum = 0.0;
        for (KSPC_RESISTOR const& r : result) sum += r.m_value;
        float const mean = static_cast<float>(sum / static_cast<double>(result.size()));
        result.assign(1, KSPC_RESISTOR{LUMPED_DRIVER_NODE, LUMPED_LOAD_NODE, mean});
    }
    return result;
}

std::vector<KSPC_CAPACITOR> DSPF_NET::get_capacitors() const {
    DSPF_RC_DATA const& rc = get_rc_data();
    std::vector<KSPC_CAPACITOR> result;
    // The whole capacitance goes on the driver node, so node 2 of the lumped network carries none.
    // Otherwise a node's number is its index in the array, and nodes without positive capacitance
    // are left out.
    if (s_dspf_net_use_lumped_rc) {
        result.push_back(KSPC_CAPACITOR{LUMPED_DRIVER_NODE, 0, rc.get_total_cap()});
        return result;
    }
    result.reserve(rc.m_number_of_nodes);
    float const* caps = rc.capacitors();
    for (unsigned n = 0; n < rc.m_number_of_nodes; ++n)
        if (caps[n] > 0.0f) result.push_back(KSPC_CAPACITOR{static_cast<std::int16_t>(n), 0, caps[n]});
    return result;
}

int DSPF_NET::get_number_of_nodes() const {
    DSPF_RC_DATA const& rc = get_rc_data();
    // Node 0 counts as well: with a resistor the lumped network has nodes 0, 1 and 2, without one
    // only 0 and 1.
    if (s_dspf_net_use_lumped_rc) return rc.m_number_of_resistors != 0 ? 3 : 2;
    return rc.m_number_of_nodes;
}

DSPF_NODE_AND_MODEL DSPF_NET::get_driver_circuit_node_and_switch_model(int i) const {
    DSPF_NODE_AND_MODEL word = m_circuit->get_driver_circuit_node_and_switch_model(i);
    if (s_dspf_net_use_lumped_rc) word.first = LUMPED_DRIVER_NODE;
    return word;
}

DSPF_NODE_AND_MODEL DSPF_NET::get_load_circuit_node_and_switch_model(int i) const {
    DSPF_NODE_AND_MODEL word = m_circuit->get_load_circuit_node_and_switch_model(i);
    if (s_dspf_net_use_lumped_rc) word.first = LUMPED_LOAD_NODE;
    return word;
}

DSPF_NODE_AND_MODEL DSPF_NET::get_dygr_matched_load_circuit_node_and_switch_model(int i) const {
    return get_load_circuit_node_and_switch_model(i);
}

DSPF_NODE_AND_MODEL DSPF_NET::get_non_dygr_matched_load_circuit_node_and_switch_model(int i) const {
    // Matched loads are numbered first: with 5 of them, unmatched load 2 is load 7. A negative
    // index would land among the matched loads, hence the check.
    DSPF_CHECK(i >= 0, "i >= 0");
    return get_load_circuit_node_and_switch_model(static_cast<int>(get_num_dygr_matched_loads()) + i);
}

DSPF_SRAM_INDICES DSPF_NET::get_load_sram_indices(int i) const {
    return m_wrapper->m_circuit_wire_info->get_fanout_sram_indices(m_circuit->m_sram_indices_index, i);
}

// ---------------------------------------------------------------- the wrapper

DSPF_WRAPPER::DSPF_WRAPPER(DEV_DEVICE_ENUM device, char const* extraction_corner) {
    std::string folder;
    std::string name;
    device_folder_and_name(device, folder, name);
    std::string const corner = s_override_extraction_corner.get().empty() ? std::string(extraction_corner)
                                                                          : s_override_extraction_corner.get();
    m_ddb_path = folder + "/ddb_" + name + "_dspf_routing_models_" + corner;
    open();
}

DSPF_WRAPPER::DSPF_WRAPPER(char const* path) : m_ddb_path(path) {
    // The cache gets paths without the extension, as the device constructors build them:
    // "x/ddb_a.mdb" becomes "x/ddb_a".
    if (m_ddb_path.size() >= 4 && m_ddb_path.compare(m_ddb_path.size() - 4, 4, ".mdb") == 0)
        m_ddb_path.resize(m_ddb_path.size() - 4);
    open();
}

DSPF_WRAPPER::DSPF_WRAPPER(DEV_DEVICE_ENUM device) { load_common_ddb_for_device(device); }

void DSPF_WRAPPER::open() {
    m_rcdata_wire_info = global_db_cache->get_db(m_ddb_path.c_str());
    try {
        // RC data without circuits marks a split corner database, whose circuits come from the
        // common one. Otherwise both pointers name one database under a single count, which
        // close_all relies on.
        bool const split =
            !m_rcdata_wire_info->m_rc_data_vector.empty() && m_rcdata_wire_info->m_unique_dspf_circuits.empty();
        m_circuit_wire_info = split ? global_db_cache->get_common_db(m_ddb_path.c_str()) : m_rcdata_wire_info;
        open_compressed();
    } catch (...) {
        // A wrapper is never left half built: what it opened is closed
        // again, so that no count outlives a failed construction.
        close_all();
        throw;
    }
}

void DSPF_WRAPPER::close_all() {
    if (m_compressed_wire_info != nullptr) global_db_cache->close_db(m_compressed_wire_info);
    // One count covers both roles when the pointers are equal, so it is given back once. If
    // opening the circuit database failed, its pointer is still null and the RC database is closed
    // here. The compressed database has a count of its own, even when it is the same database.
    if (m_rcdata_wire_info != nullptr && m_rcdata_wire_info != m_circuit_wire_info)
        global_db_cache->close_db(m_rcdata_wire_info);
    if (m_circuit_wire_info != nullptr) global_db_cache->close_db(m_circuit_wire_info);
    m_compressed_wire_info = nullptr;
    m_rcdata_wire_info = nullptr;
    m_circuit_wire_info = nullptr;
    m_compressed_circuits = nullptr;
}

void DSPF_WRAPPER::load_common_ddb_for_device(DEV_DEVICE_ENUM device) {
    std::string folder;
    std::string name;
    device_folder_and_name(device, folder, name);
    int const family = static_cast<int>(dev_get_family_of_device(device));
    m_rcdata_wire_info = nullptr;
    // These two families read their circuits from the 100c corner database; the others read the
    // common one. Either way the RC pointer stays null.
    if (family == 15 || family == 50) {
        m_ddb_path = folder + "/ddb_" + name + "_dspf_routing_models_100c";
        m_circuit_wire_info = global_db_cache->get_db(m_ddb_path.c_str());
    } else {
        m_ddb_path = folder + "/ddb_" + name + "_dspf_routing_models_common";
        m_circuit_wire_info = global_db_cache->get_common_db(m_ddb_path.c_str());
    }
    try {
        open_compressed();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the count taken above must be
        // given back here.
        close_all();
        throw;
    }
}

void DSPF_WRAPPER::open_compressed() {
    // The compressed circuits may come from a common database that another
    // wrapper opened: a count of this wrapper's own keeps them mapped after
    // that wrapper closes it.
    m_compressed_circuits = global_db_cache->open_compressed_db(m_ddb_path.c_str(), m_compressed_wire_info);
}

DSPF_WRAPPER::~DSPF_WRAPPER() {
    if (s_close_files) close_all();
}

namespace {

// Element `id` of a circuit list of a database (a stored id past the list is
// a damaged file).
DSPF_CIRCUIT const& circuit_at(SHM_MMAP_VECTOR<DSPF_CIRCUIT> const& circuits, unsigned id) {
    if (id >= circuits.size()) [[unlikely]]
        dspf_refuse_record(&circuits, "a circuit id is past the circuit list", DSPF_SOURCE_UNIT);
    return circuits.data()[id];
}

}  // namespace

DSPF_NET DSPF_WRAPPER::get_dspf_net_by_index(DSPF_CIRCUIT_ID id) const {
    if (!id.valid()) return DSPF_NET(this, nullptr, DSPF_CIRCUIT_ID());
    return DSPF_NET(this, &circuit_at(m_circuit_wire_info->m_unique_dspf_circuits, id.value()), id);
}

DSPF_NET DSPF_WRAPPER::get_dspf_net(unsigned gid) const {
    return get_dspf_net_by_index(m_circuit_wire_info->get_dspf_circuit_index(gid));
}

DSPF_NET DSPF_WRAPPER::get_compressed_dspf_net_by_index(DSPF_CIRCUIT_ID id) const {
    if (!id.valid() || m_compressed_circuits == nullptr) return DSPF_NET();
    return DSPF_NET(this, &circuit_at(m_compressed_circuits->m_compressed_dspf_circuits, id.value()), id);
}

DSPF_NET DSPF_WRAPPER::get_compressed_dspf_net(unsigned gid) const {
    DSPF_CIRCUIT_ID const id = m_circuit_wire_info->get_dspf_circuit_index(gid);
    // Two steps: the gid gives a circuit id, and the mapping at that id gives the index in the
    // compressed list. An id mapped to an invalid one ends as an empty view.
    if (!id.valid() || m_compressed_circuits == nullptr) return DSPF_NET();
    SHM_MMAP_VECTOR<DSPF_CIRCUIT_ID> const& mapping = m_compressed_circuits->m_circuit_mapping;
    if (id.value() >= mapping.size()) [[unlikely]]
        dspf_refuse_record(&mapping, "a circuit id is past the compressed circuit mapping", DSPF_SOURCE_UNIT);
    return get_compressed_dspf_net_by_index(mapping.data()[id.value()]);
}

DSPF_NET DSPF_WRAPPER::get_rpi_dspf_net(unsigned gid) const {
    if (m_compressed_circuits == nullptr) return DSPF_NET();
    auto const found = m_compressed_circuits->m_rpi_circuit_index.find(gid);
    if (found == m_compressed_circuits->m_rpi_circuit_index.end()) return DSPF_NET();
    // The rpi index holds ids of the main circuit list, so the view is built from there and not
    // from the compressed circuits.
    return get_dspf_net_by_index(found->second);
}

bool DSPF_WRAPPER::mcf_flag(DSPF_CIRCUIT_ID id) const {
    return m_compressed_circuits != nullptr && id.valid() && id.value() < m_compressed_circuits->m_is_from_mcf.size() &&
           m_compressed_circuits->m_is_from_mcf[id.value()] != 0;
}

bool DSPF_WRAPPER::is_from_mcf(unsigned gid) const {
    return mcf_flag(m_circuit_wire_info->get_dspf_circuit_index(gid));
}

DSPF_NET DSPF_WRAPPER::get_non_mcf_dspf_net(unsigned gid) const {
    DSPF_CIRCUIT_ID id = m_circuit_wire_info->get_dspf_circuit_index(gid);
    if (!id.valid() || !mcf_flag(id)) return get_dspf_net_by_index(id);
    // A switch-model circuit stands for the extracted circuit at the end of
    // its chain of first internal buffers. A chain longer than the number
    // of circuits has a cycle (a damaged file): no circuit, as at the other
    // dead ends.
    std::size_t const bound = m_circuit_wire_info->m_unique_dspf_circuits.size();
    // Each step goes on from the circuit of internal load 0. With 3 circuits the loop visits at
    // most 4, one more than a chain without repeats can have. An end circuit that is itself
    // flagged stands for no extracted circuit and gives an empty view.
    for (std::size_t step = 0; step <= bound; ++step) {
        DSPF_CIRCUIT const& c = circuit_at(m_circuit_wire_info->m_unique_dspf_circuits, id.value());
        if (c.get_num_internal_loads() == 0) return mcf_flag(id) ? DSPF_NET() : get_dspf_net_by_index(id);
        id = m_circuit_wire_info->get_dspf_circuit_index(c.get_non_dygr_matched_load_gid(0));
        if (!id.valid()) return DSPF_NET();
    }
    return DSPF_NET();
}

bool DSPF_WRAPPER::is_internal_buffer_gid(unsigned gid) const {
    auto const& reverse = m_circuit_wire_info->m_reverse_internal_buffer_gid_hash;
    return !reverse.empty() && reverse.find(gid) != reverse.end();
}

void DSPF_WRAPPER::get_internal_buffer_string_representation(unsigned gid, std::string& name) const {
    m_circuit_wire_info->get_internal_buffer_string_representation(gid, name);
}

std::uint32_t DSPF_WRAPPER::get_num_srams() const {
    auto const& base = m_circuit_wire_info->m_base_sram_index;
    return base.empty() ? 0u : static_cast<std::uint32_t>(base[base.size() - 1]);
}

std::uint32_t DSPF_WRAPPER::get_sram_index(unsigned gid, int ibit) const {
    return m_circuit_wire_info->get_sram_index(gid, ibit);
}

std::size_t DSPF_WRAPPER::get_num_dspf_nets() const { return m_circuit_wire_info->m_unique_dspf_circuits.size(); }
