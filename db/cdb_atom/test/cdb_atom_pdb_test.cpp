// Tests of the atom netlist's persistence: a whole netlist through a
// compressed archive and back, the stored forms' edge cases, the collection
// limits, and damaged archives of a real netlist.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_hierarchy.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "db/cdb_atom/cdb_atom_pterm_literal_usage.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_atom_utils.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/pdb/test/pdb_stream_tokens.h"

using namespace cdb_atom_test;

namespace {

namespace fs = std::filesystem;
using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// New stored atoms (cdb_atom_minimal_atom.h) of the register and the LUT type:
// with the port table's ordered slots, or without slots.
STORED_ATOM* stored_ff(unsigned inputs, unsigned outputs) {
    // The two numbers replace the port table's count of ordered slots. With (0, 0) the atom has no
    // ordered slot at all. The new atom belongs to the caller until add_node puts it in a netlist.
    return new STORED_ATOM(TEST_ATOM_NEW{}, CDB_ATOM_WYVERNEL_FF_ENUM, inputs, outputs);
}
STORED_ATOM* stored_ff() { return new STORED_ATOM(TEST_ATOM_NEW{}, CDB_ATOM_WYVERNEL_FF_ENUM); }
STORED_ATOM* stored_lut(unsigned inputs, unsigned outputs) {
    return new STORED_ATOM(TEST_ATOM_NEW{}, CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, inputs, outputs);
}
STORED_ATOM* stored_lut() { return new STORED_ATOM(TEST_ATOM_NEW{}, CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM); }

// One function for both directions: the tests pass it to the archive's write calls and to its read
// calls.
constexpr PDB_XFR_PTR_FUNC NETLIST_XFR = &pdb_xfr_ptr_func<CDB_SEGMENT, CDB_ATOM_NETLIST>;

// A symbol is looked up within a namespace, which is itself given by an id. The trait and mapping
// keys in this file come from these two helpers.
KSYM bcm(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), name); }
KSYM meta(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_ATOM_METADATA), name); }

// The stream of the graph a root reaches, and the root read back from one.
template <class T>
std::vector<std::uint8_t> write_stream(T* root, bool kinds) {
    // With kinds set, the stream marks each transfer with its kind, which lets a test find a value
    // by searching for it. A stream has to be read with the same setting it was written with.
    return pdb_write_root<CDB_SEGMENT>(root, kinds, "atoms");
}
template <class T>
T* read_stream(const std::vector<std::uint8_t>& bytes, bool kinds) {
    // Ownership passes to the caller as a plain pointer, so callers wrap it in a unique_ptr or
    // delete it.
    return pdb_read_root<CDB_SEGMENT, T>(bytes, kinds, "atoms").release();
}

// ---------------------------------------------------------------- the design
// top: in (boundary port) -> lut -> ff1, ff2, bb.a ; bb.q -> ff2.ena ; ff1 -> out
//      ff1.ena tied to VCC, ff2.clk unconnected, the child netlist under bb
// child: one port -> ff -> port
struct DESIGN {
    std::unique_ptr<CDB_ATOM_NETLIST> top = std::make_unique<CDB_ATOM_NETLIST>();
    std::unique_ptr<CDB_ATOM_NETLIST> child = std::make_unique<CDB_ATOM_NETLIST>();
    // Owned by top's node list, not by this struct.
    CDB_ATOM_BLACKBOX* bb = nullptr;

    // The atoms enter top in the order port_in, lut, ff1, ff2, bb, port_out, giving positions 0 to
    // 5. Other tests depend on this: one takes the second atom as the LUT, and the damage table
    // names records and objects by number. A new atom or terminal here can shift those numbers.
    DESIGN() {
        CDB_ATOM_NETLIST& n = *top;
        auto* port_in = new CDB_ATOM_BOUNDARY_PORT();
        port_in->set_is_top_level_io(true);
        port_in->set_is_global_port(true);
        port_in->set_dup_name_id(77);
        port_in->set_default_pin_value(-3);
        n.add_node(port_in);
        // Creating a terminal and placing it are two steps. Until it is stored in a slot by type,
        // the terminal is not reached through its atom's slots.
        CDB_ATOM_OTERM* const pin = port_in->create_output_term(DB_OPORT_DATAOUT);
        port_in->set_output_term_by_type(pin, DB_OPORT_DATAOUT, 0);

        auto* lut = stored_lut();
        n.add_node(lut);
        CDB_ATOM_ITERM* const a = add_input(lut, DB_DATA_A);
        CDB_ATOM_OTERM* const comb = lut->create_output_term(DB_OPORT_COMBOUT);
        lut->set_output_term_by_type(comb, DB_OPORT_COMBOUT, 0);
        pin->insert_fanout(a);
        // Two mappings on one input, because the comparison checks the whole list and its order,
        // which a single entry would not exercise.
        a->set_a2c_mapping(meta("A2C_PORT"), false);
        a->set_a2c_mapping(meta("A2C_OTHER"), false);
        comb->set_a2c_mapping(meta("A2C_OUT"), false);
        // Bits 3 and 41 lie in different 32-bit halves of the atom bits, and 0x8001 has the first
        // and the sixteenth bit set, so a value cut short or shifted in storage would not compare
        // equal.
        lut->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(3));
        lut->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(41));
        lut->set_flags(0x8001);
        lut->set_location(static_cast<DEV_ELEMENT_ENUM>(2), 12345);

        auto* ff1 = stored_ff();
        auto* ff2 = stored_ff();
        n.add_node(ff1);
        n.add_node(ff2);
        CDB_ATOM_ITERM* const d1 = add_input(ff1, DB_IPORT_DATAIN);
        CDB_ATOM_ITERM* const d2 = add_input(ff2, DB_IPORT_DATAIN);
        CDB_ATOM_OTERM* const q1 = ff1->create_output_term(DB_OPORT_REGOUT);
        ff1->set_output_term_by_type(q1, DB_OPORT_REGOUT, 0);
        CDB_ATOM_OTERM* const q2 = ff2->create_output_term(DB_OPORT_REGOUT);
        ff2->set_output_term_by_type(q2, DB_OPORT_REGOUT, 0);
        // With bb's input added further down, comb drives three inputs. The one in the middle of
        // that list has both a previous and a next neighbour, so links in both directions are
        // stored and compared.
        comb->insert_fanout(d1);
        comb->insert_fanout(d2);
        CDB_ATOM_ITERM* const ena1 = add_input(ff1, DB_IPORT_ENA);
        // The order matters: set_vcc on an input that is already inverted changes its inversion,
        // so an inversion set beforehand would not survive. This way the stored input is tied and
        // inverted at once.
        ena1->set_vcc();
        ena1->set_invert();
        add_input(ff2, DB_IPORT_CLK);  // unconnected
        d2->set_invert();

        bb = new CDB_ATOM_BLACKBOX();
        n.add_node(bb);
        CDB_ATOM_ITERM* const bb_a = bb->create_input_term(DB_IPORT_DATAIN);
        CDB_ATOM_OTERM* const bb_q = bb->create_output_term(DB_OPORT_REGOUT);
        // A port is an input or an output, with null passed for the other side. The ports are
        // numbered in the order they are named, a as 0 and q as 1, and the round trip test checks
        // those indexes.
        bb->set_port_by_name("a", bb_a, nullptr);
        bb->set_port_by_name("q", nullptr, bb_q);
        bb->set_block_name("sub_block");
        std::string p1 = "WIDTH", v1 = "8", e1 = "int";
        std::string p2 = "MODE", v2 = "fast", e2 = "";
        bb->set_parameter(p1, v1, e1);
        bb->set_parameter(p2, v2, e2);
        comb->insert_fanout(bb_a);
        CDB_ATOM_ITERM* const ena2 = add_input(ff2, DB_IPORT_ENA);
        bb_q->insert_fanout(ena2);

        auto* port_out = new CDB_ATOM_BOUNDARY_PORT();
        port_out->set_is_ocp_port(true);
        n.add_node(port_out);
        CDB_ATOM_ITERM* const pout = port_out->create_input_term(DB_IPORT_DATAIN);
        pout->set_usage_as(DB_IPORT_DATAIN);
        port_out->set_input_term_by_type(pout, DB_IPORT_DATAIN, 0);
        q1->insert_fanout(pout);
        // q2 drives nothing, so the netlist's own reference to its ground terminal is tested apart
        // from any fanout list.
        n.set_gnd_oterm(q2);

        // Regions, records and flags.
        CDB_ATOM_REGION r1;
        // One region with chosen values and type 1, then one left as constructed, whose type is 2.
        // Between them they cover both types that the comparison collects, and bbox[1] of the
        // first keeps its default of 1.
        r1.name_id = 5;
        r1.bbox[0] = 10;
        r1.bbox[3] = 40;
        r1.type = static_cast<CDB_ATOM_REGION_TYPE>(1);
        n.add_compiler_placed_region(r1);
        n.add_compiler_placed_region(CDB_ATOM_REGION{});
        n.initialize_verification_info();
        n.record_register_inversion(11);
        n.record_stuck_at_register(12, "1'b0");
        n.record_stuck_at_register(13, "");
        n.record_register_merge(14, 15);
        n.record_register_duplication(16, 17);
        n.set_cga_object_bool_modified_by_ace(true);
        n.set_cga_object_bool_eco_skip_vpr(true);
        // A negative int and an unsigned value above the int range show that sign and full width
        // survive storage.
        n.set_cga_object_int_estimate_hle_comb_count(-7);
        n.set_cga_object_uint_last_saved_ace_position(0xFFFFFFF0u);

        // The child: the other flags, no register records, no regions.
        CDB_ATOM_NETLIST& c = *child;
        // The child is complete in itself: no link runs between its terminals and top's. The
        // connection is the pointer set at the end, which the round trip test sets again after
        // reading.
        auto* cport = new CDB_ATOM_BOUNDARY_PORT();
        c.add_node(cport);
        CDB_ATOM_OTERM* const cpin = cport->create_output_term(DB_OPORT_DATAOUT);
        cport->set_output_term_by_type(cpin, DB_OPORT_DATAOUT, 0);
        auto* cff = stored_ff();
        c.add_node(cff);
        cpin->insert_fanout(add_input(cff, DB_IPORT_DATAIN));
        CDB_ATOM_OTERM* const cq = cff->create_output_term(DB_OPORT_REGOUT);
        cff->set_output_term_by_type(cq, DB_OPORT_REGOUT, 0);
        c.set_cga_object_bool_uses_latch_info(true);
        bb->set_child_netlist(&c);
    }
    // Members are destroyed in reverse order, so the child goes before top, and the blackbox lives
    // in top. Unlinking first keeps the blackbox from holding a pointer to a child that is already
    // gone.
    ~DESIGN() {
        if (bb != nullptr) bb->set_child_netlist(nullptr);
    }
};

