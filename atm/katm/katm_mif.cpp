// The memory-initialisation update (see katm_mif.h).
#include "atm/katm/katm_mif.h"

// Collects the design's memory-initialisation files, offers them to the memory atoms and reports
// which ones were taken. The whole-design function prepares the device and the source-file list,
// then calls the per-netlist function, which matches files to atoms and has the chip data rebuilt
// when something changed. Both share the caller's processed list: the netlist step appends to it,
// and the report step sorts it, folds it and stamps its source files. Nothing is committed here;
// the boolean result tells the caller whether it may commit.
#define KATM_SOURCE_UNIT "atm/katm/katm_mif"

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "atm/katm/katm_flow_file_util.h"
#include "atm/katm/katm_check.h"
#include "atm/katm/katm_msgs.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/dev/dmgr_utility.h"
#include "suite/fam/cdb_reconfig_info.h"
#include "suite/fam/fam_ram_atom.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_string.h"
#include "platform/genv/gen_env.h"
#include "platform/kexe/kexe.h"
#include "suite/khd/khd.h"
#include "platform/u2b2/u2b2_director.h"

namespace {

bool katm_is_mif_type(int type) { return type == HDB_SOURCE_FILE_TYPE_MIF || type == HDB_SOURCE_FILE_TYPE_HEX; }

void katm_post(MSG_POST* msg) {
    msg->post();
    delete msg;
}

}  // namespace

// Compares the path alone, so pairs with one path but different source files count as equivalent
// and keep the order in which they were processed.
bool katm_mif_file_sort_fn(KATM_MIF_FILE const& a, KATM_MIF_FILE const& b) {
    return gen_strcmp(a.first.c_str(), b.first.c_str()) < 0;
}

bool katm_update_mif_files_for_atom_netlist_khd(CDB_ATOM_NETLIST* netlist, KATM_MIF_FILE_LIST const& mif_files,
                                                KATM_MIF_FILE_LIST& processed, CDB_CHIP_DB_ENTRY& chip) {
    KATM_CHECK(netlist != nullptr, "netlist != 0");
    FIO_PATH const project_dir(gen_get_project_dir_path());
    // The offered files in list order, each path normalised once, and the
    // positions of the files of each full path. A family RAM atom takes a
    // file exactly when its own full path is the file's (FAM_RAM_ATOM), so it
    // is offered only the files of its path, in list order; an atom of any
    // other class is offered every file. The order of the offers, and so of
    // the processed pairs, is that of offering every file to every atom.
    std::vector<KATM_MIF_FILE const*> files;
    // The map's string_view keys point into these strings, so the vector must be complete before
    // the map is filled and must stay unchanged while the map is used.
    std::vector<std::string> fullpaths;
    std::unordered_map<std::string_view, std::vector<std::size_t>> files_by_path;
    files.reserve(mif_files.size());
    fullpaths.reserve(mif_files.size());
    for (KATM_MIF_FILE const& mif : mif_files) {
        files.push_back(&mif);
        fullpaths.push_back(FIO_PATH(mif.first).fullpath());
    }
    // Positions are added in ascending order, which keeps list order within a path: full paths a,
    // b, a give a -> {0, 2} and b -> {1}.
    for (std::size_t i = 0; i < fullpaths.size(); ++i) files_by_path[fullpaths[i]].push_back(i);

    bool changed = false;
    // Makes one offer of file i to one atom. With by_path set, the atom gets both full paths
    // ready-made and need not work them out for each file; otherwise the general on_reconfig call
    // decides.
    auto offer = [&](CDB_ATOM_NODE* atom, FAM_RAM_ATOM* by_path, std::string const& own, std::size_t i,
                     HDB_NAMESPACE* name_space) {
        KATM_MIF_FILE const& mif = *files[i];
        // A fresh object for each offer keeps the usage recorded by one atom from being read as
        // the answer of the next.
        CDB_RECONFIG_INFO change_info(mif.first, project_dir, name_space);
        bool const took =
            by_path != nullptr ? by_path->take_offer(&change_info, own, fullpaths[i]) : atom->on_reconfig(&change_info);
        KATM_CHECK(change_info.get_mif_file_usage() != CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE,
                   "change_info.get_mif_file_usage() != CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE");
        // Both answers must agree: the atom has to accept the offer and the usage has to say the
        // file was used. Otherwise the pair is not recorded and does not trigger the rebuild.
        if (change_info.get_mif_file_usage() == CDB_RECONFIG_INFO::MIF_USED && took) {
            processed.push_back(mif);
            changed = true;
        }
    };
    // A named empty vector lets the conditional in the loop below yield a reference on both
    // branches, so no position list is copied for an atom.
    static std::vector<std::size_t> const s_none;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (!atom->is_ram() && !atom->is_lutram()) continue;
        if (files.empty()) continue;
        // Flattening also yields atoms of child netlists, so the name space is taken from each
        // atom's own parent and not from the netlist passed in.
        CDB_ATOM_NETLIST* const parent_netlist = atom->get_parent_netlist();
        KATM_CHECK(parent_netlist != nullptr, "parent_netlist");
        // get_namespace() itself reports a netlist without name space ("m_namespace != nullptr").
        HDB_NAMESPACE* const name_space = parent_netlist->get_namespace();
        FAM_RAM_ATOM* const by_path = fam_ram_atom_answering_by_path(atom);
        if (by_path == nullptr) {
            for (std::size_t i = 0; i < files.size(); ++i) offer(atom, nullptr, std::string(), i, name_space);
            continue;
        }
        std::string const own = by_path->get_mif_file_fullpath(project_dir);
        // An atom without a file path gets end() and therefore no offers, without a lookup under
        // an empty key.
        auto const found = own.empty() ? files_by_path.end() : files_by_path.find(own);
        for (std::size_t i : found == files_by_path.end() ? s_none : found->second)
            offer(atom, by_path, own, i, name_space);
    }
    // Runs after the loop, so the driver sees the contents of every changed atom at once and works
    // a single time however many atoms took a file.
    if (changed) {
        std::unique_ptr<U2B2_DIRECTOR_ARGS> const args(U2B2_DIRECTOR_ARGS::get_post_fit_args());
        U2B2_DIRECTOR director;
        director.work(chip, args.get());
    }
    return changed;
}

