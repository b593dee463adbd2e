// The routing model, its transfer package and its handler.
#include "db/cdb_re/cdb_re_routing_model.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using FOREST_INT = KGL::FOREST<int, int>;
using PACKAGE = CDB_ROUTING_MODEL_TRANSFER_PACKAGE;

constexpr int POS_ROUTING = 558;
constexpr int POS_BLC = 560;
constexpr int POS_CRF = 562;
constexpr int POS_FCD = 564;
constexpr int POS_USE_FDI = 566;
constexpr int POS_TILE_SETTINGS = 568;
constexpr int POS_TILE_USAGE = 570;
constexpr int POS_VOLTAGES = 572;
constexpr int POS_DANGLING = 574;
constexpr int POS_PRESSLACKS = 576;
constexpr int POS_VAL = 79;
constexpr const char* WRITE_ERROR_LINE = "An error occurred while writing the database.";

// A list of 32-bit integers: count, group, the elements as one block.
void xfr_int_block(SEG& segment, std::vector<std::int32_t>& values) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, values.size(), 4);
    if (segment.is_reading()) values.resize(size);
    if (size != 0) segment.xfr_bytes(values.data(), static_cast<std::size_t>(size) * 4u);
    segment.end_group();
}

// One nesting level of a list of lists: count, group, each element as "val".
template <class T, class FN>
void xfr_nested(SEG& segment, std::vector<T>& values, FN&& xfr_one) {
    // Each element takes at least its own count (4 bytes).
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, values.size(), 4);
    if (segment.is_reading()) values.resize(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.set_member("val", POS_VAL);
        xfr_one(values[i]);
    }
    segment.end_group();
}

unsigned live_nodes(const FOREST_INT* network) {
    if (network == nullptr) return 0;
    return static_cast<unsigned>(network->num_node_ids() - network->free_list_size());
}

// The live nodes less the split routing registers' port nodes.
unsigned live_routing_nodes(const CDB_RE_ROUTING& routing) { return routing.size(); }

// The file's full path without its extension, made absolute.
std::string target_path_of(const KDB_FILE& file) {
    std::filesystem::path path(file.get_full_path());
    path.replace_extension();
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? path : full).lexically_normal().string();
}

// Posts a persistence-service error; other errors pass on.
void post_pdb_error(const VELMORA_EXCEPTION& e) {
    if (!e.get_error().m_error) CDB_RE_FAIL("m_error");
    msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
}

bool is_pdb_error(const VELMORA_EXCEPTION& e) { return !e.get_error().m_error || e.get_error().is_a<PDB_ERRC>(); }

}  // namespace

// ---------------------------------------------------------------- model

const std::string CDB_ROUTING_MODEL::s_model_type_string = "routing";

CDB_ROUTING_MODEL::~CDB_ROUTING_MODEL() {
    delete m_routing;
    for (network_type* network : m_networks) delete network;
    delete m_tile_settings;
    delete m_tile_usage;
}

// ---------------------------------------------------------------- package

void CDB_ROUTING_MODEL_TRANSFER_PACKAGE::operator<<(SEG& segment) {
    // What the references of a package being read make is the package's
    // until its reader takes it over: a read that fails anywhere (in a
    // record, in a check after the last one, at the end of the stream)
    // frees the package, and with it each of them once.
    if (segment.is_reading()) m_owns_contents = true;
    segment.begin_object(s_thunk, this);
    segment.set_member("m_routing", POS_ROUTING);
    segment.xfr_ptr(m_routing, CDB_RE_ROUTING_THUNK::s_thunk);
    segment.set_member("m_blc_network", POS_BLC);
    segment.xfr_ptr(m_blc_network, FOREST_INT::s_thunk);
    segment.set_member("m_crf_network", POS_CRF);
    segment.xfr_ptr(m_crf_network, FOREST_INT::s_thunk);
    segment.set_member("m_fcd_network", POS_FCD);
    segment.xfr_ptr(m_fcd_network, FOREST_INT::s_thunk);
    segment.set_member("m_use_fdi_set", POS_USE_FDI);
    segment.xfr_ptr(m_use_fdi_set, CDB_RE_GID_SET_THUNK::s_thunk);
    segment.set_member("m_tile_settings", POS_TILE_SETTINGS);
    segment.xfr_ptr(m_tile_settings, CDB_RE_TILE_SETTINGS_THUNK::s_thunk);
    segment.set_member("m_tile_usage", POS_TILE_USAGE);
    segment.xfr_ptr(m_tile_usage, CDB_RE_BOOL_VECTOR_THUNK::s_thunk);
    segment.set_member("m_power_supply_voltages", POS_VOLTAGES);
    xfr_nested(segment, m_power_supply_voltages, [&segment](std::vector<std::vector<std::int32_t>>& middle) {
        xfr_nested(segment, middle, [&segment](std::vector<std::int32_t>& inner) { xfr_int_block(segment, inner); });
    });
    segment.set_member("m_dangling_wires", POS_DANGLING);
    xfr_int_block(segment, m_dangling_wires);
    segment.set_member("m_preserved_slacks", POS_PRESSLACKS);
    m_preserved_slacks << segment;
    segment.end_object();
    // A package read hands each network to the model, which owns and frees
    // it: a stream that names one network twice cannot be taken.
    if (segment.is_reading() &&
        ((m_blc_network != nullptr && (m_blc_network == m_crf_network || m_blc_network == m_fcd_network)) ||
         (m_crf_network != nullptr && m_crf_network == m_fcd_network))) {
        pdb_internal_error("the archive names one network for two of blc, crf and fcd");
    }
}

