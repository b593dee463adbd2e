// The bak form of the routing model: routing-constraints files of the three
// component networks, written and read through the routing-constraints
// library, and the dangling-wires text file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "db/bak/bak_eco_re_impl.h"
#include "platform/gen/gen_number.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_routing_model.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/cut/cut_dev_rtl_util.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"

// Saves the three component networks and the dangling wires of a routing model to files sharing
// one target path, and rebuilds a transfer package from them. Both directions walk the same map of
// graph types to extensions, so they agree on the file names, and both get their library wrapper
// from get_rcf_wrapper. Dangling wires come last, after all three networks have gone through, and
// travel as text lines that hold either an RTL path or a decimal index. The reader fills one
// package piece by piece and gives it to the caller only if every step succeeded.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

using FOREST_INT = KGL::FOREST<int, int>;
using PACKAGE = CDB_ROUTING_MODEL_TRANSFER_PACKAGE;

// The value the routing store passes with the write source (the library's).
constexpr int WRITE_SOURCE_LEVEL = 4;

std::string network_file(const std::string& target, const std::string& extension) {
    return FIO_PATH(target).add_extension(extension, FIO_EXTENSION_TYPE_ROUTING_CONSTRAINTS).fullpath();
}

std::string dangling_wires_file(const std::string& target) {
    return FIO_PATH(target).add_extension("dangling_wires", FIO_EXTENSION_TYPE_TEXT).fullpath();
}

// The current device's routing graph; "rt_info" when there is none.
const DYGR_ROUTE_INFO* checked_route_info() {
    // Both users pass the result straight to CUT_DEV_RTL_UTIL::initialize, which has to come
    // before RTL paths and ids are converted.
    const DYGR_ROUTE_INFO* const rt_info = CDB_RE_ROUTING::find_dygr_route_info();
    CDB_RE_CHECK(rt_info != nullptr, "rt_info");
    return rt_info;
}

// A line that is a decimal integer (optional sign) fitting 32 signed bits.
bool parse_decimal_id(const std::string& line, std::int32_t& id) {
    // On failure id is left unchanged and the caller tries the line as an RTL path. "+12" gives
    // 12, while "2147483648" does not fit and is rejected.
    GEN_NUMBER_RULES rules;
    rules.m_plus = true;
    const GEN_NUMBER<std::int32_t> number = gen_parse_number<std::int32_t>(line, rules);
    if (!number.ok()) return false;
    id = number.m_value;
    return true;
}

// Frees a read package with everything it received.
void destroy_package(PACKAGE* package) {
    package->delete_contents();
    // The contents go first, while the package that points to them still exists. As the deleter of
    // the reader's unique_ptr, this runs on every early return there.
    delete package;
}

}  // namespace

// The keys are the graph types handed to set_write_source and switched on when reading, so a new
// entry also needs a case in read_routing_from_rcf, or reading ends in its default branch. Being a
// std::map, it is walked in the order 1, 2, 3.
const std::map<int, std::string> CDB_ROUTING_MODEL_HANDLER::s_graph_file_type_map = {
    {1, ".blc"}, {2, ".crf"}, {3, ".fcd"}};

CDB_ROUTING_MODEL_HANDLER::RCF_WRAPPER_PTR CDB_ROUTING_MODEL_HANDLER::get_rcf_wrapper() {
    const RCF_DRL_LIBRARY& library = rcf_drl_library();
    if (library.factory == nullptr || library.destroy == nullptr) CDB_RE_FAIL(library.error);
    // The wrapper is made by the library's factory and must be freed by the library's own destroy
    // function, hence the custom deleter.
    RCF_WRAPPER_PTR wrapper(library.factory(), library.destroy);
    CDB_RE_CHECK(wrapper != nullptr, "rcf");
    return wrapper;
}

bool CDB_ROUTING_MODEL_HANDLER::write_routing_to_rcf(const std::string& target_path, CDB_ROUTING_MODEL* model) {
    const RCF_WRAPPER_PTR wrapper = get_rcf_wrapper();
    CDB_RE_CHECK(model->m_netlist != nullptr, "netlist");
    const bool compress = !cfg_is_on("katm_disable_compression", false);
    if (cfg_is_on("khd_force_bak_export_rtl", true)) wrapper->use_rtl_names();
    // The modes are set once for all three networks, so the loop below relies on them outlasting
    // the clear() that ends each pass.
    wrapper->set_bak_mode(true);

    bool failed = false;
    for (const auto& [graph_type, extension] : s_graph_file_type_map) {
        const std::string path = network_file(target_path, extension);
        wrapper->set_write_source(model, model->m_netlist, WRITE_SOURCE_LEVEL, graph_type);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Writing RCF to %s", path.c_str());
        if (!wrapper->write_rcf(path, true, false, model->m_netlist, compress)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to write RCF: %s", path.c_str());
            // The loop goes on after a failure, so each network is attempted and each failing path
            // is logged. The dangling wires are then not written.
            failed = true;
        }
        wrapper->clear();
    }
    if (failed) return false;

    const std::string wires_path = dangling_wires_file(target_path);
    KTL_ZOFSTREAM out;
    if (!out.open(wires_path, compress)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to write dangling wires: %s", wires_path.c_str());
        return false;
    }
    CUT_DEV_RTL_UTIL::initialize(checked_route_info());
    for (const std::int32_t wire : model->m_dangling_wires) {
        // The router index gets its top bit set to form the global id, and the reader masks it off
        // again: 5 becomes 0x80000005 here and comes back as 5.
        const std::string rtl_path =
            CUT_DEV_RTL_UTIL::mux_gid_to_rtl_path(static_cast<DEV_GLOBAL_ID>(wire) | 0x80000000u);
        // A wire whose multiplexer has no RTL path is kept as its router
        // index, which reads back the same.
        out << (rtl_path.empty() ? std::to_string(wire) : rtl_path) << "\n";
    }
    // Closing can fail even though the lines were accepted, so its result decides whether the
    // write succeeded.
    if (!out.close()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to write dangling wires: %s", wires_path.c_str());
        return false;
    }
    return true;
}

