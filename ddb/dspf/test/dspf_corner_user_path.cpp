// The delay corners as a user builds and reads them, in two processes.
//
//   dspf_corner_user_path          makes a folder of its own, names it in
//                                  DD_DDB_DATA_DIR, runs itself with "build"
//                                  and then with "load", and compares what
//                                  the two runs print
//   dspf_corner_user_path build    the data-build flow on SYN_W930: reads a
//                                  scale-factor and a sigma-factor file,
//                                  compiles a corner-mapping file into the
//                                  family's archive, saves the XTALK table of
//                                  the default corner's extraction corner;
//                                  prints the delays a user must read, worked
//                                  out from the table built in memory and the
//                                  factors of the files
//   dspf_corner_user_path load     the same lines, through the process's
//                                  corner manager and its default corner
//
// Only the parasitics library is linked.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/dspf/dspf_delay_corner.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/dspf/test/dspf_two_runs.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

constexpr DEV_DEVICE_ENUM DEVICE = DEV_DEVICE_SYN_W930;
const DSPF_DELAY A(1, 2, 3, 4);
const DSPF_DELAY B(5, 6, 7, 8);

// The wires of the table on the die of the device: two H_WIRE elements (one
// carries A, one the missing-delay sentinel), a third with the -2.9e38
// sentinel, and a logic-cell pin with B.
struct GIDS {
    unsigned h_wire;
    unsigned missing;
    unsigned marked;
    unsigned lcell;
};
GIDS gids_of(const DYGR_ROUTE_INFO& ri) {
    const auto wires = ri.gids(DEV_ELEMENT_H_WIRE);
    return {wires.at(0), wires.at(1), wires.at(2), ri.gids(DEV_ELEMENT_LCELL).at(0)};
}

DSPF_DELAY_SCALE_FACTOR all_of(float value) {
    DSPF_DELAY_SCALE_FACTOR factor;
    for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) factor.values()[i] = value;
    return factor;
}

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string sixteen(const char* value) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += std::string(" ") + value;
    return text;
}

// What both runs print: the default corner is mapped, the delays of its
// edges, both sentinels, and the table delay with the unscaled setting on.
std::string lines(bool mapped, const DSPF_DELAY& h_wire, const DSPF_DELAY& lcell, float missing, float marked,
                  const DSPF_DELAY& unscaled) {
    std::ostringstream out;
    out << "default corner mapped: " << mapped << "\nH_WIRE edge: " << h_wire.str() << "\nLCELL edge: " << lcell.str()
        << "\nsentinels: " << missing << " " << marked << "\nunscaled: " << unscaled.str() << "\n";
    return out.str();
}

int build() {
    const DYGR_SCOPED_DEVICE device(DYGR_DIE_PARAMS(), DEVICE);
    const GIDS g = gids_of(*device.get_die().get_route_info());
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(DEV_FAMILY_WYVERNEL_II, folder);
    const auto data = [&folder](const char* name) { return folder + "/" + name; };

    // The factor files, then the mapping: the default corner of the device
    // maps XTALK to the extraction corner "vuz_tblp" with the overall factor
    // "two" and the H_WIRE factor "h3".
    DSPF_DELAY_CORNER_MANAGER manager;
    const std::string scale = data("scale_factors.txt");
    const std::string sigma = data("sigma_factors.txt");
    const std::string mapping = data("corner_mapping.txt");
    const bool written = write_text(scale, "# overall and element factors\nODV two" + sixteen("2") +
                                               "\nDEV_ELEM H_WIRE h3" + sixteen("3") + "\n") &&
                         write_text(sigma, "RANDOM s1 3 0.05\n") &&
                         write_text(mapping, "SYN_W930 XTALK vuz_tblp two,h3\n");
    if (!written) {
        std::cerr << "cannot write the input files in " << folder << "\n";
        return 1;
    }
    manager.parse_scale_factors(scale.c_str());
    manager.parse_sigma_factors(sigma.c_str());
    manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(
        mapping.c_str(), data("ddb_wyvernel ii_trd_corner_mapping").c_str(), "Wyvernel II");

    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = std::min({g.h_wire, g.missing, g.marked, g.lcell});
    plan.m_max_gid = std::max({g.h_wire, g.missing, g.marked, g.lcell});
    plan.m_wires = {{g.h_wire, "h", {A}},
                    {g.missing, "m", {DSPF_DELAY(DSPF_MISSING_DELAY)}},
                    {g.marked, "k", {DSPF_DELAY(-2.9e38f)}},
                    {g.lcell, "l", {B}}};
    plan.m_physical_ids = {{g.h_wire, 0}, {g.missing, 1}, {g.marked, 2}, {g.lcell, 3}};
    const std::string common = DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEVICE, "xtalk_common");
    plan.m_common_db_filename = FIO_PATH(common).filename();
    plan.m_random_corner_name = "vuz_tblp";
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, plan);
    table.set_corner("vuz_tblp");
    table.save_trd_common_db(common, false);
    DSPF_DELAY_INFO::save_dspf_delays(&table, DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEVICE, "vuz_tblp").c_str());

    // The delays a user must read, from the table in memory and the factors.
    DSPF_DELAY h_wire = table.get_routing_delay_by_dygr_index(g.h_wire, 0, true);
    h_wire.scale_delays_by_scale_factor(all_of(2.0f));
    h_wire.scale_delays_by_scale_factor(all_of(3.0f));
    DSPF_DELAY lcell = table.get_routing_delay_by_dygr_index(g.lcell, 0, true);
    lcell.scale_delays_by_scale_factor(all_of(2.0f));
    std::cout << lines(true, h_wire, lcell, DSPF_MISSING_DELAY, -2.9e38f,
                       table.get_routing_delay_by_dygr_index(g.h_wire, 0, true));
    return 0;
}

int load() {
    const DYGR_SCOPED_DEVICE device(DYGR_DIE_PARAMS(), DEVICE);
    const GIDS g = gids_of(*device.get_die().get_route_info());
    DSPF_DELAY_CORNER_MANAGER* manager = DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
    const bool mapped = manager->check_tblp_corner();
    if (!mapped) {
        std::cout << "default corner mapped: 0\n";
        return 1;
    }
    const std::unique_ptr<DSPF_DELAY_CORNER> corner = manager->get_tblp_corner();
    const auto delay = [&](unsigned gid, bool must_exist) {
        return corner->get_routing_delay_by_dygr_index(gid, 0, must_exist, DSPF_DATA_MODE_XTALK);
    };
    const DSPF_DELAY h_wire = delay(g.h_wire, true);
    const DSPF_DELAY lcell = delay(g.lcell, true);
    const float missing = delay(g.missing, false).get_max_rise();
    const float marked = delay(g.marked, false).get_max_rise();
    cfg_set_value("dspf_delays_return_unscaled_delays", "on");
    dspf_delays_return_unscaled_delays.refresh();
    std::cout << lines(mapped, h_wire, lcell, missing, marked, delay(g.h_wire, true));
    return 0;
}

int both(const char* program) {
    return dspf_run_both_steps(
        program, "dspf_corner_user_path",
        "the default corner of the compiled mapping reads scaled delays, sentinels and unscaled delays");
}

}  // namespace

int main(int argc, char** argv) { return dspf_two_runs_main(argc, argv, build, load, both); }
