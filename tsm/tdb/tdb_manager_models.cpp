// The timing netlist and its corners as project-database models: the
// parallel write, the reads, and the disk forms the timing tools call.
#include <tbb/parallel_for_each.h>
#include <tbb/task_group.h>

#include <atomic>
#include <exception>
#include <set>

#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/kdb_service.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_netlist.h"

// Stores the timing netlist and its corners as separate project-database models and loads them
// back. The disk functions pick a model name, prepare or repair the netlist around the call, and
// leave the storing and loading to the kdb functions. A write runs the netlist model and the
// corner models in parallel and removes stale corner models only after both succeeded. A read sets
// m_tdb_model and m_tdb_netlist first, because corners are handed to the corner manager of the
// netlist in memory. Corner models are short-lived wrappers: the corner itself stays with the
// netlist, so it is detached before its wrapper is deleted.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_manager"

// Defined elsewhere. When set, write_tdb_netlist_to_disk and read_tdb_corners_from_kdb also dump
// the netlist's memory usage.
extern bool s_debug_memory;

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Used both to create a corner model and to check its type in the cast, so the two uses have to
// stay the same.
constexpr const char* CORNER_TYPE = "tdbc";
constexpr const char* TDB_WRITE_TAG = "TDB Netlist Write";
constexpr const char* TDB_READ_TAG = "TDB Netlist Read";
constexpr const char* NOT_FOUND_LINE = "TDB_MANAGER: TDB_NETLIST PDB File not found. Nothing read!!!";
constexpr const char* WRITE_FAILED_LINE = "TDB_MANAGER: PDB write not successful";

// Builds the stored name of a corner: "timing_netlist" with debug string "slow" gives
// "timing_netlist.slow". Writing, stale-model removal and reading by list all depend on this form,
// and the "name.*" patterns depend on the dot, so a change here makes corners already stored
// unreachable.
std::string corner_model_name(const std::string& name, const TDB_TIMING_MODEL& model) {
    return name + "." + model.get_debug_string();
}

// A profile bin of the module, closed on every way out.
class TDB_PROFILE_BIN {
  public:
    // Keeps only the pointer to the tag, so the string has to outlive the object; the callers here
    // pass constants. The destructor closes the bin by the same tag, which covers early returns
    // and exceptions.
    TDB_PROFILE_BIN(const char* name, const char* tag) : m_tag(tag) {
        GEN_PROFILE_BINS::open_with_tag("TDB", tag, 2147483647, name);
    }
    ~TDB_PROFILE_BIN() { GEN_PROFILE_BINS::close(m_tag); }
    TDB_PROFILE_BIN(const TDB_PROFILE_BIN&) = delete;
    TDB_PROFILE_BIN& operator=(const TDB_PROFILE_BIN&) = delete;

  private:
    const char* m_tag;
};

// Hands a loaded corner model's corner to the netlist and frees the model.
void take_corner(KDB_SERVICE* service, TDB_NETLIST* netlist, KDB_MODEL* model, const TDB_TIMING_MODEL* key) {
    KDB_PDB_MODEL<TDB_CORNER>* corner_model = kdb_pdb_model_cast_to<TDB_CORNER>(model, CORNER_TYPE);
    if (corner_model == nullptr) {
        // No corner has been handed over at this point, so the model is deleted before failing.
        // The lines below rely on TDB_FAIL not returning.
        delete model;
        TDB_FAIL("corner_model");
    }
    TDB_CORNER* corner = corner_model->m_object;
    netlist->get_corner_mgr()->replace_corner(key != nullptr ? *key : corner->get_timing_model(), corner);
    service->release_model(model);
    // The corner now belongs to the netlist. Clearing the pointer keeps the deletion of the model
    // from taking the corner with it.
    corner_model->m_object = nullptr;
    delete model;
}

}  // namespace

