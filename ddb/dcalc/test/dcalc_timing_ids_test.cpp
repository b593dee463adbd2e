// Interned names and the texts of ids; the memory report's collector.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ddb/dcalc/dcalc_memory.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Ids count up from 0 as new texts arrive; a text seen before returns its existing id, so the
// second "a" gives 0 and the size stays 2.
TEST(DcalcTimingStringDatabase, InternsTextsDenselyInFirstUseOrder) {
    DCALC_TIMING_STRING_DATABASE db;
    EXPECT_EQ(db.create_id("a"), 0);
    EXPECT_EQ(db.create_id("b"), 1);
    EXPECT_EQ(db.create_id(std::string("a")), 0);
    EXPECT_EQ(db.size(), 2);
    EXPECT_EQ(db.create_id(""), 2);
    // The explicit length keeps the zero byte inside the text; a plain literal would end at "a"
    // and return 0.
    EXPECT_EQ(db.create_id(std::string_view("a\0b", 3)), 3);
    EXPECT_EQ(db.create_id("A"), 4);

    // Lookup by text never interns: "c" gives -1 and is still absent when has_id asks for it
    // afterwards.
    EXPECT_EQ(db.get_id("b"), 1);
    EXPECT_EQ(db.get_id("c"), -1);
    EXPECT_EQ(db.get_id(std::string_view("a\0b", 3)), 3);
    EXPECT_TRUE(db.has_id("a"));
    EXPECT_FALSE(db.has_id("c"));
    EXPECT_TRUE(db.has_id(0));
    EXPECT_TRUE(db.has_id(4));
    // Five texts are interned, so the ids in use are 0 to 4 and 5 is the first one past the end.
    EXPECT_FALSE(db.has_id(5));
    EXPECT_FALSE(db.has_id(-1));

    EXPECT_EQ(DCALC_TIMING_ID(2).get_str(db), "");
    // An invalid id also reads as the empty text, so the text alone cannot tell it from id 2, the
    // interned "".
    EXPECT_EQ(DCALC_TIMING_ID().get_str(db), "");
    EXPECT_EQ(DCALC_TIMING_ID(4).get_str(db), "A");

    // Ids stay valid while the table grows past many rehashes.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(db.create_id("n" + std::to_string(i)), 5 + i);
    // Reading starts only after all 1000 inserts, so texts interned early are checked after the
    // growth, under ids 5 to 1004.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(DCALC_TIMING_ID(5 + i).get_str(db), "n" + std::to_string(i));
    EXPECT_EQ(DCALC_TIMING_ID(1).get_str(db), "b");

    MSG_EXPECT_INTERNAL_ERROR_IN(db.create_id(static_cast<const char*>(nullptr)), "DCALC", "string",
                                 "ddb/dcalc/dcalc_timing_modules");
}

TEST(DcalcTimingIds, InvalidDefaultsTextsAndConcatenation) {
    DCALC_TIMING_STRING_DATABASE db;
    const DCALC_TIMING_SUBINSTANCE_ID u1(db.create_id("u1"));
    const DCALC_TIMING_PIN_ID clk(db.create_id("clk"));
    const DCALC_TIMING_BLOCK_ID clk_module(db.create_id("clk"));
    // Block and pin ids made from one text hold the same number; only their C++ types keep them
    // apart.
    EXPECT_EQ(clk_module.get_int_data(), clk.get_int_data());

    for (const DCALC_TIMING_ID& id :
         {DCALC_TIMING_ID(), DCALC_TIMING_ID(DCALC_TIMING_BLOCK_ID()), DCALC_TIMING_ID(DCALC_TIMING_PIN_ID()),
          DCALC_TIMING_ID(DCALC_INSTANCE_ID()), DCALC_TIMING_ID(DCALC_PORT_ID()),
          DCALC_TIMING_ID(DCALC_TIMING_SUBINSTANCE_ID())}) {
        EXPECT_FALSE(id.is_valid());
        EXPECT_EQ(id.get_int_data(), -1);
    }
    EXPECT_TRUE(u1.is_valid());
    EXPECT_EQ(u1.get_id_in_str_db(), 0);
    // The invalid value -1, seen as 32 unsigned bits, is 0xffffffff.
    EXPECT_EQ(DCALC_TIMING_ID::hash(DCALC_TIMING_ID()), 0xffffffffu);
    EXPECT_TRUE(DCALC_TIMING_ID::equal(u1, DCALC_TIMING_ID(0)));

    struct CASE {
        DCALC_TIMING_ID left, right;
        const char* text;
    };
    // The slash is written even when a side is invalid, and that side adds no text.
    for (const CASE& c : std::vector<CASE>{{u1, clk, "u1/clk"},
                                           {DCALC_TIMING_ID(), clk, "/clk"},
                                           {u1, DCALC_TIMING_ID(), "u1/"},
                                           {DCALC_TIMING_ID(), DCALC_TIMING_ID(), "/"}}) {
        const int id = c.left.create_concatenated_str_in_db(db, c.right);
        EXPECT_EQ(DCALC_TIMING_ID(id).get_str(db), c.text);
        EXPECT_EQ(db.get_id(c.text), id);
    }
    // Joining the same pair again returns the id already interned.
    EXPECT_EQ(u1.create_concatenated_str_in_db(db, clk), db.get_id("u1/clk"));

    const DCALC_TIMING_PIN_ID d(db.create_id("d"));
    const DCALC_TIMING_SUBINSTANCE_ID ff0(db.create_id("ff0"));
    // Without a parent the slash is dropped, unlike in the joined names above, which would give
    // "/d".
    EXPECT_EQ(DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), d).get_str(db), "d");
    EXPECT_EQ(DCALC_TIMING_EDGE_PIN_ID(ff0, d).get_str(db), "ff0/d");
    const DCALC_TIMING_EDGE_PIN_ID none;
    EXPECT_FALSE(none.m_parent_inst.is_valid());
    EXPECT_FALSE(none.m_pin.is_valid());
    EXPECT_TRUE(DCALC_TIMING_EDGE_PIN_ID(ff0, d) == DCALC_TIMING_EDGE_PIN_ID(ff0, d));
    // Equality covers the parent too, so one pin name under two parents differs.
    EXPECT_FALSE(DCALC_TIMING_EDGE_PIN_ID(ff0, d) == DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), d));
}

TEST(DcalcMemory, LinesWithoutEntriesAreNotAdded) {
    DCALC_MEMORY memory("lab DCALC");
    memory.add_line("m_pins", 3, 96);
    // The entry count alone decides: 0 entries with 64 bytes is dropped, while 1 entry with 0
    // bytes is kept.
    memory.add_line("m_empty", 0, 64);
    memory.add_line("m_edges", 1, 0);
    ASSERT_EQ(memory.get_lines().size(), 2u);
    EXPECT_EQ(memory.get_lines()[0].m_label, "m_pins");
    EXPECT_EQ(memory.get_lines()[0].m_entry_count, 3u);
    EXPECT_EQ(memory.get_lines()[0].m_byte_count, 96u);
    EXPECT_EQ(memory.get_lines()[1].m_label, "m_edges");
    EXPECT_EQ(memory.get_title(), "lab DCALC");
}

}  // namespace
