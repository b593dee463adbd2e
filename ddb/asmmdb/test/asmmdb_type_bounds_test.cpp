// Bounds: block-type setters, placed bounds and their hulls, text forms and
// the internal errors of wrong use.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using PAIRS = std::vector<std::pair<int, int>>;
using INTS = std::vector<int>;

// Works for any type with a stream operator; the tests below pass whole bound sets and, through
// its interface type, a single data bound.
template <typename T>
std::string text_of(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

// Takes the accessor as a member pointer, so one loop reads widths, starts or ends. It stops at
// get_nsegments(), so the accessor is not asked for an index past the last segment.
INTS segments_of(const ASMMDB_ITYPE_BBOUND& b, int (ASMMDB_ITYPE_BBOUND::*get)(unsigned) const) {
    INTS values;
    for (int i = 0; i < b.get_nsegments(); ++i) values.push_back((b.*get)(unsigned(i)));
    return values;
}

TEST(ASMMDB_BOUNDS, ChainOfABlockTypeIsPackedInSegmentOrder) {
    struct CASE {
        PAIRS pairs;
        INTS widths, starts, ends;
        std::uint32_t width;
    };
    // Each pair is (segment, width), in any order. In the first case segment 0 of width 3 covers 0
    // to 2 and segment 1 of width 5 covers 3 to 7, so the ends are inclusive and the total is 8.
    // In the second case segments 0 and 1 have no pair: they get width 0 and start 0, and their
    // end is 0 + 0 - 1 = -1, so ends must stay signed.
    const CASE cases[] = {
        {{{1, 5}, {0, 3}}, {3, 5}, {0, 3}, {2, 7}, 8},
        {{{2, 4}}, {0, 0, 4}, {0, 0, 0}, {-1, -1, 3}, 4},
        {{{0, 2}, {0, 6}}, {6}, {0}, {5}, 6},  // a later pair for a segment wins
    };
    for (const CASE& c : cases) {
        ASMMDB_TYPE_BBOUNDS bounds;
        bounds.set_bounds_1d(IASMMDB::CFF, c.pairs);
        const ASMMDB_ITYPE_BBOUND& b = bounds.get_bbound(IASMMDB::CFF);
        EXPECT_EQ(b.get_size(), 1);
        EXPECT_EQ(segments_of(b, &ASMMDB_ITYPE_BBOUND::get_segment_widths), c.widths);
        EXPECT_EQ(segments_of(b, &ASMMDB_ITYPE_BBOUND::get_segment_starts), c.starts);
        EXPECT_EQ(segments_of(b, &ASMMDB_ITYPE_BBOUND::get_segment_ends), c.ends);
        EXPECT_EQ(b.get_width(), c.width);
        EXPECT_EQ(b.get_start(), 0u);
        // The number of segments is the first index past the end. It gives a standard exception,
        // unlike the misuse of a bound's size, which is an internal error.
        EXPECT_THROW(b.get_segment_widths(unsigned(c.widths.size())), std::out_of_range);
        EXPECT_TRUE(bounds.is_defined(IASMMDB::CFF));
        EXPECT_FALSE(bounds.is_defined(IASMMDB::MCU));
    }
    ASMMDB_TYPE_BBOUNDS bounds;
    // CRAM is set before OPTION but printed after it: the text follows the order of the name
    // spaces, not that of the calls, and leaves out undefined ones.
    bounds.set_bounds_2d(IASMMDB::CRAM, 32, 10);
    bounds.set_bounds_1d(IASMMDB::OPTION, {{0, 8}});
    EXPECT_EQ(text_of(bounds), "BBOUNDS{\nOption : [8]\nCRAM : [32, 10]\n}\n");
    EXPECT_THROW(bounds.get_bbound(IASMMDB::NSPACE_TYPE(14)), std::out_of_range);
}

TEST(ASMMDB_BOUNDS, PlacedChainsAndArraysGrowDataBoundsToTheirHull) {
    ASMMDB_TYPE_BBOUND_1D chain;
    // The second list holds inclusive ends, so start = end - width + 1: 9 - 4 + 1 = 6 and 20 - 2 +
    // 1 = 19.
    chain.set_bounds(INTS{4, 2}, INTS{9, 20});
    EXPECT_EQ(chain.m_segment_starts, (INTS{6, 19}));
    ASMMDB_TYPE_BBOUND_1D by_starts;
    // The inverse way in: end = start + width - 1, so 6 + 4 - 1 = 9 and 19 + 2 - 1 = 20.
    by_starts.set_bounds_starts(INTS{4, 2}, INTS{6, 19});
    EXPECT_EQ(by_starts.m_segment_ends, (INTS{9, 20}));
    ASMMDB_TYPE_BBOUND_1D copy(by_starts);
    std::ostringstream copied;
    copy.write(copied);
    EXPECT_EQ(copied.str(), "W(4,2) S(6,19)");
    std::ostringstream empty;
    // A chain that was never set writes two empty lists and raises no error.
    ASMMDB_TYPE_BBOUND_1D().write(empty);
    EXPECT_EQ(empty.str(), "W() S()");

    // Chains: (start, width) segments added in order to one data bound.
    struct CASE {
        INTS widths, starts;
        std::uint32_t start, width;
    };
    // The width is that of the hull, not the sum of the widths. Widths 4 at 0 and 2 at 10 cover 0
    // to 11 with the gap included, giving 12; 8 at 0 and 10 at 5 overlap and cover 0 to 14, giving
    // 15; 3 at 10 and 4 at 2 cover 2 to 12, giving 11.
    const CASE cases[] = {
        {{4, 2}, {0, 10}, 0, 12},
        {{8, 10}, {0, 5}, 0, 15},
        {{3, 4}, {10, 2}, 2, 11},  // a lower start moves the start down
    };
    for (const CASE& c : cases) {
        // Fresh for each case, because add_to grows whatever the set already holds.
        ASMMDB_TYPE_DBOUNDS dbounds;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            ASMMDB_TYPE_BBOUND_1D one;
            one.set_bounds_starts(INTS{c.widths[i]}, INTS{c.starts[i]});
            one.add_to(IASMMDB::CFF, dbounds, false);
        }
        const ASMMDB_ITYPE_DBOUND& t = dbounds.get_dbound(IASMMDB::CFF);
        EXPECT_EQ(t.get_size(), 1);
        EXPECT_EQ(t.get_start(), c.start);
        EXPECT_EQ(t.get_width(), c.width);
        EXPECT_EQ(dbounds.get_nspaces(), ASMMDB_NSPACES{IASMMDB::CFF});
    }

    ASMMDB_TYPE_BBOUND_2D array(0, 5, 32, 10);
    // The offset is kept apart from the start: write shows both, while get_add_start returns the
    // sum 5 - 3 = 2.
    array.m_add_offset = -3;
    std::ostringstream written;
    array.write(written);
    EXPECT_EQ(written.str(), "W(32,10) S(0,5) O(0,-3)");
    EXPECT_EQ(array.get_add_start(), 2u);
    // The flag decides whether the offset counts in the hull. With it the first array covers 2 to
    // 11 in the second dimension, without it 5 to 14. The second array covers 0 to 3 there, so the
    // hull is 0 to 11 (12) or 0 to 14 (15). In the first dimension 0 to 31 and 40 to 47 give 48
    // either way.
    for (bool sof : {false, true}) {
        ASMMDB_TYPE_DBOUNDS dbounds;
        array.add_to(IASMMDB::CRAM, dbounds, sof);
        EXPECT_EQ(dbounds.get_dbound(IASMMDB::CRAM).get_add_start(), sof ? 2u : 5u);
        ASMMDB_TYPE_BBOUND_2D(40, 0, 8, 4).add_to(IASMMDB::CRAM, dbounds, sof);
        EXPECT_EQ(text_of(dbounds), sof ? "DBOUNDS{\nCRAM : [48, 12]\n}\n" : "DBOUNDS{\nCRAM : [48, 15]\n}\n");
        EXPECT_FALSE(dbounds.is_defined(IASMMDB::ERAM));
        EXPECT_THROW(dbounds.is_defined(IASMMDB::NSPACE_TYPE(14)), std::out_of_range);
    }
}