// ---------------------------------------------------------------- handler

CDB_ROUTING_MODEL_HANDLER::CDB_ROUTING_MODEL_HANDLER()
    : m_type_name(CDB_ROUTING_MODEL::s_model_type_string), m_type_extension("cdb") {}

CDB_ROUTING_MODEL_HANDLER::~CDB_ROUTING_MODEL_HANDLER() = default;

bool CDB_ROUTING_MODEL_HANDLER::has_bak_support() const { return cfg_is_on("cdb_routing_support_bak", true); }

KDB_MODEL* CDB_ROUTING_MODEL_HANDLER::create_new_model(const KDB_PATH& path) {
    std::vector<FOREST_INT*> networks;
    for (std::size_t i = 0; i < CDB_ROUTING_MODEL::NUM_NETWORK_TYPES; ++i) networks.push_back(new FOREST_INT());
    return allocate_model_from_network_and_path(networks, path);
}

CDB_ROUTING_MODEL* CDB_ROUTING_MODEL_HANDLER::allocate_model_from_network_and_path(
    const std::vector<FOREST_INT*>& networks, const KDB_PATH& path) {
    std::unique_ptr<CDB_ROUTING_MODEL> model(new CDB_ROUTING_MODEL());
    model->m_networks = networks;
    if (model->m_networks.size() != CDB_ROUTING_MODEL::NUM_NETWORK_TYPES) {
        // The caller keeps its forests when the list is refused.
        model->m_networks.clear();
        MSG_INTERNAL_ERROR::report("m_networks.size() == NUM_NETWORK_TYPES", CDB_RE_MODULE_TAG, "h/cdb_re_network_sys",
                                   __LINE__);
    }
    model->m_header = KDB_MODEL_HEADER(path, CDB_ROUTING_MODEL::s_model_type_string, std::string());
    return model.release();
}

CDB_ROUTING_MODEL_TRANSFER_PACKAGE::~CDB_ROUTING_MODEL_TRANSFER_PACKAGE() {
    if (m_owns_contents) delete_contents();
}

void CDB_ROUTING_MODEL_TRANSFER_PACKAGE::delete_contents() {
    // A damaged archive may name one network twice (a network can never be
    // the routing store: a reference of another class is refused).
    if (m_crf_network == m_blc_network) m_crf_network = nullptr;
    if (m_fcd_network == m_blc_network || m_fcd_network == m_crf_network) m_fcd_network = nullptr;
    delete m_routing;
    delete m_blc_network;
    delete m_crf_network;
    delete m_fcd_network;
    delete m_use_fdi_set;
    delete m_tile_settings;
    delete m_tile_usage;
    m_routing = nullptr;
    m_blc_network = m_crf_network = m_fcd_network = nullptr;
    m_use_fdi_set = nullptr;
    m_tile_settings = nullptr;
    m_tile_usage = nullptr;
    m_owns_contents = false;
}

bool CDB_ROUTING_MODEL_HANDLER::write_model_to_file(KDB_MODEL* kdb_model, const KDB_FILE& file, bool bak) {
    GEN_PROFILE_BIN_SCOPE bin("CDB_RE", "CDB_ROUTING_MODEL_HANDLER::write_model_to_file");
    if (kdb_model == nullptr || kdb_model->get_type() != CDB_ROUTING_MODEL::s_model_type_string) return false;
    auto* model = dynamic_cast<CDB_ROUTING_MODEL*>(kdb_model);
    if (model == nullptr) return false;

    file.touch();
    const std::string target = target_path_of(file);
    msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER: writing to %s", target.c_str());

    PACKAGE package;
    package.m_routing = model->m_routing;
    package.m_blc_network = model->m_networks[0];
    package.m_crf_network = model->m_networks[1];
    package.m_fcd_network = model->m_networks[2];
    package.m_use_fdi_set = nullptr;
    package.m_tile_settings = model->m_tile_settings;
    package.m_tile_usage = model->m_tile_usage;
    package.m_power_supply_voltages = model->m_power_supply_voltages;
    package.m_dangling_wires = model->m_dangling_wires;
    package.m_preserved_slacks.m_data = model->m_preserved_slacks.m_data;

    msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER writing %u nodes to blc, %u to crf, %u to fcd",
                    live_nodes(package.m_blc_network), live_nodes(package.m_crf_network),
                    live_nodes(package.m_fcd_network));
    if (package.m_routing != nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER writing %u nodes to routing",
                        live_routing_nodes(*package.m_routing));
    }
    if (package.m_tile_settings != nullptr && package.m_tile_usage != nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER write %u tile settings, %u tile usage",
                        static_cast<unsigned>(package.m_tile_settings->size()),
                        static_cast<unsigned>(package.m_tile_usage->size()));
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER write is missing tile settings and usage: %s",
                        target.c_str());
    }

    if (bak) {
        // The model's own file (made by the touch above) marks the bak form:
        // its extension sends the read to the routing-constraints reader.
        const bool written = write_routing_to_rcf(target, model);
        if (!written) msg_vdebug_impl(MSG_D_LEVEL_2, WRITE_ERROR_LINE);
        return written;
    }

    PDB_ARCHIVE archive;
    try {
        archive.open(target.c_str());
        pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<SEG, PACKAGE>, static_cast<const void*>(&package), 32768,
                      3, CLW_COMPRESSION_DEFAULT);
    } catch (const VELMORA_EXCEPTION& e) {
        if (!is_pdb_error(e)) throw;
        post_pdb_error(e);
        msg_vdebug_impl(MSG_D_LEVEL_2, WRITE_ERROR_LINE);
        return false;
    }
    try {
        archive.close();
    } catch (const VELMORA_EXCEPTION& e) {
        if (!is_pdb_error(e)) throw;
        post_pdb_error(e);
    }
    return true;
}

