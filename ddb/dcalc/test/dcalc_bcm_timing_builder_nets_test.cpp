// Parasitics of the Liberty build: the decoupling-factor file, the SPEF
// hierarchy line and drop list and how they reach the SPEF reader, and the
// net details: every SPEF entry of a module on each of its instances,
// duplicate entries, coupling capacitances, temperature coefficients,
// entries that are ignored or refused, escaped netlist names and the names
// that match nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";

DCALC_TIMING_EDGE_PIN_ID own(DCALC_TIMING_BLOCK_INFO* m, const char* name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(m->create_str_id(name)));
}

DCALC_TIMING_EDGE_PIN_ID of(DCALC_TIMING_BLOCK_INFO* m, const char* sub, const char* name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(m->create_str_id(sub)),
                                    DCALC_TIMING_PIN_ID(m->create_str_id(name)));
}

const char* const HEADER =
    "*SPEF \"IEEE 1481-1998\"\n"
    "*DIVIDER /\n"
    "*DELIMITER :\n"
    "*BUS_DELIMITER [ ]\n"
    "*T_UNIT 1 NS\n"
    "*C_UNIT 1 PF\n"
    "*R_UNIT 1 KOHM\n";

// The parasitics of module blk: n_in from port in to the buffer's input,
// n_out from the buffer's output through an internal node to port out.
const char* const BLK_NETS =
    "*PORTS\n"
    "in I\n"
    "out O\n"
    "*VARIATION_PARAMETERS\n"
    "0 CRT1 0\n"
    "1 CRT2 25\n"
    "*D_NET n_in 0.3\n"
    "*CONN\n"
    "*P in I\n"
    "*I b:a I\n"
    "*CAP\n"
    "1 in 0.1\n"
    "2 b:a 0.2\n"
    "*RES\n"
    "1 in b:a 1.5\n"
    "*END\n"
    "*D_NET n_out 0.55\n"
    "*CONN\n"
    "*I b:z O\n"
    "*P out O\n"
    "*CAP\n"
    "1 b:z 0.25\n"
    "2 n_out:1 0.25\n"
    "3 n_out:1 other:2 0.05\n"
    "*RES\n"
    "1 b:z n_out:1 1.0 *SC 0:0.01\n"
    "2 n_out:1 out 2.0 *SC 0:0.01 1:0.0001\n"
    "3 out n_out:2 4.0 *SC 1:0.01\n"
    "*END\n";

