// The per-device front end of the mapping databases: by map name, the map's
// database and the query object that reads it, loaded at most once.
//
// An ATOM_DATABASE keeps, per map name asked for, either a database with its
// query object (a DATABASE_IMPL_IOSS read from its ".ddb" archive with a
// QUERY_IMPL_IOSS, or a DATABASE_IMPL_CDFI over the in-memory copy of its
// SQLite file with a QUERY_IMPL_CDFI) or the mark that the map is
// unavailable; neither changes until the atom database goes. It owns what it
// loaded; callers get non-owning pointers valid until the atom database is
// cleared, replaced or destroyed. ATOM_DATABASE_ACCESSOR owns one atom
// database and is move-only. Nothing is locked: one thread at a time.
//
//     ATOM_DATABASE_ACCESSOR accessor(UTILS::get_device_enum());
//     if (auto pair = accessor.get_atom_database()->query(name, "cdfi", false)) {
//         const FULL_BCM_SETTING* s = pair->second->query_attribute(pair->first, ...);
//     }
//
// The setting u2b2_generic_database_force_use_ioss_json_format makes every
// form but "ioss" load the archive form instead.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_query_impl.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

namespace U2B2_GENERIC {

using DATABASE_AND_QUERY = std::optional<std::pair<const DATABASE*, QUERY*>>;

class ATOM_DATABASE {
  public:
    explicit ATOM_DATABASE(DEV_DEVICE_ENUM device) : m_device(device) {}
    ~ATOM_DATABASE();
    ATOM_DATABASE(const ATOM_DATABASE&) = delete;
    ATOM_DATABASE& operator=(const ATOM_DATABASE&) = delete;

    // The map's pair, loaded on first use in `form` ("ioss" or "cdfi"; an
    // empty form only finds maps loaded before); `skip_missing` goes to the
    // query object made on first use. Empty when the map is unavailable.
    DATABASE_AND_QUERY query(KSYM name, const std::string& form, bool skip_missing);
    // The map's pair when it was loaded before; never loads.
    DATABASE_AND_QUERY query_readonly(KSYM name) const;

    DEV_DEVICE_ENUM get_device() const { return m_device; }

  private:
    DATABASE_AND_QUERY find(KSYM name, bool& cached) const;
    std::unique_ptr<DATABASE> read_archive(KSYM name) const;

    std::unordered_map<KSYM, std::optional<std::unique_ptr<DATABASE>>> m_database;
    std::unordered_map<KSYM, std::optional<std::unique_ptr<QUERY>>> m_query;
    DEV_DEVICE_ENUM m_device;
};

class ATOM_DATABASE_ACCESSOR {
  public:
    ATOM_DATABASE_ACCESSOR() = default;
    explicit ATOM_DATABASE_ACCESSOR(DEV_DEVICE_ENUM device)
        : m_atom_database(std::make_unique<ATOM_DATABASE>(device)) {}
    ATOM_DATABASE_ACCESSOR(ATOM_DATABASE_ACCESSOR&& other) noexcept = default;
    // Takes the other's atom database, then destroys the one held before.
    ATOM_DATABASE_ACCESSOR& operator=(ATOM_DATABASE_ACCESSOR&& other) noexcept {
        if (this != &other) {
            std::unique_ptr<ATOM_DATABASE> old = std::exchange(m_atom_database, std::move(other.m_atom_database));
            old.reset();
        }
        return *this;
    }
    ~ATOM_DATABASE_ACCESSOR() = default;

    ATOM_DATABASE* get_atom_database() const { return m_atom_database.get(); }
    void clear() { m_atom_database.reset(); }

  private:
    std::unique_ptr<ATOM_DATABASE> m_atom_database;
};

}  // namespace U2B2_GENERIC