// ---------------------------------------------------------------- writes
bool TDB_MANAGER::write_tdb_netlist_to_kdb(const std::string& name) const {
    if (m_kdb_state == nullptr) return false;
    TDB_PROFILE_BIN bin("write_tdb_netlist_to_kdb", TDB_WRITE_TAG);
    msg_vdebug_impl(MSG_D_LEVEL_2, "KHD_MODE - write_tdb_netlist_to_kdb: %s", name.c_str());
    if (m_tdb_model == nullptr || m_tdb_model->m_object == nullptr) TDB_FAIL("Can't write empty tdb_netlist!");
    if (m_kdb_service == nullptr) TDB_FAIL("KDB_SERVICE should have been set before writing netlist");

    const std::string& state_snapshot = m_kdb_state->get_path().get_element(KDB_PATH::SNAPSHOT_ELEMENT);
    const std::string model_snapshot = m_tdb_model->get_path().get_element(KDB_PATH::SNAPSHOT_ELEMENT);
    // The state may have moved to another snapshot since the model was bound. Corner paths are
    // built from the state's path, so the netlist model has to follow or the two would land in
    // different snapshots.
    if (model_snapshot != state_snapshot) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "KHD_MODE - write_tdb_netlist_to_kdb: updating snapshot from %s to %s",
                        model_snapshot.c_str(), state_snapshot.c_str());
        KDB_PATH path = m_tdb_model->get_path();
        path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, state_snapshot);
        m_tdb_model->set_path(path);
    }

    bool netlist_written = false;
    bool corners_written = true;
    // Each task catches its own exception. One that escaped into the task group would cancel it
    // and could keep the other task from running; this way both finish and the error is rethrown
    // after the wait.
    std::exception_ptr netlist_error;
    std::exception_ptr corners_error;
    std::vector<TDB_TIMING_MODEL> timing_models;
    {
        tbb::task_group group;
        group.run([&] {
            try {
                m_kdb_service->write_model(m_tdb_model, &netlist_written, false);
            } catch (...) {
                netlist_error = std::current_exception();
            }
        });
        // Filled on the calling thread before the corner task starts, because that task reads the
        // vector by reference. The stale-model search below uses the same list.
        m_tdb_model->m_object->get_corner_mgr()->get_loaded_timing_models(timing_models);
        group.run([&] {
            try {
                corners_written = write_tdb_corners_to_kdb(name, timing_models);
            } catch (...) {
                corners_error = std::current_exception();
            }
        });
        // Both tasks write to locals of this function, so their results may be read only after
        // this wait.
        group.wait();
    }
    // If both tasks failed, the netlist error is the one the caller sees.
    if (netlist_error) std::rethrow_exception(netlist_error);
    if (corners_error) std::rethrow_exception(corners_error);

    // Stale corner models of this name go only once the netlist and every
    // corner of this run are stored: a failed write keeps what was there
    // before, so the old netlist never stands beside new corners alone.
    if (netlist_written && corners_written) {
        // Example: "timing_netlist.a" and "timing_netlist.b" are stored, but only corner a is
        // loaded now. The set holds "timing_netlist.a", so the loop skips it and deletes
        // "timing_netlist.b". The dot in the pattern leaves the netlist model itself out.
        std::set<std::string> written;
        for (const TDB_TIMING_MODEL& model : timing_models) written.insert(corner_model_name(name, model));
        KDB_PATH pattern = m_kdb_state->get_path();
        pattern.set_name(name + ".*");
        for (const std::string& stored : m_kdb_service->list_model_names(pattern)) {
            if (written.count(stored) != 0) continue;
            KDB_PATH path = pattern;
            path.set_name(stored);
            m_kdb_service->delete_models(path, false);
        }
    }
    return netlist_written && corners_written;
}