CDB_ROUTING_MODEL_TRANSFER_PACKAGE* CDB_ROUTING_MODEL_HANDLER::read_routing_from_rcf(const std::string& target_path,
                                                                                     bool& success) {
    success = true;
    // Owns everything read so far; a plain delete would skip delete_contents.
    std::unique_ptr<PACKAGE, void (*)(PACKAGE*)> package(new PACKAGE(), &destroy_package);
    package->m_routing = new CDB_RE_ROUTING();

    for (const auto& [graph_type, extension] : s_graph_file_type_map) {
        const std::string path = network_file(target_path, extension);
        if (!FIO_FILE_SYSTEM::exists(path)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Missing RCF file: %s", path.c_str());
            success = false;
            break;
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Reading RCF from %s", path.c_str());
        // Each file gets a fresh wrapper, unlike the writer, which reuses one.
        const RCF_WRAPPER_PTR wrapper = get_rcf_wrapper();
        wrapper->set_bak_mode(true);
        if (!wrapper->read_rcf(path, false, false)) {
            success = false;
            msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to load RCF file: %s", path.c_str());
            break;
        }
        // Must precede fill_routing and take_network, so that both the routing store and the
        // network are taken from the wrapper after the change.
        if (BAK_ECO_RE* const eco = BAK_ECO_RE::get()) eco->apply_eco(*wrapper);
        // All three passes fill the same routing store.
        wrapper->fill_routing(*package->m_routing);
        // Ownership passes to this function here: each case stores the pointer in the package, and
        // the default branch has to delete it itself.
        FOREST_INT* const network = wrapper->take_network();
        CDB_RE_CHECK(network != nullptr, "re_network");
        switch (graph_type) {
            case 1:
                package->m_blc_network = network;
                break;
            case 2:
                package->m_crf_network = network;
                break;
            case 3:
                package->m_fcd_network = network;
                // Only graph type 3 supplies the tile settings and usage.
                set_tile_setting_and_usage(package.get(), *wrapper);
                break;
            default:
                delete network;
                CDB_RE_FAIL("Unknown RE network graph type");
        }
        wrapper->clear();
    }
    if (!success) return nullptr;

    // Unless this setting is on, the networks are emptied but their objects stay, so the package
    // still carries three non-null networks. The routing store filled above is not touched.
    if (!cfg_is_on("cdb_re_rcf_to_re_network", false)) {
        CDB_RE_CHECK(package->m_blc_network != nullptr, "routing_model_pkg->m_blc_network");
        CDB_RE_CHECK(package->m_crf_network != nullptr, "routing_model_pkg->m_crf_network");
        CDB_RE_CHECK(package->m_fcd_network != nullptr, "routing_model_pkg->m_fcd_network");
        package->m_blc_network->clear();
        package->m_crf_network->clear();
        package->m_fcd_network->clear();
    }

    KTL_ZIFSTREAM in;
    const std::string wires_path = dangling_wires_file(target_path);
    // A dangling-wires file that cannot be opened is no error: the list just stays empty.
    if (in.open(wires_path)) {
        CUT_DEV_RTL_UTIL::initialize(checked_route_info());
        std::string line;
        while (in.getline(line)) {
            if (line.empty()) continue;
            std::int32_t id = 0;
            // The number is tried first because the writer falls back to a plain index for wires
            // without an RTL path.
            if (!parse_decimal_id(line, id)) {
                const DEV_GLOBAL_ID gid = CUT_DEV_RTL_UTIL::rtl_path_to_mux_gid(line);
                if (gid == DEV_ILLEGAL_GLOBAL_ID) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Unable to parse line: %s", line.c_str());
                    success = false;
                    break;
                }
                id = static_cast<std::int32_t>(gid & 0x7FFFFFFFu);
            }
            package->m_dangling_wires.push_back(id);
        }
        // A damaged compressed file would otherwise read as a shorter list.
        if (success && in.failed()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to read dangling wires: %s", wires_path.c_str());
            success = false;
        }
    }
    if (!success) return nullptr;
    // From here the caller owns the package and its contents.
    return package.release();
}

void CDB_ROUTING_MODEL_HANDLER::set_tile_setting_and_usage(CDB_ROUTING_MODEL_TRANSFER_PACKAGE* package,
                                                           RCF_DRL_RCF_WRAPPER& wrapper) {
    // Both are fetched into temporaries before the old ones are deleted, so the package keeps its
    // previous values until the new ones are complete. Empty results are stored as null, not as
    // empty containers.
    auto settings = std::make_unique<std::vector<CDB_PWR_TILE_SETTING_ENUM>>();
    auto usage = std::make_unique<KTL_BOOL_VECTOR>();
    wrapper.get_tile_settings(*settings);
    wrapper.get_tile_usage(*usage);
    delete package->m_tile_settings;
    delete package->m_tile_usage;
    package->m_tile_settings = settings->empty() ? nullptr : settings.release();
    package->m_tile_usage = usage->size() == 0 ? nullptr : usage.release();
}
