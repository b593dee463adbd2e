// The created-from map: records from duplicating tools and from created-from
// assignments, chains followed to their first source (also when records
// loop), the per-atom summary, and the per-namespace maps of multi-netlist
// mode.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_debug_capture.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dbs_translator.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/msg/msg_debug.h"

namespace {

using namespace cdb_atom_test;

// An atom of the WYSIWYG type of its atom type: a register, or an output pin.
class WYS_ATOM final : public TEST_ATOM {
  public:
    explicit WYS_ATOM(CDB_ATOM_TYPE type) : TEST_ATOM(type) {}
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override {
        return DBS_TRANSLATOR().get_wysiwyg_type_by_atom_type(get_atom_type());
    }
    bool is_pin() const override { return get_atom_type() == CDB_ATOM_WYVERNEL_IO_OBUF_ENUM; }
    bool is_output() const override { return is_pin(); }
};

// A netlist in namespace "top" (single-netlist mode) and a current project
// whose assignments the tests fill.
class CdbAtomCreatedFrom : public testing::Test {
  protected:
    void SetUp() override {
        netlist.set_namespace(ns.get());
        HDB_NAME_MGR::set_current(&mgr);
    }
    void TearDown() override { HDB_NAME_MGR::set_current(nullptr); }

    // The name with full path `path` ("top|..."), made below the root "top".
    HDB_INSTANCE_NAME* make(std::string path) const {
        path.erase(0, std::string("top|").size());
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), path.c_str(), 0, 0xFFFFFFFFu,
                                              ns->get_source_components(), true);
    }
    // An atom-info register named `atom_path` with its q output named `q_path`.
    TEST_ATOM* add_ff(const char* atom_path, const char* q_path) {
        TEST_ATOM* ff = new WYS_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        CDB_ATOM_OTERM* const q = ff->create_output_term(DB_OPORT_REGOUT);
        ff->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
        ff->create_atom_info();
        netlist.add_node(ff);
        ff->set_instance_name(make(atom_path));
        if (q_path != nullptr) out(ff)->set_instance_name(make(q_path));
        return ff;
    }
    // The chain end recorded for `path`, or "<none>".
    std::string source_of(const std::string& path) {
        std::string source = "<none>";
        return netlist.get_created_from_name(&path, &source) ? source : "<none>";
    }
    const CDB_ATOM_NETLIST::CREATED_FROM_MAP& map() const { return netlist.get_created_from_map(); }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr{ns.get(), &options};
};

TEST_F(CdbAtomCreatedFrom, RecordsFollowChainsAndRefuseLoops) {
    HDB_INSTANCE_NAME* a = make("top|a");
    HDB_INSTANCE_NAME* b = make("top|b");
    HDB_INSTANCE_NAME* c = make("top|c");

    netlist.add_new_atom_to_created_from_map(a, a);
    EXPECT_TRUE(map().empty());

    netlist.add_new_atom_to_created_from_map(a, b);
    netlist.add_new_atom_to_created_from_map(b, c);
    EXPECT_EQ(source_of("top|a"), "top|c");
    EXPECT_EQ(source_of("top|b"), "top|c");
    EXPECT_EQ(source_of("top|c"), "<none>");

    // c from a would close the loop a -> b -> c -> a.
    netlist.add_new_atom_to_created_from_map(c, a);
    netlist.add_new_atom_to_created_from_map(b, a);
    EXPECT_EQ(map(), (CDB_ATOM_NETLIST::CREATED_FROM_MAP{{"top|a", "top|b"}, {"top|b", "top|c"}}));

    std::string untouched = "keep";
    const std::string unknown = "top|zz";
    EXPECT_FALSE(netlist.get_created_from_name(&unknown, &untouched));
    EXPECT_EQ(untouched, "keep");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.get_created_from_name(&unknown, nullptr), "orig_atom_name");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.get_created_from_name(nullptr, &untouched), "new_atom_name");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.add_new_atom_to_created_from_map(nullptr, a), "new_atom");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.add_new_atom_to_created_from_map(a, nullptr), "src_atom");
}