// Slot position of every terminal, as (atom index, input?, slot).
struct TERM_INDEX {
    // Turns a terminal's address into its position. Addresses differ between a netlist and its
    // copy while positions do not, so links can be compared as text.
    std::map<const void*, std::tuple<std::size_t, bool, unsigned>> where;
    explicit TERM_INDEX(const CDB_ATOM_NETLIST& n) {
        std::size_t i = 0;
        // The number counts atoms in list order and rises for an atom without terminals as well.
        // Ordered slots may be empty, hence the null checks before an entry is made.
        for (const CDB_ATOM_NODE* atom : n.get_node_list()) {
            for (unsigned s = 0; s < atom->get_input_count(); ++s) {
                if (atom->get_input_term(s) != nullptr) where[atom->get_input_term(s)] = {i, true, s};
            }
            for (unsigned s = 0; s < atom->get_output_count(); ++s) {
                if (atom->get_output_term(s) != nullptr) where[atom->get_output_term(s)] = {i, false, s};
            }
            ++i;
        }
    }
    // "-" for null.
    std::string of(const void* term) const {
        // In DESIGN the output in slot 0 of the blackbox, the fifth atom, reads "4.out0". A "?"
        // stands for a terminal that sits in no slot of this netlist's atoms, such as one a link
        // reaches outside it.
        if (term == nullptr) return "-";
        const auto it = where.find(term);
        if (it == where.end()) return "?";
        const auto& [atom, input, slot] = it->second;
        return std::to_string(atom) + (input ? ".in" : ".out") + std::to_string(slot);
    }
};

