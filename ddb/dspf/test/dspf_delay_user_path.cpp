// The routing-delay archives as a user builds and reads them, in two processes.
//
//   dspf_delay_user_path          makes a folder of its own, names it in
//                                 DD_DDB_DATA_DIR, runs itself with "build"
//                                 and then with "load", and compares what the
//                                 two runs print
//   dspf_delay_user_path build    on the synthetic device: for XTALK (common
//                                 part with its linker table) and CLOCKS
//                                 (common part without it, tied to the
//                                 common circuit database) the tables of the
//                                 corners "slow" and "fast" and the mode's
//                                 common part, under the names get_trd_path
//                                 forms; prints, per mode, a digest of the
//                                 delays and fanout indices of every edge of
//                                 the die, from the tables built in memory
//   dspf_delay_user_path load     the same lines, from the archives, read
//                                 through DSPF_DELAY_INFO_NOCORNER for the
//                                 current device
//
// Only the parasitics library is linked.
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_two_runs.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

constexpr DEV_DEVICE_ENUM DEVICE = DEV_DEVICE_SYN_W100;

// The delay of fanout `index` of `gid` in corner `corner`.
DSPF_DELAY delay_of(unsigned gid, unsigned index, int corner) {
    const float base = static_cast<float>((gid & 0xFFFu) + index) + 1000.0f * static_cast<float>(corner);
    return DSPF_DELAY(base, base + 1, base / 2, base / 2 + 1);
}

// The mode's common archive, as the corner-free view finds it.
std::string common_path(DSPF_DATA_MODE mode) {
    std::string name = get_data_mode_string(mode);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEVICE, name + "_common");
}

// A plan over every element of the die with fanouts: physical id = its
// route-graph id; every fourth element (from 8 on) shares the net of the
// element 4 before it, whose delays it then has.
DSPF_DELAY_TEST::PLAN plan_for(const DYGR_ROUTE_INFO& ri, DSPF_DATA_MODE mode, int corner) {
    DSPF_DELAY_TEST::PLAN plan;
    const auto count = static_cast<unsigned>(ri.get_num_elements());
    plan.m_min_gid = dygr_make_gid_from_router_id(0);
    plan.m_max_gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(count - 1));
    plan.m_mode = mode;
    plan.m_common_db_filename = FIO_PATH(common_path(mode)).filename();
    plan.m_random_corner_name = "slow";
    for (unsigned id = 0; id < count; ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const unsigned fanouts =
            static_cast<unsigned>(std::distance(ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid)));
        if (fanouts == 0) continue;
        plan.m_physical_ids[gid] = id;
        const bool shares = id >= 8 && id % 4 == 0 && plan.m_physical_ids.count(gid - 4) != 0 &&
                            std::distance(ri.begin_fanout_gids(gid - 4), ri.end_fanout_gids(gid - 4)) == fanouts;
        DSPF_DELAY_TEST::WIRE wire{gid, shares ? std::to_string(gid - 4) : std::to_string(gid), {}};
        for (unsigned i = 0; i < fanouts; ++i) wire.m_delays.push_back(delay_of(shares ? gid - 4 : gid, i, corner));
        plan.m_wires.push_back(std::move(wire));
    }
    return plan;
}

// "<mode> <edges> <sum of max rise delays> <sum of fanout indices>" over
// every edge of the die.
std::string digest(const char* mode, const DYGR_ROUTE_INFO& ri, const DSPF_DELAY_INFO& table,
                   const DSPF_DELAY_INFO_NOCORNER* view) {
    double sum = 0;
    unsigned long edges = 0;
    unsigned long indices = 0;
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        int index = 0;
        for (auto it = ri.begin_fanout_gids(gid); it != ri.end_fanout_gids(gid); ++it, ++index) {
            const int fanout = view != nullptr ? view->get_fanout_index(gid, *it) : index;
            sum += table.get_routing_delay_by_dygr_index(gid, fanout, true).get_max_rise();
            indices += static_cast<unsigned long>(fanout);
            ++edges;
        }
    }
    return std::string(mode) + ' ' + std::to_string(edges) + ' ' + std::to_string(static_cast<long long>(sum)) + ' ' +
           std::to_string(indices) + '\n';
}

void write_circuit_database(const std::string& path, const DSPF_DELAY_TEST::PLAN& plan) {
    DSPF_WIRE_INFO* root = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE file =
        DSPF_WIRE_INFO::create_database(path, root, {plan.m_min_gid, plan.m_max_gid}, 64 << 20);
    for (const auto& [gid, physid] : plan.m_physical_ids) root->m_gidmap.set_physical_id(gid, DSPF_PHYSICAL_ID(physid));
    DSPF_DELAY_TEST::set_linker_signature(root->m_gidmap, plan.m_linker_signature);
}

int build() {
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    for (const DSPF_DATA_MODE mode : {DSPF_DATA_MODE_XTALK, DSPF_DATA_MODE_CLOCKS}) {
        const bool without_linker_table = mode == DSPF_DATA_MODE_CLOCKS;
        std::string printed;
        for (const int corner : {0, 1}) {
            const char* name = corner == 0 ? "slow" : "fast";
            DSPF_DELAY_INFO table;
            const DSPF_DELAY_TEST::PLAN plan = plan_for(ri, mode, corner);
            DSPF_DELAY_TEST::build(table, plan);
            table.set_corner(name);
            if (corner == 0) {
                printed = digest(get_data_mode_string(mode).c_str(), ri, table, nullptr);
                if (without_linker_table) {
                    write_circuit_database(DSPF_WIRE_INFO::common_path_from_trd_path(common_path(mode)), plan);
                }
                table.save_trd_common_db(common_path(mode), without_linker_table);
            }
            DSPF_DELAY_INFO::save_dspf_delays(&table, DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEVICE, name).c_str());
        }
        std::cout << printed;
    }
    return 0;
}

int load() {
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    for (const DSPF_DATA_MODE mode : {DSPF_DATA_MODE_XTALK, DSPF_DATA_MODE_CLOCKS}) {
        const DSPF_DELAY_INFO_NOCORNER view(mode);
        std::cout << digest(get_data_mode_string(mode).c_str(), ri, *view.get_delay_info(), &view);
    }
    return 0;
}

int both(const char* program) {
    return dspf_run_both_steps(program, "dspf_delay_user_path",
                               "routing-delay archives answer the delays and fanout indices of their build");
}

}  // namespace

int main(int argc, char** argv) { return dspf_two_runs_main(argc, argv, build, load, both); }
