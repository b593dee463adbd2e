// The spare-row map: which rows it lists, how far the ordinary rows move,
// its texts and its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// A table of CRAM rows of a type 8 data by 2 addresses, plus one CFF block.
struct ROWS_MODEL {
    // The process-wide symbol table is set before any name is interned through sym, so names made
    // by the model and the texts printed later use the same table.
    ROWS_MODEL() {
        db_asmm_util_set_symbols(model.m_factory.get_symbols());
        // A row covers 8 data and 2 addresses: one placed at address 4 covers data 0 to 7 and
        // addresses 4 to 5.
        model.block("row").m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 8, 2);
        model.block("chain").m_abits.m_bbounds.set_bounds_1d(IASMMDB::CFF, {{0, 4}});
        model.add_device("dev", "wyvernel", "icd");
        device = static_cast<ASMMDB_ITYPE_DEVICE_SETTABLE*>(model.m_factory.m_devices.m_devices[0].get());
        // The plan holds the single sector type "core", which pblocks() reaches as index 0.
        device->set_settable_plan(db_asmm_create_type_sector_plan({model.sym("core")}));
    }
    // This body runs before the member model is destroyed, so the process-wide pointer is cleared
    // while the factory's table still exists.
    ~ROWS_MODEL() { db_asmm_util_set_symbols(nullptr); }
    ASMMDB_TYPE_PBLOCKS& pblocks() {
        return device->get_settable_plan()->get_settable_sector_types().get_settable(0).get_settable_pblocks();
    }
    // Rows at these address starts (data start 0), in this input order; spare where marked.
    void add_rows(const std::vector<std::pair<std::int32_t, bool>>& rows) {
        // A row is named after its first address, with "s" added for a spare: {4, true} gives
        // "r4s". The name stays when the row moves, so "r10" may end up at address 8.
        for (const auto& [add_start, spare] : rows)
            pblocks().add_cram(model.sym("r" + std::to_string(add_start) + (spare ? "s" : "")), model.sym("row"), 0,
                               add_start, spare ? 1 : 0);
    }
    // The CRAM rows' address starts, in input order.
    std::vector<std::uint32_t> add_starts() {
        std::vector<std::uint32_t> starts;
        // Blocks without a CRAM space are skipped, so the chain block adds no entry and the result
        // lines up with the rows passed to add_rows.
        for (int i = 0; i < pblocks().get_nindex(); ++i)
            if (asmmdb_nspace_set_has(pblocks().get(i)->get_nspaces(), IASMMDB::CRAM))
                starts.push_back(pblocks().get(i)->get_bbound(IASMMDB::CRAM).get_add_start());
        return starts;
    }

    ASMMDB_TEST_MODEL model;
    // Not owned: it points into model's factory and is valid only as long as model is.
    ASMMDB_ITYPE_DEVICE_SETTABLE* device = nullptr;
};

std::string uid_of(const ASMMDB_PBLOCK_2D& record) {
    // A record without a block gives an empty string, which is how the cases below state an unset
    // corner.
    std::ostringstream os;
    if (record.pblock != nullptr) os << record.pblock->get_name();
    return os.str();
}

