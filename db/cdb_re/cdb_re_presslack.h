// Preserved slacks: a setup and a hold slack kept for one device routing
// element, and the list of them that travels with a design's routing (the
// routing model stores one list in its transfer package).
//
//     CDB_RE_PRESSLACK_CONTAINER slacks;
//     slacks.add(CDB_RE_PRESSLACK(0x80000123u, -0.25f, 0.1f));
//     std::cout << slacks;                                   // the table, by ascending id
//     CDB_RE_PRESSLACK_UTIL::debug_dump("slacks.txt", slacks);
//
// A record's id is a device global id; records meant to be matched against
// the routing store's node payloads carry the routing-element form (bit 31
// set). The all-ones id DEV_ILLEGAL_GLOBAL_ID is refused by `add`.
//
// Text form (left-aligned; the stream keeps left alignment afterwards; the
// slacks in the stream's current floating-point format):
//
//     GID       \tSetup          \tHold           \n
//     ---       \t-----          \t----           \n
//     <id, width 10>\t<setup, width 15>\t<hold, width 15>\n     one per record
//     \n
//     Entries: <records>\n
//     Memory : <records x 12 bytes>\n
//
// Stored forms (class ids are format tags; never change them):
//   CDB_RE_PRESSLACK            0x24BAFBAB  "m_gid" (unsigned 32), "m_setup_slack", "m_hold_slack" (floats)
//   CDB_RE_PRESSLACK_CONTAINER  0xB22786AD  "m_data": count, then each record as "val"
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

// One preserved slack. Records order by id alone (ascending), for sorting.
class CDB_RE_PRESSLACK : public PDB_OBJECT {
  public:
    std::uint32_t m_gid = 0;
    float m_setup_slack = 0.0f;
    float m_hold_slack = 0.0f;

    CDB_RE_PRESSLACK() = default;
    CDB_RE_PRESSLACK(std::uint32_t gid, float setup_slack, float hold_slack)
    noexcept : m_gid(gid), m_setup_slack(setup_slack), m_hold_slack(hold_slack) {}

    friend bool operator<(const CDB_RE_PRESSLACK& a, const CDB_RE_PRESSLACK& b) noexcept { return a.m_gid < b.m_gid; }

    // Stored form, both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_PRESSLACK> s_thunk;
};
static_assert(sizeof(CDB_RE_PRESSLACK) == 12, "a preserved-slack record is 12 bytes");

// The preserved slacks of one design, in insertion order. Duplicate ids are
// kept: one id may occur more than once.
class CDB_RE_PRESSLACK_CONTAINER : public PDB_OBJECT {
  public:
    std::vector<CDB_RE_PRESSLACK> m_data;

    // Appends a copy of `in`; its id must be valid ("in.m_gid != DEV_ILLEGAL_GLOBAL_ID").
    void add(const CDB_RE_PRESSLACK& in);

    // Stored form, both directions; reading replaces the records.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_PRESSLACK_CONTAINER> s_thunk;
};

// One text line of a record.
std::ostream& operator<<(std::ostream& os, const CDB_RE_PRESSLACK& slack);
// The table of a container, its records sorted by ascending id (the container
// is not changed).
std::ostream& operator<<(std::ostream& os, const CDB_RE_PRESSLACK_CONTAINER& slacks);

// Operations on preserved-slack lists.
class CDB_RE_PRESSLACK_UTIL {
  public:
    CDB_RE_PRESSLACK_UTIL() = delete;

    // Writes the table of `slacks` into the file `file_name` (replacing it).
    // A file that cannot be opened ("file"), a short write
    // ("written == debug_dump.length()") or a failed close
    // ("fclose( file ) == 0") is an internal error.
    static void debug_dump(const std::string& file_name, const CDB_RE_PRESSLACK_CONTAINER& slacks);

    // ---------------------------------------------------------- merge across partitions (cdb_re_presslack_merge.cpp)
    // Spreads the partitions' slacks over the merged routing: every routing
    // element from a recorded element back to its net's source gets the
    // smallest setup and the smallest hold slack recorded at or below it.
    // See db/cdb_re/cdb_re_presslack_merge.h.
    static CDB_RE_PRESSLACK_CONTAINER merge_partition_slacks(
        std::vector<const CDB_RE_PRESSLACK_CONTAINER*> partition_slacks, const CDB_RE_ROUTING* routing);
};