// A buffer cell (a -> z), a module blk (in -> b/a, b/z -> out) and a top
// module with two separate instances u1 and u2 of blk, post-processed, with
// a module "lonely" of no instance; a Liberty builder over the models.
struct NETS_BLOCK {
    NETS_BLOCK() {
        DCALC_TIMING_BLOCK_INFO* buf = m_model.create_module("buf");
        buf->create_pin(own(buf, "a").m_pin, DCALC_PIN_TYPE_INPUT, true);
        buf->create_pin(own(buf, "z").m_pin, DCALC_PIN_TYPE_OUTPUT, true);
        buf->add_edge(own(buf, "a"), own(buf, "z"), CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
        buf->set_liberty_module(true);
        DCALC_TIMING_BLOCK_INFO* blk = m_model.create_module("blk");
        blk->create_pin(own(blk, "in").m_pin, DCALC_PIN_TYPE_INPUT, false);
        blk->create_pin(own(blk, "out").m_pin, DCALC_PIN_TYPE_OUTPUT, false);
        blk->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(blk->create_str_id("b")));
        wire(blk, own(blk, "in"), of(blk, "b", "a"));
        wire(blk, of(blk, "b", "z"), own(blk, "out"));
        m_model.create_module("lonely");
        DCALC_TIMING_BLOCK_INFO* top = m_model.create_module("top");
        for (const char* p : {"i1", "i2"}) top->create_pin(own(top, p).m_pin, DCALC_PIN_TYPE_INPUT, false);
        for (const char* p : {"o1", "o2"}) top->create_pin(own(top, p).m_pin, DCALC_PIN_TYPE_OUTPUT, false);
        for (const char* u : {"u1", "u2"}) top->add_instance(blk, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id(u)));
        wire(top, own(top, "i1"), of(top, "u1", "in"));
        wire(top, of(top, "u1", "out"), own(top, "o1"));
        wire(top, own(top, "i2"), of(top, "u2", "in"));
        wire(top, of(top, "u2", "out"), own(top, "o2"));
        m_model.post_process("top");
        m_pcm.create_all_per_corner_timing_arcs(&m_model);
        m_pcm.post_process();
        new_builder();
    }
    // A fresh builder; the SPEF reader needs an operating condition.
    void new_builder() {
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_pcm, DEV_FAMILY_ENUM{}, false);
        m_builder->m_op_cond = "tt";
    }
    static void wire(DCALC_TIMING_BLOCK_INFO* m, const DCALC_TIMING_EDGE_PIN_ID& from,
                     const DCALC_TIMING_EDGE_PIN_ID& to) {
        m->add_edge(from, to, CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
    }
    // Reads a SPEF text of the design `cell` into the builder's SPEF tree.
    void load(const std::string& cell, const std::string& nets) {
        const std::string path = m_dir.write(cell + ".spef", HEADER + ("*DESIGN \"" + cell + "\"\n") + nets);
        dcalc_printed([&] { ASSERT_TRUE(m_builder->load_spef(path.c_str())); });
    }
    const DCALC_TIMING_WIRE_BUILDER& net(const std::string& name) const {
        const auto it = m_pcm.m_net_manager.m_net_builders.find(name);
        if (it == m_pcm.m_net_manager.m_net_builders.end()) ADD_FAILURE() << "no net " << name;
        return it->second;
    }
    // The capacitance of a named node of a net, -1 when it has no such node.
    float node_cap(const std::string& net_name, const std::string& node) const {
        const DCALC_TIMING_WIRE_BUILDER& n = net(net_name);
        const int id = n.get_node_id(node);
        return id < 0 ? -1.0f : n.get_nodes()[static_cast<std::size_t>(id)];
    }
    std::vector<float> resistances(const std::string& net_name) const {
        std::vector<float> r;
        // Building the net joins pins that the parasitics leave apart (the
        // top-level ports here) with 0 kOhm resistors: those are left out.
        for (const auto& e : net(net_name).get_edges()) {
            if (e.resistance != 0.0f) r.push_back(e.resistance);
        }
        std::sort(r.begin(), r.end());
        return r;
    }

    FIO_TEMP_DIR m_dir;
    DCALC_TIMING_MODULES m_model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_PER_CORNER_TIMING_MODULES m_pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
};

class DcalcBuilderNets : public MSG_TEST_SCOPE, protected NETS_BLOCK {};

}  // namespace

// ---------------------------------------------------------------- side inputs

TEST_F(DcalcBuilderNets, DecouplingFileSetsTheDefaultThenNamedFactors) {
    const std::string path = m_dir.write("d.txt", "DEFAULT=0.5\n# comment\n\nname_a=0.3\nname_b= 0.2=\n");
    bool read = false;
    const std::string out = dcalc_printed([&] { read = m_builder->initialize_decoupling_factor(path.c_str()); });
    EXPECT_TRUE(read);
    EXPECT_EQ(out, "--- Reading decoupling factor from: " + path +
                       " ---\nDEFAULT=0.5\nname_a=0.3\nname_b= 0.2=\n"
                       "--- End of decoupling factor file, created 2 entries ---\n");
    EXPECT_FLOAT_EQ(m_model.get_default_capacitive_decoupling_factor(), 0.5f);
    auto& factors = m_model.get_capacitive_decoupling_factors();
    EXPECT_EQ(factors.size(), 2u);
    EXPECT_FLOAT_EQ(factors["name_a"], 0.3f);
    EXPECT_FLOAT_EQ(factors["name_b"], 0.2f);
}

