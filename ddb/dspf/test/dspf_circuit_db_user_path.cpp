// The circuit databases of a device as the database builder writes them and
// the delay estimators read them, in two processes:
//
//   dspf_circuit_db_user_path build   builds, into $DD_DDB_DATA_DIR, the base
//                                     database of a small die from seeded
//                                     extracted circuits, its compression (the
//                                     common database with the compressed
//                                     circuits and the corners 100c and 0c)
//                                     and the device's switch-model build (its
//                                     100c database, in the data folder
//                                     "switch_models" beside the device's),
//                                     and prints what each holds for the
//                                     die's gids;
//   dspf_circuit_db_user_path load    reads them through DSPF_WRAPPER by
//                                     device and corner (the switch-model
//                                     build with "dspf_override_ddb_path"
//                                     naming its folder) and prints the same;
//   dspf_circuit_db_user_path         runs both and compares.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_mcf_builder.h"
#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/dspf_transient_circuit.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_two_runs.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/gen/gen_string.h"

namespace {

constexpr DEV_DEVICE_ENUM DEVICE = DEV_DEVICE_SYN_W100;
constexpr int GROUPS = 12;
constexpr unsigned M = 0x80000000u;

// Wires W0 .. W(3g+2): W(3g) drives W(3g+1) and W(3g+2); the last element
// (kind 911) drives W1.
DYGR_DIE_PARAMS die() {
    DYGR_DIE_PARAMS params;
    for (int i = 0; i < 3 * GROUPS; ++i) params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, i});
    params.m_test_elements.push_back({static_cast<DEV_ELEMENT_ENUM>(911), 0, 0, 0});
    for (int g = 0; g < GROUPS; ++g) {
        params.m_test_edges.push_back({static_cast<std::uint32_t>(3 * g), static_cast<std::uint32_t>(3 * g + 1)});
        params.m_test_edges.push_back({static_cast<std::uint32_t>(3 * g), static_cast<std::uint32_t>(3 * g + 2)});
    }
    params.m_test_edges.push_back({static_cast<std::uint32_t>(3 * GROUPS), 1});
    return params;
}
unsigned num_gids() { return 3 * GROUPS + 1; }

std::string device_folder() {
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(DEVICE, folder);
    return folder;
}

// The data folder of the device's switch-model build.
std::string switch_model_folder() { return device_folder() + "/switch_models"; }

std::string prefix(std::string const& folder) {
    std::string name = dstr_get_debug_string(DEVICE);
    gen_tolower(name);
    return folder + "/ddb_" + name + "_dspf_routing_models_";
}

std::string id_text(DSPF_CIRCUIT_ID id) { return id.valid() ? std::to_string(id.value()) : "none"; }

void print_circuit(char const* corner, unsigned gid, DSPF_CIRCUIT_ID id, unsigned loads, int nodes, float cap,
                   DSPF_CIRCUIT_ID compressed) {
    std::printf("%s %u circuit %s loads %u nodes %d cap %.6g compressed %s\n", corner, gid - M, id_text(id).c_str(),
                loads, nodes, static_cast<double>(cap), id_text(compressed).c_str());
}

void print_mcf(unsigned gid, DSPF_CIRCUIT_ID id, bool mcf, DSPF_CIRCUIT_ID rpi, DSPF_CIRCUIT_ID non_mcf) {
    std::printf("mcf %u circuit %s from-mcf %d rpi %s extracted %s\n", gid - M, id_text(id).c_str(), mcf ? 1 : 0,
                id_text(rpi).c_str(), id_text(non_mcf).c_str());
}

// What a database holds for `gid`: its circuits from `circuits`, RC data from `rc`.
void print_stored(char const* corner, unsigned gid, DSPF_WIRE_INFO const& circuits, DSPF_WIRE_INFO const& rc,
                  DSPF_COMPRESSED_CIRCUITS const* compressed) {
    DSPF_CIRCUIT_ID const id = circuits.get_dspf_circuit_index(gid);
    if (!id.valid()) {
        print_circuit(corner, gid, id, 0, 0, 0.0f, DSPF_CIRCUIT_ID());
        return;
    }
    DSPF_CIRCUIT const& c = circuits.m_unique_dspf_circuits[id.value()];
    DSPF_RC_DATA const& data = rc.m_rc_data_vector[c.m_rc_data_index];
    DSPF_CIRCUIT_ID const mapped =
        compressed != nullptr ? compressed->m_circuit_mapping[id.value()] : DSPF_CIRCUIT_ID();
    print_circuit(corner, gid, id, c.get_num_dygr_matched_loads() + c.get_num_non_dygr_matched_loads(),
                  data.m_number_of_nodes, data.get_total_cap(), mapped);
}

