// Physical blocks: the kinds' adds, data positions and containment, uids,
// borrowed bits, limited warnings and the placement statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_model.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BPOS = ASMMDB_TYPE_BPOS;

// One sector of CRAM and HIPI 100 by 40, CFF 64, IOCSR subsections {100, 50, 30},
// OPTION 8 and BEADBUS subsections {20, 20}, with block types:
//   lab:    CRAM 10 by 4 (HIPI 2 by 2), bits lab/b0 (3, 1) and lab/h (1, 1) in HIPI
//   zero:   CRAM 0 by 4
//   cff_t:  CFF segment widths {4, 0}; bits cff/x (0, 0), cff/y (0, -3)
//   cff_2:  CFF segment widths {4, 2}
//   io_t:   IOCSR segment widths {10}; bit io/z (0, 3)
//   opt_t:  OPTION segment widths {8}; bit opt/o (0, -7)
//   bb_t:   BEADBUS {5}, BEADBUS2 {3, 3}, BEADBUS3 {2}
//   bb_long: BEADBUS {5}, BEADBUS2 {3}, BEADBUS3 {2, 2}
//   nobits: no IOCSR bound
//   big:    CRAM 100 by 10
//   soc_sdm: IOCSR segment widths {10}
//   brw:    borrowed CFF bits brw/p and brw/q
//   mix:    CRAM 4 by 2 and ERAM 2 by 2; under mix/a two CRAM bits, an ERAM
//           bit and a borrowed bit; mix/z/c2
struct PBLOCK_MODEL {
    explicit PBLOCK_MODEL(const std::string& family = "wyvernel") {
        db_asmm_util_set_symbols(model.m_factory.get_symbols());
        ASMMDB_TYPE_BLOCK& lab = model.block("lab");
        lab.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 10, 4);
        lab.m_abits.m_bbounds.set_bounds_2d(IASMMDB::HIPI, 2, 2);
        model.add_abit(lab, "lab/b0", IASMMDB::CRAM, BPOS{2, 3, 1}, {});
        model.add_abit(lab, "lab/h", IASMMDB::HIPI, BPOS{2, 1, 1}, {});
        model.block("zero").m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 0, 4);
        ASMMDB_TYPE_BLOCK& cff = model.block("cff_t");
        cff.m_abits.m_bbounds.set_bounds_1d(IASMMDB::CFF, {{0, 4}, {1, 0}});
        model.add_abit(cff, "cff/x", IASMMDB::CFF, BPOS{1, 0, 0}, {});
        model.add_abit(cff, "cff/y", IASMMDB::CFF, BPOS{1, 0, -3}, {});
        model.add_abit(cff, "cff/late", IASMMDB::CFF, BPOS{1, 0, 1}, {});
        model.add_abit(cff, "cff/early", IASMMDB::CFF, BPOS{1, 0, -4}, {});
        model.block("cff_2").m_abits.m_bbounds.set_bounds_1d(IASMMDB::CFF, {{0, 4}, {1, 2}});
        ASMMDB_TYPE_BLOCK& io = model.block("io_t");
        io.m_abits.m_bbounds.set_bounds_1d(IASMMDB::IOCSR, {{0, 10}});
        model.add_abit(io, "io/z", IASMMDB::IOCSR, BPOS{1, 0, 3}, {});
        ASMMDB_TYPE_BLOCK& opt = model.block("opt_t");
        opt.m_abits.m_bbounds.set_bounds_1d(IASMMDB::OPTION, {{0, 8}});
        model.add_abit(opt, "opt/o", IASMMDB::OPTION, BPOS{1, 0, -7}, {});
        ASMMDB_TYPE_BLOCK& bb = model.block("bb_t");
        bb.m_abits.m_bbounds.set_bounds_1d(IASMMDB::BEADBUS, {{0, 5}});
        bb.m_abits.m_bbounds.set_bounds_1d(IASMMDB::BEADBUS2, {{0, 3}, {1, 3}});
        bb.m_abits.m_bbounds.set_bounds_1d(IASMMDB::BEADBUS3, {{0, 2}});
        model.block("nobits");
        ASMMDB_TYPE_BLOCK& mix = model.block("mix");
        mix.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 4, 2);
        mix.m_abits.m_bbounds.set_bounds_2d(IASMMDB::ERAM, 2, 2);
        model.add_abit(mix, "mix/a/c0", IASMMDB::CRAM, BPOS{2, 0, 0}, {});
        model.add_abit(mix, "mix/a/e0", IASMMDB::ERAM, BPOS{2, 1, 0}, {});
        model.add_abit(mix, "mix/a/b", IASMMDB::CRAM, BPOS{2, 2, 0}, {}, false, true);
        model.add_abit(mix, "mix/a/c1", IASMMDB::CRAM, BPOS{2, 1, 1}, {});
        model.add_abit(mix, "mix/z/c2", IASMMDB::CRAM, BPOS{2, 3, 1}, {});
        ASMMDB_TYPE_BLOCK& bb_long = model.block("bb_long");
        bb_long.m_abits.m_bbounds.set_bounds_1d(IASMMDB::BEADBUS, {{0, 5}});
        bb_long.m_abits.m_bbounds.set_bounds_1d(IASMMDB::BEADBUS2, {{0, 3}});
        bb_long.m_abits.m_bbounds.set_bounds_1d(IASMMDB::BEADBUS3, {{0, 2}, {1, 2}});
        model.block("big").m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 100, 10);
        model.block("soc_sdm").m_abits.m_bbounds.set_bounds_1d(IASMMDB::IOCSR, {{0, 10}});
        ASMMDB_TYPE_BLOCK& brw = model.block("brw");
        model.add_abit(brw, "brw/p", IASMMDB::CFF, BPOS{1, 0, 0}, {}, false, true);
        model.add_abit(brw, "brw/q", IASMMDB::CFF, BPOS{1, 0, 0}, {}, false, true);

        model.add_device("dev", family, "icd");
        ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info = model.m_factory.m_icd_device_name_to_device_info.at(model.sym("icd"));
        info->add_dbound(0, IASMMDB::CRAM, 100, 40, {});
        info->add_dbound(0, IASMMDB::HIPI, 100, 40, {});
        info->add_dbound(0, IASMMDB::CFF, 64, 0, {});
        info->add_dbound(0, IASMMDB::IOCSR, 180, 0, {100, 50, 30});
        info->add_dbound(0, IASMMDB::OPTION, 8, 0, {});
        info->add_dbound(0, IASMMDB::BEADBUS, 40, 0, {20, 20});
        device = static_cast<ASMMDB_ITYPE_DEVICE_SETTABLE*>(model.m_factory.m_devices.m_devices[0].get());
        ASMMDB_TYPE_SECTOR_PLAN* plan = db_asmm_create_type_sector_plan({model.sym("core")});
        plan->set_bounds(ASMMDB_ITYPE_SECTOR_ID::CORE, 1, 1);
        device->set_settable_plan(plan);
    }
    ~PBLOCK_MODEL() { db_asmm_util_set_symbols(nullptr); }

    ASMMDB_TYPE_SECTOR& sector() { return device->get_settable_plan()->get_settable_sector_types().get_settable(0); }
    ASMMDB_TYPE_PBLOCKS& pblocks() { return sector().get_settable_pblocks(); }
    ASMMDB_SYMBOL sym(const std::string& name) { return model.sym(name); }
    const ASMMDB_ITYPE_ABIT& abit(const std::string& block, const std::string& bit) {
        const ASMMDB_ITYPE_ABITS& abits = model.m_factory.get_block_types()->get_by_name(sym(block))->get_abits_type();
        return abits.get(abits.get_index(sym(bit)));
    }
    std::string dpos_of(const std::string& uid, const std::string& bit) {
        std::ostringstream os;
        os << sector().get_dpos_bitname(sym(uid), sym(bit));
        return os.str();
    }

    ASMMDB_TEST_MODEL model;
    ASMMDB_ITYPE_DEVICE_SETTABLE* device = nullptr;
};

