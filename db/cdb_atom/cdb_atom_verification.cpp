// Register verification records of a netlist: in verification mode the
// netlist keeps four lists of register transformations (inverted, stuck at a
// value, merged into a survivor, duplicated into a copy), by instance-name
// id, in the order they were recorded.
//
//     netlist.initialize_verification_info();          // enters verification mode
//     netlist.record_register_merge(merged_id, survivor_id);
//     netlist.adopt_verification_info(&other);         // appends other's records
//     netlist.dump_verification_info();                // debug level 2
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"

// Keeps a netlist's register transformation records in four heap-allocated lists that are absent
// until verification mode is initialised. Each recording method first requires a modifiable
// netlist and then its own list, so initialisation has to come before any recording. Adoption
// copies another netlist's lists onto the end of this one's, and the dump prints all four as debug
// messages. Records hold name ids, which are turned into text only when dumped.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist"

namespace {

const char* const s_separator = "-------------------------------------------";

// The text of the name with that id, or "ID <id>" when there is none.
std::string name_text(unsigned id) {
    // The lookup may find nothing, and the null result falls through to the numeric form, so a
    // dump still shows a record whose name is unknown.
    if (const HDB_INSTANCE_NAME* const name = HDB_NAME_MGR::get_iname(id)) {
        return name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    }
    // The id is printed as a signed number, so 4294967295 comes out as "ID -1".
    return "ID " + std::to_string(static_cast<int>(id));
}

// Appends every entry `source` holds at the start (so appending a vector to
// itself doubles it once instead of running forever).
template <typename T>
void append_all(std::vector<T>& target, const std::vector<T>& source) {
    // The count is fixed before the loop because source.size() would grow with each push when both
    // arguments are the same vector. Appending {5, 9} to itself reads two entries and ends as {5,
    // 9, 5, 9}.
    const std::size_t count = source.size();
    target.reserve(target.size() + count);
    // Entries are read by index, not by iterator: when target and source are one vector, the
    // reserve above may move its storage and would leave earlier iterators dangling.
    for (std::size_t i = 0; i < count; ++i) target.push_back(source[i]);
}

// A missing list counts as empty, which lets the dump print its section headings without testing
// the pointer first.
template <typename T>
std::size_t count_of(const std::vector<T>* records) {
    return records != nullptr ? records->size() : 0;
}

}  // namespace

void CDB_ATOM_NETLIST::initialize_verification_info() {
    // A repeated call ends here, before the modifiable check, and keeps the records gathered so
    // far.
    if (m_in_verification_mode) return;
    check_modifiable_or_die();
    // The full address: a 32-bit conversion would cut a 64-bit pointer.
    msg_vdebug_impl(MSG_D_LEVEL_2, "Initializing verification info for atom netlist %p", static_cast<void*>(this));
    m_in_verification_mode = true;
    // All four pointers must still be null, since the assignments below would otherwise overwrite
    // the only shown handle to an existing list and lose its records.
    CDB_ATOM_CHECK(m_inverted_register_vec == nullptr, "m_inverted_register_vec == 0");
    CDB_ATOM_CHECK(m_stuck_at_register_vec == nullptr, "m_stuck_at_register_vec == 0");
    CDB_ATOM_CHECK(m_merged_register_vec == nullptr, "m_merged_register_vec == 0");
    CDB_ATOM_CHECK(m_duplicated_register_vec == nullptr, "m_duplicated_register_vec == 0");
    m_inverted_register_vec = new std::vector<std::uint32_t>();
    m_stuck_at_register_vec = new std::vector<std::pair<std::uint32_t, std::string>>();
    m_merged_register_vec = new std::vector<std::pair<std::uint32_t, std::uint32_t>>();
    m_duplicated_register_vec = new std::vector<std::pair<std::uint32_t, std::uint32_t>>();
}

// Ids are appended without looking for an earlier entry, so recording the same id twice gives two
// records.
void CDB_ATOM_NETLIST::record_register_inversion(unsigned int id) {
    check_modifiable_or_die();
    CDB_ATOM_CHECK(m_inverted_register_vec != nullptr, "m_inverted_register_vec != 0");
    m_inverted_register_vec->push_back(id);
}

// The value arrives as the method's own copy and is moved into the record, so the text is not
// copied a second time.
void CDB_ATOM_NETLIST::record_stuck_at_register(unsigned int id, std::string value) {
    check_modifiable_or_die();
    CDB_ATOM_CHECK(m_stuck_at_register_vec != nullptr, "m_stuck_at_register_vec != 0");
    m_stuck_at_register_vec->emplace_back(id, std::move(value));
}

// The pair's order carries the meaning: first the register that was merged away, second the one
// that remains. The dump unpacks it in the same order, so the two must change together.
void CDB_ATOM_NETLIST::record_register_merge(unsigned int merged, unsigned int survivor) {
    check_modifiable_or_die();
    CDB_ATOM_CHECK(m_merged_register_vec != nullptr, "m_merged_register_vec != 0");
    m_merged_register_vec->emplace_back(merged, survivor);
}