// A repeated name stops the reading there: the factors before it stay, the
// nets named after it keep the default, and the call answers false.
TEST_F(DcalcBuilderNets, RepeatedDecouplingNameStopsTheReading) {
    const std::string first = m_dir.write("a.txt", "DEFAULT=1\nx=0.3\n");
    const std::string second = m_dir.write("b.txt", "DEFAULT=0.7\ny=0.1\nx=0.9\nz=0.2\n");
    dcalc_printed([&] { EXPECT_TRUE(m_builder->initialize_decoupling_factor(first.c_str())); });
    bool read = true;
    const std::string out = dcalc_printed([&] { read = m_builder->initialize_decoupling_factor(second.c_str()); });
    EXPECT_FALSE(read);
    EXPECT_NE(out.find(second + ":3: decoupling factor of x repeated, the rest of the file is not read\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("End of decoupling factor file"), std::string::npos) << out;
    auto& factors = m_model.get_capacitive_decoupling_factors();
    EXPECT_FLOAT_EQ(factors["x"], 0.3f);
    EXPECT_FLOAT_EQ(factors["y"], 0.1f);
    EXPECT_EQ(factors.find("z"), factors.end());
    EXPECT_FLOAT_EQ(m_model.get_default_capacitive_decoupling_factor(), 0.7f);

    // A name twice within one file stops there too.
    const std::string third = m_dir.write("c.txt", "DEFAULT=0.5\nw=0.4\nw=0.6\nv=0.2\n");
    dcalc_printed([&] { EXPECT_FALSE(m_builder->initialize_decoupling_factor(third.c_str())); });
    EXPECT_FLOAT_EQ(factors["w"], 0.4f);
    EXPECT_EQ(factors.find("v"), factors.end());
}

TEST_F(DcalcBuilderNets, MalformedDecouplingLinesNameTheirLine) {
    // Each refused with its line, before any factor of the file is taken.
    const struct {
        const char* text;
        const char* error;  // after "at line "
    } cases[] = {
        {"DEFAULT=0.5\na=b=c\n", "2: line_parts.size() == 2"},
        {"DEFAULT=0.5\na=x\n", "2: stof"},
        {"DEFAULT=0.5\na=0.3x\n", "2: stof: \"0.3x\" is not a number"},
        {"DEFAULT=0.5\na=nan\n", "2: stof: \"nan\" is not a number"},
        {"DEFAULT=1e99\n", "1: stof"},
    };
    for (const auto& c : cases) {
        const std::string path = m_dir.write("d.txt", c.text);
        std::string error;
        dcalc_printed(
            [&] { error = dcalc_test_read_error([&] { m_builder->initialize_decoupling_factor(path.c_str()); }); });
        EXPECT_EQ(error, dcalc_test_read_failed(path, c.error)) << c.text;
        EXPECT_TRUE(m_model.get_capacitive_decoupling_factors().empty()) << c.text;
        EXPECT_FLOAT_EQ(m_model.get_default_capacitive_decoupling_factor(), 1.0f) << c.text;
    }
}

TEST_F(DcalcBuilderNets, HierarchyLineMapsTheSpefDesignUnderTheTopModule) {
    // The SPEF design "reg1" under the top module "top" of its netlist, with no instance prefix.
    m_builder->m_top_module = "top";
    std::string out;
    out = dcalc_printed([&] { EXPECT_TRUE(m_builder->initialize_spef_hierarchy("top,reg1,,")); });
    EXPECT_EQ(m_model.get_spef_hierarchy(), (std::vector<std::string>{"top", "reg1", ""}));
    EXPECT_EQ(out, "Mapping spef at reg1 to top\n--- End of spef hierarchy file, created 3 entries ---\n");
    // The reader then files the SPEF's nets under the top module, their names unchanged.
    load("reg1", "*NAME_MAP\n*1 r1/q\n*PORTS\n*D_NET *1 1\n*END\n");
    std::string header;
    m_builder->m_spef_db.m_roots.at(0)->m_children.at(0).m_value->get_string(header);
    EXPECT_NE(header.find("{cell=top}"), std::string::npos) << header;
    std::string net_group;
    m_builder->m_spef_db.m_roots[0]->m_children[0].m_value->m_children.at(0).m_value->get_string(net_group);
    EXPECT_EQ(net_group, "{net=r1/q}{total_capacitance=1}");
    // Blanks go, the first piece is only printed, further pieces follow.
    m_builder->m_top_module = "chip";
    out = dcalc_printed([&] { EXPECT_TRUE(m_builder->initialize_spef_hierarchy(" top , spef_a ,\tblk , x y")); });
    EXPECT_EQ(m_model.get_spef_hierarchy(),
              (std::vector<std::string>{"top", "reg1", "", "chip", "spef_a", "\tblk", "xy"}));
    EXPECT_EQ(out, "Mapping spef at spef_a to top\n--- End of spef hierarchy file, created 7 entries ---\n");
    // The line is the command's argument: too short a one fails the command.
    dcalc_printed([&] {
        EXPECT_EQ(dcalc_test_read_error([&] { m_builder->initialize_spef_hierarchy("top,spef_a"); })
                      .rfind("line_parts.size() >= 3: the spef hierarchy line \"top,spef_a\" needs three "
                             "comma-separated parts or more: <cell>,<design>,<prefix>[,<name>...], the cell name",
                             0),
                  0u);
    });
    EXPECT_EQ(m_model.get_spef_hierarchy().size(), 7u);
}

TEST_F(DcalcBuilderNets, DropListFileReplacesTheList) {
    const std::string first = m_dir.write("a.txt", "   \n# top/u1/n\nn1\n n 2 \n");
    const std::string second = m_dir.write("b.txt", "n3\n");
    std::string out = dcalc_printed([&] { EXPECT_TRUE(m_builder->initialize_spef_droplist(first.c_str())); });
    EXPECT_EQ(out, "--- Reading nets to drop from spef from: " + first +
                       " ---\n--- End of spef droplist file, read 2 nets to drop ---\n");
    EXPECT_EQ(m_model.get_spef_droplist(), (std::vector<std::string>{"n1", "n2"}));
    dcalc_printed([&] { EXPECT_TRUE(m_builder->initialize_spef_droplist(second.c_str())); });
    EXPECT_EQ(m_model.get_spef_droplist(), std::vector<std::string>{"n3"});
    // A file that does not exist is refused and leaves the list.
    const std::string none = m_dir.at("none");
    dcalc_printed([&] {
        EXPECT_EQ(dcalc_test_read_error([&] { m_builder->initialize_spef_droplist(none.c_str()); }),
                  "Cannot read " + none + ": No such file or directory");
    });
    EXPECT_EQ(m_model.get_spef_droplist(), std::vector<std::string>{"n3"});
}

TEST_F(DcalcBuilderNets, SideInputsReachTheSpefReader) {
    const std::string factors = m_dir.write("f.txt", "DEFAULT=2\n");
    const std::string drop = m_dir.write("d.txt", "top/u1/dropped\n");
    dcalc_printed([&] {
        m_builder->initialize_decoupling_factor(factors.c_str());
        m_builder->initialize_spef_droplist(drop.c_str());
        m_builder->m_top_module = "top";
        m_builder->initialize_spef_hierarchy("top,blk,top/u1/");
    });
    load("blk",
         "*NAME_MAP\n*1 top/u1/w1\n*2 top/u1/dropped\n*3 top/u1/w3\n*PORTS\n"
         "*D_NET *1 1\n*CAP\n1 *1:1 *3:1 0.2\n*END\n"
         "*D_NET *2 1\n*CAP\n1 *2:1 0.5\n*END\n");
    ASSERT_EQ(m_builder->m_spef_db.m_roots.size(), 1u);
    const DCALC_LIBERTY_LEAF_STRING& header = *m_builder->m_spef_db.m_roots[0]->m_children.at(0).m_value;
    ASSERT_EQ(header.m_children.size(), 1u);  // the dropped net is not read
    std::string text;
    header.m_children[0].m_value->get_string(text);
    header.m_children[0].m_value->m_children.at(0).m_value->get_string(text);
    EXPECT_EQ(text, "{net=w1}{total_capacitance=1}{cap_id=1}{node=w3:1}{related_node=w1:1}{capacitance=0.4}");
}

// ---------------------------------------------------------------- net details

TEST_F(DcalcBuilderNets, EveryEntryLandsOnEachInstanceOfTheModule) {
    load("blk", BLK_NETS);
    m_builder->m_liberty_temperature = 125;
    EXPECT_TRUE(m_builder->add_net_details());
    for (const std::string u : {"top/u1", "top/u2"}) {
        SCOPED_TRACE(u);
        // The declared total once per instance.
        EXPECT_FLOAT_EQ(net(u + "/n_in").get_total_capacitance(), 0.3f);
        EXPECT_FLOAT_EQ(net(u + "/n_out").get_total_capacitance(), 0.55f);
        EXPECT_FLOAT_EQ(node_cap(u + "/n_in", u + "/in"), 0.1f);
        EXPECT_FLOAT_EQ(node_cap(u + "/n_in", u + "/b/a"), 0.2f);
        EXPECT_EQ(resistances(u + "/n_in"), std::vector<float>{1.5f});
        EXPECT_FLOAT_EQ(node_cap(u + "/n_out", u + "/b/z"), 0.25f);
        // The coupling capacitance goes to the node on this net.
        EXPECT_FLOAT_EQ(node_cap(u + "/n_out", "n_out:1"), 0.3f);
        EXPECT_EQ(node_cap(u + "/n_out", "other:2"), -1.0f);
        // At 125 degrees: sc_0 alone doubles, sc_0 with sc_1 triples, sc_1 alone is not used.
        EXPECT_EQ(resistances(u + "/n_out"), (std::vector<float>{2.0f, 4.0f, 6.0f}));
        EXPECT_NE(net(u + "/n_in").get_net_id(), net(u + "/n_out").get_net_id());
    }
    EXPECT_NE(net("top/u1/n_in").get_net_id(), net("top/u2/n_in").get_net_id());
    const auto& rules = m_builder->get_di_rule_status();
    for (const char* rule : {"LIB_MULTIPLE_ENTRIES_FOR_THE_SAME_SPEF_NET_ARE_NOT_ALLOWED",
                             "LIB_AT_LEAST_ONE_PIN_OR_INTERNAL_POINT_IN_EACH_LINE_OF_CAP_SECTION_SHOULD_BELONG_TO_NET_"
                             "IN_TIMING_NETLIST"}) {
        ASSERT_NE(rules.find(rule), rules.end()) << rule;
        EXPECT_TRUE(rules.find(rule)->second) << rule;
    }
}

TEST_F(DcalcBuilderNets, CouplingCapacitanceGoesToTheEndOnItsNet) {
    // A line's first name is the related node, its second the node. Nets
    // that are not in the netlist keep their raw node names.
    load("blk",
         "*D_NET c 1\n*CAP\n"
         "1 c:1 m:2 0.1\n"  // the related node is on the net
         "2 m:3 c:4 0.1\n"  // the node is on the net
         "3 x:1 y:2 0.1\n"  // neither: the related node
         "4 c:5 c:6 0.1\n"  // both: the related node
         "*END\n");
    dcalc_printed([&] { m_builder->add_net_details(); });
    for (const char* node : {"c:1", "c:4", "x:1", "c:5"}) EXPECT_FLOAT_EQ(node_cap("top/u1/c", node), 0.1f) << node;
    for (const char* node : {"m:2", "m:3", "y:2", "c:6"}) EXPECT_EQ(node_cap("top/u1/c", node), -1.0f) << node;
}

TEST_F(DcalcBuilderNets, CouplingToAnotherNetStaysOnThePinOfThisNet) {
    // Under n_out, two couplings whose related (first) end lies on n_in: an
    // inner node of n_in and the buffer's input pin. Neither prefix is n_out,
    // so each goes to the buffer's output pin, the end on n_out; an inner
    // node of another net facing no pin keeps the related end.
    load("blk",
         "*D_NET n_in 0.3\n*CONN\n*P in I\n*I b:a I\n*CAP\n1 in 0.1\n2 b:a 0.2\n*RES\n1 in b:a 1.5\n*END\n"
         "*D_NET n_out 0.4\n*CONN\n*I b:z O\n*P out O\n*CAP\n"
         "1 b:z 0.25\n"
         "2 n_in:7 b:z 0.07\n"  // an inner node of n_in facing this net's pin
         "3 b:a b:z 0.02\n"     // a pin of n_in facing this net's pin
         "4 n_in:8 x:9 0.01\n"  // neither end a pin: the related end
         "*RES\n1 b:z out 1.0\n*END\n");
    dcalc_printed([&] { EXPECT_TRUE(m_builder->add_net_details()); });
    EXPECT_FLOAT_EQ(node_cap("top/u1/n_out", "top/u1/b/z"), 0.25f + 0.07f + 0.02f);
    EXPECT_EQ(node_cap("top/u1/n_out", "n_in:7"), -1.0f);
    EXPECT_FLOAT_EQ(node_cap("top/u1/n_out", "n_in:8"), 0.01f);
    EXPECT_FLOAT_EQ(node_cap("top/u1/n_in", "top/u1/b/a"), 0.2f);
}

TEST_F(DcalcBuilderNets, DuplicateEntriesStopTheBuildWhateverTheirValues) {
    // A net given twice in one file is the reader's refusal; in a second
    // file of the same design and delay type the second read's, which keeps
    // nothing of it; an entry given twice within a net the build's, naming
    // the file.
    new_builder();
    load("blk", "*D_NET n_in 0.3\n*END\n");
    const std::string second =
        m_dir.write("again.spef", HEADER + std::string("*DESIGN \"blk\"\n*D_NET n_in 0.4\n*END\n"));
    EXPECT_EQ(dcalc_test_read_error([&] { dcalc_printed([&] { m_builder->load_spef(second.c_str()); }); }),
              "Cannot read " + second + " at line " +
                  std::to_string(std::count(HEADER, HEADER + std::strlen(HEADER), '\n') + 2) +
                  ": Found duplicate entry in SPEF file: {cell=blk}{net=n_in}{delay_type=max}{net=n_in}: the net n_in "
                  "of design blk was read already from " +
                  (m_dir.path() / "blk.spef").string() + ": read_parasitics reads each file once");
    EXPECT_EQ(m_builder->m_spef_db.m_roots.size(), 1u);
    // Another delay type is no duplicate.
    m_builder->m_delay_type = "min";
    dcalc_printed([&] { EXPECT_TRUE(m_builder->load_spef(second.c_str())); });

    new_builder();
    load("blk", "*D_NET n_in 0.3\n*CAP\n1 in 0.1\n1 in 0.2\n*END\n");
    EXPECT_EQ(dcalc_test_read_error([&] { m_builder->add_net_details(); }),
              "Cannot read " + (m_dir.path() / "blk.spef").string() +
                  ": Found duplicate entry in SPEF file: {cell=blk}{net=n_in}{delay_type=max}{cap_id=1}"
                  "{node=in}: an entry of the net is given twice");
    const auto& rules = m_builder->get_di_rule_status();
    const auto rule = rules.find("LIB_MULTIPLE_ENTRIES_FOR_THE_SAME_SPEF_NET_ARE_NOT_ALLOWED");
    ASSERT_NE(rule, rules.end());
    EXPECT_FALSE(rule->second);
}

// Without an operating condition no parasitics file is opened: the error
// names what is missing, not the file's bytes.
TEST_F(DcalcBuilderNets, ParasiticsNeedTheOperatingConditionFirst) {
    const std::string path = m_dir.write("blk.spef", HEADER + std::string("*DESIGN \"blk\"\n") + BLK_NETS);
    m_builder->m_op_cond.clear();
    msg_capture_clear();
    EXPECT_FALSE(m_builder->load_spef(path.c_str()));
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(
        msg_capture_messages()[0].user_text,
        "Cannot read parasitics " + path + ": no operating condition is set (set_operating_condition must come first)");
    EXPECT_TRUE(m_builder->m_spef_db.m_roots.empty());
    m_builder->m_op_cond = "tt";
    dcalc_printed([&] { EXPECT_TRUE(m_builder->load_spef(path.c_str())); });
    EXPECT_EQ(m_builder->m_spef_db.m_roots.size(), 1u);
}

TEST_F(DcalcBuilderNets, EntriesOfOtherDelayTypesAreIgnored) {
    // "lonely" has no instance: a max entry of it stops, a min entry is passed over.
    m_builder->m_delay_type = "min";
    load("lonely", "*D_NET n 0.3\n*CAP\n1 n:1 0.1\n*END\n");
    EXPECT_TRUE(m_builder->add_net_details());
    EXPECT_TRUE(m_pcm.m_net_manager.m_net_builders.empty());
    new_builder();
    load("lonely", "*D_NET n 0.3\n*CAP\n1 n:1 0.1\n*END\n");
    EXPECT_EQ(dcalc_test_read_error([&] { m_builder->add_net_details(); }),
              "Cannot read " + (m_dir.path() / "lonely.spef").string() +
                  ": instances != NULL: the *DESIGN lonely of this file names a module with no instance in "
                  "the design built");
}

TEST_F(DcalcBuilderNets, NoSpefOrSpefWithoutDesign) {
    // No SPEF read: nothing to add, the nets are still generated.
    EXPECT_TRUE(m_builder->add_net_details());
    EXPECT_TRUE(m_pcm.m_net_manager.m_net_builders.empty());
    // Entries must know their design.
    const std::string path = m_dir.write("x.spef", std::string(HEADER) + "*PORTS\n*D_NET n 1\n*END\n");
    const std::string line = std::to_string(std::count(HEADER, HEADER + std::strlen(HEADER), '\n') + 2);
    EXPECT_EQ(dcalc_test_read_error([&] { dcalc_printed([&] { m_builder->load_spef(path.c_str()); }); }),
              "Cannot read " + path + " at line " + line +
                  ": keys.exists(\"cell\") && keys.exists(\"net\") && keys.exists(\"delay_type\"): the net n comes "
                  "before a *DESIGN line of its own: the header names no design for its nets");
    EXPECT_TRUE(m_builder->m_spef_db.m_roots.empty());
}

// ---------------------------------------------------------------- names

namespace {

// The nets of `nets` with a connection line added to the first net's.
std::string with_pin(std::string nets, const char* line) { return nets.insert(nets.find("*CAP\n"), line); }

}  // namespace

// The names of a file that match nothing in the netlist: each once however
// many instances its cell has, in one warning per file read, the nets first.
TEST_F(DcalcBuilderNets, NamesThatMatchNothingAreToldOncePerFile) {
    const std::string posted = "Parasitics of " + m_dir.at("blk.spef") + ": ";
    struct CASE {
        const char* what;
        std::string nets;
        std::string warning;  // after the file's name; empty: none posted
    } const cases[] = {
        {"every name matches", BLK_NETS, ""},
        {"a pin, a port and a net the netlist lacks",
         with_pin(BLK_NETS, "*I b:nope I\n") +
             "*D_NET n_gone 0.1\n*CONN\n*I gone:a I\n*P nowhere O\n*CAP\n1 gone:a 0.1\n*END\n",
         "4 of the file's names match nothing in the netlist, and their parasitics are not annotated: net n_gone, "
         "pin b:nope, pin gone:a, port nowhere"},
        {"no net matches",
         "*D_NET a 0.1\n*CONN\n*I x:a I\n*CAP\n1 x:a 0.1\n*END\n"
         "*D_NET b 0.1\n*CONN\n*I x:z O\n*I y:a I\n*I y:b I\n*I y:c I\n*CAP\n1 b:1 0.1\n*END\n",
         "7 of the file's names match nothing in the netlist, and their parasitics are not annotated: none of its 2 "
         "nets matches a net of the netlist; net a, net b, pin x:a, pin x:z, pin y:a and 2 more"},
        {"a net of inner nodes only", std::string(BLK_NETS) + "*D_NET n_mid 0.1\n*CAP\n1 n_mid:1 0.1\n*END\n",
         "1 of the file's names match nothing in the netlist, and their parasitics are not annotated: net n_mid"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        m_pcm.m_net_manager.m_net_builders.clear();
        new_builder();
        load("blk", c.nets);
        msg_capture_clear();
        dcalc_printed([&] { EXPECT_TRUE(m_builder->add_net_details()); });
        const auto messages = msg_capture_messages();
        if (c.warning.empty()) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].user_text, posted + c.warning);
    }
    // Two files: a warning for the one that holds names of nothing.
    m_pcm.m_net_manager.m_net_builders.clear();
    new_builder();
    const std::string good = m_dir.write("good.spef", HEADER + std::string("*DESIGN \"blk\"\n") + BLK_NETS);
    dcalc_printed([&] { ASSERT_TRUE(m_builder->load_spef(good.c_str())); });
    load("blk", "*D_NET lost 0.1\n*CONN\n*I q:a I\n*CAP\n1 q:a 0.1\n*END\n");
    msg_capture_clear();
    dcalc_printed([&] { EXPECT_TRUE(m_builder->add_net_details()); });
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(msg_capture_messages()[0].user_text,
              posted +
                  "2 of the file's names match nothing in the netlist, and their parasitics are not annotated: none "
                  "of its 1 nets matches a net of the netlist; net lost, pin q:a");
}

namespace {

// What the chain of dcalc_plain_names.v (or of its escaped copy) gives over
// the two-cell library with one of the SPEF files of the fixtures: how many
// of its nets have RC detail, the delays from in to q[0] (through every
// net) and the messages the build posted.
struct CHAIN {
    std::size_t nets = 0;
    int annotated = 0;
    std::vector<float> delays;
    std::vector<std::string> messages;
};

CHAIN chain(const char* verilog, const char* spef) {
    const std::string dir = DCALC_TOOL_FIXTURE_DIR;
    CHAIN c;
    DCALC_REAL_BUILD b(dir + "/dcalc_tool_two_cell.lib", dir + "/" + verilog, "top", "tt", {}, nullptr,
                       dir + "/" + spef);
    EXPECT_TRUE(b.loaded);
    msg_capture_clear();
    EXPECT_TRUE(b.build("top")) << b.tail();
    for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) c.messages.push_back(m.user_text);
    c.nets = b.pcm.m_net_manager.m_nets.size();
    c.annotated = b.annotated_nets();
    DCALC_TIMING_NETLIST_IMPL netlist(&b.pcm, nullptr);
    netlist.set_uid("chain");
    netlist.register_pin(b.modules.get_pin_inst_id("top/in"), DCALC_INPUT);
    netlist.register_pin(b.modules.get_pin_inst_id("top/q[0]"), DCALC_OUTPUT);
    std::vector<DCALC_TIMING_ARC> arcs;
    dcalc_printed([&] { EXPECT_TRUE(netlist.annotate_timing(arcs, false)); });
    EXPECT_EQ(arcs.size(), 1u);
    if (arcs.size() == 1)
        for (std::size_t k = 0; k < 8; ++k) c.delays.push_back(arcs[0].corners[0].delays[k]);
    return c;
}

class DcalcBuilderNetsNames : public MSG_TEST_SCOPE {};

}  // namespace

