// Fractional delays, PLL clock records and their manager: input clocks, the
// source terminal link, the XML elements, the edge index and outdated
// entries, merge, renumbering and node deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cmp/cmp_facade.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_fractional_delay.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_pll_clock_info.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

// The place every internal error expected below must name, the one raised by a fractional delay
// constructor included.
constexpr const char* UNIT = "tsm/tdb/tdb_pll_clock_info";

// The text is the absolute part cut to a whole number, then the fraction; 0/0 in that place marks
// a value that has no exact fraction.
std::string text_of(const TDB_FRACTIONAL_DELAY& d) {
    std::string s;
    d.pretty_print(s);
    return s;
}

// Takes n/d of the base. An overflow fails the test without stopping it, so the value is still
// returned.
TDB_FRACTIONAL_DELAY exact(long long n, long long d, long long base = 1000) {
    bool overflow = false;
    TDB_FRACTIONAL_DELAY value(n, d, base, overflow);
    EXPECT_FALSE(overflow);
    return value;
}

// A BIG_FRACTION made from a double carries no numerator and denominator, so only the absolute
// part, value times base, is known. Zero is the exception and stays exact, as the table below
// shows.
TDB_FRACTIONAL_DELAY inexact(double value, long long base = 1000) {
    return TDB_FRACTIONAL_DELAY(BIG_FRACTION(value), base);
}

// A record with input clocks on the given edges (period 1000 each).
TDB_PLL_CLOCK_INFO record(int pll_atom, std::initializer_list<int> edges) {
    // The vector is filled directly and not through add_in_clk_period, so the edge ids need not
    // belong to real edges and -1 can be given too.
    TDB_PLL_CLOCK_INFO info;
    info.pll_atom_id = pll_atom;
    for (int e : edges) info.m_in_clk_period_vec.push_back({e, 1000, BIG_FREQUENCY::BIG_INVALID_FREQUENCY});
    return info;
}

// The flag is read at load; a test sets it for its own scope.
struct DISCARD_SETTING {
    // The setting is a static shared by the whole test program. The old value is kept here and put
    // back by the destructor, which also runs when a failed ASSERT leaves the test early.
    explicit DISCARD_SETTING(bool on)
        : m_saved(TDB_PLL_CLOCK_INFO_MANAGER::s_tdb_discard_pll_clock_info_on_deleted_edge) {
        TDB_PLL_CLOCK_INFO_MANAGER::s_tdb_discard_pll_clock_info_on_deleted_edge = on;
    }
    ~DISCARD_SETTING() { TDB_PLL_CLOCK_INFO_MANAGER::s_tdb_discard_pll_clock_info_on_deleted_edge = m_saved; }
    bool m_saved;
};

}  // namespace

// ---------------------------------------------------------------- fractional delays
TEST(TdbFractionalDelay, ConstructionTextAndInexactFallback) {
    struct CASE {
        TDB_FRACTIONAL_DELAY value;
        const char* text;
    };
    // With base 1000, 6/8 is reduced to 3/4 and gives 750. A third gives 333 and minus a third
    // -333, so the cut is towards zero and not downwards. Adding an inexact value keeps only the
    // absolute parts: 500 + 250 = 750 with 0/0.
    const CASE cases[] = {
        {TDB_FRACTIONAL_DELAY(), "0 0/1"},
        {exact(6, 8), "750 3/4"},
        {exact(1, 3), "333 1/3"},
        {exact(-1, 3), "-333 -1/3"},
        {TDB_FRACTIONAL_DELAY(BIG_FRACTION(3, 6), 1000), "500 1/2"},
        {inexact(0.25), "250 0/0"},
        {inexact(0.25, 0), "0 0/1"},
        {inexact(0.0), "0 0/1"},
        {inexact(std::nan("")), "0 0/0"},  // no fraction and no number to truncate
        {exact(1, 2) + inexact(0.25), "750 0/0"},
        {exact(1, 2) - exact(1, 4), "250 1/4"},
    };
    for (const CASE& c : cases) EXPECT_EQ(text_of(c.value), c.text);

    // The caller's flag reports an overflow of the absolute part; a zero
    // denominator gives the inexact zero.
    bool overflow = false;
    // The absolute part would be 2^40 * 2^40 = 2^80, too large for 64 bits, but the fraction
    // 2^40/1 fits, so the value stays exact while the flag is raised.
    TDB_FRACTIONAL_DELAY big(1LL << 40, 1, 1LL << 40, overflow);
    EXPECT_TRUE(overflow);
    EXPECT_TRUE(big.is_exact());
    overflow = false;
    EXPECT_EQ(text_of(TDB_FRACTIONAL_DELAY(5, 0, 1000, overflow)), "0 0/0");
    EXPECT_TRUE(overflow);
    // The same product through the constructor without a flag has no way to report the overflow to
    // its caller and raises an internal error.
    MSG_EXPECT_INTERNAL_ERROR_IN(TDB_FRACTIONAL_DELAY(BIG_FRACTION(1LL << 40, 1), 1LL << 40), "TDB",
                                 "overflow == false", UNIT);

    // An exact sum that does not fit falls back to the absolute parts.
    TDB_FRACTIONAL_DELAY a = exact(1, (1LL << 62) - 1, 1);
    // The two denominators are odd and differ by 2, so they share no factor. Their common
    // denominator is close to 2^124 and cannot be held in 64 bits.
    a += exact(1, (1LL << 62) - 3, 1);
    EXPECT_FALSE(a.is_exact());
}