// A gap is measured from the first spare row of a run to the next ordinary row, whatever the spare
// row's own height. With spares at 2 and 6, row 4 moves by 2 to address 2, and row 9 moves by 2 +
// 3 to address 4. Spare rows keep their addresses, so a moved row may share one with them.
TEST(ASMMDB_SPARE_ROWS, ListsSpareRunsAndClosesTheirGaps) {
    struct CASE {
        const char* what;
        std::vector<std::pair<std::int32_t, bool>> rows;  // input order
        std::vector<std::uint32_t> moved;                 // the rows' address starts after, input order
        // One name per run, that of its first spare row: spares at 4 and 5 list only "r4s". A lone
        // spare block with no row after it is not listed.
        std::vector<std::string> listed;
        // Both corners stay empty when no row is spare; otherwise they name the rows with the
        // lowest and highest start before the move.
        const char* bottom_left;
        const char* top_right;
    };
    const CASE cases[] = {
        {"blocks at 6 and 10 moved by 2",
         {{10, false}, {0, false}, {4, true}, {6, false}},
         {8, 0, 4, 4},
         {"r4s"},
         "r0",
         "r10"},
        {"two spare rows in a row", {{0, false}, {4, true}, {5, true}, {7, false}}, {0, 4, 5, 4}, {"r4s"}, "r0", "r7"},
        {"a spare first block", {{0, true}, {3, false}}, {0, 0}, {"r0s"}, "r0s", "r3"},
        {"all ordinary", {{0, false}, {4, false}}, {0, 4}, {}, "", ""},
        {"one spare block alone", {{2, true}}, {2}, {}, "r2s", "r2s"},
        {"two runs add up",
         {{0, false}, {2, true}, {4, false}, {6, true}, {9, false}},
         {0, 2, 2, 6, 4},
         {"r2s", "r6s"},
         "r0",
         "r9"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Processing changes the blocks' addresses in place, so every case needs its own model.
        ROWS_MODEL m;
        m.add_rows(c.rows);
        m.pblocks().add_cff(m.model.sym("c"), m.model.sym("chain"), {3});  // another space: passed over
        m.pblocks().close();
        std::unique_ptr<ASMMDB_ISPARE_ROWS> map(db_asmm_create_spare_rows(IASMMDB::CRAM));
        map->process_pblocks(m.pblocks());
        EXPECT_EQ(m.add_starts(), c.moved);
        const auto& rows = static_cast<const ASMMDB_SPARE_ROWS&>(*map);
        std::vector<std::string> listed;
        for (const ASMMDB_PBLOCK_2D& record : rows.m_spare_rows) listed.push_back(uid_of(record));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(uid_of(rows.m_bottom_left), c.bottom_left);
        EXPECT_EQ(uid_of(rows.m_top_right), c.top_right);
    }
}

TEST(ASMMDB_SPARE_ROWS, Texts) {
    ROWS_MODEL m;
    m.add_rows({{0, false}, {4, true}, {6, false}});
    std::unique_ptr<ASMMDB_ISPARE_ROWS> map(db_asmm_create_spare_rows(IASMMDB::CRAM));
    // Before processing, the map prints an empty list and NULL for both corners.
    std::ostringstream empty;
    empty << *map;
    EXPECT_EQ(empty.str(), "\n{\n            json = {\n}\n\n     bottom left = (NULL)\n       top right = (NULL)\n}\n");
    map->process_pblocks(m.pblocks());
    EXPECT_EQ(map->get_json(), "{\n        {\"r4s\" : { \"data_range\" : [0,7], \"add_range\"  : [4,5] }}}\n");

    // Ranges are printed with inclusive ends: data start 10 and width 30 give [10,39], address
    // start 4 and height 2 give [4,5].
    ASMMDB_TYPE_PBLOCK_CRAM const wide(m.model.sym("w"), m.model.sym("row"), 10, 4, 30, 2, 0, 0, false);
    // With width 0 the inclusive end is 0 + 0 - 1, which wraps in 32 unsigned bits to 4294967295.
    ASMMDB_TYPE_PBLOCK_CRAM const none(m.model.sym("z"), m.model.sym("row"), 0, 0, 0, 2, 0, 0, false);
    std::ostringstream records;
    records << std::vector<ASMMDB_PBLOCK_2D>{{IASMMDB::CRAM, &wide}, {IASMMDB::CRAM, &none}};
    EXPECT_EQ(records.str(),
              "{\n"
              "        {\"w\" : { \"data_range\" : [10,39], \"add_range\"  : [4,5] }},\n"
              "        {\"z\" : { \"data_range\" : [0,4294967295], \"add_range\"  : [0,1] }}}\n");
}

TEST(ASMMDB_SPARE_ROWS, Refusals) {
    {
        // This model's scope ends before the next one is built; its destructor clears the
        // process-wide symbol table, which would otherwise take away the second model's.
        ROWS_MODEL m;
        m.add_rows({{4, false}, {0, false}});
        // It starts at address 4 like the ordinary row "r4", so the strict comparison of
        // neighbouring starts fails on 4 > 4.
        m.pblocks().add_cram(m.model.sym("mixed"), m.model.sym("row"), 8, 4, 1);  // spare beside an ordinary row
        std::unique_ptr<ASMMDB_ISPARE_ROWS> map(db_asmm_create_spare_rows(IASMMDB::CRAM));
        MSG_EXPECT_INTERNAL_ERROR_IN(map->process_pblocks(m.pblocks()), "ASMMDB",
                                     "c_bound.get_add_start() > p_bound.get_add_start()",
                                     "ddb/asmmdb/asmmdb_spare_rows");
    }
    ROWS_MODEL m;
    m.add_rows({{0, false}, {4, true}});
    // Creating a map for CFF is accepted; the space is refused only once processing meets a block
    // of it.
    std::unique_ptr<ASMMDB_ISPARE_ROWS> cff(db_asmm_create_spare_rows(IASMMDB::CFF));
    cff->process_pblocks(m.pblocks());  // no CFF block: nothing to do
    EXPECT_EQ(m.add_starts(), (std::vector<std::uint32_t>{0, 4}));
    m.pblocks().add_cff(m.model.sym("c"), m.model.sym("chain"), {3});
    MSG_EXPECT_INTERNAL_ERROR_IN(cff->process_pblocks(m.pblocks()), "ASMMDB",
                                 "nspace == IASMMDB::CRAM || nspace == IASMMDB::ERAM", "ddb/asmmdb/asmmdb_spare_rows");
}

}  // namespace