// The level-2 lines of the module since the last clear.
struct WARNINGS_FIXTURE : ::testing::Test {
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        cfg_set_value("msg_debug_level_ASMMDB", "2");
        msg_debug_capture_clear();
        ASMMDB_TYPE_PBLOCKS::reset_limited_warnings();
    }
    void TearDown() override {
        cfg_clear_value("msg_debug_level_ASMMDB");
        cfg_clear_value("asm_debug_undefined_pblocks");
        msg_set_stderr_echo(m_echo);
        msg_debug_capture_clear();
        ASMMDB_TYPE_PBLOCKS::reset_limited_warnings();
    }
    static std::vector<std::string> lines() {
        std::vector<std::string> texts;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "ASMMDB") texts.push_back(line.text);
        return texts;
    }
    bool m_echo = true;
};

TEST_F(WARNINGS_FIXTURE, ArrayBlocks) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    t.add_cram(m.sym("u_zero"), m.sym("zero"), 0, 0, 0);  // a zero width adds nothing
    t.add_cram(m.sym("u_lab"), m.sym("lab"), 20, 8, 1);
    t.add_cram(m.sym("u_lost"), m.sym("no_such_type"), 5, 5, 0);
    t.add_eram(m.sym("u_silent"), m.sym("no_such_type"), 0, 0, 0, 0, 0);  // five integers: silent
    t.add_cram(m.sym("u_lab2"), m.sym("lab"), 20, 8, 0);                  // overlaps u_lab
    EXPECT_EQ(t.get_nindex(), 3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"WARNING: Undefined CRAMno_such_type:u_lost"}));
    const ASMMDB_ITYPE_PBLOCK& lab = *t.get(0);
    EXPECT_EQ(lab.get_name(), m.sym("u_lab"));
    EXPECT_TRUE(lab.is_spare_row());
    EXPECT_FALSE(t.get(2)->is_spare_row());
    EXPECT_EQ(lab.get_nspaces(), ASMMDB::get_instance().m_nspaces_cram_hipi);
    EXPECT_TRUE(t.get(1)->is_empty());
    EXPECT_EQ(t.get_index(m.sym("u_lost")), std::vector<int>{1});
    EXPECT_THROW(t.get(3), std::out_of_range);
    MSG_EXPECT_INTERNAL_ERROR_IN(lab.get_bbound(IASMMDB::CFF), "ASMMDB", "Should not reach here",
                                 "ddb/asmmdb/asmmdb_type_device");
    MSG_EXPECT_INTERNAL_ERROR(lab.get_bit_dpos(m.sector(), m.abit("cff_t", "cff/x"), -1), "ASMMDB",
                              "Illegal cram nspace = 3\n");

    m.sector().close();
    // CRAM (23, 9) and HIPI (21, 9) of the sector's address-fastest order.
    EXPECT_EQ(m.dpos_of("u_lab", "lab/b0"), "CRAM:" + std::to_string(23 * 40 + 9));
    EXPECT_EQ(m.dpos_of("u_lab", "lab/h"), "HIPI:" + std::to_string(21 * 40 + 9));
    EXPECT_EQ(m.dpos_of("u_lab", "no/such/bit").substr(0, 11), "<UNDEFINED>");
    EXPECT_EQ(m.sector().get_dpos_bitname(m.sym("u_lost"), m.sym("lab/b0")).m_value, 14u);  // an empty block
    // A position covered twice belongs to the first block added.
    ASMMDB_TYPE_DPOS const pos = m.sector().get_dpos_bitname(m.sym("u_lab2"), m.sym("lab/b0"));
    EXPECT_EQ(t.get_pblock_index(m.sector(), pos), 0u);
    EXPECT_EQ(m.sector().get_bitname_dpos(pos), m.sym("lab/b0"));
    EXPECT_TRUE(m.sector().get_bitname_dpos(ASMMDB_TYPE_DPOS::make(IASMMDB::CRAM, 0)).is_null());
    EXPECT_EQ(t.get_pblock_index(m.sector(), ASMMDB_TYPE_DPOS::make(IASMMDB::CRAM, 0)), ~0u);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.add_cram(m.sym("late"), m.sym("lab"), 0, 0, 0), "ASMMDB", "!m_closed",
                                 "ddb/asmmdb/asmmdb_type_factory");
}