bool katm_update_mif_files_khd(KATM_MIF_FILE_LIST& processed) {
    // A second update in the same process reports only its own files.
    processed.clear();

    const DEV_DEVICE* const device = DMGR_UTILITY::get_current_device();
    KATM_CHECK(device != nullptr, "device != NULL");
    for (int part : {4, 2, 1}) {
        bool const loaded = device->get_die_info()->load(part, "");
        KATM_CHECK(loaded, "loaded");
    }

    KHD_ROOT& root = KHD_ROOT::get();
    KATM_CHECK(root.has_design(""), "root.has_design()");
    KHD_DESIGN* const design = root.get_design("");

    KHD_PARTITION_STATE* top_partition_state = design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified);
    // A failed reread ends the update before any source file or atom is touched, and the false
    // result keeps the caller from committing.
    if (!khd_reread_instance_asgns_from_ksf("design_db_tool", 12, top_partition_state->get_name_space())) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to reread");
        return false;
    }

    KHD_DATABASE* const database = design->get_database();
    // The state is fetched again after the reread, so the code below does not depend on the
    // pointer obtained before it.
    top_partition_state = design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified);
    KATM_CHECK(top_partition_state->has_hdb(), "top_partition_state.has_hdb()");

    msg_vdebug_impl(MSG_D_LEVEL_2, "Collecting MIF/HEX files");
    std::string const project_dir = gen_get_project_dir_path();
    KATM_MIF_FILE_LIST mif_files;
    for (std::unique_ptr<KHD_SOURCE_FILE> const& source_file : database->get_source_files()) {
        if (!katm_is_mif_type(source_file->get_type())) continue;
        bool found = false;
        std::string const path = source_file->get_fullpath(project_dir, found);
        msg_vdebug_impl(MSG_D_LEVEL_2, "    found: %s", path.c_str());
        // A file that is there but cannot be opened for reading is as good as missing.
        if (found) found = FIO_TEXT_FILE(path).is_open();
        if (found) {
            mif_files.emplace_back(FIO_PATH(path).fullpath(), source_file.get());
        } else {
            // A missing file costs a warning and is left out of the list, while the remaining
            // files are still offered.
            katm_post(MSG_KATM::W::MIF_NOT_FOUND(path));
        }
    }

    // With no usable file the chip entry is not even required; the processed list stays empty and
    // the error below is posted.
    if (!mif_files.empty()) {
        CDB_CHIP_DB_ENTRY* const chip = database->get_chip_entry();
        KATM_CHECK(chip != nullptr, "chip != 0");
        msg_vdebug_impl(MSG_D_LEVEL_2, "Processing updates");
        katm_update_mif_files_for_atom_netlist_khd(top_partition_state->get_atom_netlist(), mif_files, processed,
                                                   *chip);
    }

    // Reached both when no file was found and when no atom took one. The posted error is what
    // turns the final result to false.
    if (processed.empty()) {
        katm_post(MSG_KATM::E::NO_MIFS_PROCESSED());
    } else {
        MSG_I* const report = MSG_KATM::I::MIFS_PROCESSED();
        // Sorting has to come first because unique() compares neighbours only: the paths b, a, b,
        // each with its own source file, become a, b, b and then a, b. Without it the second b
        // would be stamped and reported twice.
        processed.sort(katm_mif_file_sort_fn);  // std::list::sort is stable
        processed.unique();                     // equal path and source file as the predecessor
        // Read once before the loop, so all files of one update carry the same stamp even if
        // computing the digests takes time.
        std::time_t const now = std::time(nullptr);
        for (KATM_MIF_FILE const& mif : processed) {
            KHD_SOURCE_FILE* const sf = mif.second;
            KATM_CHECK(sf != nullptr, "sf != 0");
            sf->set_time_stamp(now);
            // The digest comes from the file on disk, so the record matches the edited contents.
            // Stamp and digest change the source-file object in the design, and the caller's
            // commit stores them.
            sf->set_md5_digest(FLOW_FILE_UTIL::get_instance().get_md5_digest_on_disk(sf, true));
            bool found = false;
            MSG_I* const content = MSG_KATM::I::PROCESSED_MIF_CONTENT(sf->get_fullpath(project_dir, found));
            if (content != nullptr) {
                const std::string& name = sf->get_unmodified_filename();
                content->set_text_location(MSG_TEXT_LOCATION_SCHEMA(name, 0, 0), name, "", "");
            }
            report->add_sub_msg(content);
        }
        // Posted after the loop because posting deletes the report, and the entries for the single
        // files must be attached before that.
        katm_post(report);
    }
    // Looks at the errors of the whole run, so one posted by an earlier step also gives false,
    // even when files were processed here.
    return !kexe_found_errors();
}