TEST(TdbFractionalDelay, ComparisonAndRebasing) {
    // Equal fractions are equal whatever their absolute parts; otherwise the
    // absolute parts decide.
    EXPECT_TRUE(exact(1, 2, 1000) == exact(2, 4, 10));
    EXPECT_FALSE(exact(1, 2, 1000) < exact(2, 4, 10));
    EXPECT_TRUE(exact(1, 4) == inexact(0.25));
    // One side has no fraction, so the absolute parts are compared: 250 against 300 here, 250
    // against 250 above and 200 against 250 below.
    EXPECT_FALSE(exact(1, 4) == inexact(0.3));
    EXPECT_TRUE(inexact(0.2) < exact(1, 4));
    // Negative denominators turn the cross products round.
    EXPECT_TRUE(exact(1, -2) < exact(1, 3));
    // Plain cross products would compare 1 * -2 with 1 * 3 and call 1/3 the smaller one, although
    // 1/-2 is.
    EXPECT_FALSE(exact(1, 3) < exact(1, -2));
    const TDB_FRACTIONAL_DELAY third = exact(1, 3);
    EXPECT_FALSE(third < third);

    TDB_FRACTIONAL_DELAY d = exact(3, 4);
    // Rebasing divides the fraction and leaves the absolute part alone: (3/4) / (1/2) = 3/2, and
    // 3/2 of 500 is still 750.
    d.modify_base(exact(1, 2));
    EXPECT_EQ(text_of(d), "750 3/2");
    // The argument is the object itself. If the numerator were overwritten before the argument was
    // read, 3 * 2 = 6 and then 2 * 6 = 12 would give 6/12 instead of 1/1.
    d.modify_base(d);
    EXPECT_EQ(text_of(d), "750 1/1");
    // An inexact base has no fraction to divide by, so the result turns inexact and only the 750
    // survives.
    d.modify_base(inexact(0.5));
    EXPECT_EQ(text_of(d), "750 0/0");
    TDB_FRACTIONAL_DELAY by_zero = exact(3, 4);
    // A zero base cannot be divided by. The value loses its fraction in the same way, with no
    // error raised.
    by_zero.modify_base(exact(0, 1));
    EXPECT_EQ(text_of(by_zero), "750 0/0");
}

// ---------------------------------------------------------------- records and manager
class TdbPllClockInfo : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    // Builds a star: "ref" drives one clock edge into each of the three PLL nodes. Some tests
    // below spell out the node ids 0 to 3 that this order of creation gives, so a node added
    // earlier would break them.
    TdbPllClockInfo() {
        for (const char* name : {"ref", "pll", "pll2", "pll3"}) {
            auto* info = new TDB_MOCK_NODE_INFO;
            info->set_name(name);
            nodes.push_back(tdb.create_node(TDB_NODE_OBJ_COMB, info, -1, false, -1));
        }
        // edges[i] ends at nodes[i + 1], so edges[0] is the clock of nodes[1].
        for (int i = 0; i < 3; ++i)
            edges.push_back(tdb.create_edge_internal(nodes[0], nodes[i + 1], TDB_EDGE_FANIN_CLOCK, -1));
    }
    // This is the netlist's own manager, so tdb.delete_edge and tdb.delete_node act on the same
    // records the tests inspect.
    TDB_PLL_CLOCK_INFO_MANAGER& mgr() { return *tdb.m_pll_clock_info_mgr; }
    // A node_id of -1 selects the form that uses node names instead of ids.
    std::string xml(const TDB_PLL_CLOCK_INFO& info, int node_id) {
        std::ostringstream os;
        info.write_xml(os, &tdb, node_id);
        return os.str();
    }
    // Returns the positions in m_pll_clk_info_hash of the records indexed under an edge. Several
    // records can share an edge, and the result is sorted so that a test does not depend on the
    // order in which equal keys are stored.
    std::vector<int> index_of_edge(int edge_id) {
        std::vector<int> out;
        auto [first, last] = mgr().m_edge_id_to_pll_clk_info_index_hash.equal_range(edge_id);
        for (; first != last; ++first) out.push_back(first->second);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives one id per record in storage order, so a node with two records appears twice. It is
    // left unsorted because tests use it to see which record was moved into a freed place.
    std::vector<int> node_ids() {
        std::vector<int> out;
        for (const auto& pair : mgr().m_pll_clk_info_hash) out.push_back(pair.first);
        return out;
    }

    std::vector<TDB_NODE*> nodes;
    std::vector<TDB_EDGE*> edges;
};