// A CRAM block's bit that its SOF offsets move outside the closed sector
// (past either width, or before 0) is refused as the sector refuses the place.
TEST_F(WARNINGS_FIXTURE, CramBitsMovedOutsideTheSector) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    struct CASE {
        std::int32_t data, add;            // SOF offsets that keep the bit just inside
        std::int32_t step_data, step_add;  // and the step that takes it out
        const char* text;
    };
    // lab/b0 sits at (3, 1) of a block at (0, 0); the sector is 100 by 40.
    const CASE cases[] = {{96, 0, 1, 0, "((int)data) < data_width"},
                          {0, 38, 0, 1, "((int)add) < add_width"},
                          {-3, 0, -1, 0, "((int)data) < data_width"},
                          {0, -1, 0, -1, "((int)add) < add_width"}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        t.add_cram(m.sym("u" + std::to_string(i)), m.sym("lab"), 0, 0, 0);
    m.sector().close();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const CASE& c = cases[i];
        auto& cram = static_cast<ASMMDB_TYPE_PBLOCK_CRAM&>(t.get_settable(int(i)));
        cram.addto_sof_offset(c.data, c.add);
        EXPECT_EQ(cram.get_bit_dpos(m.sector(), m.abit("lab", "lab/b0"), 0).m_value,
                  m.sector().get_dpos_2D(IASMMDB::CRAM, std::uint32_t(3 + c.data), std::uint32_t(1 + c.add)).m_value);
        cram.addto_sof_offset(c.step_data, c.step_add);
        MSG_EXPECT_INTERNAL_ERROR_IN(cram.get_bit_dpos(m.sector(), m.abit("lab", "lab/b0"), 0), "ASMMDB", c.text,
                                     "ddb/asmmdb/asmmdb_type_device");
    }
}

// A position's name scan works out each bit of its block before it in
// order: one that SOF offsets moved past the sector's width is refused on the
// way, as the sector refuses its place, before a later bit could answer.
TEST_F(WARNINGS_FIXTURE, BitnameScanRefusesABitOutsideTheSector) {
    PBLOCK_MODEL m;
    m.pblocks().add_cram(m.sym("u_mix"), m.sym("mix"), 96, 0, 0);
    m.sector().close();
    // The block now covers data 97 to 100; mix/z/c2 (3, 1) lies at data 100.
    static_cast<ASMMDB_TYPE_PBLOCK_CRAM&>(m.pblocks().get_settable(0)).addto_sof_offset(1, 0);
    EXPECT_EQ(m.sector().get_bitname_dpos(m.sector().get_dpos_2D(IASMMDB::CRAM, 98, 1)), m.sym("mix/a/c1"));
    MSG_EXPECT_INTERNAL_ERROR_IN(m.sector().get_bitname_dpos(m.sector().get_dpos_2D(IASMMDB::CRAM, 97, 1)), "ASMMDB",
                                 "((int)data) < data_width", "ddb/asmmdb/asmmdb_type_device");
}

TEST_F(WARNINGS_FIXTURE, ChainBlocks) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    t.add_cff(m.sym("u_cff"), m.sym("cff_t"), {9});  // padded to {9, -1}
    t.add_option(m.sym("u_opt"), m.sym("opt_t"));
    t.add_iocsr(m.sym("u_io"), m.sym("io_t"), {5}, {2});
    ::testing::internal::CaptureStdout();
    t.add_iocsr(m.sym("u_nobits"), m.sym("nobits"), {5}, {0});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " Warning: No bits found in block_bits_info pb file for block nobits\n");
    EXPECT_EQ(t.get_nindex(), 3);
    const ASMMDB_ITYPE_BBOUND& cff = t.get(0)->get_bbound(IASMMDB::CFF);
    EXPECT_EQ(cff.get_nsegments(), 2);
    EXPECT_EQ(cff.get_segment_starts(0), 6);
    EXPECT_EQ(cff.get_segment_ends(0), 9);
    EXPECT_EQ(cff.get_segment_starts(1), 0);
    EXPECT_EQ(cff.get_segment_ends(1), -1);
    m.sector().close();

    EXPECT_EQ(m.dpos_of("u_cff", "cff/x"), "CFF:9");
    EXPECT_EQ(m.dpos_of("u_cff", "cff/y"), "CFF:6");
    EXPECT_EQ(m.dpos_of("u_opt", "opt/o"), "Option:0");
    EXPECT_EQ(m.dpos_of("u_io", "io/z"), "IOCSR:158");  // base 100 + 50, start 5, offset 3
    for (const char* bit : {"cff/late", "cff/early"})
        MSG_EXPECT_INTERNAL_ERROR(m.dpos_of("u_cff", bit), "ASMMDB", "address >= start && address <= end");
    EXPECT_EQ(m.sector().get_bitname_dpos(ASMMDB_TYPE_DPOS::make(IASMMDB::CFF, 6)), m.sym("cff/y"));
    EXPECT_EQ(m.sector().get_bitname_dpos(ASMMDB_TYPE_DPOS::make(IASMMDB::IOCSR, 158)), m.sym("io/z"));
}