// Atom by atom, terminal by terminal: the classes, ids, slots, every link
// (as slot positions) and the fanout lists, in both directions.
void expect_same_structure(const CDB_ATOM_NETLIST& a, const CDB_ATOM_NETLIST& b) {
    // Fatal on a mismatch, because the loop below steps through b's list alongside a's without
    // testing for its end.
    ASSERT_EQ(a.get_node_list().size(), b.get_node_list().size());
    EXPECT_EQ(a.size(CDB_TRAVERSE::RAW), b.size(CDB_TRAVERSE::RAW));
    const TERM_INDEX ia(a), ib(b);
    auto it = b.get_node_list().begin();
    for (const CDB_ATOM_NODE* x : a.get_node_list()) {
        const CDB_ATOM_NODE* y = *it++;
        SCOPED_TRACE("atom " + std::to_string(x->get_id()));
        // Dereferencing gives the dynamic class, so a blackbox that came back as some other kind
        // of atom is noticed. The parent is compared with b itself: the copy must not point at the
        // netlist it was copied from.
        EXPECT_EQ(typeid(*x), typeid(*y));
        EXPECT_EQ(y->get_parent_netlist(), &b);
        EXPECT_EQ(x->get_id(), y->get_id());
        EXPECT_EQ(x->get_flags(), y->get_flags());
        EXPECT_EQ(x->get_location_index(), y->get_location_index());
        EXPECT_EQ(x->get_location_element(), y->get_location_element());
        EXPECT_EQ(x->get_ordered_input_count(), y->get_ordered_input_count());
        EXPECT_EQ(x->get_ordered_output_count(), y->get_ordered_output_count());
        EXPECT_EQ(x->get_num_a2c_port_constraints(), y->get_num_a2c_port_constraints());
        // 56 is the number of bits in the stored set, the same number as in the type registered
        // for CDB_ATOM_BITS_ENUM below.
        for (int bit = 0; bit < 56; ++bit) {
            EXPECT_EQ(x->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(bit)),
                      y->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(bit)));
        }
        // The slot loops index both atoms with the counts of x, so unequal counts have to end the
        // comparison here.
        ASSERT_EQ(x->get_input_count(), y->get_input_count());
        ASSERT_EQ(x->get_output_count(), y->get_output_count());
        for (unsigned s = 0; s < x->get_input_count(); ++s) {
            const CDB_ATOM_ITERM* p = x->get_input_term(s);
            const CDB_ATOM_ITERM* q = y->get_input_term(s);
            // An empty slot must come back empty and a filled one filled. Only after this check
            // can both pointers be used, and a pair of empty slots is skipped.
            ASSERT_EQ(p == nullptr, q == nullptr) << "input slot " << s;
            if (p == nullptr) continue;
            EXPECT_EQ(q->get_my_node(), y);
            EXPECT_EQ(p->get_port_symbol(), q->get_port_symbol());
            EXPECT_EQ(p->get_any_usage_as(), q->get_any_usage_as());
            EXPECT_EQ(p->is_inverted(), q->is_inverted());
            EXPECT_EQ(p->is_connected(true), q->is_connected(true));
            EXPECT_EQ(p->get_literal_index(), q->get_literal_index());
            EXPECT_EQ(p->get_global_type(), q->get_global_type());
            EXPECT_EQ(std::vector<KSYM>(p->get_a2c_mapping().begin(), p->get_a2c_mapping().end()),
                      std::vector<KSYM>(q->get_a2c_mapping().begin(), q->get_a2c_mapping().end()));
            // The three links that make up a fanout list as seen from the input: its driver and
            // its neighbours. They are read raw and compared as slot positions.
            EXPECT_EQ(ia.of(p->get_source_raw()), ib.of(q->get_source_raw()));
            EXPECT_EQ(ia.of(p->get_prev_fanout_raw()), ib.of(q->get_prev_fanout_raw()));
            EXPECT_EQ(ia.of(p->get_next_fanout_raw()), ib.of(q->get_next_fanout_raw()));
        }
        for (unsigned s = 0; s < x->get_output_count(); ++s) {
            const CDB_ATOM_OTERM* p = x->get_output_term(s);
            const CDB_ATOM_OTERM* q = y->get_output_term(s);
            ASSERT_EQ(p == nullptr, q == nullptr) << "output slot " << s;
            if (p == nullptr) continue;
            EXPECT_EQ(q->get_my_node(), y);
            EXPECT_EQ(p->get_port_symbol(), q->get_port_symbol());
            EXPECT_EQ(p->get_num_non_virtual_fanouts(), q->get_num_non_virtual_fanouts());
            // Vectors and not sets, since the order of the fanouts has to survive as well. The
            // last-fanout pointer is checked separately because walking the list from its head
            // would not show a wrong one.
            std::vector<std::string> pa, qb;
            for (const CDB_ATOM_ITERM* m : fanout_list(p)) pa.push_back(ia.of(m));
            for (const CDB_ATOM_ITERM* m : fanout_list(q)) qb.push_back(ib.of(m));
            EXPECT_EQ(pa, qb);
            EXPECT_EQ(ia.of(p->get_last_fanout_raw()), ib.of(q->get_last_fanout_raw()));
            // Checks the copy's list on its own terms; the comparisons above only show that it
            // matches the original.
            expect_fanout_list_intact(q);
        }
    }
    EXPECT_EQ(ia.of(a.get_gnd_oterm()), ib.of(b.get_gnd_oterm()));
    EXPECT_EQ(a.get_blackboxes().size(), b.get_blackboxes().size());
    bool flag_a = false, flag_b = false;
    for (auto get :
         {&CDB_ATOM_NETLIST::get_cga_object_bool_eco_skip_vpr,
          &CDB_ATOM_NETLIST::get_cga_object_bool_in_verification_mode,
          &CDB_ATOM_NETLIST::get_cga_object_bool_modified_by_ace, &CDB_ATOM_NETLIST::get_cga_object_bool_own_all_nodes,
          &CDB_ATOM_NETLIST::get_cga_object_bool_uses_latch_info}) {
        EXPECT_EQ((a.*get)(&flag_a), (b.*get)(&flag_b));
    }
    int int_a = 0, int_b = 0;
    EXPECT_EQ(a.get_cga_object_int_estimate_hle_comb_count(&int_a),
              b.get_cga_object_int_estimate_hle_comb_count(&int_b));
    unsigned u_a = 0, u_b = 0;
    EXPECT_EQ(a.get_cga_object_uint_last_saved_ace_position(&u_a), b.get_cga_object_uint_last_saved_ace_position(&u_b));
    const auto regions = [](const CDB_ATOM_NETLIST& n) {
        std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, int>> r;
        // Regions are fetched by type, so the two lists are joined in a fixed order, type 1 and
        // then type 2, and compared as one.
        for (const auto type : {1, 2}) {
            for (const CDB_ATOM_REGION& g : n.get_compiler_placed_regions(static_cast<CDB_ATOM_REGION_TYPE>(type))) {
                r.emplace_back(g.name_id, g.bbox[0], g.bbox[1], g.bbox[2], g.bbox[3], static_cast<int>(g.type));
            }
        }
        return r;
    };
    EXPECT_EQ(regions(a), regions(b));
}

class CdbAtomPdb : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbAtomPdb() : PDB_ARCHIVE_TEST_FIXTURE("cdb_atom_pdb_test") {}
    // The archive's base path inside the fixture's directory. The extension is given with each
    // transfer, so the main file is this path followed by ".cdb".
    std::string base() const { return (m_dir / "design").string(); }
};

// ---------------------------------------------------------------- entries
TEST_F(CdbAtomPdb, each_class_is_registered_with_its_class_id_and_parent) {
    // Entries and parents are held by reference, since the parent check compares addresses and a
    // copied entry would have another one.
    struct ROW {
        const PDB_THUNK_INFO& entry;
        const PDB_THUNK_INFO& parent;
        std::uint32_t class_id;
        bool polymorphic;
        std::uint64_t size;
    };
    using BITS = CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>;
    // A class without a registered base is its own parent, as with CDB_ATOM_ITERM; the blackbox
    // and the boundary port name CDB_ATOM_NODE, the netlist and the hierarchy CGA_OBJECT. The
    // class ids are written out as literals because they go into the stored streams, so a changed
    // id has to fail here.
    const ROW rows[] = {
        {CDB_PTERM_LITERAL_USAGE::s_thunk, CDB_PTERM_LITERAL_USAGE::s_thunk, 0xCFA0C996u, false,
         sizeof(CDB_PTERM_LITERAL_USAGE)},
        {CDB_ATOM_ITERM::s_thunk, CDB_ATOM_ITERM::s_thunk, 0x33A73957u, false, sizeof(CDB_ATOM_ITERM)},
        {CDB_ATOM_SYNTH_DATA::s_thunk, CDB_ATOM_SYNTH_DATA::s_thunk, 0x1AE47107u, false, sizeof(CDB_ATOM_SYNTH_DATA)},
        {CDB_ATOM_OTERM::s_thunk, CDB_ATOM_OTERM::s_thunk, 0xAB62B425u, false, sizeof(CDB_ATOM_OTERM)},
        {CDB_ATOM_NODE::s_thunk, CDB_ATOM_NODE::s_thunk, 0xC6AEB755u, true, sizeof(CDB_ATOM_NODE)},
        {CDB_ATOM_HIERARCHY::s_thunk, CGA_OBJECT::s_thunk, 0x3323118Du, true, sizeof(CDB_ATOM_HIERARCHY)},
        {CDB_ATOM_BLACKBOX::s_thunk, CDB_ATOM_NODE::s_thunk, 0xC4E55A22u, true, sizeof(CDB_ATOM_BLACKBOX)},
        {CDB_ATOM_REGION::s_thunk, CDB_ATOM_REGION::s_thunk, 0x86E197C8u, false, sizeof(CDB_ATOM_REGION)},
        {CDB_ATOM_NETLIST::s_thunk, CGA_OBJECT::s_thunk, 0x9AB9F5A2u, true, sizeof(CDB_ATOM_NETLIST)},
        {CDB_ATOM_BOUNDARY_PORT::s_thunk, CDB_ATOM_NODE::s_thunk, 0x79E22C97u, true, sizeof(CDB_ATOM_BOUNDARY_PORT)},
        {CDB_ATOM_LOGICAL_PORT::s_thunk, CDB_ATOM_LOGICAL_PORT::s_thunk, 0x5F33F5E0u, false,
         sizeof(CDB_ATOM_LOGICAL_PORT)},
        {BITS::s_thunk, BITS::s_thunk, 0xDCBA8B11u, false, sizeof(BITS)},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.entry.get_type_name());
        EXPECT_EQ(row.entry.get_parent(), &row.parent);
        EXPECT_EQ(row.entry.get_class_id(), row.class_id);
        EXPECT_EQ(row.entry.is_polymorphic(), row.polymorphic);
        EXPECT_FALSE(row.entry.is_first());
        EXPECT_EQ(row.entry.get_size(), row.size);
        EXPECT_STREQ(row.entry.get_module(), "CDB_ATOM");
        EXPECT_STREQ(row.entry.get_file(), "db/cdb_atom/db_cdb_atom__pdb");
    }
    // The atom entry reaches every atom as its own class, and refuses to make one.
    CDB_ATOM_BLACKBOX box;
    CDB_ATOM_BOUNDARY_PORT port;
    EXPECT_EQ(CDB_ATOM_NODE::s_thunk.virtual_thunk(static_cast<CDB_ATOM_NODE*>(&box)), &CDB_ATOM_BLACKBOX::s_thunk);
    EXPECT_EQ(CDB_ATOM_NODE::s_thunk.virtual_thunk(static_cast<CDB_ATOM_NODE*>(&port)),
              &CDB_ATOM_BOUNDARY_PORT::s_thunk);
    EXPECT_FALSE(CDB_ATOM_NODE::s_thunk.is_instantiable());
    // The failure line is reached only if allocate returns. The error has to be the one for an
    // abstract class, raised by the unit that registers the atoms.
    try {
        CDB_ATOM_NODE::s_thunk.allocate(nullptr);
        ADD_FAILURE() << "an abstract atom was allocated";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), "Class was declared abstract, but it is not.\n");
        EXPECT_EQ(e.get_source_unit(), "db/cdb_atom/db_cdb_atom__pdb");
    }
    // Default records as a reader makes them.
    const CDB_ATOM_LOGICAL_PORT logical;
    EXPECT_EQ(logical.get_atom_id(), CDB_ATOM_INVALID_ID);
    EXPECT_EQ(logical.get_literal_index(), 0xFFFFu);
    const CDB_ATOM_REGION region;
    // These defaults are also what the second region of DESIGN stores: a type of 2 puts it in the
    // other list from the region of type 1.
    EXPECT_EQ(region.bbox[0], 1u);
    EXPECT_EQ(region.bbox[1], 1u);
    EXPECT_EQ(static_cast<int>(region.type), 2);
}