// Here the first id is the register that was duplicated and the second is its copy. Both are plain
// unsigned numbers, so swapped arguments would compile and be recorded the wrong way round.
void CDB_ATOM_NETLIST::record_register_duplication(unsigned int duplicated, unsigned int copy) {
    check_modifiable_or_die();
    CDB_ATOM_CHECK(m_duplicated_register_vec != nullptr, "m_duplicated_register_vec != 0");
    m_duplicated_register_vec->emplace_back(duplicated, copy);
}

// The other netlist's records are copied, not moved, so it keeps them, and adopting it twice adds
// them twice. Every check stands before the first append.
void CDB_ATOM_NETLIST::adopt_verification_info(CDB_ATOM_NETLIST* other) {
    check_modifiable_or_die();
    CDB_ATOM_NETLIST* const other_netlist = other;
    // The null test has to come first, as the last condition calls a method on the pointer.
    CDB_ATOM_CHECK(other_netlist != nullptr && m_in_verification_mode && other_netlist->in_verification_mode(),
                   "m_in_verification_mode && other_netlist->in_verification_mode()");
    // The flag alone can be set through the configurable-object accessors;
    // records need the vectors.
    CDB_ATOM_CHECK(m_inverted_register_vec != nullptr, "m_inverted_register_vec != 0");
    CDB_ATOM_CHECK(m_stuck_at_register_vec != nullptr, "m_stuck_at_register_vec != 0");
    CDB_ATOM_CHECK(m_merged_register_vec != nullptr, "m_merged_register_vec != 0");
    CDB_ATOM_CHECK(m_duplicated_register_vec != nullptr, "m_duplicated_register_vec != 0");
    // The other netlist may be in verification mode and still lack a list; a missing one adds
    // nothing.
    if (other_netlist->m_inverted_register_vec != nullptr) {
        append_all(*m_inverted_register_vec, *other_netlist->m_inverted_register_vec);
    }
    if (other_netlist->m_stuck_at_register_vec != nullptr) {
        append_all(*m_stuck_at_register_vec, *other_netlist->m_stuck_at_register_vec);
    }
    if (other_netlist->m_merged_register_vec != nullptr) {
        append_all(*m_merged_register_vec, *other_netlist->m_merged_register_vec);
    }
    if (other_netlist->m_duplicated_register_vec != nullptr) {
        append_all(*m_duplicated_register_vec, *other_netlist->m_duplicated_register_vec);
    }
}

// Reads the lists without changing them and does not ask for a modifiable netlist. The sections
// come in a fixed order, each with its count and then its records in stored order.
void CDB_ATOM_NETLIST::dump_verification_info() {
    // Outside verification mode there are no vectors: the lists dump empty.
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping verification info for atom netlist %p...", static_cast<void*>(this));
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);

    // The cast matches the %d conversion; a size_t passed through the variable arguments would
    // not.
    msg_vdebug_impl(MSG_D_LEVEL_2, "   Inverted registers (%d)", static_cast<int>(count_of(m_inverted_register_vec)));
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);
    if (m_inverted_register_vec != nullptr) {
        for (const std::uint32_t id : *m_inverted_register_vec) {
            // The temporary string from name_text lives until the whole call has finished, so its
            // c_str() pointer stays valid while the message is formatted.
            msg_vdebug_impl(MSG_D_LEVEL_2, "   Inverted %s", name_text(id).c_str());
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);

    msg_vdebug_impl(MSG_D_LEVEL_2, "   Stuck-at registers (%d)", static_cast<int>(count_of(m_stuck_at_register_vec)));
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);
    if (m_stuck_at_register_vec != nullptr) {
        for (const auto& [id, value] : *m_stuck_at_register_vec) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "   Register %s stuck-at %s", name_text(id).c_str(), value.c_str());
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);

    msg_vdebug_impl(MSG_D_LEVEL_2, "   Merged registers (%d)", static_cast<int>(count_of(m_merged_register_vec)));
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);
    if (m_merged_register_vec != nullptr) {
        for (const auto& [merged, survivor] : *m_merged_register_vec) {
            // With no name for id 7 and the name "top|r" for id 12, the pair (7, 12) prints
            // "Merged ID 7 with survivor top|r".
            msg_vdebug_impl(MSG_D_LEVEL_2, "   Merged %s with survivor %s", name_text(merged).c_str(),
                            name_text(survivor).c_str());
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);

    msg_vdebug_impl(MSG_D_LEVEL_2, "   Duplicated registers (%d)",
                    static_cast<int>(count_of(m_duplicated_register_vec)));
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);
    if (m_duplicated_register_vec != nullptr) {
        for (const auto& [duplicated, copy] : *m_duplicated_register_vec) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "   Duplicated %s into %s", name_text(duplicated).c_str(),
                            name_text(copy).c_str());
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", s_separator);
}
