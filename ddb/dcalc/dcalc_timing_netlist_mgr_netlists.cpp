// The netlist manager's corner selection and netlist building: the corners
// the operating points need, their models, and the netlists over them.
//
// A corner is a pointer into the timing database's corner table; the
// netlists made here refer to those entries and to the models of the cache,
// belong to the caller and hold what they refer to (netlist_holder).
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_multicorner_timing_netlist.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_scoped_lock.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/msg/msg.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/thr/thr.h"

// Picks corners out of the timing database, has their models loaded and builds netlists that pair
// each corner with its model. Building by type and version and loading from a netlist file both
// end in the generate_netlist overload that takes a corner list, which wants as many corners as
// m_timing_model_list has entries. That list and m_current_timing_model are shared state: loading
// a file rewrites both, so later calls work with the file's choice. Before a netlist is handed
// out, a holder takes its own cache references under the manager's mutex and gives them back when
// the netlist goes.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_netlist_mgr_netlists"

// ---------------------------------------------------------------- corners of the operating points

void DCALC_TIMING_NETLIST_MANAGER_IMPL::load_timing_corner(DCALC_TIMING_DB_VERSION_ENUM version) {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    const std::vector<KSYM> types(m_timing_db->m_all_netlist_types.begin(), m_timing_db->m_all_netlist_types.end());
    std::vector<const DCALC_TIMING_CORNER*> corners;
    m_timing_db->get_corners(all_corners(), corners, types, version);
    load_corners(corners, true);
}

// Differs from the enum overload in asking for VERSION_ANY and in passing the caller's debug flag
// on. An integer argument converts to bool but not to the enum, so a version has to be passed as
// the enum type.
void DCALC_TIMING_NETLIST_MANAGER_IMPL::load_timing_corner(bool debug) {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    const std::vector<KSYM> types(m_timing_db->m_all_netlist_types.begin(), m_timing_db->m_all_netlist_types.end());
    std::vector<const DCALC_TIMING_CORNER*> corners;
    m_timing_db->get_corners(all_corners(), corners, types, VERSION_ANY);
    load_corners(corners, debug);
}

// Loads one corner of the type and hands its model to set_timing_model, so a successful call also
// changes the manager's choice of model. Without such a corner it returns null and leaves that
// choice alone. The result points into the database and is not the caller's to delete.
const DCALC_TIMING_CORNER* DCALC_TIMING_NETLIST_MANAGER_IMPL::load_any_corner(KSYM netlist_type) {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    const DCALC_TIMING_CORNER* corner = m_timing_db->get_any_corner(netlist_type);
    if (corner == nullptr) return nullptr;
    load_corners({corner}, true);
    set_timing_model(corner->first.get_model());
    return corner;
}

// Looks up the corner of the current model, not of the whole model list, and wraps the common
// model behind it. Nothing is loaded here: the corner's model must already be in m_models, or the
// call fails with the model's name.
DCALC_TIMING_MODULES_INTERFACE DCALC_TIMING_NETLIST_MANAGER_IMPL::get_timing_modules_interface(
    KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version) const {
    DCALC_CHECK(!netlist_type.is_null(), "!netlist_type.is_null()");
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    // -1 asks for the default version. It is resolved before the key is built, and the resolved
    // value is also what the returned interface carries.
    if (version == -1) version = m_timing_db->get_default_version(m_current_timing_model, netlist_type);
    const DCALC_TIMING_CORNER* corner =
        m_timing_db->get_corner(DCALC_TIMING_BLOCK_CORNER_KEY::of_model(m_current_timing_model, netlist_type, version));
    DCALC_CHECK(corner, "corner");
    const char* name = corner->second.m_target_model.cname();
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    const auto it = m_models.find(name);
    if (it == m_models.end()) DCALC_FAIL(ZOLTRA::fmt_sprintf("Model %s not loaded", name));
    return DCALC_TIMING_MODULES_INTERFACE(it->second->m_timing_modules, version);
}

// ---------------------------------------------------------------- netlists