void print_read(char const* corner, unsigned gid, DSPF_WRAPPER const& wrapper) {
    DSPF_NET const net = wrapper.get_dspf_net(gid);
    if (!net.get_circuit_id().valid()) {
        print_circuit(corner, gid, net.get_circuit_id(), 0, 0, 0.0f, DSPF_CIRCUIT_ID());
        return;
    }
    print_circuit(corner, gid, net.get_circuit_id(), net.get_num_loads(), net.get_number_of_nodes(),
                  net.get_total_cap(), wrapper.get_compressed_dspf_net(gid).get_circuit_id());
}

// One extracted corner of a group head: a chain driver - 1 - 2 with the two
// fanouts on nodes 1 and 2; resistances from the seeded levels, scaled per corner.
DSPF_TRANSIENT_RC_DATA extracted(float level, float scale, unsigned tc) {
    DSPF_TRANSIENT_RC_DATA heap;
    heap.set_number_of_resistors(2);
    heap.add_resistor({60.0f * level * scale, 0, 1, tc});
    heap.add_resistor({90.0f * level * scale, 1, 2, tc});
    heap.set_number_of_nodes(3);
    heap.add_capacitor(1e-15f * level, 1);
    heap.add_capacitor(2e-15f * level, 2);
    return heap;
}