// Each row is one add that the table refuses, with its text.
TEST_F(WARNINGS_FIXTURE, RefusedAdds) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    t.add_cram(m.sym("u1"), m.sym("lab"), 0, 0, 0);
    struct CASE {
        const char* text;
        std::function<void()> run;
    };
    const CASE cases[] = {
        {"Segments Widths do not match Ends (func rba not compatible with attributes.xml)\nuid = u2 type = "
         "cff_2\nfunc rba size = 2 full chip size = 1\n",
         [&] { t.add_cff(m.sym("u2"), m.sym("cff_2"), {9}); }},
        {"Segment 1 does not have a BINDEX in attributes.xml\nuid = u2 type = cff_2\nfunc rba has segment size = 2\n",
         [&] {
             t.add_cff(m.sym("u2"), m.sym("cff_2"), {9, -1});
         }},
        {"segment_ends.size() > 0", [&] { t.add_cff(m.sym("u2"), m.sym("cff_t"), {}); }},
        {"Illegal Usage", [&] { t.add_cram(m.sym("u1"), m.sym("lab"), 50, 0, 0); }},  // wyvernel: one block a uid
        {"segment_widths.size() == segment_starts.size()",
         [&] {
             t.add_iocsr(m.sym("u3"), m.sym("io_t"), {1, 2}, {0, 0});
         }},
        // Second-chain starts shorter than its widths: refused before any end is read.
        {"bbus0_segment_widths.size() == beadbus0_segment_starts.size()",
         [&] { t.add_beadbus(m.sym("u4"), m.sym("bb_t"), {0}, {0}, {1}, {0}, {2}, {0}); }},
        {"bbus1_segment_widths.size() == beadbus1_segment_starts.size()",
         [&] {
             t.add_beadbus(m.sym("u4"), m.sym("bb_t"), {0}, {0}, {1, 4}, {0, 0}, {}, {});
         }},
        // A third chain longer than the second would read the second's lists past their end.
        {"bbus1_segment_widths.size() <= bbus0_segment_widths.size()",
         [&] {
             t.add_beadbus(m.sym("u4"), m.sym("bb_long"), {0}, {0}, {1}, {0}, {1, 1}, {0, 0});
         }},
        // The uid names a CRAM block, which keeps no borrowed bits.
        {"Illegal Usage", [&] { t.add_borrowed(m.sym("u1"), m.sym("brw"), m.sym("brw/p"), 3, {}, {}); }},
        {"block != NULL", [&] { t.add_borrowed(m.sym("u5"), m.sym("no_such_type"), m.sym("brw/p"), 3, {}, {}); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        MSG_EXPECT_INTERNAL_ERROR(c.run(), "ASMMDB", c.text);
    }
    ::testing::internal::CaptureStderr();
    MSG_EXPECT_INTERNAL_ERROR(t.add_borrowed(m.sym("u5"), m.sym("brw"), m.sym("brw/zz"), 3, {}, {}), "ASMMDB",
                              "Illegal Usage");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unknown Bit Name: brw/zz\n");
    EXPECT_EQ(t.get_nindex(), 1);
}

TEST_F(WARNINGS_FIXTURE, BeadBusChains) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    t.add_beadbus(m.sym("u_bb"), m.sym("bb_t"), {2}, {1}, {1, 4}, {0, 0}, {7}, {1});
    t.add_beadbus(m.sym("u_plain"), m.sym("bb_t"), {3}, {0}, {}, {}, {}, {});
    const ASMMDB_ITYPE_PBLOCK& bb = *t.get(0);
    EXPECT_EQ(bb.get_nspaces(), ASMMDB::get_instance().m_nspaces_beadbus_ext);
    EXPECT_EQ(t.get(1)->get_nspaces(), ASMMDB::get_instance().m_nspaces_beadbus);
    EXPECT_EQ(bb.get_bbound(IASMMDB::BEADBUS).get_segment_ends(0), 6);
    EXPECT_EQ(bb.get_bbound(IASMMDB::BEADBUS2).get_segment_ends(1), 7);   // 4 + 3
    EXPECT_EQ(bb.get_bbound(IASMMDB::BEADBUS3).get_segment_ends(0), 13);  // 1 + 3 + 7 + 2
    EXPECT_EQ(t.get_statistics().n_beadbus, 2);
}

TEST_F(WARNINGS_FIXTURE, UidsOfOtherFamiliesAndBorrowedBits) {
    PBLOCK_MODEL m("hollowmere");
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    m.device->get_settable_plan()->set_uidmap(m.sym("u1"), IASMMDB::CRAM, 7, m.sym("lab"), ASMMDB_ITYPE_SECTOR_ID::CORE,
                                              0, 0, ASMMDB_SYMBOL());
    t.add_cram(m.sym("u1"), m.sym("lab"), 0, 0, 0);
    t.add_cram(m.sym("u1"), m.sym("lab"), 10, 0, 0);  // kept: uids may repeat
    EXPECT_EQ(t.get_nindex(), 2);
    EXPECT_EQ(t.get_index(m.sym("u1")), std::vector<int>{7});  // the plan answers
    EXPECT_TRUE(t.get_index(m.sym("u9")).empty());
    // Consecutive borrowed bits of a uid share a block; a later run makes another.
    t.add_borrowed(m.sym("b1"), m.sym("brw"), m.sym("brw/p"), 30, m.sym("t1"), m.sym("t2"));
    t.add_borrowed(m.sym("b1"), m.sym("brw"), m.sym("brw/q"), 31, {}, {});
    EXPECT_EQ(t.get_nindex(), 3);
    t.add_cram(m.sym("u2"), m.sym("lab"), 20, 0, 0);
    t.add_borrowed(m.sym("b1"), m.sym("brw"), m.sym("brw/q"), 40, {}, {});
    EXPECT_EQ(t.get_nindex(), 5);
    const auto& borrowed = static_cast<const ASMMDB_TYPE_PBLOCK_BORROWED_CFF&>(*t.get(2));
    EXPECT_EQ(borrowed.m_bits[0].position, 30);
    EXPECT_EQ(borrowed.m_bits[0].first_tag, m.sym("t1"));
    EXPECT_EQ(borrowed.m_bits[1].position, 31);
    EXPECT_EQ(borrowed.get_bit_dpos(m.sector(), m.abit("brw", "brw/q"), 1).get_offset(), 31u);
    EXPECT_FALSE(borrowed.is_dpos_within_block(m.sector(), ASMMDB_TYPE_DPOS::make(IASMMDB::CFF, 31)));
    EXPECT_EQ(static_cast<const ASMMDB_TYPE_PBLOCK_BORROWED_CFF&>(*t.get(4)).m_bits[1].position, 40);
}

TEST_F(WARNINGS_FIXTURE, LimitedWarnings) {
    {
        PBLOCK_MODEL m;
        for (int i = 0; i < 102; ++i) m.pblocks().add_option(m.sym("u" + std::to_string(i)), m.sym("nothing"));
        std::vector<std::string> const printed = lines();
        ASSERT_EQ(printed.size(), 101u);  // the 102nd is dropped
        EXPECT_EQ(printed.front(), "WARNING: Undefined OPTION nothing:u0");
        EXPECT_EQ(printed.back(), "WARNING: Undefined OPTION nothing:u100");
    }
    // With the setting on (read when a table is made) every warning is printed.
    cfg_set_value("asm_debug_undefined_pblocks", "1");
    msg_debug_capture_clear();
    PBLOCK_MODEL m;
    for (int i = 0; i < 3; ++i) m.pblocks().add_mmr(m.sym("v" + std::to_string(i)), m.sym("lab"), 0, 0, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"WARNING: Undefined MMR lab:v0", "WARNING: Undefined MMR lab:v1",
                                                 "WARNING: Undefined MMR lab:v2"}));
    EXPECT_EQ(m.pblocks().get_nindex(), 3);  // empty placeholders
}

