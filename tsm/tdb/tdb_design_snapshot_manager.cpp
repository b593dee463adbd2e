// The design-snapshot names of a timing netlist.
#include "tsm/tdb/tdb_design_snapshot_manager.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");
}  // namespace

TDB_DESIGN_SNAPSHOT_MANAGER::TDB_DESIGN_SNAPSHOT_MANAGER() : m_snapshots() {}

void TDB_DESIGN_SNAPSHOT_MANAGER::insert_snapshot(const std::string& name, const std::string& value) {
    auto result = m_snapshots.insert_impl(name, value);
    // A false second means the name already had an entry, which is then overwritten in place:
    // inserting "a" with "1" and later "a" with "2" leaves "2".
    if (!result.second) result.first->second = value;
}

const std::string* TDB_DESIGN_SNAPSHOT_MANAGER::get_snapshot(const std::string& name) const {
    if (m_snapshots.size() == 0) return nullptr;
    const auto it = m_snapshots.find(name);
    // The pointer leads into the map's own entry, so it must not be used after that entry is gone.
    // A name stored with an empty text still gives a non-null pointer.
    return it != m_snapshots.end() ? &it->second : nullptr;
}

void TDB_DESIGN_SNAPSHOT_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_snapshots);
    segment.end_object();
}