KDB_MODEL* CDB_ROUTING_MODEL_HANDLER::read_model_from_file(const KDB_PATH& path, const KDB_FILE& file) {
    if (!file.exists()) return nullptr;
    const std::string target = target_path_of(file);
    msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER: reading from %s", target.c_str());

    bool success = true;
    PACKAGE* raw = nullptr;
    if (file.get_extension() == get_type_extension() + get_bak_suffix()) {
        raw = read_routing_from_rcf(target, success);
    } else {
        PDB_ARCHIVE archive;
        archive.open(target.c_str());
        pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<SEG, PACKAGE>, raw, nullptr, __FILE__, __LINE__, "CDB_RE");
        archive.close();
    }
    if (!success || raw == nullptr) return nullptr;
    std::unique_ptr<PACKAGE> package(raw);
    // The pointees are released unless they move into the model.
    std::unique_ptr<CDB_RE_ROUTING> routing(package->m_routing);
    std::unique_ptr<FOREST_INT> blc(package->m_blc_network);
    std::unique_ptr<FOREST_INT> crf(package->m_crf_network);
    std::unique_ptr<FOREST_INT> fcd(package->m_fcd_network);
    std::unique_ptr<KTL_HASH_SET_LITE<unsigned int>> use_fdi(package->m_use_fdi_set);
    std::unique_ptr<std::vector<CDB_PWR_TILE_SETTING_ENUM>> tile_settings(package->m_tile_settings);
    std::unique_ptr<KTL_BOOL_VECTOR> tile_usage(package->m_tile_usage);
    package->m_owns_contents = false;

    // The networks' records hold links that navigation follows unchecked,
    // and their counts are trusted from here on: check them first.
    for (const FOREST_INT* network : {blc.get(), crf.get(), fcd.get()}) {
        if (network == nullptr) continue;
        const std::string fault = cdb_re_routing_pdb_network_fault(*network);
        if (!fault.empty())
            pdb_throw(pdb_corrupt_archive_errc(), target, "a network read does not hold together: " + fault);
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER read %u nodes from blc, %u from crf, %u from fcd",
                    live_nodes(blc.get()), live_nodes(crf.get()), live_nodes(fcd.get()));
    if (tile_settings && tile_usage) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER read %u tile settings, %u tile usage",
                        static_cast<unsigned>(tile_settings->size()), static_cast<unsigned>(tile_usage->size()));
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER read is missing tile settings and usage: %s",
                        target.c_str());
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER read %u power supply voltage settings",
                    static_cast<unsigned>(package->m_power_supply_voltages.size()));

    if (!blc || !crf || !fcd) {
        // A package without its three networks is a damaged archive, not a
        // fault of this program: post it and read no model (what was read
        // is freed with the holders above, the use-FDI set included).
        msg_post<VELMORA_ERRC>(velmora_make_error(pdb_corrupt_archive_errc(), target, "network_ptr"), false, nullptr);
        return nullptr;
    }
    std::unique_ptr<CDB_ROUTING_MODEL> model(
        allocate_model_from_network_and_path({blc.release(), crf.release(), fcd.release()}, path));
    model->m_tile_settings = tile_settings.release();
    model->m_tile_usage = tile_usage.release();
    model->m_power_supply_voltages = package->m_power_supply_voltages;
    model->m_dangling_wires = package->m_dangling_wires;
    model->m_routing = routing.release();
    model->m_preserved_slacks.m_data.swap(package->m_preserved_slacks.m_data);
    if (model->m_routing != nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "CDB_ROUTING_MODEL_HANDLER read %u nodes from routing",
                        live_routing_nodes(*model->m_routing));
    }
    return model.release();
}
