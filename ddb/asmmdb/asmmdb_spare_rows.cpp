// The spare-row map: listing spare rows and closing the address gaps they leave.
#include "ddb/asmmdb/asmmdb_spare_rows.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_symbols.h"
#include "platform/mem/mem_initializer.h"

// Closes the address gaps in one name space: the blocks that have it are sorted by address, then
// one walk over neighbouring pairs sums the spans of the spare runs and lowers each ordinary block
// by the sum so far. The map keeps pointers to the table's blocks, not copies, so the table must
// outlive any printing of the map. The printers read the kept list and corners, and show the
// bounds as they stand at that moment.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_spare_rows"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

}  // namespace

// Starts compare as signed numbers, so 0xFFFFFFFC counts as -4 and sorts below 0.
bool operator<(const ASMMDB_PBLOCK_2D& a, const ASMMDB_PBLOCK_2D& b) {
    std::int32_t const a_add = std::int32_t(a.bound().get_add_start());
    std::int32_t const b_add = std::int32_t(b.bound().get_add_start());
    if (a_add != b_add) return a_add < b_add;
    return std::int32_t(a.bound().get_data_start()) < std::int32_t(b.bound().get_data_start());
}

void ASMMDB_SPARE_ROWS::process_pblocks(const ASMMDB_ITYPE_PBLOCKS& pblocks) {
    std::vector<ASMMDB_PBLOCK_2D> blocks;
    bool any_spare = false;
    for (int i = 0; i < pblocks.get_nindex(); ++i) {
        const ASMMDB_ITYPE_PBLOCK* pblock = pblocks.get(i);
        if (!asmmdb_nspace_set_has(pblock->get_nspaces(), m_nspace)) continue;
        ASMMDB_CHECK(m_nspace == IASMMDB::CRAM || m_nspace == IASMMDB::ERAM,
                     "nspace == IASMMDB::CRAM || nspace == IASMMDB::ERAM");
        blocks.push_back(ASMMDB_PBLOCK_2D{m_nspace, pblock});
        any_spare = any_spare || pblock->is_spare_row();
    }
    // Without a spare row nothing is stored or moved, and the corners are left as they were.
    if (!any_spare) return;
    std::sort(blocks.begin(), blocks.end());
    m_bottom_left = blocks.front();
    m_top_right = blocks.back();
    std::uint32_t start = 0, shift = 0;
    // With ordinary blocks at 0, 68 and 136 and spare ones at 64 and 132, the shift becomes 4 and
    // then 8, so the ordinary blocks move to 0, 64 and 128.
    for (std::size_t k = 1; k < blocks.size(); ++k) {
        const ASMMDB_PBLOCK_2D& p = blocks[k - 1];
        const ASMMDB_PBLOCK_2D& c = blocks[k];
        bool const p_spare = p.pblock->is_spare_row(), c_spare = c.pblock->is_spare_row();
        // A run that opens the table has no ordinary block before it, so the transition test below
        // would not list it.
        if (k == 1 && p_spare) m_spare_rows.push_back(p);
        if (!p_spare && c_spare) {
            ASMMDB_CHECK(c.bound().get_add_start() > p.bound().get_add_start(),
                         "c_bound.get_add_start() > p_bound.get_add_start()");
            start = c.bound().get_add_start();
            m_spare_rows.push_back(c);
        } else if (p_spare && !c_spare) {
            ASMMDB_CHECK(c.bound().get_add_start() > p.bound().get_add_start(),
                         "c_bound.get_add_start() > p_bound.get_add_start()");
            // This must read the start of c before c is lowered below; spare rows are not lowered,
            // so both ends are original addresses.
            shift += c.bound().get_add_start() - start;
            start = 0;
        }
        if (!c_spare) {
            // The table's blocks are its own, not constant objects: the map
            // moves their bounds in place.
            auto& bound = const_cast<ASMMDB_TYPE_BBOUND_2D&>(static_cast<const ASMMDB_TYPE_BBOUND_2D&>(c.bound()));
            bound.m_add_offset -= std::int32_t(shift);
        }
    }
}

std::string ASMMDB_SPARE_ROWS::get_json() const {
    std::ostringstream os;
    os << m_spare_rows;
    return os.str();
}

ASMMDB_ISPARE_ROWS* db_asmm_create_spare_rows(IASMMDB::NSPACE_TYPE nspace) { return new ASMMDB_SPARE_ROWS(nspace); }

std::ostream& operator<<(std::ostream& os, const ASMMDB_PBLOCK_2D& record) {
    if (record.pblock == nullptr) return os << "(NULL)";
    const ASMMDB_ITYPE_BBOUND& b = record.bound();
    std::uint32_t const ds = b.get_data_start(), as = b.get_add_start();
    // Both ranges are inclusive: a start of 64 with a width of 4 prints as 64,67.
    return os << "        {\"" << record.pblock->get_name() << "\" : { \"data_range\" : [" << ds << ","
              << ds + b.get_data_width() - 1u << "], \"add_range\"  : [" << as << "," << as + b.get_add_width() - 1u
              << "] }}";
}

std::ostream& operator<<(std::ostream& os, const std::vector<ASMMDB_PBLOCK_2D>& records) {
    os << "{\n";
    for (std::size_t i = 0; i < records.size(); ++i) os << (i == 0 ? "" : ",\n") << records[i];
    return os << "}\n";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ISPARE_ROWS& spare_rows) {
    os << "\n{\n"
       << "            json = " << spare_rows.get_json() << "\n";
    // The interface offers only the JSON text, so the corners need the concrete class.
    if (const auto* map = dynamic_cast<const ASMMDB_SPARE_ROWS*>(&spare_rows)) {
        os << "     bottom left = " << map->m_bottom_left << "\n"
           << "       top right = " << map->m_top_right << "\n";
    }
    return os << "}\n";
}