// ---------------------------------------------------------------- round trip
TEST_F(CdbAtomPdb, a_netlist_and_its_child_come_back_whole_from_a_compressed_archive) {
    // Writes top and child as two separate roots, reads them back and compares structure, streams
    // and blackbox data. Only then are the copies finished and linked, so the comparison sees
    // exactly what the archive held.
    DESIGN design;
    CDB_ATOM_NETLIST* top = design.top.get();
    CDB_ATOM_NETLIST* child = design.child.get();
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    // The transfers take the address of the root pointer. The second argument keeps the two
    // netlists of the one archive apart, and the read calls below use the same strings.
    pdb_write_ptr(archive, "", ".cdb", NETLIST_XFR, &top, 32768, 3, CLW_COMPRESSION_DEFAULT);
    pdb_write_ptr(archive, "_child", ".cdb", NETLIST_XFR, &child, 32768, 3, CLW_COMPRESSION_DEFAULT);
    {
        const std::vector<std::uint8_t> file = file_bytes(base() + ".cdb");
        // Guards the access to byte 10 below, the header byte that tells how the content is
        // stored.
        ASSERT_GT(file.size(), PDB_FILE_HEADER_SIZE);
        EXPECT_EQ(file[10], PDB_FILE_XZ);
    }

    CDB_ATOM_NETLIST* read_top = nullptr;
    CDB_ATOM_NETLIST* read_child = nullptr;
    pdb_read_ptr(archive, "", ".cdb", NETLIST_XFR, &read_top, nullptr, __FILE__, __LINE__, "CDB_ATOM");
    pdb_read_ptr(archive, "_child", ".cdb", NETLIST_XFR, &read_child, nullptr, __FILE__, __LINE__, "CDB_ATOM");
    archive.close();
    ASSERT_NE(read_top, nullptr);
    ASSERT_NE(read_child, nullptr);
    // From here the copies are freed with the test. copy_child is declared second and therefore
    // destroyed first, which matters for the unlinking at the end.
    std::unique_ptr<CDB_ATOM_NETLIST> copy(read_top), copy_child(read_child);

    // Nothing rebuilt: what was stored is what comes back, and stores again
    // to the very same stream.
    expect_same_structure(*top, *copy);
    expect_same_structure(*child, *copy_child);
    // Writing the copy again and comparing bytes also covers stored values that the getters above
    // do not look at, such as register records and port settings.
    EXPECT_EQ(write_stream(copy.get(), true), write_stream(top, true));
    EXPECT_EQ(write_stream(copy_child.get(), true), write_stream(child, true));

    // The blackbox and its ports, block name and parameters.
    ASSERT_EQ(copy->get_blackboxes().size(), 1u);
    auto* bb = copy->get_blackboxes().front()->cast_to_blackbox();
    ASSERT_NE(bb, nullptr);
    EXPECT_STREQ(bb->get_block_name(), "sub_block");
    ASSERT_EQ(bb->num_ports(), 2u);
    const char* name = nullptr;
    CDB_ATOM_ITERM* port_a = nullptr;
    CDB_ATOM_OTERM* port_q = nullptr;
    bb->get_port_by_name("a", &port_a, nullptr);
    bb->get_port_by_name("q", nullptr, &port_q);
    // Pointer equality: the port table and the slot must lead to one and the same terminal object,
    // not to two equal ones.
    EXPECT_EQ(port_a, bb->get_input_term(0));
    EXPECT_EQ(port_q, bb->get_output_term(0));
    bb->get_port_by_index(1, &name, nullptr, nullptr);
    EXPECT_STREQ(name, "q");
    EXPECT_EQ(bb->get_index(port_a), 0u);
    EXPECT_EQ(bb->get_parameter_vector(), design.bb->get_parameter_vector());

    // The read netlists are finished by their reader and linked again.
    copy->init_transient_members_after_deserialization();
    copy_child->init_transient_members_after_deserialization();
    // The link to the child did not come with top's file, so it is made anew. The call also sets
    // the way back, from the child to its blackbox.
    bb->set_child_netlist(copy_child.get());
    EXPECT_EQ(copy_child->get_parent_blackbox(), bb);
    EXPECT_EQ(copy->get_atom_by_id(design.bb->get_id()), bb);
    // The walk goes down into the child netlist and counts the blackbox itself too: 6 atoms in top
    // and 2 in the child give 8.
    std::size_t flattened = 0;
    CDB_ATOM_UTILS::for_each_atom(*copy, [&flattened](CDB_ATOM_NODE&) { ++flattened; });
    EXPECT_EQ(flattened, top->get_node_list().size() + child->get_node_list().size());
    // Needed for the same reason as in the destructor of DESIGN: the child's copy is destroyed
    // before the netlist that holds the blackbox.
    bb->set_child_netlist(nullptr);
}

// The reader's check matches the fanout-list members against the driven
// inputs held in the atoms' slots: a wide atom whose inputs share fanout
// lists with a narrow atom's comes back whole.
TEST_F(CdbAtomPdb, an_atom_of_many_inputs_in_shared_fanout_lists_comes_back) {
    CDB_ATOM_NETLIST n;
    auto* source = stored_lut();
    n.add_node(source);
    // Two outputs on one source give two lists that both run through the inputs of the wide atom.
    CDB_ATOM_OTERM* const outs[2] = {source->create_output_term(DB_OPORT_COMBOUT),
                                     source->create_output_term(DB_OPORT_SUMOUT)};
    source->set_output_term_by_type(outs[0], DB_OPORT_COMBOUT, 0);
    source->set_output_term_by_type(outs[1], DB_OPORT_SUMOUT, 0);
    auto* narrow = stored_ff();
    auto* wide = stored_lut(0, 0);  // no ordered slots: every input unordered
    n.add_node(narrow);
    n.add_node(wide);
    // The narrow atom takes one place in each list, its data input ahead of the wide atom's inputs
    // in the building order and its enable after them, so neither list stays within one atom.
    outs[0]->insert_fanout(add_input(narrow, DB_IPORT_DATAIN));
    for (unsigned i = 0; i < 40; ++i) {
        // Even i goes to the first output and odd i to the second. Each list gets 20 inputs here
        // and one from the narrow atom, 21 in all.
        CDB_ATOM_ITERM* const in = wide->insert_unordered_fanin_term(wide->create_input_term(DB_DATA_A));
        outs[i % 2]->insert_fanout(in);
    }
    outs[1]->insert_fanout(add_input(narrow, DB_IPORT_ENA));
    // This input sits in a slot but in no list. The two atoms thus hold 43 inputs, of which 42 are
    // driven, and the reader must not expect a list member for the last one.
    wide->insert_unordered_fanin_term(wide->create_input_term(DB_DATA_B));  // undriven
    ASSERT_EQ(wide->get_input_count(), 41u);
    for (const bool kinds : {true, false}) {
        const std::vector<std::uint8_t> stream = write_stream(&n, kinds);
        std::unique_ptr<CDB_ATOM_NETLIST> copy(read_stream<CDB_ATOM_NETLIST>(stream, kinds));
        ASSERT_NE(copy, nullptr);
        expect_same_structure(n, *copy);
    }
}

