/*
 * Opens the database stored under a map name, pairs it with a query object of the matching kind
 * and caches both. A request goes through find first; on a miss, query reads an archive or opens
 * an SQL file, depending on the form, and records the outcome, failure included. m_database and
 * m_query are filled together under the same name, and find relies on that. Callers get plain
 * pointers to objects that the cache owns.
 */
#include "db/u2b2_generic/u2b2_generic_atom_database.h"

#include <string>

#include "db/u2b2/u2b2_read_error.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/ktl_ctti.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_atom_database"

namespace U2B2_GENERIC {
namespace {

// Off unless configured. When on, maps requested in another form are read from the archive too.
bool force_ioss() { return cfg_is_on("u2b2_generic_database_force_use_ioss_json_format", false); }

}  // namespace

// Query objects go first, then the databases (closing their connections).
ATOM_DATABASE::~ATOM_DATABASE() {
    m_query.clear();
    m_database.clear();
}

// An empty result has two meanings, and cached tells them apart: true means that the name was
// tried and could not be opened, false that it has no entry yet.
DATABASE_AND_QUERY ATOM_DATABASE::find(KSYM name, bool& cached) const {
    const auto found = m_database.find(name);
    cached = found != m_database.end();
    if (!cached || !found->second.has_value()) return std::nullopt;
    const auto found_query = m_query.find(name);
    U2B2_GENERIC_CHECK(found_query != m_query.end(), "found_query != m_query.end()");
    return std::make_pair(static_cast<const DATABASE*>(found->second->get()), found_query->second->get());
}

// Opens nothing, so a name not yet queried and one that failed look the same to the caller.
DATABASE_AND_QUERY ATOM_DATABASE::query_readonly(KSYM name) const {
    bool cached = false;
    return find(name, cached);
}

// Returns null if the archive is missing, refused or fails with a persistence error; other
// exceptions pass through to the caller.
std::unique_ptr<DATABASE> ATOM_DATABASE::read_archive(KSYM name) const {
    const std::string path = DATABASE_IMPL_IOSS::get_pdb_filename(m_device, name);
    DATABASE_IMPL_IOSS* root = nullptr;
    // A map that is there but is no archive whose header gives its size (a
    // folder, a FIFO, a device, a file cut or grown) is refused before the
    // persistence service reads it whole; a missing one is the entry read's
    // silence below.
    std::string why;
    FIO_OPEN_STATUS status = FIO_OPEN_STATUS::OPENED;
    if (!u2b2_archive_file_readable(path + ".ddb", &why, &status) && status != FIO_OPEN_STATUS::MISSING) {
        u2b2_post_read_failure(path + ".ddb", why);
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s: Could not read object from database",
                        std::string(KTL::CTTI::type_id<DATABASE_IMPL_IOSS>().view()).c_str());
        return nullptr;
    }
    try {
        PDB_ARCHIVE archive;
        archive.open(path.c_str());
        try {
            pdb_read_ptr(archive, "", ".ddb",
                         &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DATABASE_IMPL_IOSS>, root, nullptr,
                         __FILE__, __LINE__, U2B2_GENERIC_MODULE_TAG);
        } catch (const VELMORA_EXCEPTION& e) {
            // No archive stored under that name: the map is silently unavailable.
            if (!e.get_error().is_a<PDB_INVALID_PATH_ERRC>()) throw;
            // The read may have set root before it threw, so the object is dropped and the pointer
            // cleared. Otherwise the code below would take a half-read object for a success.
            delete root;
            root = nullptr;
        }
        // This is still inside the outer try: a persistence error on closing also discards the
        // object already read.
        archive.close();
    } catch (const VELMORA_EXCEPTION& e) {
        // Comes before the possible rethrow, because root is a raw pointer that nothing else would
        // free.
        delete root;
        root = nullptr;
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
    }
    std::unique_ptr<DATABASE> db(root);
    const std::string type_name(KTL::CTTI::type_id<DATABASE_IMPL_IOSS>().view());
    if (db != nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s: Successfully read object from database", type_name.c_str());
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s: Could not read object from database", type_name.c_str());
    }
    return db;
}

DATABASE_AND_QUERY ATOM_DATABASE::query(KSYM name, const std::string& form, bool skip_missing) {
    bool cached = false;
    DATABASE_AND_QUERY pair = find(name, cached);
    // The form and skip_missing matter on the first request for a name; later calls get the cached
    // pair whatever they pass.
    if (cached) return pair;

    const bool is_ioss = form == "ioss";
    const bool forced = !is_ioss && force_ioss();
    std::unique_ptr<DATABASE> db;
    if (is_ioss || forced) {
        db = read_archive(name);
    } else if (form == "cdfi") {
        auto cdfi = std::make_unique<DATABASE_IMPL_CDFI>();
        cdfi->m_sql_db =
            std::make_unique<SQL_DATABASE>(DATABASE_IMPL_CDFI::get_sql_filename(m_device, name), true, 100000);
        cdfi->m_name = name.cname();
        db = std::move(cdfi);
    }
    // Two empty entries record the failure, so a later request returns at once and does not try
    // again. A form that is neither "ioss" nor "cdfi" ends here too, unless the archive is forced.
    if (db == nullptr) {
        m_database.emplace(name, std::nullopt);
        m_query.emplace(name, std::nullopt);
        return std::nullopt;
    }
    std::unique_ptr<QUERY> query;
    // The query has to be of the same kind as the database just opened, so the choice follows the
    // same conditions.
    if (is_ioss || force_ioss()) {
        query = std::make_unique<QUERY_IMPL_IOSS>(skip_missing);
    } else if (form == "cdfi") {
        query = std::make_unique<QUERY_IMPL_CDFI>(skip_missing);
    }
    U2B2_GENERIC_CHECK(query != nullptr, "query");
    // Taken before the moves below, which leave db and query null. The objects themselves do not
    // move, so the pointers stay valid as long as the cache entries.
    const DATABASE* db_ptr = db.get();
    QUERY* query_ptr = query.get();
    m_database.emplace(name, std::move(db));
    m_query.emplace(name, std::move(query));
    return std::make_pair(db_ptr, query_ptr);
}

}  // namespace U2B2_GENERIC