TEST_F(CdbAtomCreatedFrom, ANewSourceReplacesTheRecordWithADebugLine) {
    cfg_set_value("cdb_atom_created_from_debug", "on");
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    netlist.add_new_atom_to_created_from_map(make("top|a"), make("top|b"));
    netlist.add_new_atom_to_created_from_map(make("top|a"), make("top|c"));
    EXPECT_EQ(source_of("top|a"), "top|c");
    EXPECT_EQ(map().size(), 1u);
    EXPECT_EQ(debug_lines(), (std::vector<std::string>{
                                 "CFM entry already exists for top|a <- top|b: removing old entry and adding new "
                                 "entry for top|c..."}));
    cfg_clear_value("msg_debug_level_CDB_ATOM");
    cfg_clear_value("cdb_atom_created_from_debug");
}

TEST_F(CdbAtomCreatedFrom, AssignmentsThatNameEachOtherStillEndTheirWalks) {
    TEST_ATOM* a = add_ff("top|a", nullptr);
    TEST_ATOM* b = add_ff("top|b", nullptr);
    options.set_name_option(a->get_instance_name(), ACF_VARIABLE_CREATED_FROM, "top|b");
    options.set_name_option(b->get_instance_name(), ACF_VARIABLE_CREATED_FROM, "top|a");
    netlist.build_created_from_map_from_hdb_assignments();
    ASSERT_EQ(map(), (CDB_ATOM_NETLIST::CREATED_FROM_MAP{{"top|a", "top|b"}, {"top|b", "top|a"}}));

    // Each walk stops before a record repeats.
    EXPECT_EQ(source_of("top|a"), "top|a");
    EXPECT_EQ(source_of("top|b"), "top|b");
    // The loop guard of a new record walks the loop and ends too.
    netlist.add_new_atom_to_created_from_map(make("top|c"), a->get_instance_name());
    EXPECT_EQ(map().at("top|c"), "top|a");
    EXPECT_EQ(source_of("top|c"), "top|a");  // c -> a -> b -> a: stops where a would repeat
    netlist.add_new_atom_to_created_from_map(make("top|d"), make("top|c"));
    netlist.add_new_atom_to_created_from_map(make("top|c"), make("top|d"));  // would loop: dropped
    EXPECT_EQ(map().at("top|c"), "top|a");
}

TEST_F(CdbAtomCreatedFrom, AssignmentItemsChooseTheirTarget) {
    TEST_ATOM* reg = add_ff("top|reg", "top|reg_q");
    TEST_ATOM* plain = add_ff("top|plain", nullptr);
    TEST_ATOM* self = add_ff("top|self", nullptr);
    options.set_name_option(reg->get_instance_name(), ACF_VARIABLE_CREATED_FROM, "Q(top|old_q), top|old_reg");
    options.set_name_option(plain->get_instance_name(), ACF_VARIABLE_CREATED_FROM,
                            "q(top|broken, ,  top|old_plain,   ");
    options.set_name_option(self->get_instance_name(), ACF_VARIABLE_CREATED_FROM, "top|self, nomatch(top|x)");
    netlist.add_new_atom_to_created_from_map(make("top|reg_q"), make("top|kept"));  // an existing record wins

    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    netlist.build_created_from_map_from_hdb_assignments();
    EXPECT_EQ(debug_lines(), (std::vector<std::string>{"Ignoring bad created_from: q(top|broken"}));
    cfg_clear_value("msg_debug_level_CDB_ATOM");

    // Both items of the register name its q output, which already has a
    // record: that record stays. A register whose q has no name takes the
    // atom's own name; so does an item with a port the atom lacks. An item
    // naming the target itself and an empty item are skipped.
    EXPECT_EQ(map(), (CDB_ATOM_NETLIST::CREATED_FROM_MAP{
                         {"top|reg_q", "top|kept"}, {"top|plain", "top|old_plain"}, {"top|self", "top|x"}}));
    netlist.build_created_from_map_from_hdb_assignments();  // a second run changes nothing
    EXPECT_EQ(map().size(), 3u);
}