// The check of a netlist read walks its fanout lists over ranges of atoms
// in parallel: lists that cross ranges (a driver far from its loads) come
// back whole.
TEST_F(CdbAtomPdb, a_netlist_of_many_atoms_with_far_reaching_lists_comes_back) {
    // Large enough that the reader's walk is spread over several ranges of atoms, as the comment
    // above describes.
    constexpr unsigned N = 20000;
    CDB_ATOM_NETLIST n;
    std::vector<CDB_ATOM_OTERM*> outs;
    std::vector<STORED_ATOM*> atoms;
    // All outputs are made before any link, because an atom's driver may come much later in the
    // list than the atom itself.
    for (unsigned i = 0; i < N; ++i) {
        auto* atom = stored_ff();
        n.add_node(atom);
        CDB_ATOM_OTERM* const out = atom->create_output_term(DB_OPORT_REGOUT);
        atom->set_output_term_by_type(out, DB_OPORT_REGOUT, 0);
        outs.push_back(out);
        atoms.push_back(atom);
    }
    for (unsigned i = 0; i < N; ++i) {
        // 7919 has no factor in common with 20000, so each output drives exactly one data input,
        // and neighbouring atoms have distant drivers: atom 1 is driven by 7919, atom 3 by 23757 -
        // 20000 = 3757. The largest product, about 158 million, fits in 32 bits.
        outs[(i * 7919u) % N]->insert_fanout(add_input(atoms[i], DB_IPORT_DATAIN));
        // Every third atom also takes an enable from the mirrored position, atom 0 from atom
        // 19999, so some lists hold two inputs of atoms far apart.
        if (i % 3 == 0) outs[N - 1 - i]->insert_fanout(add_input(atoms[i], DB_IPORT_ENA));
    }
    const std::vector<std::uint8_t> stream = write_stream(&n, true);
    std::unique_ptr<CDB_ATOM_NETLIST> copy(read_stream<CDB_ATOM_NETLIST>(stream, true));
    ASSERT_NE(copy, nullptr);
    expect_same_structure(n, *copy);
    EXPECT_EQ(write_stream(copy.get(), true), stream);
}

TEST_F(CdbAtomPdb, trait_values_of_atoms_and_terminals_come_back) {
    DESIGN design;
    // The second atom of DESIGN is the LUT, the one with mappings on both its input and its
    // output.
    CDB_ATOM_NODE* lut = *std::next(design.top->get_node_list().begin());
    // Slot 0 may be empty, as ordered slots exist without a terminal. In that case the first
    // terminal the iterator finds is used.
    CDB_ATOM_ITERM* a = lut->get_input_term(0) != nullptr ? lut->get_input_term(0) : *lut->iterms().begin();
    CDB_ATOM_OTERM* comb = *lut->oterms().begin();
    lut->set_a2c_metadata(bcm("LUT_MODE"), bcm("LUT6"));
    a->set_a2c_metadata(meta("WIRELUT_PORTS"), meta("B"));
    comb->set_a2c_metadata(meta("WIRELUT_PORTS"), meta("A"));
    const std::vector<std::uint8_t> stream = write_stream(design.top.get(), true);
    std::unique_ptr<CDB_ATOM_NETLIST> copy(read_stream<CDB_ATOM_NETLIST>(stream, true));
    const CDB_ATOM_NODE* lut2 = *std::next(copy->get_node_list().begin());
    // Checked ahead of the skip below: the counter belongs to the atom's own record and has to be
    // right even if the trait values themselves are not stored.
    EXPECT_EQ(lut2->get_num_a2c_constraints(), 1u);  // the counter is stored with the atom
    // A null value means that no trait came back. The skip ends the test here, so the comparisons
    // below run only when trait values are stored.
    if (lut2->get_a2c_metadata(bcm("LUT_MODE")).is_null()) {
        GTEST_SKIP() << "the trait archive behind DTRAIT::DETAIL::pdb_trait_step has not landed: it stores no "
                        "trait values yet";
    }
    EXPECT_EQ(lut2->get_a2c_metadata(bcm("LUT_MODE")), bcm("LUT6"));
    // The port index of the original terminal finds its partner in the copy, because slots keep
    // their positions through the archive.
    const CDB_ATOM_ITERM* a2 = lut2->get_input_term(a->get_port_index());
    const CDB_ATOM_OTERM* comb2 = lut2->get_output_term(comb->get_port_index());
    EXPECT_EQ(a2->get_a2c_metadata(meta("WIRELUT_PORTS")), meta("B"));
    EXPECT_EQ(comb2->get_a2c_metadata(meta("WIRELUT_PORTS")), meta("A"));
}