// Netlists of synthesis tools escape instance and net names ("\u1/x ",
// "\ctrl.state.out[0]$_DFF_P_ "), which their SPEF writes with a backslash
// before each non-identifier character (u1\/x, a pin delimiter u4\:y
// included), under the header's divider and delimiters: every net is
// annotated as in the plain-named copy, to the same delays.
TEST_F(DcalcBuilderNetsNames, EscapedNamesAnnotateAsThePlainCopy) {
    const CHAIN plain = chain("dcalc_plain_names.v", "dcalc_plain_names.spef");
    EXPECT_EQ(plain.nets, 6u);
    EXPECT_EQ(plain.annotated, 6);
    ASSERT_EQ(plain.delays.size(), 8u);
    EXPECT_TRUE(plain.messages.empty());
    for (const char* spef : {"dcalc_escaped_names.spef", "dcalc_escaped_names_syntax.spef"}) {
        SCOPED_TRACE(spef);
        const CHAIN escaped = chain("dcalc_escaped_names.v", spef);
        EXPECT_EQ(escaped.nets, plain.nets);
        EXPECT_EQ(escaped.annotated, plain.annotated);
        EXPECT_EQ(escaped.delays, plain.delays);
        EXPECT_TRUE(escaped.messages.empty()) << escaped.messages.front();
    }
}

TEST(DcalcLoadSettings, NetDetailsRefuseConnectionsWithoutTheParasiticReport) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    // Without the report the reader keeps only the connection's direction.
    NETS_BLOCK b;
    b.load("blk", "*D_NET n_in 0.3\n*CONN\n*P in I\n*CAP\n1 in 0.1\n*END\n");
    EXPECT_EQ(dcalc_test_internal_error([&] { b.m_builder->add_net_details(); }),
              "No useful information found for net details in line {direction=input}");
}