// Wraps each corner in a temporary model and stores the models in parallel. An unsuccessful write
// does not stop the others, it only leaves the count short: 2 of 3 stored gives false. An empty
// list counts as success. No stale models are removed here.
bool TDB_MANAGER::write_tdb_corners_to_kdb(const std::string& name, const std::vector<TDB_TIMING_MODEL>& models) const {
    TDB_NETLIST* netlist = get_tdb_netlist();
    if (netlist == nullptr) TDB_FAIL("m_tdb_netlist");
    // Raised from several TBB tasks at once, hence atomic. The path, model and success flag are
    // local to each iteration.
    std::atomic<std::size_t> written{0};
    if (!models.empty()) {
        tbb::parallel_for_each(models.begin(), models.end(), [&](const TDB_TIMING_MODEL& timing_model) {
            TDB_CORNER* corner = netlist->get_corner_mgr()->get_internal_corner(timing_model);
            KDB_PATH path = m_kdb_state->get_path();
            path.set_name(corner_model_name(name, timing_model));
            KDB_MODEL* model = m_kdb_service->create_model(path, CORNER_TYPE, m_model_options);
            if (model == nullptr) TDB_FAIL("tdb_model");
            KDB_PDB_MODEL<TDB_CORNER>* corner_model = kdb_pdb_model_cast_to<TDB_CORNER>(model, CORNER_TYPE);
            if (corner_model == nullptr) {
                delete model;
                TDB_FAIL("corner_model");
            }
            // The corner is only lent to the model for the write. Both ways out clear this pointer
            // before deleting the model, since the netlist still uses the corner.
            corner_model->m_object = corner;
            bool success = false;
            try {
                m_kdb_service->write_model(model, &success, false);
            } catch (...) {
                corner_model->m_object = nullptr;
                delete model;
                throw;
            }
            if (success) written.fetch_add(1);
            m_kdb_service->release_model(model);
            corner_model->m_object = nullptr;
            delete model;
        });
    }
    return written.load() == models.size();
}

// ---------------------------------------------------------------- reads
bool TDB_MANAGER::read_tdb_netlist_from_kdb(const std::string& name, bool read_corners) {
    if (m_kdb_state == nullptr) return false;
    TDB_PROFILE_BIN bin("read_tdb_netlist_from_kdb", TDB_READ_TAG);
    KDB_MODEL* model = m_kdb_state->get_or_create_model(
        m_kdb_service, name, KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension(), m_model_options, true);
    // Assigned before the check so that drop_empty_model can find the model it has to remove.
    m_tdb_model = kdb_pdb_model_cast_to<TDB_NETLIST>(model);
    if (m_tdb_model == nullptr || m_tdb_model->m_object == nullptr) {
        // Nothing stored: the empty model is not kept for a later netlist.
        drop_empty_model();
        return false;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Setting m_tdb_netlist from loaded m_tdb_model");
    // The netlist stays owned by the model; this is a second pointer to it.
    m_tdb_netlist = m_tdb_model->m_object;
    if (read_corners) {
        read_all_tdb_corners_from_kdb(name);
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Skipping TDB_NETLIST corner loading");
    }
    return true;
}

// Finds corners by name pattern instead of a list, so each is filed under the timing model stored
// in it. The netlist has to be in memory already.
void TDB_MANAGER::read_all_tdb_corners_from_kdb(const std::string& name) {
    TDB_CHECK(m_tdb_netlist, "m_tdb_netlist");
    KDB_PATH pattern = m_kdb_state->get_path();
    pattern.set_name(name + ".*");
    std::vector<KDB_MODEL*> models;
    m_kdb_service->list_models(pattern, models, false);
    for (std::size_t i = 0; i < models.size(); ++i) {
        try {
            take_corner(m_kdb_service, m_tdb_netlist, models[i], nullptr);
        } catch (...) {
            // Models before i were already consumed by take_corner. Those after it are still owned
            // by this function and would leak when the exception leaves.
            for (std::size_t j = i + 1; j < models.size(); ++j) delete models[j];
            throw;
        }
    }
}

void TDB_MANAGER::read_tdb_corners_from_kdb(const std::string& name, const std::vector<TDB_TIMING_MODEL>& models) {
    TDB_CHECK(m_tdb_netlist, "m_tdb_netlist");
    for (const TDB_TIMING_MODEL& timing_model : models) {
        KDB_PATH path = m_kdb_state->get_path();
        path.set_name(corner_model_name(name, timing_model));
        KDB_MODEL* model = m_kdb_service->load_model(path, nullptr, false);
        // A missing corner is logged and skipped, so the remaining ones still load. Nothing is
        // returned, so the caller learns of a gap only by asking the netlist.
        if (model == nullptr) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Corner %s does not exist on disk", timing_model.get_debug_string().c_str());
            continue;
        }
        take_corner(m_kdb_service, m_tdb_netlist, model, &timing_model);
    }
    if (s_debug_memory) m_tdb_netlist->debug_dump_memory_usage();
}