TEST(ASMMDB_BOUNDS, PrintsEachSize) {
    ASMMDB_TYPE_DBOUND bound;
    struct CASE {
        int size;
        std::uint32_t start, width, add_start, add_width;
        const char* printed;
    };
    // A start is printed only when it is not zero: as "s=" for size 1, and as "ds=" and "as=" for
    // the two dimensions of size 2. A size outside 0 to 2 is printed as illegal, not raised as an
    // error.
    const CASE cases[] = {
        {0, 0, 0, 0, 0, "[]"},
        {1, 0, 8, 0, 0, "[8]"},
        {1, 4, 8, 0, 0, "[s=4 8]"},
        {2, 0, 32, 5, 10, "[32, as=5 10]"},
        {2, 7, 32, 0, 10, "[ds=7 32, 10]"},
        {3, 0, 0, 0, 0, "[ILLEGAL SIZE = 3]"},
        {-1, 0, 0, 0, 0, "[ILLEGAL SIZE = -1]"},
    };
    for (const CASE& c : cases) {
        bound.m_size = c.size;
        bound.m_start = c.start;
        bound.m_width = c.width;
        bound.m_add_start = c.add_start;
        bound.m_add_width = c.add_width;
        EXPECT_EQ(text_of(static_cast<const ASMMDB_ITYPE_DBOUND&>(bound)), c.printed);
    }
}

