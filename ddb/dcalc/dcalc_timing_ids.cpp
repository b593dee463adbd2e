// The timing string database and the texts of ids (see dcalc_timing_ids.h).
#include "ddb/dcalc/dcalc_timing_ids.h"

#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"

// Interns names as consecutive ids and builds joined names from them. Each text is stored once, as
// a key of the text-to-id table, and the id-to-text slots point at those keys.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_modules"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Needs static lifetime because get_str returns it by reference.
const std::string s_empty;

}  // namespace

int DCALC_TIMING_STRING_DATABASE::create_id(const char* string) {
    DCALC_CHECK(string != nullptr, "string");
    return create_id(std::string_view(string));
}

int DCALC_TIMING_STRING_DATABASE::create_id(std::string_view string) {
    if (const int found = get_id(string); found != -1) return found;
    const int id = static_cast<int>(m_id_to_string.size());
    // The null slot reserves the id, yet has_id(id) stays false until the pointer is set below.
    m_id_to_string.push_back(nullptr);
    DCALC_CHECK(!has_id(string), "!has_id(string)");
    DCALC_CHECK(!has_id(id), "!has_id(id)");
    const auto result = m_string_id_hash.insert_impl(std::string(string), id);
    DCALC_CHECK(result.second, "result.second");
    DCALC_CHECK(id < (int)m_id_to_string.size(), "id < (int)m_id_to_string.size()");
    // Entries never move, so the slot may point at the table's own text.
    m_id_to_string[id] = &result.first->first;
    return id;
}

const std::string& DCALC_TIMING_ID::get_str(const DCALC_TIMING_STRING_DATABASE& db) const {
    return m_id == -1 ? s_empty : db.get_string(m_id);
}

// The slash is added even when a side is invalid, so -1 joined with "d" gives "/d". Repeating a
// join returns the existing id.
int DCALC_TIMING_ID::create_concatenated_str_in_db(DCALC_TIMING_STRING_DATABASE& db,
                                                   const DCALC_TIMING_ID& other) const {
    std::string joined = get_str(db);
    joined += '/';
    joined += other.get_str(db);
    return db.create_id(std::string_view(joined));
}

std::string DCALC_TIMING_EDGE_PIN_ID::get_str(const DCALC_TIMING_STRING_DATABASE& db) const {
    // Unlike the join above, an invalid parent leaves out the slash.
    if (!m_parent_inst.is_valid()) return m_pin.get_str(db);
    std::string text = m_parent_inst.get_str(db);
    text += '/';
    text += m_pin.get_str(db);
    return text;
}