// Declared bounds against the blocks' hull: CRAM data 0 to 99 and address
// `add_start` to `add_start` + 9, and an IOCSR block of type soc_sdm.
TEST_F(WARNINGS_FIXTURE, VerifiesDeclaredBounds) {
    struct CASE {
        std::uint32_t data_width, add_width, add_start;
        bool base_form;
        std::vector<std::string> lines;
        const char* error;
    };
    const CASE cases[] = {
        {100, 12, 0, false, {"WARNING: CRAM:add_width has inferred value = 10 < 12 (actual value)"}, nullptr},
        {100, 10, 0, false, {}, nullptr},
        {100,
         14,
         4,
         false,
         {"WARNING: CRAM:add_width has inferred value = 10 < 14 (actual value)",
          "WARNING: CRAM:add_start has inferred value = 4 > 0 (actual value) "},
         nullptr},
        {90, 10, 0, false, {}, "Inferred data_width (100) Greater than specified width (90) for section CRAM"},
        {100, 10, 0, true, {}, "Inferred data_width (132) Greater than specified width (100) for section CRAM"},
        {132, 10, 0, true, {}, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.data_width);
        PBLOCK_MODEL m;
        m.pblocks().add_cram(m.sym("u_big"), m.sym("big"), 0, std::int32_t(c.add_start), 0);
        m.pblocks().add_iocsr(m.sym("u_sdm"), m.sym("soc_sdm"), {0}, {0});
        ASMMDB_TYPE_DBOUNDS declared;
        ASMMDB_TYPE_DBOUND& cram = declared.get_settable_dbound(IASMMDB::CRAM);
        cram.m_size = 2;
        cram.m_width = c.data_width;
        cram.m_add_width = c.add_width;
        ASMMDB_TYPE_DBOUND& iocsr = declared.get_settable_dbound(IASMMDB::IOCSR);
        iocsr.m_size = 1;
        iocsr.m_width = 10;
        declared.m_nspaces = {IASMMDB::CRAM, IASMMDB::IOCSR};
        std::unique_ptr<ASMMDB_TYPE_COMPUTE_BOUNDS> compute(c.base_form ? new ASMMDB_TYPE_COMPUTE_BOUNDS
                                                                        : new ASMMDB_TYPE_COMPUTE_BOUNDS_NEW);
        msg_debug_capture_clear();
        if (c.error != nullptr) {
            MSG_EXPECT_INTERNAL_ERROR_IN(compute->verify_dbounds(m.pblocks(), declared), "ASMMDB", c.error,
                                         "ddb/asmmdb/asmmdb_type_device");
            continue;
        }
        compute->verify_dbounds(m.pblocks(), declared);
        std::vector<std::string> expected = c.lines;
        expected.push_back("Unable to infer information about section: IOCSR (Skipping size checks)");
        std::vector<std::string> got;
        for (const std::string& line : lines())
            if (line.find("HACK") == std::string::npos && line[0] != '\t') got.push_back(line);
        EXPECT_EQ(got, expected);
    }
}

// The hull of the CRAM and HIPI places over all name spaces equals the hull
// of one name space, which reaches every block through the interface: with
// and without the SOF offsets (one moving a block before the first in both
// directions), a spare row and a mixed block in between. A first
// HIPI place with no data width is refused as the general steps refuse it.
TEST_F(WARNINGS_FIXTURE, CramHullsMatchTheGeneralSteps) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    t.add_cram(m.sym("u0"), m.sym("lab"), 20, 8, 0);
    t.add_cram(m.sym("u1"), m.sym("lab"), 5, 12, 1);  // spare: out of the SOF hull
    t.add_cram(m.sym("u2"), m.sym("zero"), 0, 0, 0);  // zero width: not added
    t.add_eram(m.sym("u3"), m.sym("mix"), 60, 30, 0, 0, 0);
    t.add_cram(m.sym("u4"), m.sym("lab"), 40, 2, 0);
    static_cast<ASMMDB_TYPE_PBLOCK_CRAM&>(t.get_settable(3)).addto_sof_offset(-30, 3);
    ASMMDB_TYPE_COMPUTE_BOUNDS const compute;
    for (bool sof : {false, true}) {
        SCOPED_TRACE(sof);
        ASMMDB_TYPE_DBOUNDS const all = compute.process_pblocks(t, sof);
        EXPECT_EQ(all.get_nspaces(), (ASMMDB_NSPACES{IASMMDB::CRAM, IASMMDB::HIPI, IASMMDB::ERAM}));
        for (IASMMDB::NSPACE_TYPE nspace : {IASMMDB::CRAM, IASMMDB::HIPI}) {
            std::ostringstream hull, general;
            hull << all.get_dbound(nspace);
            general << compute.process_pblocks(nspace, t, sof);
            EXPECT_EQ(hull.str(), general.str()) << nspace;
        }
    }
    std::ostringstream sof_cram;
    sof_cram << compute.process_pblocks(t, true).get_dbound(IASMMDB::CRAM);
    EXPECT_EQ(sof_cram.str(), "[ds=10 54, as=5 27]");  // the moved block leads both ways

    PBLOCK_MODEL other;
    ASMMDB_TYPE_BLOCK& other_thin = other.model.block("thin");
    other_thin.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 2, 2);
    other_thin.m_abits.m_bbounds.set_bounds_2d(IASMMDB::HIPI, 0, 2);
    other.pblocks().add_cram(other.sym("u"), other.sym("thin"), 0, 0, 0);
    MSG_EXPECT_INTERNAL_ERROR_IN(compute.process_pblocks(other.pblocks(), false), "ASMMDB", "nw != 0",
                                 "ddb/asmmdb/asmmdb_type_factory");
    MSG_EXPECT_INTERNAL_ERROR_IN(compute.process_pblocks(IASMMDB::HIPI, other.pblocks(), false), "ASMMDB", "nw != 0",
                                 "ddb/asmmdb/asmmdb_type_factory");
}

