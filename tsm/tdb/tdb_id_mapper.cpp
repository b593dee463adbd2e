// Recording and reading old-to-new id mappings.
#include "tsm/tdb/tdb_id_mapper.h"

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");
}  // namespace

void TDB_ID_MAPPER::add_mapping(int old_id, int new_id) {
    if (new_id < 0) MSG_INTERNAL_ERROR::report("new_id >= 0", "TDB", "tsm/tdb/tdb_id_mapper", __LINE__);
    const auto index = static_cast<std::size_t>(new_id);
    if (index >= m_new_to_old.size()) m_new_to_old.resize(index + 1, TDB_ILLEGAL_ID);
    m_old_to_new[old_id] = new_id;
    m_new_to_old[index] = old_id;
    m_mappings.emplace_back(old_id, new_id);
}

int TDB_ID_MAPPER::get_new_id(int old_id) const {
    auto it = m_old_to_new.find(old_id);
    if (it == m_old_to_new.end())
        MSG_INTERNAL_ERROR::report("it != m_old_to_new.end()", "TDB", "tsm/tdb/tdb_permutation", __LINE__);
    return it->second;
}
