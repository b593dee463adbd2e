// The route-info archives as a user builds and reads them, in two processes.
//
//   dspf_route_info_user_path          makes a folder of its own, names it in
//                                      DD_DDB_DATA_DIR, runs itself with
//                                      "build" and then with "load", and
//                                      compares what the two runs print
//   dspf_route_info_user_path build    on the synthetic device, for CLOCKS and
//                                      XTALK: the archive at the mode's default
//                                      path through create_dspf_route_info_manager_ddb,
//                                      and "<mode> <expected gids>" of the same
//                                      walk run in this process
//   dspf_route_info_user_path load     "<mode> <expected gids>" of the archives
//                                      read back from the default paths
//
// Only the parasitics library is linked.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/test/dspf_two_runs.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

constexpr std::array<DSPF_DATA_MODE, 2> s_modes = {DSPF_DATA_MODE_CLOCKS, DSPF_DATA_MODE_XTALK};

// The rules of the build: wires with a fanin and a fanout are expected;
// in the crosstalk mode the fanins of vertical wires are expected too.
DSPF_ROUTE_INFO_PARAMETERS rules_for(DSPF_DATA_MODE mode) {
    DSPF_ROUTE_INFO_PARAMETERS p;
    for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_H_WIRE, DEV_ELEMENT_V_WIRE}) {
        p.update_parameter("m_elem_is_dspf_type", kind);
        p.update_parameter("m_elem_has_fanin_and_fanout", kind);
    }
    if (mode == DSPF_DATA_MODE_XTALK) {
        p.update_parameter("m_elem_is_dspf_type", DEV_ELEMENT_VIO_TO_CORE);
        p.update_parameter("m_elem_has_fanout_only", DEV_ELEMENT_VIO_TO_CORE);
        p.update_parameter("m_elem_important_fanin", DEV_ELEMENT_V_WIRE);
    }
    return p;
}

int build() {
    DYGR_SCOPED_DEVICE device;
    for (const DSPF_DATA_MODE mode : s_modes) {
        const std::string path = get_dspf_route_info_manager_path(mode);
        DSPF_ROUTE_INFO_MANAGER::create_dspf_route_info_manager_ddb(mode, rules_for(mode), path.c_str(), nullptr);
        DSPF_ROUTE_INFO_MANAGER in_process;
        DSPF_ACCESS::mode(in_process) = mode;
        in_process.load_helpers(true);
        DSPF_ACCESS::parameters(in_process) = rules_for(mode);
        in_process.set_vector_of_expected_dspf_gids(nullptr);
        std::cout << get_data_mode_string(mode) << ' ' << in_process.get_vector_of_expected_dspf_gids().size() << '\n';
    }
    return 0;
}

int load() {
    DYGR_SCOPED_DEVICE device;
    for (const DSPF_DATA_MODE mode : s_modes) {
        const std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> loaded =
            DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(mode, true, nullptr);
        std::cout << get_data_mode_string(loaded->get_mode()) << ' '
                  << loaded->get_vector_of_expected_dspf_gids().size() << '\n';
    }
    return 0;
}

int both(const char* program) {
    const FIO_TEMP_DIR dir("dspf_user_path");
    ::setenv("DD_DDB_DATA_DIR", dir.string().c_str(), 1);
    std::string built;
    std::string loaded;
    if (!dspf_run_step(program, "build", built, false)) {
        std::cerr << "the build run failed:\n" << built;
        return 1;
    }
    if (!dspf_run_step(program, "load", loaded, false)) {
        std::cerr << "the load run failed:\n" << loaded;
        return 1;
    }
    std::istringstream lines(built);
    std::string mode;
    std::size_t count = 0;
    bool some = false;
    while (lines >> mode >> count) some = some || count > 0;
    if (built != loaded || !some) {
        std::cerr << "built:\n" << built << "loaded:\n" << loaded;
        return 1;
    }
    std::cout << "route-info archives read back with the expected gids of their build:\n" << built;
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return dspf_two_runs_main(argc, argv, build, load, both); }