// Two sectors with blocks of every kind but the borrowed one (one IOCSR and
// one bead-bus block each): every address bit of every placed block is found
// again by its data position, and closing prints the verification lines.
// A sector that forwards every call to a model sector: the tables see
// another sector class, so their lookups take the path through the sector
// interface, which the model's own sector skips.
class FORWARDING_SECTOR final : public ASMMDB_ITYPE_SECTOR {
  public:
    explicit FORWARDING_SECTOR(const ASMMDB_TYPE_SECTOR& sector) : m_sector(sector) {}
    ASMMDB_SYMBOL get_module() const override { return m_sector.get_module(); }
    const ASMMDB_ITYPE_DBOUNDS& get_bounds() const override { return m_sector.get_bounds(); }
    ASMMDB_TYPE_DPOS get_dpos_2D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data, std::uint32_t add) const override {
        return m_sector.get_dpos_2D(nspace, data, add);
    }
    ASMMDB_TYPE_DPOS get_dpos_2D_offset(IASMMDB::NSPACE_TYPE nspace, bool data_fast,
                                        std::uint32_t offset) const override {
        return m_sector.get_dpos_2D_offset(nspace, data_fast, offset);
    }
    ASMMDB_TYPE_DPOS get_dpos_1D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset) const override {
        return m_sector.get_dpos_1D(nspace, offset);
    }
    std::string get_json() const override { return m_sector.get_json(); }
    void convert_offset_to_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset, std::uint32_t& data,
                              std::uint32_t& add) const override {
        m_sector.convert_offset_to_2d(nspace, offset, data, add);
    }
    bool is_dpos_within_bound_2d(ASMMDB_TYPE_BBOUND_2D bound, ASMMDB_TYPE_DPOS pos) const override {
        return m_sector.is_dpos_within_bound_2d(bound, pos);
    }
    bool is_dpos_within_bound_1d(ASMMDB_TYPE_BBOUND_1D bound, ASMMDB_TYPE_DPOS pos) const override {
        return m_sector.is_dpos_within_bound_1d(bound, pos);
    }
    const ASMMDB_ITYPE_DBOUNDS& get_sof_bounds() const override { return m_sector.get_sof_bounds(); }
    const ASMMDB_ITYPE_PBLOCKS& get_pblocks() const override { return m_sector.get_pblocks(); }
    ASMMDB_TYPE_DPOS get_dpos_bitname(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit) const override {
        return m_sector.get_dpos_bitname(uid, bit);
    }
    ASMMDB_SYMBOL get_bitname_dpos(ASMMDB_TYPE_DPOS pos) const override {
        return m_sector.get_pblocks().get_bitname_dpos(*this, pos);
    }

  private:
    const ASMMDB_TYPE_SECTOR& m_sector;
};

