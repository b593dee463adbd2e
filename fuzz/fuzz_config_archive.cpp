// The configuration archive: the bytes are the ".cdb" file of a revision,
// read by the configuration database manager's read_from_pdb in a scratch
// folder. A damaged, truncated or foreign archive must end in a posted
// persistence error with no manager installed; a read archive's manager is
// walked (every stored location) and destroyed. The custom mutator
// (fuzz/fuzz_pdb_file_mutator.h) mutates the stream inside an archive most
// of the time and packs it again with sizes and CRCs that agree.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "platform/hdb/hdb_name_mgr.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static HDB_NAME_MGR s_name_mgr;
    static HDB_COMPILER_INSTANCE s_compiler("fuzz");
    static const std::filesystem::path s_dir = [] {
        const std::filesystem::path dir = FUZZ::scratch_dir() / "config_archive";
        std::filesystem::create_directories(dir);
        s_name_mgr.set_compiler_instance(&s_compiler);
        return dir;
    }();
    HDB_NAME_MGR::set_current(&s_name_mgr);
    FUZZ::write_file(s_dir / "fuzz_u2b2_db_cfg_db.cdb", data, size);
    // The archive is named relative to the working folder: the scratch
    // folder for the call only, since libFuzzer reads and writes the corpus
    // by the relative paths it was given.
    struct IN_SCRATCH {
        std::filesystem::path previous = std::filesystem::current_path();
        explicit IN_SCRATCH(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
        ~IN_SCRATCH() { std::filesystem::current_path(previous); }
    } in_scratch(s_dir);
    FUZZ::refusable([] { U2B2_CFG_DB_MANAGER::read_from_pdb(); });
    if (U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance(); mgr != nullptr) {
        if (mgr->get_num_layers() != 1 || mgr->get_layer_table_size() != 0) {
            FUZZ::fault("a read manager holds more than its location table");
        }
        if (mgr->get_config(255) != nullptr) FUZZ::fault("a read manager records a configuration");
        U2B2_CFG_DB_MANAGER::destroy_instance();
    }
    HDB_NAME_MGR::set_current(nullptr);
    return 0;
}