TEST_F(CdbAtomCreatedFrom, APortItemNamesThatOutput) {
    TEST_ATOM* reg = add_ff("top|reg", "top|reg_q");
    options.set_name_option(reg->get_instance_name(), ACF_VARIABLE_CREATED_FROM, "Q(top|old_q), top|old_reg");
    netlist.build_created_from_map_from_hdb_assignments();
    EXPECT_EQ(map(), (CDB_ATOM_NETLIST::CREATED_FROM_MAP{{"top|reg_q", "top|old_q"}}));
}

// A port item goes through the output port map of the atom's WYSIWYG type:
// a port of the atom names its terminal of that port (an output pin without
// the terminal takes the pad-bus bit of the same role), a name that stands
// for the atom itself or for no port of the atom names the atom.
TEST_F(CdbAtomCreatedFrom, APortItemGoesThroughTheWysiwygPortMap) {
    struct ROW {
        CDB_ATOM_TYPE type;
        // The terminals the atom has: (port type, literal index).
        std::vector<std::pair<DB_OUTPUT_PORT_TYPE, unsigned short>> terms;
        const char* item;
        // "atom", or the port type and literal index of the named terminal.
        const char* target;
    };
    const ROW rows[] = {
        {CDB_ATOM_WYVERNEL_FF_ENUM, {{DB_OPORT_REGOUT, 0}}, "Q(top|src)", "10.0"},
        {CDB_ATOM_WYVERNEL_FF_ENUM,
         {{DB_OPORT_REGOUT, 0}},
         "regout(top|src)",
         "atom"},  // the port string is no port name
        {CDB_ATOM_WYVERNEL_FF_ENUM, {{DB_OPORT_REGOUT, 0}}, "padio(top|src)", "atom"},  // a port of another type
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, {{DB_OPORT_PADOUT, 0}, {DB_OPORT_PADIO_BUS, 21}}, "pad(top|src)", "atom"},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, {{DB_OPORT_PADOUT, 0}, {DB_OPORT_PADIO_BUS, 21}}, "O(top|src)", "253.0"},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM,
         {{DB_OPORT_PADIO_BUS, 21}, {DB_OPORT_PADIO_BUS, 23}, {DB_OPORT_PADIO_BUS, 24}},
         "O(top|src)",
         "43.21"},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM,
         {{DB_OPORT_PADIO_BUS, 21}, {DB_OPORT_PADIO_BUS, 23}, {DB_OPORT_PADIO_BUS, 24}},
         "obar(top|src)",
         "43.24"},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM,
         {{DB_OPORT_PADIO_BUS, 21}, {DB_OPORT_PADIO_BUS, 23}, {DB_OPORT_PADIO_BUS, 24}},
         "PadOE(top|src)",
         "43.23"},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, {{DB_OPORT_PADOE, 0}, {DB_OPORT_PADIO_BUS, 23}}, "padoe(top|src)", "255.0"},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, {{DB_OPORT_PADIO_BUS, 21}}, "obar(top|src)", "atom"},  // no bit 24 either
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, {{DB_OPORT_PADIO_BUS, 21}}, "nomatch(top|src)", "atom"},
    };
    int n = 0;
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.item);
        const std::string atom_path = "top|atom" + std::to_string(n++);
        auto* atom = new WYS_ATOM(row.type);
        atom->create_atom_info();
        netlist.add_node(atom);
        atom->set_instance_name(make(atom_path));
        std::map<std::string, std::string> term_of_path;
        for (const auto& [type, index] : row.terms) {
            CDB_ATOM_OTERM* const term = atom->create_output_term(type);
            if (index != 0 || atom->get_output_port_number(type) >= atom->get_ordered_output_count()) {
                atom->resize_unordered_output_array();
            }
            atom->set_output_term_by_type(term, type, index);
            const std::string path = atom_path + "_" + std::to_string(type) + "_" + std::to_string(index);
            term->set_instance_name(make(path));
            term_of_path[path] = std::to_string(type) + "." + std::to_string(index);
        }
        options.set_name_option(atom->get_instance_name(), ACF_VARIABLE_CREATED_FROM, row.item);
        netlist.build_created_from_map_from_hdb_assignments();
        std::string found = "none";
        for (const auto& [key, value] : map()) {
            if (value != "top|src") continue;
            if (key == atom_path)
                found = "atom";  // the map holds the records of earlier rows too
            else if (term_of_path.count(key) != 0)
                found = term_of_path[key];
        }
        EXPECT_EQ(found, row.target);
        options.set_name_option(atom->get_instance_name(), ACF_VARIABLE_CREATED_FROM, "");
    }
}