// Every internal error of the bounds, with its text, as the type factory's unit.
TEST(ASMMDB_BOUNDS, WrongUseIsAnInternalError) {
    // Only the size is set, which is enough for accessors that check the size first.
    ASMMDB_TYPE_DBOUND chain;
    chain.m_size = 1;
    ASMMDB_TYPE_DBOUND array;
    array.m_size = 2;
    // Shared by the cases below through their captures: CFF and CRAM are defined here, so setting
    // either again must fail, while MCU must stay undefined to the end.
    ASMMDB_TYPE_BBOUNDS set;
    set.set_bounds_1d(IASMMDB::CFF, {{0, 4}});
    set.set_bounds_2d(IASMMDB::CRAM, 8, 8);
    const ASMMDB_ITYPE_BBOUND& block_chain = set.get_bbound(IASMMDB::CFF);
    const ASMMDB_ITYPE_BBOUND& block_array = set.get_bbound(IASMMDB::CRAM);
    ASMMDB_TYPE_BBOUND_1D placed_chain;
    ASMMDB_TYPE_BBOUND_2D placed_array(0, 0, 4, 4);
    const std::string mismatch =
        "Mismatched segment sizes, perhaps functional RBA and attributes.xml are out of sync? 2 != 1";
    struct CASE {
        std::function<void()> run;
        std::string text;
    };
    const CASE cases[] = {
        {[&] { array.get_start(); }, "get_size() == 1"},
        {[&] { array.get_subsections(); }, "get_size() == 1"},
        {[&] { chain.get_data_width(); }, "get_size() == 2"},
        {[&] { block_array.get_width(); }, "m_size == 1"},
        {[&] { block_array.get_nsegments(); }, "m_size == 1"},
        {[&] { block_chain.get_add_start(); }, "m_size == 2"},
        {[&] { block_chain.get_nsubsections(); }, "ERROR"},
        {[&] { placed_chain.get_width(); }, "ERROR"},
        {[&] { placed_chain.get_data_start(); }, "ERROR"},
        {[&] { placed_array.get_nsegments(); }, "ERROR"},
        {[&] { placed_array.get_subsection(0); }, "ERROR"},
        {[&] {
             // A bound can be set once. The next two cases show that a second setting is refused
             // for an array too, and for an array over a chain.
             set.set_bounds_1d(IASMMDB::CFF, {{0, 1}});
         },
         "m_size == 0"},
        {[&] { set.set_bounds_2d(IASMMDB::CRAM, 1, 1); }, "m_size == 0"},
        {[&] { set.set_bounds_2d(IASMMDB::CFF, 1, 1); }, "m_size == 0"},
        {[&] { set.set_bounds_1d(IASMMDB::MCU, {}); }, "partial_widths.size() > 0"},
        {[&] {
             // 65536 is the first segment number out of range; the valid pair before it does not
             // save the call.
             set.set_bounds_1d(IASMMDB::MCU, {{0, 1}, {65536, 1}});
         },
         "segment >= 0 && segment < 65536"},
        {[&] {
             // The largest segment is 3, so the check of the maximum passes and the check of each
             // single segment has to catch the -1.
             set.set_bounds_1d(IASMMDB::MCU, {{3, 1}, {-1, 1}});
         },
         "segment >= 0 && segment < 65536"},
        {[&] {
             set.set_bounds_1d(IASMMDB::MCU, {{0x7FFFFFFF, 1}});
         },
         "segment >= 0 && segment < 65536"},
        {[&] {
             // With negative segments only, the maximum is -1 and its own check fails before the
             // segments are looked at one by one.
             set.set_bounds_1d(IASMMDB::MCU, {{-2, 1}, {-1, 1}});
         },
         "max_segment >= 0"},
        {[&] {
             set.set_bounds_1d(IASMMDB::MCU, {{-1, 1}, {0, 1}});
         },
         "segment >= 0 && segment < 65536"},
        {[&] { placed_chain.set_bounds(INTS{}, INTS{}); }, "segment_widths.size() > 0"},
        {[&] { placed_chain.set_bounds_starts(INTS{}, INTS{}); }, "segment_widths.size() > 0"},
        {[&] {
             placed_chain.set_bounds(INTS{1, 2}, INTS{3});
         },
         mismatch},
        {[&] {
             placed_chain.set_bounds_starts(INTS{1, 2}, INTS{3});
         },
         mismatch},
        {[&] {
             // The third list has the right length of 2; the second list, with one entry, still
             // raises the mismatch.
             placed_chain.set_bounds(INTS{1, 2}, INTS{3}, INTS{3, 4});
         },
         mismatch},
        {[&] {
             // A width of 0 is accepted when it is set and refused only when the chain is added to
             // data bounds.
             ASMMDB_TYPE_DBOUNDS d;
             ASMMDB_TYPE_BBOUND_1D zero;
             zero.set_bounds_starts(INTS{0}, INTS{0});
             zero.add_to(IASMMDB::CFF, d, false);
         },
         "nw != 0"},
        {[&] {
             ASMMDB_TYPE_DBOUNDS d;
             ASMMDB_TYPE_BBOUND_2D(0, 0, 4, 0).add_to(IASMMDB::CRAM, d, false);
         },
         "nw != 0"},
        {[&] {
             // The array gives the CFF data bound size 2. A chain has size 1, and the two cannot
             // share one hull.
             ASMMDB_TYPE_DBOUNDS d;
             placed_array.add_to(IASMMDB::CFF, d, false);
             ASMMDB_TYPE_BBOUND_1D one;
             one.set_bounds_starts(INTS{2}, INTS{0});
             one.add_to(IASMMDB::CFF, d, false);
         },
         "size == m_size"},
    };
    for (const CASE& c : cases) {
        // The cases share one checking line, so the trace tells which of them failed.
        SCOPED_TRACE(c.text);
        MSG_EXPECT_INTERNAL_ERROR_IN(c.run(), "ASMMDB", c.text, "ddb/asmmdb/asmmdb_type_factory");
    }
    // A refused setting leaves the name space undefined.
    EXPECT_FALSE(set.is_defined(IASMMDB::MCU));
}

}  // namespace
