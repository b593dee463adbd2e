// Recording and reading old-to-new id mappings.
#include "tsm/tdb/tdb_id_mapper.h"

#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"

// add_mapping writes each pair to a forward hash, a reverse table and an ordered list, while
// get_new_id reads the hash alone and stops on an unmapped id.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_id_mapper"

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");
}  // namespace

void TDB_ID_MAPPER::add_mapping(int old_id, int new_id) {
    TDB_CHECK(new_id >= 0, "new_id >= 0");
    const auto index = static_cast<std::size_t>(new_id);
    // On an empty table, new id 3 gives length 4, with slots 0 to 2 left at TDB_ILLEGAL_ID.
    if (index >= m_new_to_old.size()) m_new_to_old.resize(index + 1, TDB_ILLEGAL_ID);
    m_old_to_new[old_id] = new_id;
    m_new_to_old[index] = old_id;
    m_mappings.emplace_back(old_id, new_id);
}

int TDB_ID_MAPPER::get_new_id(int old_id) const {
    auto it = m_old_to_new.find(old_id);
    TDB_CHECK_IN("tsm/tdb/tdb_permutation", it != m_old_to_new.end(), "it != m_old_to_new.end()");
    return it->second;
}