TEST_F(CdbAtomCreatedFrom, TheAtomSummaryListsOutputsThenTheAtom) {
    TEST_ATOM* reg = add_ff("top|u1|reg", "top|u1|reg_q");
    std::string summary = "stale";
    EXPECT_FALSE(netlist.get_created_from_atom_name(reg, &summary));
    EXPECT_EQ(summary, "");

    netlist.add_new_atom_to_created_from_map(make("top|u1|reg"), make("top|u0|orig_reg"));
    ASSERT_TRUE(netlist.get_created_from_atom_name(reg, &summary));
    EXPECT_EQ(summary, "top|u0|orig_reg");

    netlist.add_new_atom_to_created_from_map(make("top|u1|reg_q"), make("top|u0|mid_q"));
    netlist.add_new_atom_to_created_from_map(make("top|u0|mid_q"), make("top|u0|orig_q"));
    ASSERT_TRUE(netlist.get_created_from_atom_name(reg, &summary));
    EXPECT_EQ(summary, "q(orig_q), top|u0|orig_reg");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.get_created_from_atom_name(reg, nullptr), "src_atom_name");
}

// Multi-netlist mode: each namespace's records live in the netlist owning
// that namespace, keyed by paths relative to the namespace's root.
class CdbAtomCreatedFromMulti : public testing::Test {
  protected:
    void SetUp() override { hdb_set_simple_name_mode(true); }
    void TearDown() override { hdb_set_simple_name_mode(false); }
};

TEST_F(CdbAtomCreatedFromMulti, RecordsGoToTheNetlistOfTheirNamespace) {
    HIER_BUILDER h;
    CDB_ATOM_BLACKBOX* bb = h.add_blackbox(h.top(), "B");
    CDB_ATOM_NETLIST* child = h.add_child(bb);
    HDB_INSTANCE_NAME* x = HIER_BUILDER::name(child, "x");
    HDB_INSTANCE_NAME* y = HIER_BUILDER::name(child, "y");
    HDB_INSTANCE_NAME* z = HIER_BUILDER::name(child, "z");
    HDB_INSTANCE_NAME* t = HIER_BUILDER::name(h.top(), "t");

    h.top()->add_new_atom_to_created_from_map(x, y);
    child->add_new_atom_to_created_from_map(y, z);
    child->add_new_atom_to_created_from_map(z, x);  // would loop: dropped
    EXPECT_TRUE(h.top()->get_created_from_map().empty());
    EXPECT_EQ(child->get_created_from_map(), (CDB_ATOM_NETLIST::CREATED_FROM_MAP{{"x", "y"}, {"y", "z"}}));

    std::string source;
    const std::string x_path = x->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    ASSERT_TRUE(h.top()->get_created_from_name(&x_path, &source));
    EXPECT_EQ(source, z->get_short_hpath(HDB_HPATH_FORMAT_SHORT));
    const std::string t_path = t->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    EXPECT_FALSE(h.top()->get_created_from_name(&t_path, &source));

    CDB_ATOM_EXPECT_INTERNAL_ERROR(h.top()->add_new_atom_to_created_from_map(t, x),
                                   "src_atom_namespace == new_atom_namespace");
    const std::string missing = "top|nowhere";
    CDB_ATOM_EXPECT_INTERNAL_ERROR(h.top()->get_created_from_name(&missing, &source), "new_atom_iname != nullptr");
}

}  // namespace