namespace {

// The cache's references a netlist holds to what it reads, and its share of
// the databases of the manager that made it; given back when the netlist
// (the last of a multicorner netlist's corner netlists) goes.
struct NETLIST_HOLDER {
    NETLIST_HOLDER() = default;
    // The destructor gives references back, so a copy would give the same ones back twice.
    NETLIST_HOLDER(const NETLIST_HOLDER&) = delete;
    NETLIST_HOLDER& operator=(const NETLIST_HOLDER&) = delete;
    ~NETLIST_HOLDER() {
        // Each entry stands for one successful hold, duplicates included, so the give-backs match
        // the holds one for one. The members are destroyed after this body, which keeps the shared
        // databases alive until the cache calls are done.
        for (const auto& [name, model] : m_models) m_cache->delete_model(name.c_str(), model);
        for (const auto& [key, common] : m_common_models) m_cache->give_back_common_model(key, common);
        if (m_timing_db != nullptr) m_cache->give_back_timing_db(m_timing_db_path.c_str(), m_timing_db);
    }

    DCALC_TIMING_MODULES_CACHE* m_cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    std::vector<std::pair<std::string, const DCALC_PER_CORNER_TIMING_MODULES*>> m_models;
    std::vector<std::pair<std::string, const DCALC_TIMING_MODULES*>> m_common_models;
    const DCALC_TIMING_DATABASE* m_timing_db = nullptr;
    std::string m_timing_db_path;
    std::shared_ptr<const DCALC_TIMING_DATABASE> m_local_timing_db;
    std::shared_ptr<const DCALC_TIMING_DATABASE> m_timing_db_copy;
};

}  // namespace

