// The delay calculation's archives, read through the process-wide model
// cache as the netlist manager reads them: the first byte picks what the
// rest of the input is (its value modulo 4):
//   0  a common block model, asked for by path;
//   1  a per-corner model, bound to the installed common model it names
//      (the harness installs the fixture's common model "lab" and the
//      two-cell fixture's block "top", built from its library, netlist and
//      parasitics, whose corner names "top_common"), then timed as
//      create_netlist, register_all_pins and annotate_timing time it;
//   2  a timing database;
//   3  the debug side data of the installed fixture corner.
// A read gives the object (walked, then the cache is emptied) or refuses
// the bytes: a persistence error, or one of the checks the cache makes of
// what it read. A corner that is read must then be timed without a fault
// (a refusal of the calculation's own is a result: it fails its command). The repairing mutator of fuzz_pdb_file_mutator.h keeps the file's
// sizes and CRCs agreeing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_memory.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "platform/pdb/pdb_archive.h"

namespace {

enum MODE : std::uint8_t { COMMON, CORNER, TIMING_DB, DEBUG_DATA, MODE_COUNT };

constexpr DEV_FAMILY_ENUM FAMILY = DEV_FAMILY_JADEON;

// The cache's checks of what it read from an archive (a debug record that
// names nets the model does not have, an empty archive where a model must
// be): its contract's refusal.
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> DCALC_MODELS_ACCEPTED = {
    {"DCALC", "ddb/dcalc/dcalc_bcm_modules_cache", ""},
    // A stored id set that repeats a value (the set reports it under the module reading it).
    {"", "h/ktl_hash_set_lite_sys", "size == (UINT)_hash_set.size()"},
};

// The installed common model "lab" and a corner of it, written once.
struct INSTALLED {
    std::string corner;
    INSTALLED() {
        const std::string folder = (FUZZ::scratch_dir() / "ddb").string();
        std::filesystem::create_directories(folder);
        setenv("DD_DDB_DATA_DIR", folder.c_str(), 1);
        std::string common_path;
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(FAMILY, "lab", common_path, false,
                                                                       VERSION_DEFAULT);
        std::unique_ptr<DCALC_TIMING_MODULES> common = dcalc_pdb_test::make_common_model();
        dcalc_pdb_test::write_root(common_path, dcalc_pdb_test::MODULES_XFR, common.get());
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> model = dcalc_pdb_test::make_corner_model(*common);
        corner = (FUZZ::scratch_dir() / "installed_corner").string();
        dcalc_pdb_test::write_root(corner, dcalc_pdb_test::CORNER_XFR, model.get());
        // The two-cell block, built and installed as dcalc_tool does it.
        const std::string debug_folder = (FUZZ::scratch_dir() / "ddb_debug").string();
        std::filesystem::create_directories(debug_folder);
        setenv("DD_DEBUG_DDB_DATA_DIR", debug_folder.c_str(), 1);
        DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file.clear();
        const std::string fixtures = DD_DCALC_FIXTURE_DIR;
        std::istringstream lines(
            "-create_timing_manager Jadeon\n-create_netlist_builder top top_common top\n"
            "-set_top_module top\n-set_operating_condition tt\n-read_lib " +
            fixtures + "/dcalc_tool_two_cell.lib\n-read_verilog " + fixtures +
            "/dcalc_tool_two_cell.v\n-read_parasitics " + fixtures +
            "/dcalc_tool_two_cell.spef\n-link_design top\n&1-install_model top\n");
        DCALC_TOOL_COMMAND_CONTEXT context;
        for (std::string line; std::getline(lines, line);) context.parse_input_line(line);
        context.execute();
    }
};

void check_common(DCALC_TIMING_MODULES& model) {
    DCALC_MEMORY memory("model");
    model.dump_memory_usage(memory);
}

// The memory report reads every container of the corner and of its common
// model. (The net dumps are not a walk of what was read: they look the
// nets' pins up in the common model, which a stored corner does not promise.)
void check_corner(const DCALC_PER_CORNER_TIMING_MODULES& model) {
    if (model.get_timing_modules() == nullptr) FUZZ::fault("a corner handed out without its common model");
    model.dump_memory_usage(true);
}

// The corner timed as a netlist of the manager times it: every pin
// registered, then annotated.
void time_corner(const DCALC_PER_CORNER_TIMING_MODULES& model) {
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(model.get_timing_modules())};
    netlist.append_corner(&model, nullptr);
    netlist.register_all_pins();
    std::vector<DCALC_TIMING_ARC> arcs;
    netlist.annotate_timing(arcs, false);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    static const INSTALLED s_installed;
    if (size == 0) return 0;
    const MODE mode = static_cast<MODE>(data[0] % MODE_COUNT);
    const std::string base = (FUZZ::scratch_dir() / "input").string();
    FUZZ::write_file(base + ".ddb", data + 1, size - 1);
    DCALC_TIMING_MODULES_CACHE* const cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    FUZZ::refusable(
        [&] {
            switch (mode) {
                case COMMON:
                    if (DCALC_TIMING_MODULES* model =
                            cache->get_common_model(base.c_str(), false, FAMILY, VERSION_DEFAULT))
                        check_common(*model);
                    break;
                case CORNER:
                    if (DCALC_PER_CORNER_TIMING_MODULES* model =
                            cache->get_model(base.c_str(), true, FAMILY, nullptr, VERSION_DEFAULT)) {
                        check_corner(*model);
                        time_corner(*model);
                        cache->delete_model(base.c_str(), model);
                    }
                    break;
                case TIMING_DB:
                    if (DCALC_TIMING_DATABASE* db = cache->get_timing_db(base.c_str())) {
                        if (!db->save_to_txt((FUZZ::scratch_dir() / "db.txt").string().c_str()))
                            FUZZ::fault("saving a timing database read from an archive failed");
                    }
                    break;
                case DEBUG_DATA:
                    if (DCALC_PER_CORNER_TIMING_MODULES* model =
                            cache->get_model(s_installed.corner.c_str(), true, FAMILY, base.c_str(), VERSION_DEFAULT)) {
                        check_corner(*model);
                        cache->delete_model(s_installed.corner.c_str(), model);
                    }
                    break;
                default:
                    break;
            }
        },
        DCALC_MODELS_ACCEPTED);
    // Every input is read afresh: nothing of it stays in the cache.
    cache->delete_caches_explicitly(false);
    return 0;
}