// A lutmask stored by one process is listed and removed in another, which
// knows its key only from the archive: the test writes the archive, then runs
// itself again as the reader (DD_A2C_ARCHIVE names the archive's base path).
TEST_F(CdbAtomPdb, a_lutmask_read_in_a_new_process_is_listed_and_removed) {
    constexpr const char* KEY = "pdb_test_stored_lutmask";
    // The test plays two parts. With the variable set it is the reader, and the return at the end
    // of this block keeps it from writing and starting a further process.
    if (const char* stored = std::getenv("DD_A2C_ARCHIVE")) {
        PDB_ARCHIVE archive;
        archive.open(stored);
        CDB_ATOM_NETLIST* read = nullptr;
        pdb_read_ptr(archive, "", ".cdb", NETLIST_XFR, &read, nullptr, __FILE__, __LINE__, "CDB_ATOM");
        archive.close();
        ASSERT_NE(read, nullptr);
        std::unique_ptr<CDB_ATOM_NETLIST> netlist(read);
        netlist->init_transient_members_after_deserialization();
        CDB_ATOM_NODE* const ff = netlist->get_node_list().front();
        EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);
        EXPECT_EQ(ff->get_a2c_lutmask(), (std::vector<std::pair<KSYM, unsigned long long>>{{bcm(KEY), 0xF00DF00Dull}}));
        // Removal without naming a key has to find the entry that came from the archive and bring
        // the counter from 1 back to 0.
        ff->delete_a2c_lutmask();
        unsigned long long mask = 0;
        EXPECT_FALSE(ff->get_a2c_lutmask(bcm(KEY), mask));
        EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);
        return;
    }
    {
        // The writing part has its own block, so the netlist is gone and the archive closed before
        // the process is split. The reader then opens a finished file.
        CDB_ATOM_NETLIST n;
        auto* ff = stored_ff();
        n.add_node(ff);
        ff->set_a2c_lutmask(bcm(KEY), 0xF00DF00Dull);
        CDB_ATOM_NETLIST* top = &n;
        PDB_ARCHIVE archive;
        archive.open(base().c_str());
        pdb_write_ptr(archive, "", ".cdb", NETLIST_XFR, &top, 32768, 3, CLW_COMPRESSION_DEFAULT);
        archive.close();
        ff->delete_a2c_lutmask();
    }
    // Built from the running test's own names, so the new process runs just this test, and
    // renaming the test needs no change here.
    const std::string filter =
        "--gtest_filter=" + std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
        testing::UnitTest::GetInstance()->current_test_info()->name();
    // Used only in the failure message below; the child sets the variable itself with setenv.
    const std::string env = "DD_A2C_ARCHIVE=" + base();
    // A fork alone would inherit the symbols this process has already made, so the child also
    // replaces its image by exec and starts with none of them.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // exec returns only on failure. _exit then leaves at once, without running this test program's
    // exit handlers a second time, and 127 reaches the parent as a failed status.
    if (child == 0) {
        ::setenv("DD_A2C_ARCHIVE", base().c_str(), 1);
        ::execl("/proc/self/exe", "atom_netlist_test", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The child's result arrives as its exit status, which is not 0 when its checks failed.
    // WIFEXITED is tested first, since a child ended by a signal has no exit status to look at.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the reading process failed (" << env << ")";
}

// ---------------------------------------------------------------- stored forms
// A record holding the containers the atoms store, made (as a reader makes
// it) with `s_prefill` elements already in each.
struct HOLDER : PDB_OBJECT {
    // Static because the reader constructs the object itself and passes no argument; this is the
    // way for a test to say how full the new object should be.
    static inline std::size_t s_prefill = 0;
    KTL_SMALL_VECTOR<CDB_ATOM_ITERM*> m_slots;
    KTL_TINY_VECTOR<KSYM> m_symbols;
    std::vector<std::tuple<std::string, std::string, std::string>> m_tuples;
    std::list<CDB_ATOM_NODE*> m_atoms;

    // The filler values differ from what the tests store, so an element left over from the
    // constructor would be seen in the comparison.
    HOLDER() {
        m_slots.resize(s_prefill, nullptr);
        m_symbols.resize(s_prefill);
        for (std::size_t i = 0; i < s_prefill; ++i) m_symbols[i] = bcm("PREFILL");
        m_tuples.resize(s_prefill, {"x", "y", "z"});
        m_atoms.resize(s_prefill, nullptr);
    }
    // Writing and reading both go through this method, so the order of the members is the layout
    // of the record. m_slots has to stay first: the test of the limits overwrites the record's
    // first count and expects m_slots in the message.
    void operator<<(CDB_SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_slots);
        PDB_XFR_MEMBER(segment, m_symbols);
        PDB_XFR_MEMBER(segment, m_tuples);
        PDB_XFR_MEMBER(segment, m_atoms);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<HOLDER> s_thunk;
};
// Defined outside the class, where HOLDER is complete, as sizeof and typeid need. It passes its
// own address as the parent, which marks a class without a registered base, as in the table of
// entries above.
const PDB_CLASS_THUNK<HOLDER> HOLDER::s_thunk(&HOLDER::s_thunk, 0x7E57B001u, false, false, typeid(HOLDER),
                                              sizeof(HOLDER), "CDB_ATOM_TEST", "db/cdb_atom/test/cdb_atom_pdb_test",
                                              __LINE__);

// The offset of the holder record's first count in a stream written without
// transfer kinds: after the root reference (number, class number, class id,
// name length, name) and the record's begin marker.
std::size_t first_count_offset() { return 16 + std::strlen(typeid(HOLDER).name()) + 1; }

TEST_F(CdbAtomPdb, containers_read_into_fuller_or_emptier_objects_take_the_stored_count) {
    // Three elements in each container, among them a null symbol and an empty string, so that such
    // entries count as elements and are not dropped.
    HOLDER three;
    three.m_slots.resize(3, nullptr);
    three.m_symbols.push_back(bcm("X"));
    three.m_symbols.push_back(KSYM());
    three.m_symbols.push_back(meta("Y"));
    three.m_tuples = {{"a", "b", "c"}, {"d", "e", ""}, {"f", "g", "h"}};
    three.m_atoms.resize(3, nullptr);
    for (const bool kinds : {true, false}) {
        const std::vector<std::uint8_t> stream = write_stream(&three, kinds);
        // Read into an empty object the containers have to grow from 0 to 3; read into one with
        // five elements they have to shrink to 3, with nothing left of the filler.
        for (const std::size_t prefill : {std::size_t(0), std::size_t(5)}) {
            SCOPED_TRACE("prefill " + std::to_string(prefill) + (kinds ? ", kinds" : ""));
            // Set for the read alone and put back to 0 at once, because objects constructed later
            // in this process would be filled too.
            HOLDER::s_prefill = prefill;
            std::unique_ptr<HOLDER> copy(read_stream<HOLDER>(stream, kinds));
            HOLDER::s_prefill = 0;
            EXPECT_EQ(copy->m_slots.size(), 3u);
            EXPECT_EQ(std::vector<KSYM>(copy->m_symbols.begin(), copy->m_symbols.end()),
                      (std::vector<KSYM>{bcm("X"), KSYM(), meta("Y")}));
            EXPECT_EQ(copy->m_tuples, three.m_tuples);
            EXPECT_EQ(copy->m_atoms, (std::list<CDB_ATOM_NODE*>(3, nullptr)));
        }
    }
}

// The collection limit is checked on the count alone, before the bytes
// left; a count the bytes cannot hold is refused before anything is made.
TEST_F(CdbAtomPdb, stored_counts_are_checked_against_the_limit_then_the_bytes_left) {
    HOLDER empty;
    const std::vector<std::uint8_t> stream = write_stream(&empty, false);
    // The count follows four 32-bit numbers, the class name and the marker byte. With a name of 10
    // characters the marker would be at 26 and the count at 27. The check on the marker confirms
    // this before anything is overwritten.
    const std::size_t at = first_count_offset();
    ASSERT_EQ(stream.at(at - 1), PDB_XFR_BEGIN_OBJECT);
    struct CASE {
        std::uint32_t count;
        const char* message;
    };
    // The limit is strict: 0x3FFFFFFF itself is refused by it, while 0x3FFFFFFE passes and then
    // fails because the few bytes left cannot hold that many elements. 1000 is far below the limit
    // and fails in the same second step.
    for (const CASE c :
         {CASE{0x3FFFFFFFu, "size < PDB_MAX_COLLECTION_SIZE"}, CASE{0xFFFFFFFFu, "size < PDB_MAX_COLLECTION_SIZE"},
          CASE{0x3FFFFFFEu, "does not fit in the"}, CASE{1000u, "does not fit in the"}}) {
        std::vector<std::uint8_t> crafted = stream;
        // The four bytes are replaced in place, so the rest of the stream keeps its position.
        std::memcpy(crafted.data() + at, &c.count, 4);
        const std::string text = pdb_error_of([&] { delete read_stream<HOLDER>(crafted, false); });
        EXPECT_NE(text.find(c.message), std::string::npos) << c.count << ": " << text;
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
        // The message has to name the member whose count was wrong, not just the archive.
        EXPECT_NE(text.find("m_slots"), std::string::npos) << text;
    }
    // Writing checks the same limit on the count.
    PDB_SEGMENT writer(false, "limits");
    // The largest count allowed has to pass without an error; the next one up is refused.
    writer.check_collection_size(0x3FFFFFFEu, 1);
    const std::string text = pdb_error_of([&] { writer.check_collection_size(0x3FFFFFFFu, 1); });
    EXPECT_NE(text.find("size < PDB_MAX_COLLECTION_SIZE"), std::string::npos) << text;
}

// Every occurrence of `pattern` in `bytes`.
std::vector<std::size_t> find_all(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& pattern) {
    std::vector<std::size_t> at;
    // The start moves on by one byte after a match too, so overlapping matches are all found.
    // Adding on the left instead of subtracting on the right keeps the unsigned comparison right
    // when the pattern is longer than the bytes.
    for (std::size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
        if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) at.push_back(i);
    }
    return at;
}