std::shared_ptr<const void> DCALC_TIMING_NETLIST_MANAGER_IMPL::netlist_holder(
    const DCALC_TIMING_NETLIST_IMPL& netlist) const {
    auto holder = std::make_shared<NETLIST_HOLDER>();
    // The corners point into whichever database the manager used when they
    // were chosen: every one it has is kept.
    holder->m_local_timing_db = m_local_timing_db;
    holder->m_timing_db_copy = m_timing_db_copy;
    // Guards the manager's reference maps. Being declared after the holder, the lock is released
    // first when an exception unwinds, so the give-backs do not run under this mutex.
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    // The loop over the corners adds at most one entry per corner and the fallback below at most
    // one more, so 3 corners need room for 4. With the space reserved, recording a held reference
    // cannot fail on growing the vector.
    holder->m_models.reserve(netlist.m_corners.size() + 1);
    // A model this manager loaded; one built here (no reference of the
    // cache) stays its owner's.
    const auto hold_model = [&](const DCALC_PER_CORNER_TIMING_MODULES* model) {
        const auto it = m_references.find(model);
        if (it == m_references.end()) return false;
        const bool held = m_cache->hold_model(it->second.c_str(), model);
        DCALC_CHECK(held, "the cache holds each model the manager loaded");
        holder->m_models.emplace_back(it->second, model);
        return true;
    };
    // Each loaded model holds its common model; the netlist's own common
    // model is held by the first way that finds it.
    const DCALC_TIMING_MODULES* common = netlist.m_timing_modules;
    bool common_held = false;
    for (const DCALC_TIMING_NETLIST_IMPL::CORNER_INFO& corner : netlist.m_corners) {
        // hold_model has to be the left operand: the other way round, a model with a different
        // common model would be skipped and not held.
        if (hold_model(corner.m_per_corner_modules) && corner.m_per_corner_modules->m_timing_modules == common)
            common_held = true;
    }
    if (!common_held) {
        if (const auto it = m_common_references.find(common); it != m_common_references.end()) {
            holder->m_common_models.reserve(1);
            const bool held = m_cache->hold_common_model(it->second, common);
            DCALC_CHECK(held, "the cache holds each common model the manager loaded");
            holder->m_common_models.emplace_back(it->second, common);
        } else {
            // One loaded model on the same common model is enough, so the loop stops at the first
            // that could be held. If none matches, the common model goes unheld and its owner has
            // to keep it alive.
            for (const auto& [model, name] : m_references) {
                if (model->m_timing_modules == common && hold_model(model)) break;
            }
        }
    }
    if (m_cached_timing_db != nullptr) {
        const bool held = m_cache->hold_timing_db(m_cached_timing_db_path.c_str(), m_cached_timing_db);
        DCALC_CHECK(held, "the cache holds the database the manager loaded");
        holder->m_timing_db = m_cached_timing_db;
        holder->m_timing_db_path = m_cached_timing_db_path;
    }
    return holder;
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::generate_netlist(
    KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version, bool debug) {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    std::vector<const DCALC_TIMING_CORNER*> corners;
    m_timing_db->get_corners(m_timing_model_list, corners, netlist_type, version);
    if (corners.empty() && version == VERSION_FAMILY_OVERRIDE) {
        // Only one family has its models overridden by another's.
        if (m_family == DEV_FAMILY_BRAMBLERIDGE) {
            // The changed version is used from here on, for the new query, the error text and the
            // modules interface alike, so that corners and common model are asked for in the same
            // version.
            version = m_timing_db->get_default_version(m_current_timing_model, netlist_type);
            m_timing_db->get_corners(m_timing_model_list, corners, netlist_type, version);
        } else {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "WARNING: Found model version override, but don't have an override family configured for "
                            "current device family.");
        }
    }
    // An empty model list may go with empty corners. With 3 listed models, 0 corners fail here,
    // while 2 corners pass and are left to the count test in the overload below.
    if (!m_timing_model_list.empty() && corners.empty()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("No BCM timing corners found for %s (version: %d)",
                                       netlist_type.is_null() ? "" : netlist_type.cname(), static_cast<int>(version)));
    }
    return generate_netlist(get_timing_modules_interface(netlist_type, version), corners, debug);
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::generate_netlist(
    const DCALC_TIMING_MODULES_INTERFACE& modules, const std::vector<const DCALC_TIMING_CORNER*>& corners, bool debug) {
    if (corners.size() != m_timing_model_list.size()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Corner count mismatch: timing db %d, netlist %d",
                                       static_cast<int>(corners.size()), static_cast<int>(m_timing_model_list.size())));
    }
    auto netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(modules);
    for (const DCALC_TIMING_CORNER* corner : corners) {
        const char* name = corner->second.m_target_model.cname();
        // Loads a missing model on demand. Without a database the load is not tried, and a null
        // result of get_model below fails the call.
        if (!has_model(name) && m_timing_db != nullptr) {
            std::printf("Model %s is not loaded. Attempting to load from timing database\n", name);
            load_installed_model(name, debug);
        }
        const DCALC_PER_CORNER_TIMING_MODULES* model = get_model(name);
        if (model == nullptr) DCALC_FAIL(std::string("MODEL DOES NOT EXIST: ") + name);
        netlist->append_corner(model, corner);
    }
    // Has to follow the loop: netlist_holder walks the netlist's corners, and a holder made
    // earlier would hold none of their models.
    netlist->keep_alive(netlist_holder(*netlist));
    return netlist;
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::load_netlist(const char* path,
                                                                                           bool debug) {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    // A mistyped path is reported and can be given again; a file that
    // cannot be read to its end, or whose records do not fit the model, is
    // the read failure, and the manager's choice of models is left as it was.
    const std::string file = path == nullptr ? "" : path;
    DCALC_NETLIST_PARSER records;
    if (!DCALC_TIMING_NETLIST_IMPL::read_netlist_file(file, records)) return nullptr;
    // Copied before the overload below runs, since it overwrites both members before the remaining
    // records have been read. They are put back on a read failure; other exceptions pass through
    // without that.
    const auto model_list = m_timing_model_list;
    const auto current_model = m_current_timing_model;
    try {
        return load_netlist(file, records, debug);
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        m_timing_model_list = model_list;
        m_current_timing_model = current_model;
        throw;
    }
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::load_netlist(
    const std::string& file, const DCALC_NETLIST_PARSER& records, bool debug) {
    std::vector<const DCALC_TIMING_CORNER*> corners;
    const DCALC_TIMING_CORNER* first = nullptr;
    if (!records.get_data("CORNER").empty()) {
        // A file with CORNER records brings its own corners. The model list is rebuilt from them
        // one for one, which is what makes the count test in generate_netlist hold.
        m_timing_db->load_corner_data(records, corners, file);
        m_timing_model_list.resize(corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            DCALC_CHECK(corners[i], "corners[i]");
            m_timing_model_list[i] = corners[i]->first.get_model();
        }
        if (corners.empty()) DCALC_FAIL("corners[i]");
        m_current_timing_model = m_timing_model_list[0];
        first = corners[0];
    } else {
        const auto types = records.get_data("NETLIST_TYPE");
        // A refused NETLIST_TYPE record is named by its own line.
        const int type_line = types.empty() ? 0 : records.get_lines("NETLIST_TYPE").front();
        if (types.empty() || types.front().empty()) dcalc_read_failed(file, type_line, "!default_corner_data.empty()");
        const KSYM netlist_type = KSYM::get(bcm_namespace(), types.front().front());
        const DCALC_TIMING_CORNER* default_corner = nullptr;
        // The default version depends on a model as well as a type, so the first corner in table
        // order with this type lends its model.
        for (const DCALC_TIMING_CORNER& corner : m_timing_db->m_corners) {
            if (!netlist_type.is_null() && corner.first.m_ip_type == netlist_type) {
                default_corner = &corner;
                break;
            }
        }
        if (default_corner == nullptr)
            dcalc_read_failed(file, type_line,
                              "default_corner: no corner of the netlist type " + types.front().front());
        const DCALC_TIMING_DB_VERSION_ENUM version =
            m_timing_db->get_default_version(default_corner->first.get_model(), default_corner->first.m_ip_type);
        first = default_corner;
        // The key stores the version in eight bits, so the default is narrowed the same way before
        // comparing. If the corner found has version 2 and the default is 0, the key is copied,
        // its version set to 0 and the matching corner looked up; the other key fields stay.
        if (default_corner->first.m_version != static_cast<std::uint8_t>(version)) {
            DCALC_TIMING_BLOCK_CORNER_KEY key = default_corner->first;
            key.m_version = static_cast<std::uint8_t>(version);
            first = m_timing_db->get_corner(key);
            if (first == nullptr) DCALC_FAIL("corner");
        }
        // With the list and the corners both empty, the count test sees 0 and 0, and the netlist
        // gets a common model but no corners.
        m_timing_model_list.clear();
        m_current_timing_model = first->first.get_model();
    }

    // The first corner's model is needed at once for its common model; generate_netlist loads the
    // others when it meets them.
    load_corners({first}, debug);
    const DCALC_PER_CORNER_TIMING_MODULES* timing_modules = get_model(first->second.m_target_model.cname());
    DCALC_CHECK(timing_modules, "timing_modules");
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist = generate_netlist(
        DCALC_TIMING_MODULES_INTERFACE(timing_modules->m_timing_modules,
                                       static_cast<DCALC_TIMING_DB_VERSION_ENUM>(first->first.m_version)),
        corners, debug);
    netlist->load_netlist_ports(records, file.c_str());
    netlist->load_netlist_config(records, file.c_str());
    netlist->load_netlist_debug_info(records);
    return netlist;
}

// ---------------------------------------------------------------- facade

bool DCALC_TIMING_NETLIST_MANAGER::load_timing_corner() {
    impl("m_manager_impl != NULL").load_timing_corner(false);
    return true;
}

bool DCALC_TIMING_NETLIST_MANAGER::load_timing_corner(KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = impl("m_manager_impl != NULL");
    if (mgr.m_timing_db == nullptr) DCALC_FAIL("m_timing_db != NULL");
    std::vector<const DCALC_TIMING_CORNER*> corners;
    mgr.m_timing_db->get_corners(mgr.all_corners(), corners, netlist_type, version);
    mgr.load_corners(corners, false);
    return true;
}

DCALC_TIMING_MODULES_INTERFACE DCALC_TIMING_NETLIST_MANAGER::get_timing_modules_interface(
    KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version) const {
    return impl("m_manager_impl != NULL").get_timing_modules_interface(netlist_type, version);
}

std::unique_ptr<DCALC_TIMING_NETLIST> DCALC_TIMING_NETLIST_MANAGER::generate_netlist(
    KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version) {
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist =
        impl("m_manager_impl != NULL").generate_netlist(netlist_type, version, false);
    if (netlist->common_model_is_shared()) return netlist;
    // The source netlist is destroyed on return, so the multicorner netlist must take over what it
    // needs while it is being constructed.
    return std::make_unique<DCALC_MULTICORNER_TIMING_NETLIST>(*netlist);
}
