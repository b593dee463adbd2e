// The design database's text files: the snapshot index ("db/design.khd") and
// a snapshot ("db/snapshot_1.khd"), loaded as a program opens a project. The
// input is the index, then (after a NUL byte, when there is one) the
// snapshot; without one the snapshot stays the valid one this harness
// committed at start, whose top partition holds a small netlist archive.
// A design that loads is walked: its view, its source files and each
// partition's netlist (checked and dumped).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "fuzz/fuzz_harness.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dmgr_utility.h"
#include "suite/fam/fam_ram_atom.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "suite/khd/khd.h"

namespace {

// Built once per process, on the first input: it commits a small valid design to disk and keeps
// the text of its snapshot. Later inputs overwrite the two database files in the same folder and
// bind the design database to the same facade, so both must last as long as the process.
struct PROJECT {
    std::filesystem::path dir = FUZZ::scratch_dir() / "project";
    std::unique_ptr<CMP_FACADE> facade;
    std::string snapshot;  // the committed snapshot's text

    PROJECT() {
        std::filesystem::create_directories(dir);
        facade = std::make_unique<CMP_FACADE>(dir.string(), "top", "top");
        KHD_ROOT& root = KHD_ROOT::get();
        root.reset();
        if (!root.bind_facade(facade.get())) FUZZ::fault("cannot bind the design database");
        KHD_DATABASE* db = root.get_design("")->get_database();
        db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
        db->get_current_view()->get_revision_namespace()->set_compile_status(4, true);
        db->add_source_file("rom.mif", HDB_SOURCE_FILE_TYPE_MIF);
        db->add_source_file("/abs/table.hex", HDB_SOURCE_FILE_TYPE_HEX);
        auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
        netlist->set_namespace(db->get_design_namespace());
        HDB_NAMESPACE* const ns = netlist->get_namespace();
        // The flag passed to the atom is true for "lut_b" and false for "rom_a", so the netlist
        // holds one of each kind, both naming the source file added above.
        for (const char* name : {"rom_a", "lut_b"}) {
            auto* ram = new FAM_RAM_ATOM(name[0] == 'l', "rom.mif");
            ram->set_instance_name(HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), name, 0, 0,
                                                                  ns->get_source_components(), false));
            ram->create_atom_info();
            netlist->add_node(ram);
        }
        // The move gives the netlist away, so it has to be filled before this line. walk() looks
        // it up again under the same partition and state.
        db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));
        if (!db->commit()) FUZZ::fault("cannot commit the harness's design");
        root.reset();
        // Read only after the commit, which has to succeed first.
        std::ifstream in(dir / "db" / "snapshot_1.khd", std::ios::binary);
        snapshot.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Called outside FUZZ::refusable, so once a load is accepted, any exception raised here ends the
// run as a fault.
void walk(KHD_DATABASE& db) {
    KHD_DESIGN_VIEW* view = db.get_current_view();
    if (view == nullptr) FUZZ::fault("a loaded design has no view");
    bool found = false;
    for (const auto& file : db.get_source_files()) (void)file->get_fullpath(db.get_directory(), found);
    std::ostringstream dump;
    for (const char* path : {"|"}) {
        KHD_PARTITION_STATE* state = db.get_partition(path)->get_state(KHD_PARTITION::s_unspecified);
        // A partition without a netlist is accepted and skipped.
        if (CDB_ATOM_NETLIST* netlist = state->get_atom_netlist()) {
            if (!netlist->sanity_check(1)) FUZZ::fault("a loaded partition's netlist fails its sanity check");
            netlist->dump_netlist(dump);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static PROJECT s_project;
    // Only the first NUL splits the input; later ones belong to the snapshot. The five bytes
    // "ab\0cd" give an index of 2 bytes and a snapshot of 5 - 2 - 1 = 2.
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t index_size = nul != nullptr ? static_cast<std::size_t>(nul - data) : size;
    FUZZ::write_file(s_project.dir / "db" / "design.khd", data, index_size);
    if (nul != nullptr) {
        FUZZ::write_file(s_project.dir / "db" / "snapshot_1.khd", nul + 1, size - index_size - 1);
    } else {
        // Written every time, because an earlier input may have left its own snapshot in the file.
        FUZZ::write_file(s_project.dir / "db" / "snapshot_1.khd", s_project.snapshot);
    }
    KHD_ROOT& root = KHD_ROOT::get();
    root.reset();
    if (!root.bind_facade(s_project.facade.get())) FUZZ::fault("cannot bind the design database");
    KHD_DATABASE* db = root.get_design("")->get_database();
    // Stays false when the load throws a refusal as well as when it answers false; either way the
    // walk is skipped.
    bool loaded = false;
    FUZZ::refusable([&] {
        loaded = KHD_DATABASE_UTILS::load_design(db, KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING());
    });
    if (loaded) walk(*db);
    // Clears the process-wide state so that the next input doesn't depend on this one.
    root.reset();
    DMGR_UTILITY::set_current_device(nullptr);
    return 0;
}