int build() {
    DYGR_SCOPED_DEVICE device(die(), DEVICE);
    DYGR_ROUTE_INFO const& ri = *device.get_die().get_route_info();
    std::string const base_path = prefix(device_folder());
    std::filesystem::create_directories(device_folder());
    std::filesystem::create_directories(switch_model_folder());
    FIO_TEMP_DIR scratch("dspf_circuit_db_user_path");

    std::vector<unsigned> gids;
    for (unsigned i = 0; i < 3 * GROUPS; ++i) gids.push_back(M + i);
    DSPF_WIRE_INFO* base = nullptr;
    DSPF_WIRE_INFO* cold = nullptr;  // the 0c extraction of the same circuits
    auto base_file = DSPF_WIRE_INFO::create_database(base_path + "base", base, gids, 4 << 20);
    auto cold_file = DSPF_WIRE_INFO::create_database(scratch.string() + "/src_0c", cold, {}, 4 << 20);
    DSPF_BUILDER_TRANSIENT_DATA builder;
    unsigned const tc = base->map_res_temperature_coefficients_to_index(builder, 0.001f, 0.0f);
    cold->m_resistor_temperature_coefficients = base->m_resistor_temperature_coefficients;
    std::mt19937 random(58);
    for (int g = 0; g < GROUPS; ++g) {
        float const level = 1.0f + 0.25f * static_cast<float>(random() % 4);
        unsigned const head = M + static_cast<unsigned>(3 * g);
        std::vector<DSPF_TRANSIENT_CIRCUIT> records(1);
        DSPF_TRANSIENT_CIRCUIT& r = records[0];
        r.m_gid = head;
        r.m_rc_data_index = base->add_dspf_rc_data(builder, extracted(level, 1.0f, tc));
        cold->m_rc_data_vector.emplace_back(cold->get_allocator(), extracted(level, 0.9f, tc));
        r.m_drivers.push_back({0, 5, 0});
        r.add_fanout(head + 1, 1, 2, DSPF_SRAM_INDICES(1, 1));
        r.add_fanout(head + 2, 2, 2, DSPF_SRAM_INDICES(-1, -1));
        base->add_dspf_circuit(builder, ri.get_route_element(head), records);
    }
    for (unsigned i = 0; i < num_gids(); ++i) print_stored("base", M + i, *base, *base, nullptr);

    {
        DSPF_WIRE_INFO* common = nullptr;
        DSPF_WIRE_INFO* hot = nullptr;
        DSPF_WIRE_INFO* cool = nullptr;
        auto common_file = DSPF_WIRE_INFO::create_database(base_path + "common", common, {}, 4 << 20);
        auto hot_file = DSPF_WIRE_INFO::create_database(base_path + "100c", hot, {}, 4 << 20);
        auto cool_file = DSPF_WIRE_INFO::create_database(base_path + "0c", cool, {}, 4 << 20);
        auto* out = common_file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(common->get_allocator());
        common->compress_rc_data(*base, {base, cold}, {hot, cool}, *out);
        for (unsigned i = 0; i < num_gids(); ++i) print_stored("100c", M + i, *common, *hot, out);
        for (unsigned i = 0; i < num_gids(); ++i) print_stored("0c", M + i, *common, *cool, out);
    }
    {
        DSPF_MCF_BUILDER mcf_builder;
        DSPF_WIRE_INFO* mcf = nullptr;
        auto mcf_file = DSPF_WIRE_INFO::create_database(prefix(switch_model_folder()) + "100c", mcf, {}, 4 << 20);
        auto* out = mcf_file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(mcf->get_allocator());
        mcf_builder.add_mcf_circuits(*mcf, *base, *out);
        for (unsigned i = 0; i < num_gids(); ++i) {
            unsigned const gid = M + i;
            DSPF_CIRCUIT_ID const id = mcf->get_dspf_circuit_index(gid);
            bool const from_mcf =
                id.valid() && id.value() < out->m_is_from_mcf.size() && out->m_is_from_mcf[id.value()];
            auto const rpi = out->m_rpi_circuit_index.find(gid);
            // The extracted circuit behind a switch-model one: the end of its chain of first buffers.
            DSPF_CIRCUIT_ID non_mcf = id;
            while (non_mcf.valid() && non_mcf.value() < out->m_is_from_mcf.size() &&
                   out->m_is_from_mcf[non_mcf.value()]) {
                DSPF_CIRCUIT const& c = mcf->m_unique_dspf_circuits[non_mcf.value()];
                non_mcf = c.get_num_internal_loads() == 0
                              ? DSPF_CIRCUIT_ID()
                              : mcf->get_dspf_circuit_index(c.get_non_dygr_matched_load_gid(0));
            }
            print_mcf(gid, id, from_mcf, rpi == out->m_rpi_circuit_index.end() ? DSPF_CIRCUIT_ID() : rpi->second,
                      non_mcf);
        }
    }
    return 0;
}

int load() {
    DYGR_SCOPED_DEVICE device(die(), DEVICE);
    {
        DSPF_WRAPPER base(DEVICE, "base");
        for (unsigned i = 0; i < num_gids(); ++i) print_read("base", M + i, base);
    }
    {
        DSPF_WRAPPER hot(DEVICE, "100c");
        DSPF_WRAPPER cool(DEVICE, "0c");
        for (unsigned i = 0; i < num_gids(); ++i) print_read("100c", M + i, hot);
        for (unsigned i = 0; i < num_gids(); ++i) print_read("0c", M + i, cool);
    }
    {
        // The switch-model build is the device's 100c database in its own
        // data folder: a database with circuits, RC data and the compressed
        // circuits' switch-model marks and rpi circuits.
        cfg_set_value("dspf_override_ddb_path", switch_model_folder());
        cfg_refresh_all();
        DSPF_WRAPPER mcf(DEVICE, "100c");
        cfg_clear_value("dspf_override_ddb_path");
        cfg_refresh_all();
        for (unsigned i = 0; i < num_gids(); ++i) {
            unsigned const gid = M + i;
            print_mcf(gid, mcf.get_dspf_net(gid).get_circuit_id(), mcf.is_from_mcf(gid),
                      mcf.get_rpi_dspf_net(gid).get_circuit_id(), mcf.get_non_mcf_dspf_net(gid).get_circuit_id());
        }
    }
    return 0;
}

int both(char const* program) {
    return dspf_run_both_steps(program, "dspf_circuit_db_user_path",
                               "the circuit databases read back as built, by device and corner");
}

}  // namespace

int main(int argc, char** argv) { return dspf_two_runs_main(argc, argv, build, load, both); }