TEST_F(WARNINGS_FIXTURE, EveryBitRoundTripsInTwoSectors) {
    ASMMDB_TEST_MODEL model;
    db_asmm_util_set_symbols(model.m_factory.get_symbols());
    auto grid = [&](const char* name, IASMMDB::NSPACE_TYPE nspace, std::uint32_t dw, std::uint32_t aw) {
        ASMMDB_TYPE_BLOCK& block = model.block(name);
        block.m_abits.m_bbounds.set_bounds_2d(nspace, dw, aw);
        for (std::uint32_t a = 0; a < aw; ++a)
            for (std::uint32_t d = 0; d < dw; ++d)
                model.add_abit(block, std::string(name) + "/" + std::to_string(d) + "_" + std::to_string(a), nspace,
                               BPOS{2, std::int32_t(d), std::int32_t(a)}, {});
        return &block;
    };
    auto chain = [&](const char* name, IASMMDB::NSPACE_TYPE nspace, std::vector<std::pair<int, int>> widths,
                     bool from_end) {
        ASMMDB_TYPE_BLOCK& block = model.block(name);
        block.m_abits.m_bbounds.set_bounds_1d(nspace, widths);
        for (const auto& [segment, width] : widths)
            for (int o = 0; o < width; ++o)
                model.add_abit(block, std::string(name) + "/" + std::to_string(segment) + "_" + std::to_string(o),
                               nspace, BPOS{1, segment, from_end ? -o : o}, {});
        return &block;
    };
    ASMMDB_TYPE_BLOCK* lab = grid("lab", IASMMDB::CRAM, 4, 3);
    lab->m_abits.m_bbounds.set_bounds_2d(IASMMDB::HIPI, 2, 2);
    model.add_abit(*lab, "lab/h", IASMMDB::HIPI, BPOS{2, 1, 1}, {});
    grid("ram", IASMMDB::ERAM, 3, 2);
    grid("plmm", IASMMDB::PLMM, 2, 2);
    grid("mmr", IASMMDB::MMR, 2, 3);
    chain("cff", IASMMDB::CFF, {{0, 3}, {1, 2}}, true);
    chain("opt", IASMMDB::OPTION, {{0, 4}}, true);
    chain("io", IASMMDB::IOCSR, {{0, 3}}, false);
    // Only the main bead-bus chain: the sub-chains' bits land in the BEADBUS
    // space under their own name spaces, so no position names them.
    chain("bb", IASMMDB::BEADBUS, {{0, 3}}, false);

    model.add_device("dev", "wyvernel", "icd", 2);
    ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info = model.m_factory.m_icd_device_name_to_device_info.at(model.sym("icd"));
    for (int s = 0; s < 2; ++s) {
        info->add_dbound(s, IASMMDB::CRAM, 8, s == 0 ? 6 : 7, {});  // sector 1 declares one row more
        info->add_dbound(s, IASMMDB::HIPI, 6, 5, {});
        info->add_dbound(s, IASMMDB::ERAM, 6, 2, {});
        info->add_dbound(s, IASMMDB::PLMM, 2, 2, {});
        info->add_dbound(s, IASMMDB::MMR, 2, 3, {});
        info->add_dbound(s, IASMMDB::CFF, 10, 0, {});
        info->add_dbound(s, IASMMDB::OPTION, 4, 0, {});
        info->add_dbound(s, IASMMDB::IOCSR, 3, 0, {10, 3});
        info->add_dbound(s, IASMMDB::BEADBUS, 3, 0, {8});
    }
    auto* device = static_cast<ASMMDB_ITYPE_DEVICE_SETTABLE*>(model.m_factory.m_devices.m_devices[0].get());
    device->set_settable_plan(db_asmm_create_type_sector_plan({model.sym("m0"), model.sym("m1")}));
    ASMMDB_TYPE_SECTORS& sectors = device->get_settable_plan()->get_settable_sector_types();
    for (int s = 0; s < 2; ++s) {
        ASMMDB_TYPE_PBLOCKS& t = sectors.get_settable(s).get_settable_pblocks();
        auto uid = [&](const char* name) { return model.sym("s" + std::to_string(s) + "/" + name); };
        t.add_cram(uid("lab0"), model.sym("lab"), 0, 0, 0);
        t.add_cram(uid("lab1"), model.sym("lab"), 4, 3, 0);
        t.add_eram(uid("ram0"), model.sym("ram"), 0, 0, 0);
        t.add_eram(uid("ram1"), model.sym("ram"), 3, 0, 0);
        t.add_plmm(uid("plmm"), model.sym("plmm"), 0, 0, 0);
        t.add_mmr(uid("mmr"), model.sym("mmr"), 0, 0, 0);
        t.add_cff(uid("cff0"), model.sym("cff"), {2, 4});
        t.add_cff(uid("cff1"), model.sym("cff"), {7, 9});
        t.add_option(uid("opt"), model.sym("opt"));
        t.add_iocsr(uid("io"), model.sym("io"), {0}, {1});
        t.add_beadbus(uid("bb"), model.sym("bb"), {0}, {0}, {}, {}, {}, {});
    }
    msg_debug_capture_clear();
    for (int s = 0; s < 2; ++s) sectors.get_settable(s).close();
    std::vector<std::string> const verification = lines();
    EXPECT_EQ(verification,
              (std::vector<std::string>{"WARNING: CRAM:add_width has inferred value = 6 < 7 (actual value)"}));

    int checked = 0;
    for (int s = 0; s < 2; ++s) {
        const ASMMDB_TYPE_SECTOR& sector = sectors.get(s);
        const ASMMDB_ITYPE_PBLOCKS& t = sector.get_pblocks();
        for (int i = 0; i < t.get_nindex(); ++i) {
            const ASMMDB_ITYPE_PBLOCK& pblock = *t.get(i);
            const ASMMDB_ITYPE_ABITS& abits =
                model.m_factory.get_block_types()->get_by_name(pblock.get_type())->get_abits_type();
            for (int k = 0; k < abits.get_nindex(); ++k) {
                const ASMMDB_ITYPE_ABIT& abit = abits.get(k);
                if (abit.is_borrowed() || !asmmdb_nspace_set_has(pblock.get_nspaces(), abit.get_nspace())) continue;
                ASMMDB_TYPE_DPOS const pos = pblock.get_bit_dpos(sector, abit, k);
                EXPECT_EQ(sector.get_bitname_dpos(pos), abit.get_name())
                    << "sector " << s << " block " << i << " bit " << abit.get_name() << " at " << pos;
                EXPECT_EQ(sector.get_dpos_bitname(pblock.get_name(), abit.get_name()).m_value, pos.m_value);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2 * (2 * 13 + 2 * 6 + 4 + 6 + 2 * 5 + 4 + 3 + 3));

    // Every CRAM and HIPI offset of both sectors, and one past them, gives the
    // same block and name through the model's sector as through the interface.
    for (int s = 0; s < 2; ++s) {
        const ASMMDB_TYPE_SECTOR& sector = sectors.get(s);
        FORWARDING_SECTOR const forwarding(sector);
        const ASMMDB_ITYPE_PBLOCKS& t = sector.get_pblocks();
        for (IASMMDB::NSPACE_TYPE nspace : {IASMMDB::CRAM, IASMMDB::HIPI}) {
            const ASMMDB_ITYPE_DBOUND& bound = sector.get_sof_bounds().get_dbound(nspace);
            for (std::uint32_t offset = 0; offset <= bound.get_data_width() * bound.get_add_width(); ++offset) {
                ASMMDB_TYPE_DPOS const pos = ASMMDB_TYPE_DPOS::make(nspace, offset);
                EXPECT_EQ(t.get_pblock_index(sector, pos), t.get_pblock_index(forwarding, pos)) << pos;
                EXPECT_EQ(sector.get_bitname_dpos(pos), forwarding.get_bitname_dpos(pos)) << pos;
            }
        }
        const ASMMDB_ITYPE_PBLOCK& lab = *t.get(0);
        const ASMMDB_ITYPE_ABITS& abits =
            model.m_factory.get_block_types()->get_by_name(lab.get_type())->get_abits_type();
        for (int k = 0; k < abits.get_nindex(); ++k)
            EXPECT_EQ(lab.get_bit_dpos(sector, abits.get(k), k).m_value,
                      lab.get_bit_dpos(forwarding, abits.get(k), k).m_value);
    }
    db_asmm_util_set_symbols(nullptr);
}

// A mask over a placed CRAM-and-ERAM block hands out the positions of the
// selected CRAM bits only (no ERAM, no borrowed bit), as the block places them.
TEST_F(WARNINGS_FIXTURE, MasksOverAPlacedBlock) {
    PBLOCK_MODEL m;
    m.pblocks().add_eram(m.sym("u_mix"), m.sym("mix"), 8, 4, 0, 0, 0);
    m.sector().close();
    const ASMMDB_ITYPE_PBLOCK& pblock = *m.pblocks().get(0);
    const auto& abits = static_cast<const ASMMDB_TYPE_ABITS&>(
        m.model.m_factory.get_block_types()->get_by_name(m.sym("mix"))->get_abits_type());
    std::unique_ptr<ASMMDB_ITYPE_ABITS_PREFIXES> prefixes(abits.create_prefixes(*m.model.m_factory.get_symbols(), -1));
    std::unique_ptr<ASMMDB_ITYPE_ABITS_MASK> mask(prefixes->create_mask());
    mask->set_pblock(&m.sector(), &pblock);
    auto drain = [&mask] {
        std::vector<std::uint64_t> values;
        for (ASMMDB_TYPE_DPOS pos = mask->next_dpos(); pos.m_value != ~std::uint64_t(0); pos = mask->next_dpos())
            values.push_back(pos.m_value);
        return values;
    };
    mask->clear_prefixes();
    mask->close_prefixes();
    EXPECT_TRUE(drain().empty());  // no selection: all ones at once
    const std::vector<std::string> names = prefixes->get_prefixes();
    auto const selected = std::find(names.begin(), names.end(), "mix/a");
    ASSERT_NE(selected, names.end());
    mask->add_prefix(int(selected - names.begin()));
    mask->close_prefixes();
    EXPECT_EQ(drain(),
              (std::vector<std::uint64_t>{pblock.get_bit_dpos(m.sector(), m.abit("mix", "mix/a/c0"), 0).m_value,
                                          pblock.get_bit_dpos(m.sector(), m.abit("mix", "mix/a/c1"), 3).m_value}));
    EXPECT_EQ(m.dpos_of("u_mix", "mix/a/c1"), "CRAM:" + std::to_string(9 * 40 + 5));
}

// The name map keeps the first index of a key through its growths,
// refuses a second insert of a key, and keeps the free slots' own key.
TEST(ASMMDB_PBLOCK_NAMES, KeepsTheFirstIndexOfEveryKey) {
    ASMMDB_PBLOCK_NAMES names;
    EXPECT_EQ(names.find(7), -1);
    EXPECT_EQ(names.find(~0u), -1);
    // Keys that share their home slot in a small table, the largest keys,
    // and a run long enough for several growths.
    std::vector<std::uint32_t> keys = {0u, 1u << 28, 2u << 28, 3u << 28, 0x7FFFFFFFu, 0xFFFFFFFEu, ~0u};
    for (std::uint32_t k = 1; k <= 5000; ++k) keys.push_back(k * 3);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(names.insert(keys[i], int(i))) << keys[i];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(names.insert(keys[i], -7)) << keys[i];
        EXPECT_EQ(names.find(keys[i]), int(i)) << keys[i];
    }
    for (std::uint32_t missing : {2u, 4u, 15002u, 0xFFFFFFFDu}) EXPECT_EQ(names.find(missing), -1) << missing;
    // At most three quarters full.
    EXPECT_GE(names.get_nslots() * 3, (keys.size() - 1) * 4);
}

TEST(ASMMDB_PBLOCKS_STATISTICS, KeepsTheFirstExtremeAndPrints) {
    ASMMDB_TYPE_PBLOCKS_STATISTICS stats;
    std::ostringstream fresh;
    db_asmm_util_set_symbols(nullptr);
    stats.write_debug(fresh);
    EXPECT_NE(fresh.str().find("n_cram = 0\nn_cff  = 0\nn_iocsr  = 0\nn_beadbus  = 0\n"
                               "min_cff = 2147483647 ( uid = ASMMDB_SYMBOL(0) type = ASMMDB_SYMBOL(0))\n"
                               "max_cff = -2147483648 ( uid = ASMMDB_SYMBOL(0) type = ASMMDB_SYMBOL(0))\n"),
              std::string::npos)
        << fresh.str();
    stats.add_cram(ASMMDB_SYMBOL(1), ASMMDB_SYMBOL(9), 7, 3);
    stats.add_cram(ASMMDB_SYMBOL(2), ASMMDB_SYMBOL(9), 7, 1);
    EXPECT_EQ(stats.max_cram_bdata.m_uid, ASMMDB_SYMBOL(1));
    EXPECT_EQ(stats.min_cram_bdata.m_uid, ASMMDB_SYMBOL(1));
    EXPECT_EQ(stats.min_cram_badd.m_uid, ASMMDB_SYMBOL(2));
    EXPECT_EQ(stats.n_cram, 2);
}

}  // namespace

