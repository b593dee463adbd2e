// The saved text of a timing netlist: the first byte picks the loader, the
// rest is one netlist file.
//
// Even: the netlist's own loader (`load_netlist` of a netlist), into a fresh
// netlist of a fixed model (two instances of a moded cell and a buffer under
// "top", seen through two corners): its port, slew, clock, attribute and
// debug records. A load that completes is saved, and the saved text loads
// again into another netlist.
//
// Odd: the netlist manager's loader (`load_netlist` of a manager), which
// first finds the file's corners (its CORNER records, or its NETLIST_TYPE)
// in a timing database, loads their installed models and builds the
// netlist over them, then reads the same records. The harness installs the
// fixed model as "lab_c0" (block type "lab") and a timing database of one
// corner naming it.
//
// Either loader refuses bytes with its checks (a record the model cannot
// take, corners the database does not hold), which its contract makes its
// answer to such a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"
#include "platform/pdb/pdb_archive.h"

namespace {

constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> NETLIST_TEXT_ACCEPTED = {
    {"DCALC", "ddb/dcalc/dcalc_bcm_timing_netlist", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_netlist_mgr_netlists", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_netlist_mgr", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_database", ""},
};

constexpr DEV_FAMILY_ENUM FAMILY = DEV_FAMILY_JADEON;

// The operating point of the installed corner: device 3, speed grade 1,
// voltage 4, 85 degrees, grade revision 1.
DCALC_TIMING_MODEL operating_point() {
    DCALC_TIMING_MODEL m;
    m.m_device = 3;
    m.m_speedgrade = 1;
    m.m_voltage = 4;
    m.m_temperature = 85;
    m.m_grade_revision = 1;
    return m;
}

// The installed models and the timing database of the manager's loader.
struct INSTALLED {
    std::string db = (FUZZ::scratch_dir() / "timing_db").string();
    INSTALLED() {
        const std::filesystem::path folder = FUZZ::scratch_dir() / "ddb";
        std::filesystem::create_directories(folder);
        setenv("DD_DDB_DATA_DIR", folder.c_str(), 1);
        std::string common_path, corner_path;
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(FAMILY, "lab", common_path, false,
                                                                       VERSION_DEFAULT);
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(FAMILY, "lab_c0", corner_path, false,
                                                                       VERSION_DEFAULT);
        std::unique_ptr<DCALC_TIMING_MODULES> common = dcalc_pdb_test::make_common_model();
        dcalc_pdb_test::write_root(common_path, dcalc_pdb_test::MODULES_XFR, common.get());
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = dcalc_pdb_test::make_corner_model(*common);
        corner->m_model_name = "lab_c0";
        dcalc_pdb_test::write_root(corner_path, dcalc_pdb_test::CORNER_XFR, corner.get());
        DCALC_TIMING_DATABASE database;
        database.m_family = FAMILY;
        database.m_all_netlist_types.insert(dcalc_bcm_sym("lab"));
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        value.m_target_model = dcalc_bcm_sym("lab_c0");
        database.m_corners.insert_impl(
            DCALC_TIMING_BLOCK_CORNER_KEY::of_model(operating_point(), dcalc_bcm_sym("lab"), VERSION_DEFAULT), value);
        dcalc_pdb_test::write_root(db, dcalc_pdb_test::DATABASE_XFR, &database);
    }
};

void load_into_netlist(const std::string& path) {
    static const DCALC_NETLIST_FIXTURE s_fixture(2);
    const std::string saved = (FUZZ::scratch_dir() / "saved.txt").string();
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist = s_fixture.make_netlist();
    bool loaded = false;
    if (!FUZZ::refusable([&] { loaded = netlist->load_netlist(path.c_str()); }, NETLIST_TEXT_ACCEPTED)) return;
    if (!loaded) FUZZ::fault("an opened netlist file was refused without an error");
    if (!netlist->save_netlist(saved.c_str())) FUZZ::fault("saving a loaded netlist failed");
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> again = s_fixture.make_netlist();
    if (!FUZZ::refusable([&] { loaded = again->load_netlist(saved.c_str()); }, NETLIST_TEXT_ACCEPTED) || !loaded)
        FUZZ::fault("the saved text of a loaded netlist did not load");
    if (again->m_registered_pins.size() != netlist->m_registered_pins.size())
        FUZZ::fault("a saved netlist read back with other registered pins");
}

void load_through_manager(const std::string& path) {
    static const INSTALLED s_installed;
    {
        DCALC_TIMING_NETLIST_MANAGER facade(FAMILY, {operating_point()}, operating_point());
        DCALC_TIMING_NETLIST_MANAGER_IMPL& manager = *facade.get_impl();
        if (!manager.load_timing_db(s_installed.db.c_str())) FUZZ::fault("the fixed timing database did not load");
        std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist;
        if (FUZZ::refusable([&] { netlist = manager.load_netlist(path.c_str(), false); }, NETLIST_TEXT_ACCEPTED)) {
            if (netlist == nullptr) FUZZ::fault("an opened netlist file gave no netlist and no error");
            if (!netlist->save_netlist((FUZZ::scratch_dir() / "saved.txt").string().c_str()))
                FUZZ::fault("saving a loaded netlist failed");
        }
    }
    // Every input finds its models afresh.
    DCALC_TIMING_MODULES_CACHE::get_instance()->delete_caches_explicitly(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    if (size == 0) return 0;
    const std::string path = (FUZZ::scratch_dir() / "netlist.txt").string();
    FUZZ::write_file(path, data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        load_into_netlist(path);
    } else {
        load_through_manager(path);
    }
    return 0;
}