// ---------------------------------------------------------------- disk forms
bool TDB_MANAGER::write_tdb_netlist_to_disk() const {
    TDB_PROFILE_BIN bin("write_tdb_netlist_to_disk", TDB_WRITE_TAG);
    TDB_NETLIST* netlist = get_tdb_netlist();
    if (netlist == nullptr) return true;
    if (s_debug_memory) netlist->debug_dump_memory_usage();
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Writing TDB_NETLIST PDB File!!!");
    if (!netlist->init_tdb_cdb_links()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, WRITE_FAILED_LINE);
        return false;
    }
    bool written = false;
    try {
        written = write_tdb_netlist_to_kdb(get_netlist_file_name());
    } catch (...) {
        // post_process_after_pdb_write has to follow the write whether it succeeded, failed or
        // threw, because the netlist stays in use in memory.
        netlist->post_process_after_pdb_write();
        throw;
    }
    netlist->post_process_after_pdb_write();
    if (!written) msg_vdebug_impl(MSG_D_LEVEL_2, WRITE_FAILED_LINE);
    return written;
}

bool TDB_MANAGER::write_sta_netlist_to_disk(const std::string& name, bool /*flag*/) const {
    TDB_PROFILE_BIN bin("write_sta_netlist_to_disk", TDB_WRITE_TAG);
    if (get_tdb_netlist() == nullptr) return true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Writing STA_NETLIST PDB File!!!");
    // An empty name falls back to "timing_netlist"; read_sta_netlist_from_disk applies the same
    // default, so the pair finds the same corners.
    const bool written = write_tdb_netlist_to_kdb(name.empty() ? std::string("timing_netlist") : name);
    if (!written) msg_vdebug_impl(MSG_D_LEVEL_2, WRITE_FAILED_LINE);
    return written;
}

bool TDB_MANAGER::write_sgate_sta_netlist_to_disk(const std::string* suffix) {
    TDB_PROFILE_BIN bin("write_sgate_sta_netlist_to_disk", TDB_WRITE_TAG);
    if (get_tdb_netlist() == nullptr) return true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Writing TDB_NETLIST on Sgates PDB File!!!");
    std::string name;
    get_sgate_sta_file_name(&name, suffix);
    msg_vdebug_impl(MSG_D_LEVEL_2, "In KHD Mode. Writing file name %s", name.c_str());
    // Has to come before the write, which stores the netlist model under the path it carries and
    // applies the name passed in only to the corners.
    change_tdb_model(name);
    return write_tdb_netlist_to_kdb(name);
}

bool TDB_MANAGER::read_tdb_netlist_from_disk(bool read_corners) {
    TDB_PROFILE_BIN bin("read_tdb_netlist_from_disk", TDB_READ_TAG);
    // A netlist already in memory ends the call with true. Nothing is read, and read_corners then
    // has no effect.
    if (get_tdb_netlist() != nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Skiping PDB read. TDB_NETLIST up to date!!!");
        return true;
    }
    const bool read = read_tdb_netlist_from_kdb(get_netlist_file_name(), read_corners);
    if (m_tdb_netlist != nullptr) {
        post_process_after_pdb_read();
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, NOT_FOUND_LINE);
    }
    return read;
}