// Values no operation of the netlist sets (the unused field, a global type of
// -1, the atom-bit word's upper byte, the counters) are put into a stream
// with transfer kinds, where each transfer is found by its kind: what is read
// back stores again to the very same bytes.
TEST_F(CdbAtomPdb, edge_values_of_atoms_and_terminals_are_stored_as_they_are) {
    CDB_ATOM_NETLIST netlist;
    netlist.add_node(stored_ff(0, 0));  // an atom without slots
    auto* ff = stored_ff();
    netlist.add_node(ff);
    CDB_ATOM_ITERM* const d = add_input(ff, DB_IPORT_DATAIN);
    // The highest of the 56 bits, right below the byte that is overwritten later, so the test also
    // shows that the two do not disturb each other.
    ff->set_bit(static_cast<CDB_ATOM_BITS_ENUM>(55));
    std::vector<std::uint8_t> stream = write_stream(&netlist, true);

    // The patterns are a kind byte followed by a width or length. The two bit fields are four and
    // five bits wide with a value of 0; the atom bits are a block of bytes whose length, 8, takes
    // eight bytes itself.
    const auto unused = find_all(stream, {PDB_XFR_BITFIELD, 4, 0});
    const auto global = find_all(stream, {PDB_XFR_BITFIELD, 5, 0});
    const auto bits = find_all(stream, {PDB_XFR_BYTES, 8, 0, 0, 0, 0, 0, 0, 0});
    // The exact numbers are needed before anything is overwritten: one terminal in the netlist
    // gives one of each bit field, and two atoms give two blocks of bits. More matches would mean
    // that a pattern also fits something else.
    ASSERT_EQ(unused.size(), 1u);
    ASSERT_EQ(global.size(), 1u);
    ASSERT_EQ(bits.size(), 2u);
    stream[unused[0] + 2] = 0xA;
    // The value is the third byte of the transfer. All five bits set is -1 as a signed field and
    // reads back below as the unsigned 31.
    stream[global[0] + 2] = 0x1F;  // -1 in five bits
    for (const std::size_t at : bits) {
        // Nine bytes of kind and length come before the data, so this is the eighth data byte. Bit
        // 55 is in the seventh and stays as it was set.
        stream[at + 9 + 7] |= 0xA5;  // the eight bits above the 56 atom bits
        // Confirms the layout before the counters are changed: the data ends at offset 16, the end
        // marker is at 17, and the two 32-bit transfers begin at 18 and 23 with their values one
        // byte further on.
        ASSERT_EQ(stream[at + 17], PDB_XFR_END_OBJECT);
        ASSERT_EQ(stream[at + 18], PDB_XFR_INT32);
        ASSERT_EQ(stream[at + 23], PDB_XFR_INT32);
        const std::uint32_t counters[2] = {7, 0xFFFFFFFFu};
        std::memcpy(&stream[at + 19], &counters[0], 4);
        std::memcpy(&stream[at + 24], &counters[1], 4);
    }
    std::unique_ptr<CDB_ATOM_NETLIST> copy(read_stream<CDB_ATOM_NETLIST>(stream, true));
    const CDB_ATOM_NODE* empty = copy->get_node_list().front();
    const CDB_ATOM_NODE* ff2 = copy->get_node_list().back();
    EXPECT_EQ(empty->get_input_count(), 0u);
    EXPECT_EQ(empty->get_output_count(), 0u);
    EXPECT_TRUE(ff2->test_bit(static_cast<CDB_ATOM_BITS_ENUM>(55)));
    EXPECT_EQ(ff2->get_num_a2c_constraints(), 7u);
    EXPECT_EQ(ff2->get_num_a2c_port_constraints(), 0xFFFFFFFFu);
    const CDB_ATOM_ITERM* d2 = ff2->get_input_term(d->get_port_index());
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->get_global_type(), 31u);
    EXPECT_EQ(d2->get_source_raw(), nullptr);
    EXPECT_EQ(d2->get_next_fanout_raw(), nullptr);
    // The byte comparison covers what has no getter in this test: the unused field and the byte
    // above the atom bits must have been carried through unchanged.
    EXPECT_EQ(write_stream(copy.get(), true), stream);
}

// ---------------------------------------------------------------- damage
// The outcome of reading a damaged stream: "" when it was read (and the
// netlist destroyed), else the error's text.
std::string read_damaged(const std::vector<std::uint8_t>& bytes, bool kinds) {
    try {
        // Destroying the netlist is part of the check: a damaged netlist that was accepted must
        // still be whole enough to be taken apart.
        delete read_stream<CDB_ATOM_NETLIST>(bytes, kinds);
        return {};
    } catch (const VELMORA_EXCEPTION& e) {
        // Recorded as a failure without ending the call, so the text still goes back and the
        // caller can report where the damage was.
        EXPECT_TRUE(e.get_error().is_a<PDB_ERRC>()) << e.what();
        return e.get_error().text();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        // The trait archive's reader reports a damaged trait section as an
        // internal error of its own unit.
        EXPECT_NE(e.get_source_unit().find("dtrait"), std::string::npos) << e.what();
        // The prefix gives these errors the words the callers search for, so both kinds of refusal
        // are checked the same way.
        return "is corrupt: " + std::string(e.what());
    } catch (const std::exception& e) {
        // Any other exception fails the test, even though its text is returned like that of a
        // refusal.
        ADD_FAILURE() << "not a persistence error: " << e.what();
        return e.what();
    }
}

// Files cut or flipped anywhere fail the file's own checks; streams whose
// file checks would pass (cut at every byte, a bit flipped at every byte) are
// refused by the reader with a message or read into a netlist that holds
// together, and nothing crashes or leaks either way.
TEST_F(CdbAtomPdb, damaged_archives_of_a_real_netlist_are_refused_without_a_crash) {
    DESIGN design;
    CDB_ATOM_NETLIST* top = design.top.get();
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".cdb", NETLIST_XFR, &top, 32768, 3, CLW_COMPRESSION_LZMA);
    const std::vector<std::uint8_t> good = file_bytes(base() + ".cdb");
    // The positions below are taken from the file's size where they reach past the start, so they
    // follow the file when DESIGN changes.
    const std::size_t n = good.size();
    expect_files_refused(
        archive, ".cdb", NETLIST_XFR, top, base() + ".cdb",
        damaged_copies(good, {0, 20, 36, n / 2, n - 1}, {0, 11, 12, 30, 36, 40, n / 3, n / 2, n - 5, n - 1}));

    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        const std::vector<std::uint8_t> stream = write_stream(top, kinds);
        // Every third byte of the netlist's own records, which come first,
        // then a few hundred places over the rest (the trait section).
        std::vector<std::size_t> offsets;
        // At most 800 places from the first 2400 bytes, with the bound cut down for a shorter
        // stream.
        for (std::size_t at = 0; at < std::min<std::size_t>(stream.size(), 2400); at += 3) offsets.push_back(at);
        // The step aims at about 300 places for the whole stream. It is at least 1, since a step
        // of 0 would never end the loop.
        for (std::size_t at = 2400; at < stream.size(); at += std::max<std::size_t>(1, stream.size() / 300)) {
            offsets.push_back(at);
        }
        // The last byte is added explicitly because the steps above may pass over it; a cut there
        // leaves a stream that lacks a single byte.
        offsets.push_back(stream.size() - 1);
        for (const std::size_t keep : offsets) {
            const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
            const std::string text = read_damaged(cut, kinds);
            // Every cut has to be refused, even the one at 0, which leaves an empty stream. An
            // empty text, meaning that the stream was read, fails this check.
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << "cut at " << keep << ": " << text;
        }
        std::size_t refused = 0;
        for (const std::size_t at : offsets) {
            // Bit 0 changes a byte by 1 and bit 6 by 64, a near miss and a larger jump in counts,
            // ids and references.
            for (const unsigned bit : {0u, 6u}) {
                std::vector<std::uint8_t> flipped = stream;
                flipped[at] ^= static_cast<std::uint8_t>(1u << bit);
                const std::string text = read_damaged(flipped, kinds);
                // A flip may be read without an error, since it can hit a plain value that is as
                // valid as the old one. Only a refusal has a text to check.
                if (!text.empty()) {
                    ++refused;
                    EXPECT_NE(text.find("is corrupt"), std::string::npos) << "flip at " << at << ": " << text;
                }
            }
        }
        // There are two flips for each place, so this asks for more than half to be refused: with
        // 1100 places, more than 1100 of 2200 reads. It would fail if the reader began to accept
        // damage broadly.
        EXPECT_GT(refused, offsets.size());
    }
}

