// The spare-row map of one array name space (CRAM or ERAM): it lists the
// first block of each run of spare rows in address order and lowers the
// address offset of every ordinary block above such runs by their summed
// spans, so the ordinary blocks' addresses run on as if the spare rows were
// absent.
//
//     std::unique_ptr<ASMMDB_ISPARE_ROWS> map(db_asmm_create_spare_rows(IASMMDB::CRAM));
//     map->process_pblocks(sector.get_pblocks());   // after the sector is closed
//     map->get_json();                              // the listed spare rows' ranges
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_type_device.h"

// One block's bound in a name space, ordered by address start, then data start.
struct ASMMDB_PBLOCK_2D {
    IASMMDB::NSPACE_TYPE nspace = IASMMDB::CRAM;
    const ASMMDB_ITYPE_PBLOCK* pblock = nullptr;

    const ASMMDB_ITYPE_BBOUND& bound() const { return pblock->get_bbound(nspace); }
    friend bool operator<(const ASMMDB_PBLOCK_2D& a, const ASMMDB_PBLOCK_2D& b);
};

class ASMMDB_ISPARE_ROWS {
  public:
    virtual ~ASMMDB_ISPARE_ROWS() = default;
    // Lists the table's spare rows and lowers the ordinary blocks above them
    // (the table's own blocks change in place).
    virtual void process_pblocks(const ASMMDB_ITYPE_PBLOCKS& pblocks) = 0;
    virtual std::string get_json() const = 0;
};

class ASMMDB_SPARE_ROWS final : public ASMMDB_ISPARE_ROWS {
  public:
    explicit ASMMDB_SPARE_ROWS(IASMMDB::NSPACE_TYPE nspace) : m_nspace(nspace) {}

    void process_pblocks(const ASMMDB_ITYPE_PBLOCKS& pblocks) override;
    std::string get_json() const override;

    IASMMDB::NSPACE_TYPE m_nspace;
    ASMMDB_PBLOCK_2D m_bottom_left;
    ASMMDB_PBLOCK_2D m_top_right;
    std::vector<ASMMDB_PBLOCK_2D> m_spare_rows;
};

// A new, empty map of `nspace`; the caller owns it.
ASMMDB_ISPARE_ROWS* db_asmm_create_spare_rows(IASMMDB::NSPACE_TYPE nspace);

// "(NULL)", or `        {"<uid>" : { "data_range" : [<first>,<last>], "add_range"  : [<first>,<last>] }}`.
std::ostream& operator<<(std::ostream& os, const ASMMDB_PBLOCK_2D& record);
// "{\n", the records separated by ",\n", "}\n".
std::ostream& operator<<(std::ostream& os, const std::vector<ASMMDB_PBLOCK_2D>& records);
// The map's JSON text and corners.
std::ostream& operator<<(std::ostream& os, const ASMMDB_ISPARE_ROWS& spare_rows);