bool TDB_MANAGER::read_sta_netlist_from_disk(const std::string& name, bool /*flag*/) {
    TDB_PROFILE_BIN bin("read_sta_netlist_from_disk", TDB_READ_TAG);
    // Unlike read_tdb_netlist_from_disk, which returns early, this read demands that no netlist is
    // in memory.
    TDB_CHECK(m_tdb_netlist == NULL, "m_tdb_netlist == NULL");
    const bool read = read_tdb_netlist_from_kdb(name.empty() ? std::string("timing_netlist") : name, true);
    if (read && m_tdb_netlist != nullptr) {
        post_process_after_pdb_read();
        msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Read PDB file");
    } else if (!read) {
        m_tdb_netlist = nullptr;
        msg_vdebug_impl(MSG_D_LEVEL_2, NOT_FOUND_LINE);
    }
    return read;
}

bool TDB_MANAGER::read_sgate_sta_netlist_from_disk(const std::string* suffix) {
    TDB_PROFILE_BIN bin("read_sgate_sta_netlist_from_disk", TDB_READ_TAG);
    // The manager holds one netlist, so the current one has to be dropped before this read.
    TDB_CHECK(m_tdb_netlist == NULL, "m_tdb_netlist == NULL");
    std::string name;
    get_sgate_sta_file_name(&name, suffix);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Read TDB netlist in KHD mode. File name = %s", name.c_str());
    const bool read = read_tdb_netlist_from_kdb(name, true);
    if (read && m_tdb_netlist != nullptr) {
        post_process_after_pdb_read();
    } else {
        if (!read) m_tdb_netlist = nullptr;
        msg_vdebug_impl(MSG_D_LEVEL_2, NOT_FOUND_LINE);
    }
    return read;
}

// Stores just the listed corners under the current netlist name. The netlist model and other
// stored corners stay untouched.
bool TDB_MANAGER::write_tdb_corners_to_disk(const std::vector<TDB_TIMING_MODEL>& models) const {
    return write_tdb_corners_to_kdb(get_netlist_file_name(), models);
}

// Needs a netlist in memory, whose corners for the listed timing models are replaced by the stored
// ones.
void TDB_MANAGER::read_tdb_corners_from_disk(const std::vector<TDB_TIMING_MODEL>& models) {
    read_tdb_corners_from_kdb(get_netlist_file_name(), models);
}

// Looks up the name that the sgate write and read derive from the same suffix; a null suffix
// stands for the top. Loads nothing, and returns false without a state or service.
bool TDB_MANAGER::sgate_sta_netlist_on_disk(const std::string* suffix) const {
    if (m_kdb_state == nullptr) return false;
    std::string name;
    get_sgate_sta_file_name(&name, suffix);
    KDB_PATH path = m_kdb_state->get_path();
    path.set_name(name);
    const bool exists = m_kdb_service != nullptr && m_kdb_service->model_exists(path);
    std::string joined;
    // Joins the path elements for the message only: elements a, b and c give "a/b/c".
    for (unsigned i = 0; i < path.size(); ++i) joined += (i == 0 ? "" : "/") + path.get_element(i);
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB netlist for %s%s exists. Path %s", suffix != nullptr ? "partition " : "top",
                    suffix != nullptr ? suffix->c_str() : "", joined.c_str());
    return exists;
}

void TDB_MANAGER::delete_tdb_netlist_from_disk() {
    if (m_kdb_state == nullptr || m_kdb_service == nullptr) return;
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Deleting TDB_NETLIST from disk");
    KDB_PATH pattern = m_kdb_state->get_path();
    // Without a dot before the star, the pattern covers the netlist model as well as its corners:
    // "timing_netlist*" matches "timing_netlist" and "timing_netlist.slow". The netlist in memory
    // is not touched.
    pattern.set_name(get_netlist_file_name() + "*");
    m_kdb_service->delete_models(pattern, false);
}