// CRAM blocks made across several of the table's chunks keep their places
// through a move of the table and a move onto a filled table; a type
// undefined at one add and defined before the next is found by the next.
TEST_F(WARNINGS_FIXTURE, CramBlocksAcrossMovesAndLateTypes) {
    PBLOCK_MODEL m;
    ASMMDB_TYPE_PBLOCKS& t = m.pblocks();
    constexpr int k_COUNT = 40;
    for (int i = 0; i < k_COUNT; ++i)
        t.add_cram(m.sym("u" + std::to_string(i)), m.sym("lab"), 10 * (i % 9), 4 * (i / 9), 0);
    t.add_cram(m.sym("late_1"), m.sym("late"), 0, 36, 0);
    ASMMDB_TYPE_BLOCK& late = m.model.block("late");
    late.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 2, 2);
    t.add_cram(m.sym("late_2"), m.sym("late"), 2, 36, 0);
    ASSERT_EQ(t.get_nindex(), k_COUNT + 2);
    EXPECT_TRUE(t.get(k_COUNT)->is_empty());
    EXPECT_FALSE(t.get(k_COUNT + 1)->is_empty());
    EXPECT_EQ(t.get(k_COUNT + 1)->get_bbound(IASMMDB::CRAM).get_data_width(), 2u);
    m.sector().close();

    ASMMDB_TYPE_PBLOCKS moved(std::move(t));
    ASMMDB_TYPE_PBLOCKS target;
    target.set_device(m.device);
    target.add_cram(m.sym("other"), m.sym("lab"), 0, 0, 0);
    target = std::move(moved);
    ASSERT_EQ(target.get_nindex(), k_COUNT + 2);
    for (int i = 0; i < k_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(target.get_named_index(m.sym("u" + std::to_string(i))), i);
        const ASMMDB_ITYPE_PBLOCK& pblock = *target.get(i);
        EXPECT_EQ(pblock.get_name(), m.sym("u" + std::to_string(i)));
        // lab/b0 sits at (3, 1) of the block: data 10 (i mod 9) + 3, address 4 (i / 9) + 1.
        EXPECT_EQ(pblock.get_bit_dpos(m.sector(), m.abit("lab", "lab/b0"), 0).m_value,
                  m.sector().get_dpos_2D(IASMMDB::CRAM, 10 * (i % 9) + 3, 4 * (i / 9) + 1).m_value);
    }
    EXPECT_EQ(target.get_named_index(m.sym("other")), -1);

    // The scans by position see every block's place, and a place moved by SOF offsets.
    ASMMDB_TYPE_SECTOR& sector = m.sector();
    auto at = [&sector](std::uint32_t data, std::uint32_t add) { return sector.get_dpos_2D(IASMMDB::CRAM, data, add); };
    for (int i = 0; i < k_COUNT; ++i)
        EXPECT_EQ(target.get_pblock_index(sector, at(10 * (i % 9) + 3, 4 * (i / 9) + 1)), std::uint32_t(i)) << i;
    EXPECT_EQ(target.get_pblock_index(sector, at(3, 37)), std::uint32_t(k_COUNT + 1));
    EXPECT_EQ(target.get_pblock_index(sector, sector.get_dpos_2D(IASMMDB::HIPI, 11, 1)), 1u);
    static_cast<ASMMDB_TYPE_PBLOCK_CRAM&>(target.get_settable(5)).addto_sof_offset(0, 24);
    EXPECT_EQ(target.get_pblock_index(sector, at(53, 1)), ~0u);
    EXPECT_EQ(target.get_pblock_index(sector, at(53, 25)), 5u);
    EXPECT_EQ(target.get_bitname_dpos(sector, at(53, 25)), m.sym("lab/b0"));
}
