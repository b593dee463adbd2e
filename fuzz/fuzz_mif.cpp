// The memory-initialisation update's reading of memory-initialisation files
// (MIF and HEX files): a RAM block and a LUT RAM of the open project offered
// the file through the per-netlist update step, as design_db_tool's
// --update_mif offers each file. Every atom that uses the file must take it
// and hold exactly its bytes, whatever they are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "atm/katm/katm_mif.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "fuzz/fuzz_harness.h"
#include "platform/acf/acf_manager.h"
#include "suite/fam/fam_ram_atom.h"
#include "platform/fio/fio_path.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "suite/khd/khd.h"
#include "platform/u2b2/u2b2_director.h"

namespace {

// Built once and kept for the whole process, so project, netlist and atoms carry over from one
// input to the next. Members are destroyed in reverse order, so the namespace, declared before the
// netlist, outlives it.
struct DESIGN {
    std::filesystem::path dir = FUZZ::scratch_dir();
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("top", "top")};
    CDB_ATOM_NETLIST netlist;
    FAM_RAM_ATOM* ram = nullptr;
    FAM_RAM_ATOM* lutram = nullptr;
    FAM_RAM_ATOM* other = nullptr;
    CDB_CHIP_DB_ENTRY chip{"top", "SYN_J300_C1"};
    KHD_SOURCE_FILE mif{"init.mif", HDB_SOURCE_FILE_TYPE_MIF};

    DESIGN() {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        // The harness writes no settings file for "top", so the open has to tolerate its absence;
        // the flag is put back once the project is open.
        acf->set_bypass_project_open_failure_status(true);
        if (!acf->open_project(dir.string(), "top", "top", false, true, true, true, true, true)) {
            FUZZ::fault("cannot open the harness's project");
        }
        acf->set_bypass_project_open_failure_status(false);
        netlist.set_namespace(ns.get());
        // Two atoms name the same file in different ways, one by bare name and one by full path,
        // and both must match the single file offered. The third names a file that is never
        // offered.
        ram = add("ram", false, "init.mif");
        lutram = add("lut", true, (dir / "init.mif").string());
        other = add("other", false, "other.mif");
    }
    FAM_RAM_ATOM* add(const char* name, bool is_lutram, const std::string& file) {
        auto* atom = new FAM_RAM_ATOM(is_lutram, file);
        atom->set_instance_name(
            HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), name, 0, 0, ns->get_source_components(), false));
        atom->create_atom_info();
        netlist.add_node(atom);
        return atom;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    // The atoms still hold the previous input's bytes here, so a 5-byte file after a 9-byte one
    // must leave exactly 5 bytes.
    static DESIGN s_design;
    const std::string path = (s_design.dir / "init.mif").string();
    FUZZ::write_file(path, data, size);
    U2B2_DIRECTOR::clear_runs();
    const KATM_MIF_FILE_LIST files{{FIO_PATH(path).fullpath(), &s_design.mif}};
    KATM_MIF_FILE_LIST processed;
    if (!katm_update_mif_files_for_atom_netlist_khd(&s_design.netlist, files, processed, s_design.chip)) {
        FUZZ::fault("no atom took the file its atoms use");
    }
    // The explicit length keeps NUL bytes: 41 00 42 compares as three bytes, not one.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One file is offered but two atoms use it, hence 2; a third entry would mean that the
    // unrelated atom took it, which the content check below cannot show when the input is empty.
    if (processed.size() != 2) FUZZ::fault("the file was not listed once per atom that took it");
    if (s_design.ram->get_init_contents() != bytes || s_design.lutram->get_init_contents() != bytes) {
        FUZZ::fault("an atom holds other bytes than its memory-initialisation file");
    }
    if (!s_design.other->get_init_contents().empty()) FUZZ::fault("an atom took a file it does not use");
    return 0;
}