TEST_F(TdbPllClockInfo, InputClocksKeepOneEntryPerEdge) {
    TDB_PLL_CLOCK_INFO info;
    info.add_in_clk_period(edges[0], 100, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
    info.add_in_clk_period(edges[1], 200, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
    info.add_in_clk_period(edges[0], 300, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
    ASSERT_EQ(info.get_in_clk_period_vec_size(), 2u);
    // Adding edges[0] again removed its first entry and appended the new one, so it now comes
    // after edges[1].
    EXPECT_EQ(info.m_in_clk_period_vec[1].m_edge_id, edges[0]->m_id);
    EXPECT_EQ(info.get_in_clk_period(edges[0]), 300);
    // -2147483647 is the answer for an edge without a known period. A null edge gets it too, until
    // an entry without an edge is added below.
    EXPECT_EQ(info.get_in_clk_period(edges[2]), -2147483647);
    EXPECT_EQ(info.get_in_clk_period(nullptr), -2147483647);
    // A known frequency gives its own period.
    info.add_in_clk_period(nullptr, 5, BIG_FREQUENCY(1000000000));
    // The frequency 1000000000 gives 1000, and the 5 passed next to it is not used. The null edge
    // now has an entry of its own, which makes three.
    EXPECT_EQ(info.get_in_clk_period(nullptr), 1000);
    EXPECT_EQ(info.get_in_clk_period_vec_size(), 3u);

    // This replaces the 200 stored for edges[1]. It also sets a flag on the whole record, and
    // adding a period for the same edge later does not clear that flag.
    info.add_in_clk_without_period(edges[1]);
    EXPECT_EQ(info.get_in_clk_period(edges[1]), -2147483647);
    EXPECT_TRUE(info.m_no_in_clk_period);
    info.add_in_clk_period(edges[1], 400, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
    EXPECT_EQ(info.get_in_clk_period(edges[1]), 400);
    EXPECT_TRUE(info.m_no_in_clk_period);
    // Unlike add_in_clk_period, which accepted a null edge above, this call needs a real one.
    MSG_EXPECT_INTERNAL_ERROR_IN(info.add_in_clk_without_period(nullptr), "TDB", "edge != 0", UNIT);
}

TEST_F(TdbPllClockInfo, SourceTerminalIsFoundInTheChipNetlist) {
    TDB_PLL_CLOCK_INFO info;
    EXPECT_FALSE(info.is_linked_to_source_oterm());
    EXPECT_EQ(info.get_source_oterm(nullptr), nullptr);
    // Linking to null is allowed and leaves the record unlinked.
    info.link_to_source_oterm(nullptr);
    EXPECT_FALSE(info.is_linked_to_source_oterm());
    // The record keeps the id of the terminal's atom, so finding the terminal again needs a
    // netlist to search. The steps below supply one piece at a time, and the result is null until
    // the atom netlist is in place.
    info.link_to_source_oterm(bus_out);
    EXPECT_EQ(info.atom_id, static_cast<int>(ram->get_id()));

    CMP_FACADE facade("", "top", "top");
    EXPECT_EQ(info.get_source_oterm(&facade), nullptr);  // no design loaded
    CDB_DB_ENTRIES entries;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    facade.get_cap_instance()->set_db_entries(&entries);
    entries.set_chip_db_entry(&chip);
    EXPECT_EQ(info.get_source_oterm(&facade), nullptr);  // no atom netlist
    chip.set_atom_netlist(&netlist);
    EXPECT_EQ(info.get_source_oterm(&facade), bus_out);
    // An id that no atom has gives null as well, not an error.
    info.atom_id = 999999;
    EXPECT_EQ(info.get_source_oterm(&facade), nullptr);
    // entries is a local that is destroyed before facade, so the pointer to it is taken out while
    // it is still valid.
    facade.get_cap_instance()->set_db_entries(nullptr);
}

TEST_F(TdbPllClockInfo, XmlElementsInBothForms) {
    TDB_PLL_CLOCK_INFO info;
    info.pll_delay = 12;
    info.pll_atom_id = 3;
    info.duty_cycle = BIG_FRACTION(1, 2);
    info.phase_offset_by = BIG_FRACTION(0.25);
    info.offset_base_by = TDB_FRACTIONAL_DELAY(BIG_FRACTION(0.5), (1LL << 32) + 40);  // low 32 bits: 2147483668
    info.soft_cdr = true;
    info.add_in_clk_period(edges[0], 800, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
    info.add_in_clk_period(nullptr, 900, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);  // no edge: no child
    info.add_in_clk_period(edges[2], 700, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
    // The id is saved first because the edge object must not be read after it is deleted.
    const int gone = edges[2]->m_id;
    tdb.delete_edge(edges[2]);  // a stale entry is not written
    // This record does not belong to the manager, so the deletion leaves it unchanged. The dead id
    // is still in the vector, and it is the writer that has to skip it.
    ASSERT_EQ(info.get_in_clk_period_vec_size(), 3u);
    ASSERT_EQ(info.m_in_clk_period_vec[2].m_edge_id, gone);

    // Both forms share these attributes. The duty cycle 1/2 is written as 50 percent and the phase
    // 0.25 as 0.25 * 360 = 90 degrees. The offset is half of 2^32 + 40, which is 2147483668; read
    // as a signed 32-bit number it is 2147483668 - 4294967296 = -2147483628.
    const std::string tail =
        "multiply_period_by=\"0\" divide_period_by=\"0\" duty_cycle=\"50\" phase_offset_by=\"90.000\" "
        "offset_base_by=\"-2147483628\" min_lock_period=\"-2147483647\" max_lock_period=\"-2147483647\" "
        "data_width=\"0\" soft_cdr=\"1\" soft_cdr_uncertainty_divide_base_clk_by=\"0\" "
        "are_input_and_output_pll_clocks_cut=\"0\">\n";
    EXPECT_EQ(xml(info, 1), "<pll node_id=\"1\" delay=\"12\" atom_id=\"3\" " + tail +
                                "  <pll_clock node_id=\"1\" edge_src_node_id=\"0\" edge_dst_node_id=\"1\" "
                                "in_clk_period=\"800\"/>\n</pll>\n");
    // The form with names leaves out the node id and the atom id and identifies the edge by the
    // names of its two ends.
    EXPECT_EQ(xml(info, -1),
              "<pll delay=\"12\" " + tail + "  <pll_clock src=\"ref\" dst=\"pll\" in_clk_period=\"800\"/>\n</pll>\n");
}

TEST_F(TdbPllClockInfo, RecordsPerNodeAndTheirErrors) {
    mgr().add_pll_clk_info(nodes[1], record(1, {}));
    mgr().add_pll_clk_info(nodes[2], record(2, {}));
    // A second record for the same node is added beside the first and does not replace it.
    mgr().add_pll_clk_info(nodes[1], record(3, {}));
    std::vector<TDB_PLL_CLOCK_INFO> out;
    ASSERT_TRUE(mgr().pll_clk_info_exists(nodes[1]));
    mgr().get_pll_clk_info(nodes[1], out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].pll_atom_id, 1);
    EXPECT_EQ(out[1].pll_atom_id, 3);
    EXPECT_FALSE(mgr().pll_clk_info_exists(nodes[3]));
    // Asking for the records of a node that has none is an internal error, so callers check
    // pll_clk_info_exists first.
    MSG_EXPECT_INTERNAL_ERROR_IN(mgr().get_pll_clk_info(nodes[3], out), "TDB", "PLL info not found", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(mgr().add_pll_clk_info(nullptr, record(1, {})), "TDB", "node != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(mgr().pll_clk_info_exists(nullptr), "TDB", "node != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(mgr().erase_pll_clk_info_for_node(nullptr), "TDB", "node != 0", UNIT);

    TDB_MEMORY report;
    mgr().get_memory_usage(report);
    ASSERT_EQ(report.m_lines.size(), 1u);
    EXPECT_EQ(report.m_lines[0].m_name, "PLL clock info");
    // The report counts records, not nodes: three records on two nodes. An empty manager adds no
    // line at all.
    EXPECT_EQ(report.m_lines[0].m_entries, 3u);
    mgr().clear_pll_clk_info();
    TDB_MEMORY empty;
    mgr().get_memory_usage(empty);
    EXPECT_TRUE(empty.m_lines.empty());
}

TEST_F(TdbPllClockInfo, DeletedEdgesDropRecordsAndLeaveOutdatedEntries) {
    DISCARD_SETTING on(true);
    const int e0 = edges[0]->m_id;
    const int e1 = edges[1]->m_id;
    // PLL atoms with cells: ff_a and ram; port has no cell.
    tdb.insert_cell(new TDB_NETLIST_CELL(static_cast<int>(ff_a->get_id()), new TDB_STA_CELL_INFO(ff_a)));
    tdb.insert_cell(new TDB_NETLIST_CELL(static_cast<int>(ram->get_id()), new TDB_STA_CELL_INFO(ram)));
    mgr().add_pll_clk_info(nodes[1], record(static_cast<int>(ff_a->get_id()), {e0}));
    mgr().add_pll_clk_info(nodes[2], record(static_cast<int>(port->get_id()), {e1}));
    mgr().add_pll_clk_info(nodes[3], record(static_cast<int>(ram->get_id()), {e0, e1}));
    // Records 0 and 2 both use e0, so deleting that edge has to drop two records whose positions
    // change during the removal.
    EXPECT_EQ(index_of_edge(e0), (std::vector<int>{0, 2}));

    mgr().on_deleted_edge(12345);  // used by no record
    EXPECT_EQ(mgr().m_pll_clk_info_hash.size(), 3u);
    tdb.delete_edge(edges[0]);
    // A freed place is filled by the last record. Whichever of the two goes first, the record of
    // nodes[2] ends at position 0, and its index entry must change from 1 to 0 with it.
    EXPECT_EQ(node_ids(), (std::vector<int>{nodes[2]->m_id}));
    EXPECT_EQ(index_of_edge(e1), (std::vector<int>{0}));  // the moved record is found at its new place
    EXPECT_TRUE(index_of_edge(e0).empty());
    EXPECT_TRUE(mgr().has_outdated_pll_clk_info());
    // The two dropped records leave the ids of their PLL atoms behind under nodes[1] and nodes[3],
    // which the next call turns into atoms.
    EXPECT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.size(), 2u);

    std::vector<CDB_ATOM_NODE*> atoms = mgr().get_and_clear_atoms_for_each_outdated_pll_clk_info(&tdb);
    // Both lists are sorted by address because the order of the returned atoms is not part of the
    // check.
    std::sort(atoms.begin(), atoms.end());
    std::vector<CDB_ATOM_NODE*> expected = {ff_a, ram};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(atoms, expected);
    EXPECT_FALSE(mgr().has_outdated_pll_clk_info());

    // New information for an outdated node forgets its outdated entry.
    tdb.delete_edge(edges[1]);
    EXPECT_TRUE(mgr().m_pll_clk_info_hash.empty());
    EXPECT_TRUE(mgr().m_edge_id_to_pll_clk_info_index_hash.empty());
    // The outdated entry is made although the atom of this record, port, has no cell.
    EXPECT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.count(nodes[2]->m_id), 1u);
    mgr().add_pll_clk_info(nodes[2], record(7, {}));
    EXPECT_FALSE(mgr().has_outdated_pll_clk_info());
}

TEST_F(TdbPllClockInfo, RemovalByIndexKeepsTheIndexRight) {
    DISCARD_SETTING on(true);
    mgr().add_pll_clk_info(nodes[1], record(1, {10}));
    mgr().add_pll_clk_info(nodes[2], record(2, {11}));
    mgr().add_pll_clk_info(nodes[3], record(3, {12, -1}));
    // The last record, the one of nodes[3], moves from position 2 to 0. Its entries for 12 and for
    // -1 must both follow, or a later deletion would drop the wrong record.
    mgr().erase_pll_clk_info_at_index(0);
    EXPECT_EQ(node_ids(), (std::vector<int>{nodes[3]->m_id, nodes[2]->m_id}));
    EXPECT_TRUE(index_of_edge(10).empty());
    EXPECT_EQ(index_of_edge(12), (std::vector<int>{0}));
    EXPECT_EQ(index_of_edge(-1), (std::vector<int>{0}));
    // A position past the end is ignored.
    mgr().erase_pll_clk_info_at_index(7);  // no such record
    // Removing the last record moves nothing, so only its own index entry has to go.
    mgr().erase_pll_clk_info_at_index(1);  // the last one
    EXPECT_EQ(index_of_edge(11), std::vector<int>{});
    mgr().erase_pll_clk_info_at_index(0);  // the only one
    EXPECT_TRUE(mgr().m_pll_clk_info_hash.empty());
    EXPECT_TRUE(mgr().m_edge_id_to_pll_clk_info_index_hash.empty());
}

TEST_F(TdbPllClockInfo, DeletedNodeTakesAllItsRecordsWithIt) {
    // The setting selects the way of removal: when on, the last record fills the gap; when off,
    // the remaining records keep their order.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        DISCARD_SETTING setting(on);
        // The netlist is shared by both rounds, and the first one leaves two records that would
        // spoil the counts of the second.
        mgr().clear_pll_clk_info();
        mgr().add_pll_clk_info(nodes[1], record(1, {}));
        mgr().add_pll_clk_info(nodes[2], record(2, {}));
        mgr().add_pll_clk_info(nodes[1], record(3, {}));
        mgr().add_pll_clk_info(nodes[3], record(4, {}));
        // An outdated entry of the node does not keep its records alive.
        mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.emplace(nodes[1]->m_id, 9);
        EXPECT_TRUE(mgr().erase_pll_clk_info_for_node(nodes[1]));
        // The result tells whether anything was removed, so a second call returns false.
        EXPECT_FALSE(mgr().erase_pll_clk_info_for_node(nodes[1]));
        EXPECT_EQ(mgr().m_pll_clk_info_hash.size(), 2u);
        if (!on) {
            EXPECT_EQ(node_ids(), (std::vector<int>{nodes[2]->m_id, nodes[3]->m_id}));  // order kept
        }
        // The outdated entry is cleared only while the setting is on.
        EXPECT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.count(nodes[1]->m_id), on ? 0u : 1u);
    }
    // Through the netlist: nothing is left under the dead id.
    DISCARD_SETTING on(true);
    const int dead = nodes[3]->m_id;
    // delete_node must reach the manager by itself; no erase call is made here.
    tdb.delete_node(nodes[3], false);
    EXPECT_EQ(node_ids(), (std::vector<int>{nodes[2]->m_id}));
    EXPECT_NE(dead, nodes[2]->m_id);
}

TEST_F(TdbPllClockInfo, SettingOffLeavesRecordsOnDeletedEdges) {
    DISCARD_SETTING off(false);
    mgr().add_pll_clk_info(nodes[1], record(1, {edges[0]->m_id}));
    // With the setting off no index is built, so the deletion below finds no record to drop, and
    // the record stays with the id of a dead edge.
    EXPECT_TRUE(mgr().m_edge_id_to_pll_clk_info_index_hash.empty());
    tdb.delete_edge(edges[0]);
    EXPECT_EQ(mgr().m_pll_clk_info_hash.size(), 1u);
    EXPECT_FALSE(mgr().has_outdated_pll_clk_info());
}

TEST_F(TdbPllClockInfo, MergeCarriesRecordsAndBothIndexesOver) {
    DISCARD_SETTING on(true);
    mgr().add_pll_clk_info(nodes[1], record(1, {5}));
    TDB_PLL_CLOCK_INFO_MANAGER other;
    TDB_NODE* other_a = tdb.create_node(TDB_NODE_OBJ_COMB, new TDB_MOCK_NODE_INFO, -1, false, -1);
    // Stand-ins for the other netlist's ids: record nodes 40 and 41.
    other.m_pll_clk_info_hash.emplace_back(40, record(2, {7, -1}));
    other.m_pll_clk_info_hash.emplace_back(41, record(3, {8}));
    other.m_pll_clk_info_hash.emplace_back(42, record(4, {9}));  // node 42 is not carried over
    // The records were put in by hand, so their index is too: each edge id leads to the record's
    // position within other.
    other.m_edge_id_to_pll_clk_info_index_hash = {{7, 0}, {-1, 0}, {8, 1}, {9, 2}};
    other.m_node_to_invalid_pll_clk_info_atom_id_hash = {{40, 77}, {42, 78}};
    TDB_ID_MAPPER node_map;
    node_map.add_mapping(40, other_a->m_id);
    node_map.add_mapping(41, nodes[2]->m_id);
    TDB_ID_MAPPER edge_map;
    edge_map.add_mapping(7, 70);
    edge_map.add_mapping(8, 80);
    // Edge 9 has a mapping although node 42 has none, which shows that the missing node alone
    // keeps the record out.
    edge_map.add_mapping(9, 90);

    mgr().merge(other, node_map, edge_map);
    // Merged records are appended after the one already here, so position 0 in other becomes 1 and
    // position 1 becomes 2. The index entries need the same shift.
    EXPECT_EQ(node_ids(), (std::vector<int>{nodes[1]->m_id, other_a->m_id, nodes[2]->m_id}));
    EXPECT_EQ(mgr().m_pll_clk_info_hash[1].second.m_in_clk_period_vec[0].m_edge_id, 70);
    // -1 names no edge and is kept without being looked up in the map.
    EXPECT_EQ(mgr().m_pll_clk_info_hash[1].second.m_in_clk_period_vec[1].m_edge_id, -1);
    EXPECT_EQ(index_of_edge(5), (std::vector<int>{0}));
    EXPECT_EQ(index_of_edge(70), (std::vector<int>{1}));
    EXPECT_EQ(index_of_edge(-1), (std::vector<int>{1}));
    EXPECT_EQ(index_of_edge(80), (std::vector<int>{2}));
    EXPECT_TRUE(index_of_edge(90).empty());
    EXPECT_TRUE(index_of_edge(7).empty());
    ASSERT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.size(), 1u);
    // The atom id 77 is carried over unchanged; only the node id it is filed under is mapped.
    EXPECT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.find(other_a->m_id)->second, 77);

    // The carried index works: deleting edge 70 drops the merged record.
    mgr().on_deleted_edge(70);
    EXPECT_EQ(node_ids(), (std::vector<int>{nodes[1]->m_id, nodes[2]->m_id}));
    EXPECT_EQ(index_of_edge(80), (std::vector<int>{1}));
}

TEST_F(TdbPllClockInfo, ReorderRenumbersRecordsAndIndexKeys) {
    DISCARD_SETTING on(true);
    mgr().add_pll_clk_info(nodes[1], record(1, {0, -1}));
    mgr().add_pll_clk_info(nodes[2], record(2, {2}));
    mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.emplace(nodes[3]->m_id, 9);
    TDB_FULL_PERMUTATION node_perm(4);
    // The place of an old id in the list is its new id: 3 becomes 0, 2 becomes 1, 1 becomes 2 and
    // 0 becomes 3.
    for (int old_id : {3, 2, 1, 0}) node_perm.append(old_id);
    node_perm.finalize();
    TDB_FULL_PERMUTATION edge_perm(3);
    for (int old_id : {2, 0, 1}) edge_perm.append(old_id);
    edge_perm.finalize();  // 2 -> 0, 0 -> 1, 1 -> 2
    mgr().reorder(node_perm, edge_perm);
    // Only the ids change. The records stay at their positions, so the index gets new keys but
    // keeps its values.
    EXPECT_EQ(node_ids(), (std::vector<int>{2, 1}));
    EXPECT_EQ(mgr().m_pll_clk_info_hash[0].second.m_in_clk_period_vec[0].m_edge_id, 1);
    EXPECT_EQ(mgr().m_pll_clk_info_hash[0].second.m_in_clk_period_vec[1].m_edge_id, -1);
    EXPECT_EQ(index_of_edge(1), (std::vector<int>{0}));
    // Edge 2 becomes 0 while 0 becomes 1. If keys were renamed one after another in place, one
    // entry could be moved twice.
    EXPECT_EQ(index_of_edge(0), (std::vector<int>{1}));
    EXPECT_EQ(index_of_edge(-1), (std::vector<int>{0}));
    EXPECT_TRUE(index_of_edge(2).empty());
    EXPECT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.count(0), 1u);

    // A partial permutation swaps 1 and 2 (nodes and edges); -1 stays.
    TDB_PARTIAL_PERMUTATION partial;
    partial.append(2);
    partial.append(1);
    partial.finalize();
    mgr().reorder(partial, partial);
    EXPECT_EQ(node_ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(index_of_edge(2), (std::vector<int>{0}));
    // Edge 0 is not named in the partial permutation and keeps its id.
    EXPECT_EQ(index_of_edge(0), (std::vector<int>{1}));
    EXPECT_EQ(index_of_edge(-1), (std::vector<int>{0}));
    EXPECT_EQ(mgr().m_node_to_invalid_pll_clk_info_atom_id_hash.count(0), 1u);
}

TEST_F(TdbPllClockInfo, AnIndexEntryDropsOnlyTheRecordItNames) {
    DISCARD_SETTING on(true);
    mgr().add_pll_clk_info(nodes[1], record(1, {10}));
    mgr().add_pll_clk_info(nodes[2], record(2, {11}));
    mgr().add_pll_clk_info(nodes[3], record(3, {12}));
    // The first record's input clock is edited after it was indexed.
    mgr().m_pll_clk_info_hash[0].second.m_in_clk_period_vec[0].m_edge_id = 13;
    // The index still leads from edge 10 to record 0, although that record's clock now says 13.
    // The entry decides, so the record is dropped.
    mgr().on_deleted_edge(10);
    EXPECT_EQ(node_ids(), (std::vector<int>{nodes[3]->m_id, nodes[2]->m_id}));
    EXPECT_TRUE(index_of_edge(10).empty());
    EXPECT_EQ(index_of_edge(12), (std::vector<int>{0}));
    // An entry beyond the records goes without taking a record.
    mgr().m_edge_id_to_pll_clk_info_index_hash.emplace(20, 9);
    // Position 9 is past the two records left, so only the entry is removed.
    mgr().on_deleted_edge(20);
    EXPECT_EQ(mgr().m_pll_clk_info_hash.size(), 2u);
    EXPECT_TRUE(index_of_edge(20).empty());
}

// Through the netlist's merge of selected cells: records of merged nodes
// come over with their edges; a clock on an edge that stays behind names no
// edge, and the records of nodes that stay behind stay behind.
TEST(TdbPllClockInfoNetlist, MergeOfSelectedCellsCarriesRecordsAndTheirIndex) {
    DISCARD_SETTING on(true);
    TDB_NETLIST src;
    // Creates a node and files it under the cell of the given atom id, making the cell on first
    // use. The merge below selects by cell, so cell_id decides which nodes come over.
    const auto node = [&src](const char* name, int cell_id) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        TDB_NODE* n = src.create_node(TDB_NODE_OBJ_COMB, info, cell_id, false, -1);
        TDB_NETLIST_CELL* cell = src.get_cell_from_atom_id(cell_id);
        if (cell == nullptr) {
            cell = new TDB_NETLIST_CELL(cell_id);
            src.insert_cell(cell);
        }
        cell->add_node_to_cell(&src, n->m_id);
        return n;
    };
    TDB_NODE* ref = node("ref", 1);
    TDB_NODE* pll = node("pll", 1);
    TDB_NODE* other = node("other", 2);
    TDB_EDGE* kept = src.create_edge_internal(ref, pll, TDB_EDGE_FANIN_CLOCK, -1);
    // This edge runs from cell 2 into cell 1, so it cannot come over when only cell 1 is merged.
    TDB_EDGE* left = src.create_edge_internal(other, pll, TDB_EDGE_FANIN_CLOCK, -1);
    src.m_pll_clock_info_mgr->add_pll_clk_info(pll, record(1, {kept->m_id, left->m_id}));
    src.m_pll_clock_info_mgr->add_pll_clk_info(other, record(2, {left->m_id}));

    TDB_NETLIST dst;
    KTL_INT_SET_T<int, std::map<int, unsigned long long>> cells;
    cells.insert(1);
    dst.merge(src, cells, {});
    const TDB_PLL_CLOCK_INFO_MANAGER& mgr = *dst.m_pll_clock_info_mgr;
    ASSERT_EQ(mgr.m_pll_clk_info_hash.size(), 1u);
    // Looked up by name because ids may differ between the two netlists.
    const TDB_NODE* merged = dst.find_node("pll", 0);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(mgr.m_pll_clk_info_hash[0].first, merged->m_id);
    const auto& clocks = mgr.m_pll_clk_info_hash[0].second.m_in_clk_period_vec;
    ASSERT_EQ(clocks.size(), 2u);
    const TDB_EDGE* merged_edge = dst.get_edge(clocks[0].m_edge_id);
    ASSERT_NE(merged_edge, nullptr);
    // The carried id must name the new netlist's own edge into the merged node, not merely some
    // valid number.
    EXPECT_EQ(merged_edge->get_dst_node(&dst), merged);
    // The clock on the edge left behind keeps its entry and loses only the edge id.
    EXPECT_EQ(clocks[1].m_edge_id, -1);
    EXPECT_EQ(mgr.m_edge_id_to_pll_clk_info_index_hash.count(merged_edge->m_id), 1u);

    // The carried index entry works in the merged netlist.
    dst.delete_edge(dst.get_edge(merged_edge->m_id));
    EXPECT_TRUE(mgr.m_pll_clk_info_hash.empty());
    EXPECT_TRUE(mgr.has_outdated_pll_clk_info());
}