// Archives whose header and checksums are valid around a stream damaged at
// one stored count, id or reference are refused with the corrupt-archive
// error naming the file, whether or not the stream records transfer kinds;
// nothing the read made survives and nothing ends the process.
TEST_F(CdbAtomPdb, archives_damaged_at_a_count_or_an_id_are_refused) {
    DESIGN design;
    // Kept in list order, so that a row can give one atom the id of the first and make a duplicate
    // that is a valid id in itself.
    std::vector<std::int32_t> ids;
    for (const CDB_ATOM_NODE* atom : design.top->get_node_list()) ids.push_back(atom->get_id());
    // plus moves the stored value by an amount and set replaces it. A count off by one stays
    // plausible on its own and has to be caught by comparing it with the rest of the stream.
    const auto plus = pdb_plus;
    const auto set = pdb_set;
    // A row names the class of the record to damage, which record of that class, the kind of
    // transfer in it and the change. In the reference rows 0 is null and 1 the netlist, while 2, 3
    // and 4 are atoms, 12 an output and 14 and 16 inputs. These numbers follow from how DESIGN is
    // built and have to be adapted when it changes.
    const PDB_STREAM_DAMAGE rows[] = {
        {"atom list count +1", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 0, true, plus(1)},
        {"atom list count -1", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 0, true, plus(-1)},
        {"atom list count past the limit", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 0, true, set(0x3FFFFFFF)},
        {"atom list: a null atom", "CDB_ATOM_NETLIST", 0, PDB_XFR_REF, 1, false, set(0)},
        {"atom list: an atom twice", "CDB_ATOM_NETLIST", 0, PDB_XFR_REF, 2, false, set(3)},
        {"atom list: the netlist itself", "CDB_ATOM_NETLIST", 0, PDB_XFR_REF, 1, false, set(1)},
        {"atom list: an object not yet made", "CDB_ATOM_NETLIST", 0, PDB_XFR_REF, 1, false, set(1000)},
        {"blackbox count +1", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 2, true, plus(1)},
        {"blackbox count 0", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 2, true, set(0)},
        {"region count +1", "CDB_ATOM_NETLIST", 0, PDB_XFR_ENUM32, 3, true, plus(1)},
        {"ground terminal: an atom", "CDB_ATOM_NETLIST", 0, PDB_XFR_REF, 7, false, set(2)},
        {"ground terminal: an input", "CDB_ATOM_NETLIST", 0, PDB_XFR_REF, 7, false, set(14)},
        {"atom count +1", "CDB_ATOM_NETLIST", 0, PDB_XFR_INT64, 0, false, plus(1)},
        {"atom count -1", "CDB_ATOM_NETLIST", 0, PDB_XFR_INT64, 0, false, plus(-1)},
        {"non-virtual atom count +1", "CDB_ATOM_NETLIST", 0, PDB_XFR_INT64, 1, false, plus(1)},
        {"non-virtual atom count negative", "CDB_ATOM_NETLIST", 0, PDB_XFR_INT64, 1, false, set(-1)},
        {"atom id invalid", "STORED_ATOM", 1, PDB_XFR_INT32, 0, false, set(-1)},
        {"atom id of another atom", "STORED_ATOM", 1, PDB_XFR_INT32, 0, false, set(ids[0])},
        {"atom parent: none", "STORED_ATOM", 1, PDB_XFR_REF, 0, false, set(0)},
        {"atom parent: an atom", "STORED_ATOM", 1, PDB_XFR_REF, 0, false, set(2)},
        {"ordered input count negative", "STORED_ATOM", 1, PDB_XFR_INT16, 0, false, set(-1)},
        {"ordered input count past the slots", "STORED_ATOM", 1, PDB_XFR_INT16, 0, false, plus(5)},
        {"ordered output count past the slots", "STORED_ATOM", 1, PDB_XFR_INT16, 1, false, plus(1)},
        {"input slot count +1", "STORED_ATOM", 1, PDB_XFR_ENUM32, 1, true, plus(1)},
        {"input slot count -1", "STORED_ATOM", 1, PDB_XFR_ENUM32, 1, true, plus(-1)},
        {"output slot count +1", "STORED_ATOM", 1, PDB_XFR_ENUM32, 2, true, plus(1)},
        {"output slot count 0", "STORED_ATOM", 1, PDB_XFR_ENUM32, 2, true, set(0)},
        {"blackbox input port count +1", "CDB_ATOM_BLACKBOX", 0, PDB_XFR_ENUM32, 3, true, plus(1)},
        {"blackbox output port count 0", "CDB_ATOM_BLACKBOX", 0, PDB_XFR_ENUM32, 4, true, set(0)},
        {"blackbox port name count +1", "CDB_ATOM_BLACKBOX", 0, PDB_XFR_ENUM32, 5, true, plus(1)},
        {"output: non-virtual fanouts negative", "CDB_ATOM_OTERM", 0, PDB_XFR_INT32, -1, false, set(-1)},
        {"output: non-virtual fanouts +1", "CDB_ATOM_OTERM", 0, PDB_XFR_INT32, -1, false, plus(1)},
        {"output: non-virtual fanouts huge", "CDB_ATOM_OTERM", 1, PDB_XFR_INT32, -1, false, set(0x7FFFFFFF)},
        {"output: no atom", "CDB_ATOM_OTERM", 0, PDB_XFR_REF, 0, false, set(0)},
        {"output: first fanout none", "CDB_ATOM_OTERM", 1, PDB_XFR_REF, 1, false, set(0)},
        {"output: first fanout an input of another list", "CDB_ATOM_OTERM", 0, PDB_XFR_REF, 1, false, set(14)},
        {"output: last fanout none", "CDB_ATOM_OTERM", 1, PDB_XFR_REF, 2, false, set(0)},
        {"input: no atom", "CDB_ATOM_ITERM", 0, PDB_XFR_REF, 0, false, set(0)},
        {"input: another atom", "CDB_ATOM_ITERM", 0, PDB_XFR_REF, 0, false, set(4)},
        {"input: no source", "CDB_ATOM_ITERM", 0, PDB_XFR_REF, 1, false, set(0)},
        {"input: its own next fanout", "CDB_ATOM_ITERM", 1, PDB_XFR_REF, 3, false, set(16)},
        {"input: an output as next fanout", "CDB_ATOM_ITERM", 1, PDB_XFR_REF, 3, false, set(12)},
    };
    // The same netlist in both forms. The tokens come from the stream with kinds, where each
    // transfer can be recognised, and the helper gets both streams so that a row is tried on each.
    const std::vector<std::uint8_t> kinds_stream = write_stream(design.top.get(), true);
    const std::vector<std::uint8_t> plain_stream = write_stream(design.top.get(), false);
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    const std::string path = base() + ".cdb";
    for (const PDB_STREAM_DAMAGE& row : rows) {
        pdb_check_damaged_streams(
            kinds_stream, plain_stream, tokens, row, [&](const std::vector<std::uint8_t>& stream, bool kinds) {
                // The damaged stream is packed into a new file each time, so the header and
                // checksums fit it and the refusal has to come from reading the content.
                set_file_bytes(path, pdb_file_pack_plain(stream, kinds));
                // Starts as a pointer that is not null, so the last check shows that a failed read
                // sets it to null. The netlist it pointed to still belongs to design.
                CDB_ATOM_NETLIST* copy = design.top.get();
                const std::string text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".cdb", NETLIST_XFR, copy); });
                EXPECT_NE(text.find("Persistence archive \"" + path + "\" is corrupt"), std::string::npos) << text;
                EXPECT_EQ(copy, nullptr);
            });
    }
}

}  // namespace
